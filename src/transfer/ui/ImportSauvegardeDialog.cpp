/*
 * Implements the P0016 window, which reads the backup card through the programmer and saves its
 * contents as text. Ouvre shows the window and, on the next pass of the event loop, runs charge
 * and then lit inside m_transfert. charge finds and reopens the programmer and checks the card.
 * lit reads the header block, then the data block into m_contenu. ecrit writes
 * TexteSauvegarde(m_contenu) to the chosen file. m_control is the serial link all these steps
 * share, and the destructor closes it. m_transfert.arretDemande is checked after the blocking
 * steps, so a close during the read returns without messages. Errors are reported and the window
 * is then closed through m_transfert.ferme.
 */
#include "ImportSauvegardeDialog.h"

#include "CadreFichierTexte.h"

#include "editing/ui/MainWindow.h"
#include "programmer/DeviceSecrets.h"
#include "programmer/Identification.h"
#include "programmer/ProgrammerSearch.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "update/LiaisonCarte.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The same value is passed unchanged to InitLiaison and to both LitBloc calls.
constexpr double FacteurCarte = 1.0;

// Shows an OK-only warning box. Its text is looked up under section MsgBox with key cle, and
// defaut is the fallback text. titre is passed through, empty by default.
void avertit(const char *cle, const QString &defaut, const QString &titre = {})
{
    Boite().message(LitTexte("MsgBox", QString::fromLatin1(cle), defaut), Prompter::Icone::Avertissement,
        Prompter::Boutons::Ok, titre);
}

// Wait cursor tied to a scope: it is restored on every exit from that scope, including the early
// return inside lit.
struct Sablier {
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ImportSauvegardeDialog::ImportSauvegardeDialog(MainWindow &principale)
    : DialogueEdition(principale, "P0016")
    , m_transfert(*this)
{
    m_message = new QLineEdit(this);
    m_message->setObjectName("TxtMessage");
    m_message->setReadOnly(true);
    m_principal = new QGroupBox(this);
    m_principal->setObjectName("FrmPrincipal");
    m_cadreFichier = new CadreFichierTexte(m_principal, 380);
    auto *lp = new QVBoxLayout(m_principal);
    lp->addWidget(m_cadreFichier);

    m_barre = new QProgressBar(this);
    m_barre->setObjectName("barProgression");
    m_barre->setValue(0);
    m_ecrit = new QPushButton(QStringLiteral("Valider"), this);
    m_ecrit->setObjectName("cmdfichier");
    m_ecrit->setToolTip(QStringLiteral("Valider l'importation des données vers le fichier"));
    m_quitte = new QPushButton(QStringLiteral("Quitter"), this);
    m_quitte->setObjectName("cmdQuitter");
    m_quitte->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    auto *commandes = new QHBoxLayout;
    commandes->addStretch();
    commandes->addWidget(m_ecrit);
    commandes->addWidget(m_quitte);

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_message);
    l->addWidget(m_principal);
    l->addWidget(m_barre);
    l->addLayout(commandes);

    connect(m_ecrit, &QPushButton::clicked, this, &ImportSauvegardeDialog::ecrit);
    connect(m_quitte, &QPushButton::clicked, this, &QWidget::close);
    // No close box: the window closes through cmdQuitter.
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    termine("Titre", QStringLiteral("/ Importation des données de la sauvegarde"));
}

ImportSauvegardeDialog::~ImportSauvegardeDialog()
{
    // When charge returns false after reopening the programmer, it leaves the link open, so the
    // destructor is what closes it in that case.
    ClosePort(m_control);
}

void ImportSauvegardeDialog::Ouvre(MainWindow &principale)
{
    // A QPointer is used because the window may be destroyed before the queued call runs; in that
    // case the lambda does nothing.
    QPointer<ImportSauvegardeDialog> dialogue = new ImportSauvegardeDialog(principale);
    dialogue->ouvre();
    // The zero-delay timer lets ouvre return and the window appear before the blocking programmer
    // calls start.
    QTimer::singleShot(0, dialogue, [dialogue] {
        if (dialogue)
            dialogue->m_transfert.execute([d = dialogue.data()] {
                // lit runs only when charge found a backup card, that is when CheckBackupCard
                // returned 0.
                if (d->charge())
                    d->lit();
            });
    });
}

void ImportSauvegardeDialog::enregistre(MainWindow &principale)
{
    principale.enregistreFenetre("P0016", [](MainWindow &m) { Ouvre(m); });
}

void ImportSauvegardeDialog::progres(const char *cle, const QString &defaut)
{
    m_message->setText(LitTexte("Dynamique", QString::fromLatin1(cle), defaut));
    // processEvents lets the new step text paint before the next blocking programmer call.
    QCoreApplication::processEvents();
}

