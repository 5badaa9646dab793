/*
 * Runs the P0014 window, which updates a mini unit's backup card through the programmer, together
 * with the choice window P0023 and the gate that chooses among these windows. Ouvre shows the
 * dialog and then calls demarre from the event loop. demarre runs litCarte inside m_transfert.
 * litCarte finds the programmer, checks the card and reads its header and sector into m_entete and
 * m_secteur. CmdMAJ runs ecritCarte, also inside m_transfert; it rebuilds both buffers from the
 * current unit and writes them back. Every failure shows its message and closes the window, except
 * a write error, which leaves the commands enabled so the write can be tried again.
 */
#include "MajCarteDialog.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/LigneEtat.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "programmer/Identification.h"
#include "programmer/ProgrammerSearch.h"
#include "startup/DataFolder.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "update/MiseAJourCarte.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("P0014");

// Hourglass while it lives.
struct Sablier {
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
};

QString nomCourt(const QString &nom)
{
    // A name longer than 23 characters is cut to 24 and gets "..." added; a 30-character name
    // becomes 27 characters.
    return nom.size() > 23 ? nom.left(24) + QStringLiteral("...") : nom;
}

QString texteModele(int code)
{
    // Only the four mini-unit codes have a model text; any other code gives an empty text, so the
    // label only gets a blank appended.
    switch (code) {
    case CodeProSeul:
        return LitTexte("Dynamique", "VirdelPro", QStringLiteral("Mini centrale"));
    case CodeProPlatine:
        return LitTexte("Dynamique", "Platine", QStringLiteral("Mini centrale avec une platine"));
    case CodeProRTC:
        return LitTexte("Dynamique", "PlatineRTC", QStringLiteral("Mini centrale avec une platine RTC"));
    case CodeBoite:
        return LitTexte("Dynamique", "Boite", QStringLiteral("Mini centrale Boite à lettre"));
    default:
        return {};
    }
}

void avertit(const QString &cle, const QString &defaut, const QString &titre = {})
{
    Boite().message(LitTexte("MsgBox", cle, defaut), Prompter::Icone::Avertissement, Prompter::Boutons::Ok, titre);
}

QString titreErreur()
{
    return LitTexte("MsgBox", "TitreErreur", QStringLiteral("Erreur"));
}
} // namespace

