#include "MainWindow.h"

#include "startup/Parametres.h"
#include "startup/UserSettings.h"
#include "startup/ui/AppliqueLangue.h"

#include <QCloseEvent>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("P0001");
    setWindowTitle(QStringLiteral("P0001 / Dorvane ") + VersionTexte);
    resize(800, 600);
    TraduitFenetre(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    UserSettings::set("Version", VersionTexte);
    event->accept();
}
