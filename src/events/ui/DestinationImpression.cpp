/*
 * Modal dialog that picks where the event list goes and records the choice in the shared
 * ImpressionCourante() state. Its three check boxes behave as exclusive options through
 * caseChangee, which also sets the mode and enables the file box and browse button only for the
 * file option. OK runs valide: it accepts at once for the printer or the preview, and for a file
 * it accepts only once VerifieFichierImpression returns 0. Any other way of leaving marks the
 * choice cancelled.
 */
#include "DestinationImpression.h"

#include "events/ListeImpression.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/ui/AppliqueLangue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

DestinationImpression::DestinationImpression(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The object name is also the text section read for the title suffix set below.
    setObjectName(QStringLiteral("P0028"));
    setWindowTitle(QStringLiteral("P0028"));
    setModal(true);

    m_imprimante = new QCheckBox(QStringLiteral("Sur l'imprimante"), this);
    m_imprimante->setObjectName(QStringLiteral("chkImprimante"));
    m_fichier = new QCheckBox(QStringLiteral("Dans le fichier"), this);
    m_fichier->setObjectName(QStringLiteral("chkFichier"));
    m_apercu = new QCheckBox(QStringLiteral("Aperçu"), this);
    m_apercu->setObjectName(QStringLiteral("chkApercu"));
    m_chemin = new QLineEdit(this);
    m_chemin->setObjectName(QStringLiteral("txtFichier"));
    m_chemin->setMaxLength(255);
    m_chemin->setMinimumWidth(320);
    // Disabled until the file option is ticked; caseChangee switches both the box and the browse
    // button.
    m_chemin->setEnabled(false);
    m_parcourir = new QPushButton(QStringLiteral("&Parcourir ..."), this);
    m_parcourir->setObjectName(QStringLiteral("cmdParcourir"));
    m_parcourir->setEnabled(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setToolTip(LitTexte(QStringLiteral("P0027"), QStringLiteral("ValQuit"), QStringLiteral("Valider et quitter")));
    ok->setDefault(true);
    auto *annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler->setObjectName(QStringLiteral("cmdAnnuler"));
    annuler->setToolTip(
        LitTexte(QStringLiteral("P0027"), QStringLiteral("AnnQuit"), QStringLiteral("Annuler et quitter")));

    auto *grille = new QGridLayout(this);
    grille->addWidget(m_imprimante, 0, 0, 1, 2);
    grille->addWidget(m_fichier, 1, 0, 1, 2);
    grille->addWidget(m_chemin, 2, 0);
    grille->addWidget(m_parcourir, 2, 1);
    grille->addWidget(m_apercu, 3, 0, 1, 2);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    grille->addLayout(boutons, 4, 0, 1, 2);

    // These are check boxes, not radio buttons; exclusivity comes from caseChangee unticking the
    // other two.
    for (QCheckBox *c : { m_imprimante, m_fichier, m_apercu })
        connect(c, &QCheckBox::toggled, this, [this, c](bool cochee) { caseChangee(c, cochee); });
    connect(m_parcourir, &QPushButton::clicked, this, &DestinationImpression::parcourt);
    connect(ok, &QPushButton::clicked, this, &DestinationImpression::valide);
    connect(annuler, &QPushButton::clicked, this, &DestinationImpression::annule);
    // Left any other way than "OK" (Escape included): cancelled.
    connect(this, &QDialog::rejected, this, [] { ImpressionCourante().annulee = true; });

    TraduitFenetre(this);
    setWindowTitle(windowTitle() + QLatin1Char(' ')
        + LitTexte(objectName(), QStringLiteral("Titre"), QStringLiteral("/ Destination")));
    // This tick fires toggled and so runs caseChangee, which already sets mode 1. Each opening
    // therefore starts on the printer, whatever mode was last chosen.
    m_imprimante->setChecked(true);
    ImpressionCourante().mode = 1;
    // Fixed to the laid-out size after translation, so the translated labels fit.
    setFixedSize(sizeHint());
}

void DestinationImpression::coche(QCheckBox *case_)
{
    case_->setChecked(true);
}

void DestinationImpression::caseChangee(QCheckBox *case_, bool cochee)
{
    // The file box and browse button follow the file option both when it is ticked and when it is
    // unticked.
    if (case_ == m_fichier) {
        m_chemin->setEnabled(cochee);
        m_parcourir->setEnabled(cochee);
    }
    if (!cochee)
        return; // unticking changes no mode
    // Ticking one box unticks the other two, and their toggled(false) calls stop at the early
    // return above. Unticking the ticked box by hand leaves none ticked and the mode unchanged.
    ImpressionCourante().mode = case_ == m_imprimante ? 1 : case_ == m_fichier ? 2 : 3;
    for (QCheckBox *autre : { m_imprimante, m_fichier, m_apercu })
        if (autre != case_)
            autre->setChecked(false);
    if (case_ == m_fichier)
        m_chemin->setFocus();
}

void DestinationImpression::valide()
{
    ChoixImpression &choix = ImpressionCourante();
    // Cleared first, so fichier holds a path only after mode 2 was accepted.
    choix.fichier.clear();
    if (choix.mode != 2) {
        choix.annulee = false;
        accept();
        return;
    }
    const QString texte = m_chemin->text();
    const int issue = VerifieFichierImpression(texte);
    // Focus returns to the file box only when the name itself is refused (code 1). Refusals from
    // TestChemin and a declined overwrite leave the focus where it is.
    if (issue == 1 && m_chemin->isEnabled())
        m_chemin->setFocus();
    if (issue != 0)
        return;
    choix.fichier = texte;
    choix.annulee = false;
    accept();
}

void DestinationImpression::annule()
{
    reject();
}

QString DestinationImpression::dossierInitial(const QString &texte)
{
    QString dossier;
    if (texte.size() > 2) {
        // The last character is left out of the search. "/home/u/liste.txt" gives "/home/u/" and
        // "/home/u/" gives "/home/", while "/tmp/" finds only the leading slash (position 0) and
        // falls back.
        const qsizetype barre = texte.left(texte.size() - 1).lastIndexOf(u'/');
        if (barre > 0)
            dossier = texte.left(barre + 1);
    }
    // Short texts, paths without a later slash and folders that do not exist all start in the
    // user's Documents folder.
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dossier;
}

void DestinationImpression::parcourt()
{
    const QString chemin = Boite().fichierAEnregistrer(windowTitle(), dossierInitial(m_chemin->text()),
        LitTexte(QStringLiteral("P0028"), QStringLiteral("Filtre"), QStringLiteral("Fichiers texte (*.txt)")));
    // An empty answer means the browse dialog was cancelled, and the box keeps its text.
    if (chemin.isEmpty())
        return;
    m_chemin->setText(chemin);
    // If the file option is off, ticking it goes through caseChangee, which enables the box and
    // gives it the focus.
    if (m_fichier->isChecked())
        m_chemin->setFocus();
    else
        m_fichier->setChecked(true);
}