bool ImportSauvegardeDialog::charge()
{
    // If the programmer cannot be found or reopened, the window closes without a message from this
    // method.
    if (!LocateProg(m_control) || !ReopenProg(Parametres().modeLiaison, m_control)) {
        m_transfert.ferme();
        return false;
    }
    const int medium = CheckBackupCard(m_control);
    // A stop requested during the card check takes priority over any result code. It returns
    // without a message and without calling ferme.
    if (m_transfert.arretDemande())
        return false;
    // Each nonzero code gets its own warning, chosen by the message texts: 1 means the inserted
    // card is not a backup card, -1 asks to check that the card is inserted, and any other code
    // means a programmer read error.
    switch (medium) {
    case 0:
        return true;
    case 1:
        avertit("PasSauvegarde", QStringLiteral("La carte inserée n'est pas une carte de sauvegarde !"));
        break;
    case -1:
        avertit("VerifSauvegarde", QStringLiteral("Vérifiez si la sauvegarde de la carte est bien inserée !"));
        break;
    default:
        avertit("ErrLectProg",
            QStringLiteral("Erreur de lecture avec le programmateur !*/*Vérifiez, si la carte est bien inserée !"));
        break;
    }
    m_transfert.ferme();
    return false;
}

bool ImportSauvegardeDialog::lit()
{
    QString erreur;
    {
        // The cursor's scope ends before any message box appears. All three buttons stay disabled
        // for the whole read.
        const Sablier sablier;
        progres("RechSauvegarde", QStringLiteral("Recherche de la sauvegarde"));
        m_principal->setEnabled(false);
        m_ecrit->setEnabled(false);
        m_quitte->setEnabled(false);
        progres("RechProg", QStringLiteral("Recherche du programmateur"));
        QString code = CodeAcces();
        // On a stop here the link is closed and nothing is reported; the buttons stay disabled.
        if (m_transfert.arretDemande()) {
            ClosePort(m_control);
            return false;
        }
        // A result of 1 or more is reported as no programmer connected. Errors are kept as a key
        // in erreur and shown only after the port is closed and the cursor restored.
        if (InitLiaison(m_control, FacteurCarte, 0, 255, code) >= 1) {
            erreur = "ProgPasOuPlus";
        } else {
            progres("LectSvg", QStringLiteral("Lecture de la sauvegarde"));
            QByteArray entete;
            QByteArray secteur;
            // suit passes LitBloc's (done, total) counts to the bar; 128 of 512 shows a quarter.
            // Only the data block read is given suit, so the header read does not move the bar.
            const auto suit = m_transfert.suivi([this](int faits, int total) {
                m_barre->setMaximum(total);
                m_barre->setValue(faits);
            });
            // Block 0 is the header. Its verdict decides whether block 1 is read at all; a blank,
            // unsupported or unknown header stops here.
            if (LitBloc(m_control, FacteurCarte, 0, entete) != 0) {
                erreur = "ErrLectSauvegarde";
            } else {
                switch (VerifieEnteteSauvegarde(entete)) {
                case EtatEnteteSauvegarde::Vierge:
                    erreur = "SvgVierge";
                    break;
                case EtatEnteteSauvegarde::NonGeree:
                    erreur = "SauvegardePoGeree";
                    break;
                case EtatEnteteSauvegarde::Inconnue:
                    erreur = "SvgCenInconnue";
                    break;
                case EtatEnteteSauvegarde::Valide:
                    if (LitBloc(m_control, FacteurCarte, 1, secteur, suit) != 0)
                        erreur = "ErrLectSauvegarde";
                    else
                        m_contenu = LitContenuSauvegarde(secteur);
                    break;
                }
            }
        }
        ClosePort(m_control);
    }
    // This check comes after the port is closed, so the link is released even when a stop arrived
    // partway through.
    if (m_transfert.arretDemande())
        return false; // left before the card was read: nothing to say
    // Each error key maps to its own box. The blank-card case is an information box, the others
    // are warnings. The window then closes through ferme.
    if (!erreur.isEmpty()) {
        if (erreur == QLatin1String("ProgPasOuPlus"))
            avertit("ProgPasOuPlus", QStringLiteral("Pas ou plus de programmateur connecté"),
                LitTexte("MsgBox", "TitreErreur", QStringLiteral("Erreur")));
        else if (erreur == QLatin1String("ErrLectSauvegarde"))
            avertit("ErrLectSauvegarde", QStringLiteral("Erreur de lecture de la sauvegarde !"));
        else if (erreur == QLatin1String("SvgVierge"))
            Boite().information(LitTexte("MsgBox", "SvgVierge",
                QStringLiteral("Cette sauvegarde est vierge, il n'y a aucune donnée à importer !")));
        else if (erreur == QLatin1String("SauvegardePoGeree"))
            avertit("SauvegardePoGeree", QStringLiteral("Ce type de sauvegarde n'est pas géré par ce logiciel !"));
        else
            avertit("SvgCenInconnue", QStringLiteral("Cette sauvegarde provient d'une centrale inconnue !"));
        m_quitte->setEnabled(true);
        m_transfert.ferme();
        return false;
    }
    // On success the window stays open with its controls enabled, so a file can be named and
    // Valider pressed.
    progres("LectTerminee", QStringLiteral("Lecture terminée"));
    m_principal->setEnabled(true);
    m_ecrit->setEnabled(true);
    m_quitte->setEnabled(true);
    return true;
}

void ImportSauvegardeDialog::ecrit()
{
    // The window stays open if no name was given or the write failed. m_contenu from the
    // successful read is reused, so another attempt does not read the card again.
    if (!m_cadreFichier->nomDonne() || !m_cadreFichier->ecrit(TexteSauvegarde(m_contenu)))
        return;
    close();
}
