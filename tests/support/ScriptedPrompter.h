#pragma once

#include "startup/Prompter.h"

#include <QList>
#include <QStringList>

// Prompter for tests: answers come from a script, in order, and every
// message shown is recorded. With the script empty, questions answer Yes
// and file choosers give an empty name (cancel).
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        QString texte;
        Icone icone;
        Boutons boutons;
    };

    ScriptedPrompter(); // installs itself as the program's prompter
    ~ScriptedPrompter() override;

    void repondra(Reponse reponse) { m_reponses.append(reponse); }
    void choisira(const QString &chemin) { m_chemins.append(chemin); }

    const QList<Shown> &affiches() const { return m_affiches; }
    QString dernier() const { return m_affiches.isEmpty() ? QString() : m_affiches.last().texte; }
    void efface() { m_affiches.clear(); }

    Reponse message(const QString &texte, Icone icone, Boutons boutons, const QString &titre) override;
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return nextPath(); }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return nextPath(); }
    QString dossier(const QString &, const QString &) override { return nextPath(); }

private:
    QString nextPath() { return m_chemins.isEmpty() ? QString() : m_chemins.takeFirst(); }
    QList<Reponse> m_reponses;
    QStringList m_chemins;
    QList<Shown> m_affiches;
};
