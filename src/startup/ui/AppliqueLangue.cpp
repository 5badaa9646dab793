/*
 * Translates a window's texts from the current language file, using each text as it stands as the
 * default for its key. TraduitFenetre walks every named descendant widget. It reads and writes
 * each caption through the button, label or group-box accessor, and handles the tool tip the same
 * way. AppliqueLangue first makes a language file current, then does the same.
 */
#include "AppliqueLangue.h"

#include "startup/Textes.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace {
// Caption of a control, or a null string when the control has none.
QString caption(const QWidget *w)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return {};
}

void setCaption(QWidget *w, const QString &text)
{
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(text);
}
} // namespace

void TraduitFenetre(QWidget *window)
{
    const QString section = window->objectName();
    const QString title = window->windowTitle();
    if (!title.isEmpty())
        window->setWindowTitle(LitTexte(section, title, title));

    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        // Unnamed widgets have no key. Names starting with qt_ are the ones Qt gives its own
        // internal children, so both kinds are skipped.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString current = caption(control);
        // An empty caption is not looked up, so a control without text never gets one from the
        // file.
        if (!current.isEmpty())
            setCaption(control, LitTexte(section, name + ".Caption", current));
        const QString tip = control->toolTip();
        if (!tip.isEmpty())
            control->setToolTip(LitTexte(section, name + ".ToolTipText", tip));
    }
}

void AppliqueLangue(QWidget *window, const QString &path)
{
    DefinitFichierLangue(path);
    TraduitFenetre(window);
}
