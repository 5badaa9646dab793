/*
 * Asks which import to run: a text file, a programmer or a unit. The last two are offered only
 * when the main window has P0016 or P0018 registered. valide opens the chosen window and closes
 * this one. m_relais tells closeEvent whether a next window took over, in which case the base
 * close handling is skipped.
 */
#include "ChoixImportDialog.h"

#include "AssistantImport.h"
#include "editing/ui/MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ChoixImportDialog::ChoixImportDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0010"))
{
    // Without a close box, the dialog is left through OK or Annuler.
    setWindowFlag(Qt::WindowCloseButtonHint, false); // no close box
    const char *noms[3] = { "Opttexte", "OptProgrammeur", "OptCentrale" };
    const QString legendes[3] = { QStringLiteral("Importation à partir d'un fichier texte"),
        QStringLiteral("Importation à partir d'un programmateur"),
        QStringLiteral("Importation à partir d'une centrale 1 à 4 portes") };
    // The text option has no window name: it is always enabled and builds the wizard directly.
    const char *fenetres[3] = { nullptr, "P0016", "P0018" };
    auto *l = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(legendes[i], this);
        m_options[i]->setObjectName(QString::fromLatin1(noms[i]));
        if (fenetres[i])
            m_options[i]->setEnabled(principale.estEnregistree(QString::fromLatin1(fenetres[i])));
        // m_choix follows the clicked option; setChecked below does not emit clicked.
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { m_choix = i; });
        l->addWidget(m_options[i]);
    }
    m_options[0]->setChecked(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("Cmdok");
    ok->setToolTip(QStringLiteral("Valider le choix"));
    ok->setDefault(true);
    auto *annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler->setObjectName("Cmdannuler");
    annuler->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    connect(ok, &QPushButton::clicked, this, &ChoixImportDialog::valide);
    connect(annuler, &QPushButton::clicked, this, &QWidget::close);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    l->addLayout(boutons);

    termine("Titre", QStringLiteral("/ Sélection du type d'importation"));
}

void ChoixImportDialog::valide()
{
    MainWindow &p = principale();
    bool ouvert = false;
    m_relais = true; // the next window keeps the main window disabled
    switch (m_choix) {
    case 0:
        (new AssistantImport(p))->ouvre();
        ouvert = true;
        break;
    case 1:
        ouvert = p.ouvre(QStringLiteral("P0016"));
        break;
    case 2:
        ouvert = p.ouvre(QStringLiteral("P0018"));
        break;
    default:
        break;
    }
    // When nothing opened (P0016 or P0018 refused, or an unknown choice), m_relais becomes false
    // so closing takes the normal path.
    m_relais = ouvert;
    close();
}

void ChoixImportDialog::closeEvent(QCloseEvent *event)
{
    if (m_relais) {
        // A next window is open, so the close is accepted without DialogueEdition's handling.
        event->accept();
        return;
    }
    DialogueEdition::closeEvent(event);
}
