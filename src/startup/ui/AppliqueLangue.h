#pragma once

#include <QString>

class QWidget;

// Makes path the current language file and translates the window: its
// caption is looked up under its own text, then every control's caption
// and tool tip under "<name>.Caption" and "<name>.ToolTipText" in the
// window's section (its object name). Members of a control array carry
// object names such as "Chkporte(2)", which gives "Chkporte(2).Caption".
// Every lookup defaults to the current text, so a missing file or key
// leaves the designed French text.
void AppliqueLangue(QWidget *window, const QString &path);

// The same, with the language file already current.
void TraduitFenetre(QWidget *window);
