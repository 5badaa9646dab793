/*
 * Implements the P0017 window, which saves the whole set of residences to a removable medium or a
 * folder, or restores it from there. Two radio groups set m_mode (save or restore) and m_support
 * (medium or folder). choisitSupport enables the folder controls only for the folder support. OK
 * calls valide, which dispatches to sauve or restaure. Both first settle the location: they wait
 * for the medium through attendDisque, or check the typed folder. sauve then writes through
 * Sauvegarde. restaure goes through restaureDepuis, which reads the file whole, asks for
 * confirmation and moves it into ctx().residences. Success is announced on the main window's
 * status line and the window closes.
 */
#include "SauvegardeDialog.h"

#include "editing/ContexteSelection.h"
#include "editing/EtatAffichage.h"
#include "editing/ui/LigneEtat.h"
#include "editing/ui/MainWindow.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "transfer/Sauvegarde.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Wait cursor tied to a scope. Copying is deleted so that no copy can restore the cursor a second
// time.
class Sablier {
public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier &) = delete;
    Sablier &operator=(const Sablier &) = delete;
};
} // namespace

// m_cheminBase is kept for sauve, which refuses to write into the folder that EstDossierBase
// matches against it.
SauvegardeDialog::SauvegardeDialog(MainWindow &principale, const QString &cheminBase)
    : DialogueEdition(principale, QStringLiteral("P0017"))
    , m_cheminBase(cheminBase)
{
    auto *cadreMode = new QGroupBox(QStringLiteral("Que voulez-vous faire ?"), this);
    cadreMode->setObjectName("fraBackupAdmin(0)");
    auto *lm = new QVBoxLayout(cadreMode);
    const QString modes[2] = { QStringLiteral("Sauvegarder les données Dorvane"),
        QStringLiteral("Restaurer les données Dorvane sur ce PC") };
    for (int i = 0; i < 2; ++i) {
        m_modes[i] = new QRadioButton(modes[i], cadreMode);
        m_modes[i]->setObjectName(QStringLiteral("OptMode(%1)").arg(i));
        // Only a click sets m_mode. setChecked does not emit clicked, so the initial value 0 has
        // to match the button checked in the constructor.
        connect(m_modes[i], &QRadioButton::clicked, this, [this, i] { m_mode = i; });
        lm->addWidget(m_modes[i]);
    }
    auto *cadreSupport = new QGroupBox(QStringLiteral("Quel support utilisez-vous ?"), this);
    cadreSupport->setObjectName("fraBackupAdmin(1)");
    auto *ls = new QVBoxLayout(cadreSupport);
    const QString supports[2] = { QStringLiteral("Disquette(s)"), QStringLiteral("Autre") };
    for (int i = 0; i < 2; ++i) {
        m_supports[i] = new QRadioButton(supports[i], cadreSupport);
        m_supports[i]->setObjectName(QStringLiteral("OptDisk(%1)").arg(i));
        // Support clicks go through choisitSupport so that the folder controls follow the choice.
        connect(m_supports[i], &QRadioButton::clicked, this, [this, i] { choisitSupport(i); });
        ls->addWidget(m_supports[i]);
    }
    m_libelle = new QLabel(QStringLiteral("Répertoire de la sauvegarde :"), this);
    m_libelle->setObjectName("lblBackupPath");
    m_dossier = new QLineEdit(this);
    m_dossier->setObjectName("txtBackupPath");
    m_dossier->setReadOnly(true); // filled by browsing only
    m_dossier->setMinimumWidth(320);
    m_parcourir = new QPushButton(QStringLiteral("Parcourir.."), this);
    m_parcourir->setObjectName("cmdParcourir");
    m_parcourir->setToolTip(QStringLiteral("Sélectionner le chemin du fichier de sauvegarde"));
    connect(m_parcourir, &QPushButton::clicked, this, &SauvegardeDialog::parcourt);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("cmdOK");
    ok->setToolTip(QStringLiteral("Valider la restauration ou la sauvegarde des données"));
    ok->setDefault(true);
    auto *quitter = new QPushButton(QStringLiteral("Quitter"), this);
    quitter->setObjectName("cmdQuite");
    quitter->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    connect(ok, &QPushButton::clicked, this, &SauvegardeDialog::valide);
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    auto *cadres = new QHBoxLayout;
    cadres->addWidget(cadreMode);
    cadres->addWidget(cadreSupport);
    auto *chemin = new QHBoxLayout;
    chemin->addWidget(m_dossier, 1);
    chemin->addWidget(m_parcourir);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(ok);
    boutons->addWidget(quitter);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cadres);
    l->addWidget(m_libelle);
    l->addLayout(chemin);
    l->addLayout(boutons);

    // Starts as "save to removable medium". Calling choisitSupport(0) is needed to grey out the
    // folder row, because setChecked alone emits no clicked signal.
    m_modes[0]->setChecked(true);
    m_supports[0]->setChecked(true);
    choisitSupport(0);
    termine("Titre", QStringLiteral("/ Sauvegarde ou restauration des données"));
}

