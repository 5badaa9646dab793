/*
 * Builds and runs the residence dialog in the mode the main window's context held when it opened:
 * creation, modification or deletion. OK or Return goes to valide, which dispatches on that stored
 * mode. Each action calls the installation editing function, then refreshes the main window's
 * lists and applies the matching display state before closing. A refusal from creation or renaming
 * goes to refuse, and the method returns without closing.
 */
#include "ResidenceDialog.h"

#include "MainWindow.h"
#include "editing/EditionInstallation.h"
#include "editing/EtatAffichage.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The mode is read once here; a later change of the context's mode does not affect an open dialog.
ResidenceDialog::ResidenceDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0002"))
    , m_mode(principale.contexte().modeOperation)
{
    auto *libelle = new QLabel(QStringLiteral("Nom de la résidence"), this);
    libelle->setObjectName("Lbl1");
    m_nom = new QLineEdit(this);
    m_nom->setObjectName("Txtresidence");
    m_nom->setMinimumWidth(260);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("Cmdok");
    ok->setToolTip(QStringLiteral("Valider la saisie"));
    ok->setDefault(true);
    auto *annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler->setObjectName("Cmdannuler");
    annuler->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    connect(ok, &QPushButton::clicked, this, &ResidenceDialog::valide);
    connect(annuler, &QPushButton::clicked, this, &QWidget::close);
    connect(m_nom, &QLineEdit::returnPressed, this, &ResidenceDialog::valide);

    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    auto *l = new QVBoxLayout(this);
    l->addWidget(libelle);
    l->addWidget(m_nom);
    l->addLayout(boutons);

    // In modification and deletion the box shows the residence chosen.
    if (m_mode != ModeCreation)
        if (auto *combo = principale.findChild<QComboBox *>("cboresidence"))
            m_nom->setText(combo->currentText());

    switch (m_mode) {
    case ModeCreation:
        termine("Cree", QStringLiteral("/ Création d'une résidence"));
        break;
    case ModeModification:
        termine("Modifie", QStringLiteral("/ Modification de la résidence"));
        break;
    // Any mode other than creation or modification gets the deletion title, whereas valide closes
    // for a mode it does not know.
    default:
        termine("Supprime", QStringLiteral("/ Suppression de la résidence"));
        break;
    }
}

void ResidenceDialog::valide()
{
    switch (m_mode) {
    case ModeCreation:
        cree();
        break;
    case ModeModification:
        renomme();
        break;
    case ModeSuppression:
        supprime();
        break;
    default:
        close();
        break;
    }
}

void ResidenceDialog::cree()
{
    const Refus refus = CreeResidence(ctx(), m_nom->text());
    // On refusal nothing in the main window is refreshed and the typed name stays in the box.
    if (!refus.accepte()) {
        refuse(refus);
        return;
    }
    // Creation refreshes the unit list too, not only the residences.
    principale().montreResidences();
    principale().montreCentrales();
    principale().appliqueEtat(EtatResidenceCreee);
    close();
}

void ResidenceDialog::renomme()
{
    const Refus refus = RenommeResidence(ctx(), m_nom->text());
    if (!refus.accepte()) {
        refuse(refus);
        return;
    }
    principale().montreResidences();
    principale().appliqueEtat(EtatResidenceRenommee);
    close();
}

void ResidenceDialog::supprime()
{
    // The question is asked only for a residence with units; answering no closes the dialog
    // without deleting anything.
    if (ResidenceNonVide(ctx())
        && !Boite().question(LitTexte("MsgBox", "SupResNonVide",
            QStringLiteral("La résidence comprend plusieurs centrales !*/*Voulez-vous tout "
                           "de même supprimer cette résidence ?")))) {
        close();
        return;
    }
    // Deletes the residence the context holds as current, not the name typed in the box.
    SupprimeResidenceCourante(ctx());
    principale().montreResidences();
    principale().appliqueEtat(EtatResidenceSupprimee);
    close();
}
