#include "ClavierDialogue.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
bool utilisable(const QAbstractButton *b)
{
    return b && b->isVisibleTo(b->window()) && b->isEnabled();
}

bool estAnnulation(const QString &nom)
{
    const QString n = nom.toLower();
    if (!n.startsWith(QLatin1String("cmd")))
        return false;
    for (const char *mot : { "annul", "quit", "fermer", "retour", "cancel" })
        if (n.contains(QLatin1String(mot)))
            return true;
    return false;
}
} // namespace

int LargeurPourTitre(const QWidget *fenetre, const QString &titre)
{
    // The window manager draws the caption in a bold font about the size of
    // the application's; leave room for its icon, the close box and margins.
    QFont police = QApplication::font("QMdiSubWindowTitleBar");
    police.setBold(true);
    const int texte = QFontMetrics(police).horizontalAdvance(titre);
    int largeur = texte + 110;
    const QScreen *ecran = fenetre && fenetre->screen() ? fenetre->screen() : QGuiApplication::primaryScreen();
    if (ecran)
        largeur = std::min(largeur, ecran->availableGeometry().width());
    return largeur;
}

void ElargitPourTitre(QWidget *fenetre)
{
    const int voulue = LargeurPourTitre(fenetre, fenetre->windowTitle());
    if (fenetre->minimumWidth() == fenetre->maximumWidth()) { // fixed size
        if (fenetre->width() < voulue || fenetre->minimumWidth() < voulue)
            fenetre->setFixedWidth(std::max(voulue, fenetre->minimumWidth()));
    } else {
        fenetre->setMinimumWidth(std::max(voulue, fenetre->minimumWidth()));
    }
}

ClavierDialogue::ClavierDialogue(QWidget *fenetre)
    : QObject(fenetre)
    , m_fenetre(fenetre)
{
    setObjectName(QStringLiteral("qt_clavier_dialogue"));
    fenetre->installEventFilter(this);
    suitChamps();
}

void ClavierDialogue::suitChamps()
{
    for (QLineEdit *champ : m_fenetre->findChildren<QLineEdit *>()) {
        champ->removeEventFilter(this);
        champ->installEventFilter(this);
    }
}

QAbstractButton *ClavierDialogue::annulation() const
{
    if (m_annulation)
        return m_annulation;
    for (QAbstractButton *b : m_fenetre->findChildren<QAbstractButton *>())
        if (qobject_cast<QPushButton *>(b) && estAnnulation(b->objectName()) && b->isVisibleTo(m_fenetre))
            return b;
    return nullptr;
}

QAbstractButton *ClavierDialogue::boutonParDefaut() const
{
    for (QPushButton *b : m_fenetre->findChildren<QPushButton *>())
        if (b->isDefault() && utilisable(b))
            return b;
    return nullptr;
}

bool ClavierDialogue::eventFilter(QObject *objet, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(objet, event);
    auto *touche = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mod = touche->modifiers() & ~Qt::KeypadModifier;
    if (mod != Qt::NoModifier)
        return false;
    if (!m_fenetre->isEnabled())
        return false; // a message of the dialog is open
    const int k = touche->key();
    if (k == Qt::Key_Escape && objet == m_fenetre) {
        QAbstractButton *b = annulation();
        if (b && utilisable(b))
            b->click();
        else if (!b)
            m_fenetre->close();
        return true;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    QAbstractButton *b = nullptr;
    if (objet == m_fenetre) {
        // Propagated from a control that did not use the key.
        if (auto *focus = qobject_cast<QPushButton *>(QApplication::focusWidget());
            focus && focus->window() == m_fenetre && utilisable(focus))
            b = focus;
    }
    if (!b)
        b = boutonParDefaut();
    if (!b)
        return false; // the control's own handling stands
    // Return in a text box leaves the box as a click on the command would:
    // its exit runs (editingFinished, when it was edited); an exit that
    // refuses the text puts the focus back on a field, and the command is
    // not pressed.
    if (qobject_cast<QLineEdit *>(objet) && m_fenetre->isActiveWindow() && b->focusPolicy() != Qt::NoFocus) {
        const QPointer<QAbstractButton> garde(b);
        b->setFocus(Qt::OtherFocusReason);
        if (!garde || QApplication::focusWidget() != b || !utilisable(b))
            return true;
    }
    b->click();
    return true;
}

ClavierDialogue *InstalleClavierDialogue(QWidget *fenetre)
{
    if (auto *dejaLa = fenetre->findChild<ClavierDialogue *>(QString(), Qt::FindDirectChildrenOnly))
        return dejaLa;
    return new ClavierDialogue(fenetre);
}