void SauvegardeDialog::choisitSupport(int support)
{
    m_support = support;
    // The radio button is checked here as well, so when parcourt switches to the medium the
    // visible selection moves with it.
    m_supports[support]->setChecked(true);
    // The label, field and browse button are enabled only for support 1. Choosing 0 greys out all
    // three.
    const bool dossier = support == 1;
    m_libelle->setEnabled(dossier);
    m_dossier->setEnabled(dossier);
    m_parcourir->setEnabled(dossier);
}

void SauvegardeDialog::parcourt()
{
    const QString choisi = Boite().dossier(
        LitTexte("Dynamique", "RepSvg", QStringLiteral("Choisissez le répertoire de sauvegarde")), m_dossier->text());
    if (choisi.isEmpty())
        return;
    // A folder on the removable medium is not stored as a folder. The user is asked to switch to
    // the medium support, and with either answer the field keeps its previous text.
    if (EstSurDisquette(choisi)) {
        if (Boite().question(
                LitTexte("MsgBox", "SvgDisquette", QStringLiteral("Voulez-vous sauvegarder sur disquette"))))
            choisitSupport(0);
        return;
    }
    // The path is shown with native separators, after passing through DossierTermine, the same
    // function sauve applies to the typed folder.
    m_dossier->setText(DossierTermine(QDir::toNativeSeparators(choisi)));
}

void SauvegardeDialog::valide()
{
    // A mode of 0 saves; any other value restores.
    if (m_mode == 0)
        sauve();
    else
        restaure();
}

bool SauvegardeDialog::attendDisque()
{
    // An empty DossierDisquette means no medium folder is configured. The message points to the
    // ini setting to fill in.
    const QString disquette = DossierDisquette();
    if (disquette.isEmpty()) {
        Boite().avertissement(LitTexte("MsgBox", "DisquetteAbsente",
            QStringLiteral("Aucun support amovible n'est défini :*/*indiquez son dossier par la clé Disquette "
                           "de la section System de Dorvane.ini.")));
        return false;
    }
    const QString invite = LitMessage("MsgBox", "Disquette",
        QStringLiteral("Veuillez insérer la disquette de sauvegarde dans le lecteur X1"),
        { QDir::toNativeSeparators(disquette) });
    // Loops until the medium can be read. Each round shows the prompt, and any answer but OK gives
    // up. If the medium is already readable, no prompt appears.
    while (!DisqueLisible(disquette))
        if (Boite().message(invite, Prompter::Icone::Information, Prompter::Boutons::OkAnnuler, {})
            != Prompter::Reponse::Ok)
            return false;
    return true;
}

