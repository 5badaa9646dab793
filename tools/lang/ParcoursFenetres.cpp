#include "ParcoursFenetres.h"

#include "demo/DemoInstallation.h"
#include "editing/GrilleModele.h"
#include "editing/ui/AppartDialog.h"
#include "editing/ui/FinImportDialog.h"
#include "editing/ui/MainWindow.h"
#include "events/ui/DestinationImpression.h"
#include "remote/ui/EtatInternetDialog.h"
#include "remote/ui/MajInternetDialog.h"
#include "startup/DataFolder.h"
#include "startup/Prompter.h"
#include "startup/SingleInstance.h"
#include "startup/Textes.h"
#include "startup/ui/StartupWindow.h"
#include "transfer/ui/AssistantImport.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "transfer/ui/ImportSauvegardeDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTimer>

namespace {
// Every window other than the main one, and every modal loop, closed.
void fermeAutres(MainWindow &principale)
{
    for (int tour = 0; tour < 50; ++tour) {
        QCoreApplication::processEvents();
        bool reste = false;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
            reste = true;
        }
        if (QWidget *d = principale.dialogueOuvert()) {
            d->close();
            reste = true;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &principale && w->isVisible() && !w->inherits("QMenu") && !w->inherits("QToolTip")) {
                w->close();
                reste = true;
            }
        if (!reste && principale.isEnabled())
            break;
    }
    // The main window's activation after a dialog runs from a zero timer.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void choisit(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QCoreApplication::processEvents();
}

void choisitLigne(MainWindow &principale)
{
    if (principale.grille().nombreLignes() > 0)
        emit principale.vueGrille()->clicked(principale.grille().index(0, 0));
    QCoreApplication::processEvents();
}

void presseCommandes(MainWindow &principale)
{
    // A window that runs its own loop (a modal dialog) is closed from here.
    QTimer veilleur;
    veilleur.setInterval(200);
    QObject::connect(&veilleur, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    veilleur.start();
    // "?" opens the guide in the desktop's browser, no window of the program.
    const QStringList sauf { "cmdQuite", "cmdLecteur(4)", "cmdPlatine(2)", "cmdAide" };
    // Commands that act on the selected row: a dialog closed before may
    // have left none selected, so the first row is chosen again.
    const QStringList surLigne { "cmdLireCle", "CmdDupliquer", "Cmdmodifier", "Cmdsupprimer" };
    for (QPushButton *b : principale.findChildren<QPushButton *>()) {
        if (surLigne.contains(b->objectName()) && principale.isEnabled())
            choisitLigne(principale);
        if (sauf.contains(b->objectName()) || !b->isVisible() || !b->isEnabled() || !principale.isEnabled())
            continue;
        b->click();
        fermeAutres(principale);
    }
}

} // namespace

void ParcoursFenetres(MainWindow &principale)
{
    auto *residences = principale.findChild<QComboBox *>(QStringLiteral("cboresidence"));
    auto *centrales = principale.findChild<QComboBox *>(QStringLiteral("cbocentrale"));
    if (!residences || !centrales)
        return;
    presseCommandes(principale); // nothing chosen yet
    for (int r = 0; r < residences->count(); ++r) {
        choisit(residences, r);
        presseCommandes(principale);
        for (int c = 0; c < centrales->count(); ++c) {
            choisit(residences, r);
            choisit(centrales, c);
            for (const char *vue : { "cmdLecteur(4)", "cmdPlatine(2)" }) {
                auto *b = principale.findChild<QPushButton *>(QString::fromLatin1(vue));
                if (b && b->isVisible() && b->isEnabled()) {
                    b->click();
                    QCoreApplication::processEvents();
                }
                choisitLigne(principale);
                presseCommandes(principale);
            }
        }
    }
    // Windows that only another window's choice opens (the transfer choice
    // P0023 opens the modem update).
    for (const char *formulaire : { "P0024" }) {
        if (principale.estEnregistree(QString::fromLatin1(formulaire))) {
            principale.ouvre(QString::fromLatin1(formulaire));
            fermeAutres(principale);
        }
    }
}

