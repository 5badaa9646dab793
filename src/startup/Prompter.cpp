#include "Prompter.h"

#include <QTextStream>

namespace {
class ConsolePrompter final : public Prompter {
public:
    Reponse message(const QString &texte, Icone icone, Boutons boutons, const QString &) override
    {
        QTextStream(stderr) << texte << Qt::endl;
        // Yes/No questions answer Non, OK/Cancel answers Annuler, and plain messages answer Ok.
        // The chooser methods return empty, which callers read as cancelled.
        if (boutons == Boutons::OuiNon)
            return Reponse::Non;
        return boutons == Boutons::OkAnnuler ? Reponse::Annuler : Reponse::Ok;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }
};

Prompter *&installed()
{
    static Prompter *prompter = nullptr;
    return prompter;
}
} // namespace

Prompter &Boite()
{
    static ConsolePrompter console;
    return installed() ? *installed() : console;
}

void InstalleBoite(Prompter *prompter)
{
    installed() = prompter;
}
