/*
 * A group box with a file name box and a "Parcourir" button that fills the name from a save
 * dialog. Owner windows call nomDonne before building their text, then ecrit to write it.
 */
#include "CadreFichierTexte.h"

#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

CadreFichierTexte::CadreFichierTexte(QWidget *parent, int largeurNom)
    : QGroupBox(QStringLiteral("Chemin du fichier vers lequel on sauve les données"), parent)
{
    setObjectName("Frmfichier");
    m_nom = new QLineEdit(this);
    m_nom->setObjectName("Txtfichier");
    m_nom->setMinimumWidth(largeurNom);
    m_parcourir = new QPushButton(QStringLiteral("Parcourir ..."), this);
    m_parcourir->setObjectName("cmdParcourir");
    m_parcourir->setToolTip(QStringLiteral("Sélectionner le chemin du fichier à créer"));
    auto *lf = new QHBoxLayout(this);
    lf->addWidget(m_nom);
    lf->addWidget(m_parcourir);
    connect(m_parcourir, &QPushButton::clicked, this, &CadreFichierTexte::choisit);
}

void CadreFichierTexte::choisit()
{
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dossier.isEmpty())
        dossier = QDir(dossier).filePath(QString());
    const QString choisi
        = Boite().fichierAEnregistrer(window()->windowTitle(), dossier, QStringLiteral("Fichiers de texte (*.txt)"));
    if (!choisi.isEmpty())
        m_nom->setText(choisi);
}

bool CadreFichierTexte::nomDonne() const
{
    // A name made only of blanks counts as missing.
    if (!m_nom->text().trimmed().isEmpty())
        return true;
    Boite().avertissement(
        LitTexte("MsgBox", "NomFicVide", QStringLiteral("Veuillez entrer un nom de fichier avec son chemin !")));
    m_nom->setFocus();
    return false;
}

bool CadreFichierTexte::ecrit(const QByteArray &texte) const
{
    QSaveFile fichier(m_nom->text());
    // QSaveFile writes to a temporary file and replaces the target only on commit. An open
    // failure, a short write or a failed commit leaves any existing file unchanged and shows the
    // message.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit()) {
        Boite().avertissement(LitMessage("MsgBox", "ErrEcritureFichier",
            QStringLiteral("Le fichier X1 n'a pas pu être écrit !"), { m_nom->text() }));
        return false;
    }
    return true;
}
