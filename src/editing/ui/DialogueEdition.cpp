/*
 * Implements the shared editing window. The constructor makes a top-level, self-deleting window
 * named after its form and installs the dialog keyboard. termine() translates the window and fixes
 * its size. ouvre() hands it to the main window and places it, and closeEvent() ends the protocol.
 * refuse() reports a failed check and focuses the field it names.
 */
#include "DialogueEdition.h"

#include "MainWindow.h"
#include "editing/Verifications.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/ui/AppliqueLangue.h"
#include "startup/ui/ClavierDialogue.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <algorithm>

// No parent widget, so the window is top level; ouvre() keeps it above the main window through the
// transient parent.
DialogueEdition::DialogueEdition(MainWindow &principale, const QString &formulaire)
    : QWidget(nullptr,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_principale(principale)
    , m_protocole(principale)
{
    setObjectName(formulaire);
    setWindowTitle(formulaire);
    setAttribute(Qt::WA_DeleteOnClose);
    m_clavier = InstalleClavierDialogue(this);
}

QSize DialogueEdition::sizeHint() const
{
    QSize taille = QWidget::sizeHint();
    // Takes the larger of the layout's width and the width the caption needs.
    taille.setWidth(std::max(taille.width(), LargeurPourTitre(this, windowTitle())));
    return taille;
}

void DialogueEdition::definitAnnulation(QAbstractButton *bouton)
{
    m_clavier->definitAnnulation(bouton);
}

void DialogueEdition::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a fixed-width dialog (equal, bounded minimum and maximum) is widened; a resizable one
    // is left to its layout.
    if (event->type() == QEvent::WindowTitleChange && minimumWidth() == maximumWidth()
        && maximumWidth() < QWIDGETSIZE_MAX)
        ElargitPourTitre(this);
}

ContexteSelection &DialogueEdition::ctx()
{
    return m_principale.contexte();
}

void DialogueEdition::termine(const QString &cleMode, const QString &modeDefaut)
{
    TraduitFenetre(this);
    QString titre = windowTitle();
    // An empty key leaves the translated caption alone, with no mode text.
    if (!cleMode.isEmpty())
        titre += QLatin1Char(' ') + LitTexte(objectName(), cleMode, modeDefaut);
    setWindowTitle(titre);
    // The size is fixed after the texts and caption, so it counts their translated widths.
    setFixedSize(sizeHint());
}

void DialogueEdition::ouvre()
{
    m_clavier->suitChamps(); // the text boxes built since construction
    m_principale.ouvreDialogue(this);
    m_protocole.ouverture();
    winId(); // the native window exists: it stays over the main window
    if (windowHandle() && m_principale.windowHandle())
        windowHandle()->setTransientParent(m_principale.windowHandle());
    // Over the main window's centre, but whole on its screen.
    QPoint coin = m_principale.geometry().center() - rect().center();
    if (const QScreen *ecran = m_principale.screen()) {
        const QRect zone = ecran->availableGeometry();
        // Clamped to the available area; std::max keeps the range valid when the dialog is wider
        // than the screen, so it sticks to the left or top edge. Example: zone 0..1919, width 600,
        // wanted x 1500 gives 1319.
        coin.setX(std::clamp(coin.x(), zone.left(), std::max(zone.left(), zone.right() - width())));
        coin.setY(std::clamp(coin.y(), zone.top(), std::max(zone.top(), zone.bottom() - height())));
    }
    move(coin);
    show();
    raise();
    activateWindow();
}

void DialogueEdition::refuse(const Refus &refus)
{
    Boite().avertissement(refus.texte());
    if (refus.champ.isEmpty())
        return;
    // The field is looked up by object name in the dialog first, then in the main window.
    QWidget *champ = findChild<QWidget *>(refus.champ);
    if (!champ)
        champ = m_principale.findChild<QWidget *>(refus.champ);
    if (auto *texte = qobject_cast<QLineEdit *>(champ); texte && refus.vider)
        texte->clear();
    if (champ)
        champ->setFocus();
}

void DialogueEdition::closeEvent(QCloseEvent *event)
{
    // A close is never refused here, and the protocol's closing step runs on every close.
    event->accept();
    m_protocole.fermeture();
}