// ---------------------------------------------------------------------------

namespace {
// Answers No and Cancel, shows nothing.
class BoiteMuette final : public Prompter {
public:
    Reponse message(const QString &, Icone, Boutons boutons, const QString &) override
    {
        return boutons == Boutons::OuiNon   ? Reponse::Non
            : boutons == Boutons::OkAnnuler ? Reponse::Annuler
                                            : Reponse::Ok;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }
};
} // namespace

ClesDuProgramme CollecteClesDuProgramme(
    const QString &dossierSources, const std::function<void(MainWindow &)> &enregistre)
{
    ClesDuProgramme r;
    const ScanSources sources = ScanneDossier(dossierSources);

    QList<CleLangue> executees;
    {
        Prompter *avant = &Boite();
        BoiteMuette muette;
        InstalleBoite(&muette);
        QString erreur;
        PrepareDemoInstallation(DataFolder::path(), &erreur);
        // No serial port of this machine is tried by the windows walked.
        if (QFile ini(DataFolder::iniFile()); !ini.exists() && ini.open(QIODevice::WriteOnly))
            ini.write("[Ports]\r\nDetection=NON\r\n");
        CollecteTextes collecte;
        {
            SingleInstance instance(DataFolder::path());
            StartupWindow demarrage(instance, {});
        }
        DefinitFichierLangue({}); // the built-in French texts
        {
            MainWindow principale;
            if (enregistre)
                enregistre(principale);
            principale.show();
            const QDeadlineTimer limite(10000);
            while (principale.contexte().premiereActivation && !limite.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ParcoursFenetres(principale);
            fermeAutres(principale);
            // Windows no command of the main window opens by itself.
            delete new FinImportDialog(principale, 0, nullptr);
            // The windows of the import choice, which the walk closes
            // without choosing, and the print destination of the event
            // list, which needs events to print: built, never shown (their
            // transfers start only once shown).
            delete new AssistantImport(principale);
            delete new ImportSauvegardeDialog(principale);
            delete new ImportCentraleDialog(principale);
            delete new DestinationImpression(&principale);
            // The key dialog of the standard families, which the walk's
            // first grid rows (apartments) do not open.
            delete new AppartDialog(principale, QStringLiteral("P0006"));
            delete new MajInternetDialog(principale);
            delete new EtatInternetDialog(principale);
            principale.close();
            QCoreApplication::processEvents();
        }
        executees = collecte.cles();
        InstalleBoite(avant);
    }

    // A look-up whose section the sources do not tell is resolved when the
    // walk met its key: a dialog serving several forms looks it up under
    // the form it was opened as.
    QSet<QString> clesVues;
    for (const CleLangue &c : executees)
        clesVues.insert(c.cle.trimmed().toLower());
    for (qsizetype i = 0; i < sources.nonResolues.size(); ++i)
        if (!clesVues.contains(sources.clesNonResolues.value(i).trimmed().toLower()))
            r.nonResolues << sources.nonResolues.at(i);

    // The sources' defaults first; run-time ones for the keys they miss.
    QHash<QString, qsizetype> index;
    for (const CleLangue &c : sources.cles) {
        const auto it = index.constFind(c.identite());
        if (it == index.cend()) {
            index.insert(c.identite(), r.cles.size());
            r.cles.append(c);
        } else if (r.cles.at(it.value()).texte.isEmpty()) {
            r.cles[it.value()].texte = c.texte;
        }
    }
    for (const CleLangue &c : std::as_const(executees)) {
        const auto it = index.constFind(c.identite());
        if (it == index.cend()) {
            index.insert(c.identite(), r.cles.size());
            r.cles.append(c);
        } else if (r.cles.at(it.value()).texte.isEmpty()) {
            r.cles[it.value()].texte = c.texte;
        }
    }
    return r;
}