MajCarteDialog::MajCarteDialog(MainWindow &principale)
    : DialogueEdition(principale, Section)
    , m_transfert(*this)
{
    setWindowFlag(Qt::WindowCloseButtonHint, false); // no close box: cmdQuite leaves

    m_message = new QLineEdit(this);
    m_message->setObjectName("TxtMessage");
    m_message->setReadOnly(true);
    m_message->setMinimumWidth(360);
    m_residence = new QLabel(QStringLiteral("Résidence :"), this);
    m_residence->setObjectName("Lblresidence");
    m_centrale = new QLabel(QStringLiteral("Centrale     :"), this);
    m_centrale->setObjectName("Lblcentrale");
    m_type = new QLabel(QStringLiteral("de type      :"), this);
    m_type->setObjectName("Lbltype");
    m_barre = new QProgressBar(this);
    m_barre->setObjectName("Barre");
    // The bar starts on the write scale; progression may change the maximum during a read, and
    // litCarte sets it back to BlocsEcriture once reading is done.
    m_barre->setRange(0, BlocsEcriture);
    m_barre->setValue(0);
    m_maj = new QPushButton(QStringLiteral("Mise à jour"), this);
    m_maj->setObjectName("CmdMAJ");
    m_maj->setToolTip(QStringLiteral("Mettre à jour la sauvegarde de la centrale"));
    m_quitter = new QPushButton(QStringLiteral("Quitter"), this);
    m_quitter->setObjectName("cmdQuite");
    m_quitter->setToolTip(QStringLiteral("Annuler la mise à jour et quitter"));
    connect(m_maj, &QPushButton::clicked, this, &MajCarteDialog::metAJour);
    // Quitter closes the port before closing the window.
    connect(m_quitter, &QPushButton::clicked, this, [this] {
        ClosePort(m_control);
        m_transfert.ferme();
    });

    auto *cadre = new QGroupBox(this);
    cadre->setObjectName("Frame1");
    auto *etiquettes = new QVBoxLayout(cadre);
    etiquettes->addWidget(m_residence);
    etiquettes->addWidget(m_centrale);
    etiquettes->addWidget(m_type);
    auto *l = new QGridLayout(this);
    l->addWidget(cadre, 0, 0, 1, 2);
    l->addWidget(m_message, 1, 0, 1, 2);
    l->addWidget(m_barre, 2, 0, 1, 2);
    l->addWidget(m_maj, 3, 0);
    l->addWidget(m_quitter, 3, 1);

    termine("Titre", QStringLiteral("/ Mise à jour de la sauvegarde de la centrale"));
    setMinimumWidth(420);
    // The size is fixed to the layout's own size, but at least 420 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

MajCarteDialog::~MajCarteDialog()
{
    // Both Quitter and the destructor close the port, so the port is released however the window
    // goes.
    ClosePort(m_control);
}

void MajCarteDialog::Ouvre(MainWindow &principale)
{
    // The zero-delay timer runs demarre only after the event loop has shown the dialog. QPointer
    // turns null if the dialog is destroyed first, and the call is then skipped.
    QPointer<MajCarteDialog> dialogue = new MajCarteDialog(principale);
    dialogue->ouvre();
    QTimer::singleShot(0, dialogue, [dialogue] {
        if (dialogue)
            dialogue->demarre();
    });
}

void MajCarteDialog::message(const QString &cle, const QString &defaut)
{
    m_message->setText(LitTexte("Dynamique", cle, defaut));
}

void MajCarteDialog::commandes(bool actives)
{
    m_maj->setEnabled(actives);
    m_quitter->setEnabled(actives);
}

void MajCarteDialog::progression(int faits, int total)
{
    // The maximum is set on each call because reading and writing report different totals.
    m_barre->setMaximum(total);
    m_barre->setValue(faits);
}

bool MajCarteDialog::demarre()
{
    bool pret = false;
    // pret stays false unless litCarte ran and returned true, so false covers both a failure and a
    // stop.
    m_transfert.execute([this, &pret] { pret = litCarte(); });
    return pret;
}

bool MajCarteDialog::litCarte()
{
    // Loading: the programmer, then the medium in its slot.
    ClosePort(m_control);
    // If the programmer cannot be found or reopened in the configured link mode, the window closes
    // without a message.
    if (!LocateProg(m_control) || !ReopenProg(Parametres().modeLiaison, m_control)) {
        m_transfert.ferme();
        return false;
    }
    // A stop is checked between each blocking step, so leaving the window during loading ends the
    // work without showing any message.
    if (m_transfert.arretDemande())
        return false;
    const int medium = CheckBackupCard(m_control);
    if (m_transfert.arretDemande())
        return false;
    // Result 1 means the card is not a backup card, 2 a read error and -1 a card to check; any
    // other value goes on to reading.
    switch (medium) {
    case 1:
        avertit("PasSauvegarde", QStringLiteral("La carte inserée n'est pas une carte de sauvegarde !"));
        m_transfert.ferme();
        return false;
    case 2:
        avertit("ErrLectProg",
            QStringLiteral("Erreur de lecture avec le programmateur !*/*Vérifiez, si la carte est bien inserée !"));
        m_transfert.ferme();
        return false;
    case -1:
        avertit("VerifSauvegarde", QStringLiteral("Vérifiez si la sauvegarde de la carte est bien inserée !"));
        m_transfert.ferme();
        return false;
    default:
        break;
    }

    // Reading the card.
    QString erreur;
    {
        const Sablier sablier;
        message("RechSauvegarde", QStringLiteral("Recherche de la sauvegarde"));
        // The commands stay disabled during reading; they are enabled again only when reading
        // succeeds, since every failure closes the window.
        commandes(false);
        const CResidence *residence = ctx().residenceCourante;
        const CCentrale *centrale = ctx().centraleCourante;
        if (residence)
            m_residence->setText(m_residence->text() + QLatin1Char(' ') + nomCourt(residence->GetNom()));
        if (centrale) {
            m_centrale->setText(m_centrale->text() + QLatin1Char(' ') + nomCourt(centrale->GetNom()));
            m_type->setText(m_type->text() + QLatin1Char(' ') + texteModele(centrale->GetCentrale()));
        }
        message("RechProg", QStringLiteral("Recherche du programmateur"));
        // Processing events lets the labels and message repaint before the blocking reads start.
        QCoreApplication::processEvents();

        // When the sector file exists in the data folder, the sector is taken from that file
        // instead of from the card; the header is still read from the card.
        const QString fichier = QDir(DataFolder::path()).filePath(QString::fromLatin1(FichierSecteur));
        const bool fichierSecteur = NomExiste(fichier);
        // LitSauvegarde fills m_entete and m_secteur; the sector is read again below only when its
        // result is Ok and no stop was asked.
        IssueCarte issue = LitSauvegarde(m_control, m_entete, m_secteur, false);
        if (issue == IssueCarte::Ok && !m_transfert.arretDemande()) {
            message("LectSvg", QStringLiteral("Lecture de la sauvegarde"));
            if (fichierSecteur) {
                if (!LitSecteurFichierNomme(fichier, m_secteur))
                    issue = IssueCarte::ErreurLecture;
            } else {
                QByteArray secteur;
                const auto suivi = m_transfert.suivi([this](int faits, int total) { progression(faits, total); });
                // Any nonzero result is a read error; on success the block read replaces
                // m_secteur, otherwise m_secteur keeps what LitSauvegarde left in it.
                if (LitBloc(m_control, FacteurCarte, 1, secteur, suivi) != 0)
                    issue = IssueCarte::ErreurLecture;
                else
                    m_secteur = secteur;
            }
        }
        if (m_transfert.arretDemande())
            return false; // left before the card was read: nothing to say
        // A missing programmer gets its own message; every other result that is not Ok becomes the
        // general read error.
        if (issue == IssueCarte::PasDeProgrammateur)
            erreur = "ProgPasOuPlus";
        else if (issue != IssueCarte::Ok)
            erreur = "ErrLectSauvegarde";
    }
    // Only the missing-programmer case uses the error title; the other messages use the default
    // title.
    if (erreur == QLatin1String("ProgPasOuPlus")) {
        avertit(erreur, QStringLiteral("Pas ou plus de programmateur connecté"), titreErreur());
        m_transfert.ferme();
        return false;
    }
    if (!erreur.isEmpty()) {
        avertit(erreur, QStringLiteral("Erreur de lecture de la sauvegarde !"));
        m_transfert.ferme();
        return false;
    }
    // The bar goes back to zero on the write scale, ready for CmdMAJ.
    progression(0, BlocsEcriture);
    message("EnAttente", QStringLiteral("En attente"));
    commandes(true);
    return true;
}

void MajCarteDialog::metAJour()
{
    // Running the write inside execute lets the window's close turn into a stop that ends the
    // write.
    m_transfert.execute([this] { ecritCarte(); });
}

void MajCarteDialog::ecritCarte()
{
    commandes(false);
    // Without a current unit nothing is built or written; the commands are simply enabled again.
    CCentrale *centrale = ctx().centraleCourante;
    if (!centrale) {
        commandes(true);
        return;
    }
    // The image is built from the current unit, the header and sector read from the card, and the
    // current date and time.
    const ImageConstruite construite
        = PrepareMiseAJour(*centrale, m_entete, m_secteur, QDateTime::currentDateTime(), true);
    if (construite.resultat != ResultatImage::Ok) {
        // More keys with distinct serials than the card's table holds:
        // nothing is written.
        avertit("CartePleine",
            QStringLiteral("La table des clés de la carte est pleine (plus de 1500 clés) :*/*"
                           "la carte n'a pas été mise à jour."));
        m_transfert.ferme();
        return;
    }
    // issue is declared outside the block so that the Sablier's cursor is restored before any
    // message is shown.
    IssueCarte issue;
    {
        const Sablier sablier;
        message("EcriDonnees", QStringLiteral("Ecriture des données"));
        progression(0, BlocsEcriture);
        // The header and sector are written with the same progress reporting as the read, on the
        // 0..BlocsEcriture scale set just above.
        issue = EcritSauvegarde(m_control, m_entete, m_secteur,
            m_transfert.suivi([this](int faits, int total) { progression(faits, total); }));
    }
    if (issue == IssueCarte::Ok) {
        message("MAJTerminee", QStringLiteral("Mise à jour terminée"));
        principale().ligneEtat().annonce(LitMessage("P0001", "AnnonceCarte",
            QStringLiteral("Carte mise à jour : X1, X2 clés"), { centrale->GetNom(), construite.nbCles }));
        commandes(true);
        m_transfert.ferme();
        return;
    }
    // Left while writing: the header was not written, the card keeps its
    // former contents readable.
    if (m_transfert.arretDemande())
        return;
    if (issue == IssueCarte::PasDeProgrammateur)
        avertit("ProgPasOuPlus", QStringLiteral("Pas ou plus de programmateur connecté"), titreErreur());
    else
        avertit("InteruptMAJ", QStringLiteral("Interruption lors de la mise à jour, veuillez recommencer !"));
    // After a failed write the window stays open with its commands enabled and both buffers kept,
    // so CmdMAJ can try again.
    commandes(true);
}

ChoixTransfertDialog::ChoixTransfertDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0023"))
{
    auto *programmeur = new QRadioButton(QStringLiteral("Mise à jour à partir d'un programmateur"), this);
    programmeur->setObjectName("OptProgrammeur");
    // The programmer choice is checked from the start and is always enabled, so OK always has a
    // valid choice.
    programmeur->setChecked(true);
    auto *modem = new QRadioButton(QStringLiteral("Mise à jour à partir d'un modem RTC"), this);
    modem->setObjectName("OptModem");
    // The modem and internet choices are enabled only when their windows are registered in the
    // main window.
    modem->setEnabled(principale.estEnregistree("P0024"));
    auto *internet = new QRadioButton(QStringLiteral("Mise à jour par Internet"), this);
    internet->setObjectName("OptInternet");
    internet->setEnabled(principale.estEnregistree("P0025"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("Cmdok");
    ok->setToolTip(QStringLiteral("Valider le choix"));
    ok->setDefault(true);
    auto *annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setObjectName("Cmdannuler");
    annuler->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    connect(ok, &QPushButton::clicked, this, &ChoixTransfertDialog::valide);
    connect(annuler, &QPushButton::clicked, this, &QWidget::close);

    auto *l = new QGridLayout(this);
    l->addWidget(programmeur, 0, 0, 1, 2);
    l->addWidget(modem, 1, 0, 1, 2);
    l->addWidget(internet, 2, 0, 1, 2);
    l->addWidget(ok, 3, 0);
    l->addWidget(annuler, 3, 1);
    termine("Titre", QStringLiteral("/ Choix du mode de transfert"));
}

void ChoixTransfertDialog::valide()
{
    MainWindow &fenetre = principale();
    const CCentrale *centrale = ctx().centraleCourante;
    // The options are tested as modem, then programmer, then internet; the window closes before
    // the next one opens.
    if (findChild<QRadioButton *>("OptModem")->isChecked()) {
        close();
        fenetre.ouvre("P0024");
    } else if (findChild<QRadioButton *>("OptProgrammeur")->isChecked()) {
        close();
        MajCarteDialog::Ouvre(fenetre);
    } else if (findChild<QRadioButton *>("OptInternet")->isChecked()) {
        const CJournal *journal = centrale ? centrale->GetJournal() : nullptr;
        // Internet opens P0025 when there is no unit, no journal, or an empty GetNumMAJ; otherwise
        // the unit is reported as not needing an update and the window just closes.
        if (!journal || !centrale || centrale->GetNumMAJ().isEmpty()) {
            close();
            fenetre.ouvre("P0025");
        } else {
            Boite().information(LitTexte(
                "MsgBox", "MAJPasUtile", QStringLiteral("Cette centrale ne nécessite pas d'être mise à jour !")));
            close();
        }
    }
}

void PorteMajCentrale(MainWindow &principale)
{
    const CCentrale *centrale = principale.contexte().centraleCourante;
    // Without a current unit the gate does nothing.
    if (!centrale)
        return;
    // CodeVirdel goes to the direct-cable window and CodeProRTC to the choice P0023; every other
    // code falls through to the firmware check.
    switch (centrale->GetCentrale()) {
    case CodeVirdel:
        principale.ouvre("P0019");
        return;
    case CodeProRTC:
        (new ChoixTransfertDialog(principale))->ouvre();
        return;
    default:
        break;
    }
    const QString version = Parametres().versionProg;
    // Versions are compared as text: "81.10" and an empty version pass, while "80.99" gets the
    // warning.
    if (version.isEmpty() || version >= QLatin1String("81.07")) {
        MajCarteDialog::Ouvre(principale);
        return;
    }
    Boite().avertissement(LitTexte("MsgBox", "ErrMAJProg",
        QStringLiteral("Votre programmateur n'a pas été mis à jour.*/*"
                       "La fonction de mise à jour de centrale ne peut donc pas être "
                       "utilisée !*/*Veuillez contacter votre revendeur !")));
}