void SauvegardeDialog::sauve()
{
    QString dossier;
    // For the medium, the target is the configured medium folder once it reads. For a folder, the
    // typed path must be nonempty, must exist or be created with the user's consent, and must not
    // be the database folder.
    if (m_support == 0) {
        if (!attendDisque())
            return;
        dossier = DossierDisquette();
    } else {
        dossier = m_dossier->text();
        if (dossier.isEmpty()) {
            Boite().avertissement(
                LitTexte("MsgBox", "CheminRep", QStringLiteral("Veuillez entrer le répertoire de sauvegarde !")));
            m_dossier->setFocus();
            return;
        }
        dossier = DossierTermine(dossier);
        // A missing folder is created only after a yes; a no puts focus back on the field.
        if (!QFileInfo(dossier).isDir()) {
            if (!Boite().question(LitTexte("MsgBox", "RepExistPo",
                    QStringLiteral("Le répertoire choisi pour la sauvegarde n'existe pas !*/*Voulez-vous créer ce "
                                   "répertoire ?")))) {
                m_dossier->setFocus();
                return;
            }
            QDir().mkpath(dossier); // a failure shows as the write's error below
        }
        // This check runs after any mkpath, so a folder created a moment ago can still be refused
        // here.
        if (EstDossierBase(dossier, m_cheminBase)) {
            Boite().information(LitTexte(
                "MsgBox", "DosNotWrite", QStringLiteral("Ce dossier n'est pas autorisé par le logiciel en écriture!")));
            return;
        }
    }
    // The Sablier scope covers only the write, so the error box appears with the normal cursor.
    ResultatEcriture r;
    {
        const Sablier sablier;
        r = Sauvegarde(dossier, ctx().residences);
    }
    // On failure the window stays open and X1 shows the error text.
    if (!r.ok) {
        Boite().erreur(LitMessage(
            "MsgBox", "ErrSauvegarde", QStringLiteral("La sauvegarde n'a pas pu être écrite :*/*X1"), { r.erreur }));
        return;
    }
    principale().ligneEtat().annonce(LitMessage("P0001", "AnnonceSauvegarde",
        QStringLiteral("Sauvegarde écrite dans X1"), { QDir::toNativeSeparators(dossier) }));
    close();
}

void SauvegardeDialog::restaure()
{
    // For the medium: wait for it, look for the backup file in the medium folder, and confirm with
    // the file's path. The return after the question means a no leaves the window open.
    if (m_support == 0) {
        if (!attendDisque())
            return;
        const QString fichier = FichierSauvegarde(DossierDisquette());
        if (!QFileInfo(fichier).isFile()) {
            Boite().avertissement(LitTexte("MsgBox", "FicIntrouvable",
                QStringLiteral("Le fichier de sauvegarde est introuvable dans ce répertoire !")));
            return;
        }
        if (Boite().question(LitMessage("MsgBox", "RestorSvg",
                QStringLiteral("Voulez-vous restaurer la sauvegarde 'X1' ?"), { QDir::toNativeSeparators(fichier) })))
            restaureDepuis(fichier);
        return;
    }
    // For a folder: an empty path or a folder without the backup file produces a warning and puts
    // focus on the field.
    const QString dossier = m_dossier->text();
    if (dossier.isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "CheminRep", QStringLiteral("Veuillez entrer le répertoire de sauvegarde !")));
        m_dossier->setFocus();
        return;
    }
    const QString fichier = FichierSauvegarde(dossier);
    if (!QFileInfo(fichier).isFile()) {
        Boite().avertissement(LitTexte("MsgBox", "FicIntrouvable",
            QStringLiteral("Le fichier de sauvegarde est introuvable dans ce répertoire !")));
        m_dossier->setFocus();
        return;
    }
    // This question shows the folder through DossierTermine followed by base.sgbd in its default
    // text, while the medium path shows the full file path under a different key.
    if (Boite().question(LitMessage("MsgBox", "RestaurSvg",
            QStringLiteral("Voulez-vous restaurer la sauvegarde 'X1base.sgbd' ?"), { DossierTermine(dossier) })))
        restaureDepuis(fichier);
}

void SauvegardeDialog::restaureDepuis(const QString &fichier)
{
    // The backup is read whole before anything is replaced, so that the
    // question can say what it holds against what would be lost.
    Residences lues;
    ResultatRestauration r;
    {
        const Sablier sablier;
        // The file is read into a separate Residences, so memory stays untouched if reading fails.
        r = LitSauvegarde(fichier, lues);
    }
    if (!r.ok) {
        Boite().erreur(r.erreur);
        return;
    }
    ContexteSelection &c = ctx();
    // The question compares the counts of the read set and the current one, together with
    // r.controle. A no discards lues and leaves memory as it was.
    if (!Boite().question(QuestionRestauration(CompteInstallation(lues), CompteInstallation(c.residences), r.controle)))
        return;
    // The selection is cleared, the read set is moved in, and both lists are redrawn from it.
    c.aucuneResidence();
    c.residences = std::move(lues);
    principale().montreResidences();
    principale().montreCentrales();
    principale().appliqueEtat(EtatResidenceSupprimee); // nothing selected
    // X2 counts the residences after the move, which are those read from the file.
    principale().ligneEtat().annonce(
        LitMessage("P0001", "AnnonceRestauration", QStringLiteral("Sauvegarde restaurée : X1 (X2 résidences)"),
            { QDir::toNativeSeparators(fichier), c.residences.Count() }));
    close();
}
