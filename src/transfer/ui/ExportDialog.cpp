/*
 * Implements the P0009 export window. It has a path field with a browse button, and a create
 * button that passes the current unit and the main window's view choice to EcritExport. On success
 * it reports the written line count on the status line and closes. Browsing only fills the field;
 * the field can also be typed into, and ecrit reads whatever text it holds.
 */
#include "ExportDialog.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/LigneEtat.h"
#include "editing/ui/MainWindow.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "transfer/ExportTexte.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

// The path field and browse button sit in a group box above a right-aligned row of create and quit
// buttons. termine is called last, after every child widget exists.
ExportDialog::ExportDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0009"))
{
    auto *cadre = new QGroupBox(QStringLiteral("Chemin du fichier vers lequel on exporte"), this);
    cadre->setObjectName("Frmfichier");
    m_fichier = new QLineEdit(cadre);
    m_fichier->setObjectName("Txtfichier");
    m_fichier->setMinimumWidth(340);
    auto *parcourir = new QPushButton(QStringLiteral("Parcourir ..."), cadre);
    parcourir->setObjectName("cmdParcourir");
    parcourir->setToolTip(QStringLiteral("Sélectionner le chemin du fichier à créer"));
    auto *lc = new QHBoxLayout(cadre);
    lc->addWidget(m_fichier, 1);
    lc->addWidget(parcourir);

    auto *creer = new QPushButton(QStringLiteral("Créer"), this);
    creer->setObjectName("cmdfichier");
    creer->setToolTip(QStringLiteral("Créer le fichier"));
    creer->setDefault(true);
    auto *quitter = new QPushButton(QStringLiteral("Quitter"), this);
    quitter->setObjectName("cmdQuitter");
    quitter->setToolTip(QStringLiteral("Annuler la création de fichier et quitter"));
    connect(parcourir, &QPushButton::clicked, this, &ExportDialog::parcourt);
    connect(creer, &QPushButton::clicked, this, &ExportDialog::ecrit);
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(creer);
    boutons->addWidget(quitter);
    auto *l = new QVBoxLayout(this);
    l->addWidget(cadre);
    l->addLayout(boutons);

    termine("Titre", QStringLiteral("/ Exportation vers un fichier"));
}

void ExportDialog::parcourt()
{
    // The save dialog starts in the user's documents folder. The slash is appended only when Qt
    // returned a location, so an empty location stays empty rather than becoming the root.
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dossier.isEmpty())
        dossier += QLatin1Char('/');
    const QString choisi
        = Boite().fichierAEnregistrer(LitTexte("P0009", "TitreParcourir", QStringLiteral("Fichier à créer")), dossier,
            LitTexte("P0009", "Filtre", QStringLiteral("Fichiers de texte (*.txt)")));
    // A cancelled dialog returns an empty string, which leaves the typed path as it was.
    if (!choisi.isEmpty())
        m_fichier->setText(choisi);
}

void ExportDialog::ecrit()
{
    const QString chemin = m_fichier->text();
    // An empty path produces a warning and puts focus back on the field; the window stays open.
    if (chemin.isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "NomFicVide", QStringLiteral("Veuillez entrer un nom de fichier avec son chemin !")));
        m_fichier->setFocus();
        return;
    }
    const CCentrale *centrale = ctx().centraleCourante;
    // With no current unit there is nothing to export, so the window closes without any message.
    if (!centrale) {
        close();
        return;
    }
    // ctx().vueGrille selects which records are written. The result carries ok, an error text and
    // the number of lines written.
    const ResultatExport r = EcritExport(chemin, *centrale, ctx().vueGrille);
    // On failure the window stays open with focus on the path, so another path can be tried. X1 is
    // the path with native separators and X2 is the error text.
    if (!r.ok) {
        Boite().erreur(
            LitMessage("MsgBox", "ErrEcritFichier", QStringLiteral("Le fichier X1 n'a pas pu être écrit :*/*X2"),
                { QDir::toNativeSeparators(chemin), r.erreur }));
        m_fichier->setFocus();
        return;
    }
    // X1 is the path and X2 is r.lignes, so writing 12 keys announces "(12 lignes)". The window
    // closes only after the announcement.
    principale().ligneEtat().annonce(LitMessage("P0001", "AnnonceExport",
        QStringLiteral("Export écrit : X1 (X2 lignes)"), { QDir::toNativeSeparators(chemin), r.lignes }));
    close();
}
