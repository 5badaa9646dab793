/*
 * Shows how many records the import created and waits for OK, the only way to close it.
 * closeEvent() ignores every close until ok() sets m_fini. ok() then closes the wizard if it still
 * exists; otherwise it gives the main window back itself.
 */
#include "FinImportDialog.h"

#include "MainWindow.h"
#include "startup/Textes.h"
#include "startup/ui/AppliqueLangue.h"
#include "startup/ui/ClavierDialogue.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FinImportDialog::FinImportDialog(MainWindow &principale, int nbCrees, QWidget *assistant)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_principale(principale)
    , m_assistant(assistant)
{
    setObjectName("P0012");
    setWindowTitle("P0012");
    setAttribute(Qt::WA_DeleteOnClose);
    auto *termine = new QLabel(QStringLiteral("Opération terminée !"), this);
    termine->setObjectName("Label1");
    auto *nombre = new QLabel(this);
    nombre->setObjectName("LblNbEnr");
    auto *bouton = new QPushButton(QStringLiteral("OK"), this);
    bouton->setObjectName("cmdok");
    bouton->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    bouton->setDefault(true);
    connect(bouton, &QPushButton::clicked, this, &FinImportDialog::ok);
    auto *l = new QVBoxLayout(this);
    l->addWidget(termine);
    l->addWidget(nombre);
    l->addWidget(bouton, 0, Qt::AlignHCenter);

    // Translated first, so the caption suffix and the count below are set afterwards and not
    // replaced by the language texts.
    TraduitFenetre(this);
    setWindowTitle(
        windowTitle() + QLatin1Char(' ') + LitTexte("P0012", "Titre", QStringLiteral("/ Importation Terminée")));
    // X1 in the message is replaced by nbCrees.
    nombre->setText(
        LitMessage("P0012", "NbEnrCree", QStringLiteral("Nombre d'enregistrements crées : X1"), { nbCrees }));
    setFixedSize(sizeHint());
    ElargitPourTitre(this);
    InstalleClavierDialogue(this); // Return: OK; Escape does nothing, only OK ends the box
}

void FinImportDialog::ok()
{
    m_fini = true;
    close();
    // m_assistant is a QPointer, so a wizard already destroyed reads as null and the main window
    // is resumed here instead.
    if (m_assistant)
        m_assistant->close();
    else
        m_principale.reprendApresDialogue();
}

void FinImportDialog::closeEvent(QCloseEvent *event)
{
    // Only OK ends the box.
    if (m_fini)
        event->accept();
    else
        event->ignore();
}
