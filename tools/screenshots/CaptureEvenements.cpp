// Pictures of the event viewer and of the print destination, for the
// README and to check their layout: the demo installation, the demo
// simulator's backup card read, one key clicked.
//
//   events_screenshot OUT_P0027.png OUT_P0028.png   (run under xvfb-run)
#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/ui/MainWindow.h"
#include "events/ui/DestinationImpression.h"
#include "events/ui/EvenementsWindow.h"
#include "programmer/PortTable.h"
#include "programmer/SimulatorProcess.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Two output paths are needed, the event viewer's picture first and the print destination's
    // second; a missing one exits with 2, while every later failure exits with 1.
    if (argc < 3) {
        std::fputs("usage: events_screenshot P0027.png P0028.png\n", stderr);
        return 2;
    }
    // The data folder is pointed at the temporary directory before anything reads data;
    // QTemporaryDir removes that directory when main returns.
    QTemporaryDir dossier;
    DataFolder::set(dossier.path());
    QString erreur;
    // The demo installation is written into the folder first, because the simulator started below
    // and the main window both use that folder.
    if (!PrepareDemoInstallation(dossier.path(), &erreur)) {
        std::fprintf(stderr, "demo installation: %s\n", qPrintable(erreur));
        return 1;
    }
    SimulatorProcess simulateur;
    // The simulator runs in demo mode on the same data folder, so the card it plays belongs to the
    // installation the window reads.
    if (!simulateur.start(SimulatorProcess::programIn(QCoreApplication::applicationDirPath()),
            { QStringLiteral("--demo"), QStringLiteral("--data-dir"), dossier.path() })) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(simulateur.error()));
        return 1;
    }
    // Port detection is turned off and port-table entry 1 is set to the simulator's
    // pseudo-terminal; portProg = 1 then picks that entry for the programmer.
    PortTable::setDetection(false);
    PortTable::setEntry(1, simulateur.ptyPath());
    Parametres().portProg = 1;

    MainWindow fenetre;
    EnregistreFenetres(fenetre);
    fenetre.show();
    // Waits up to 5 s for premiereActivation to clear, the sign that the window has finished its
    // first activation; if it never clears, the run exits with 1 and takes no picture.
    if (!QTest::qWaitFor([&] { return !fenetre.contexte().premiereActivation; }, 5000))
        return 1;
    fenetre.findChild<QPushButton *>("cmdEvts")->click();
    auto *vue = qobject_cast<EvenementsWindow *>(fenetre.dialogueOuvert());
    if (!vue)
        return 1;
    QTest::qWait(200);
    // acquiert fills flexEvts; the loop below needs those rows.
    vue->acquiert();
    auto *grille = vue->findChild<QTableWidget *>("flexEvts");
    // The first event of a key of the unit.
    auto *typeCle = vue->findChild<QLineEdit *>("TxtTypeCle");
    // Rows are clicked in order until TxtTypeCle starts with "Télé". The loop stops on the first
    // matching row; if no row matches, the last row clicked stays shown.
    for (int r = 0; r < grille->rowCount() && !typeCle->text().startsWith(QStringLiteral("Télé")); ++r)
        vue->cliqueCellule(r, 0);
    QTest::qWait(200);
    bool ok = vue->grab().save(QString::fromLocal8Bit(argv[1]));

    {
        // The destination dialog lives in its own block, so it is destroyed before the viewer it
        // is parented to is closed.
        DestinationImpression destination(vue);
        // The file box is ticked before the path is typed, so the picture shows the file form with
        // a path filled in.
        destination.findChild<QCheckBox *>("chkFichier")->click();
        destination.findChild<QLineEdit *>("txtFichier")
            ->setText(QStringLiteral("/home/installateur/Evts_71A1B2C2.txt"));
        destination.show();
        QTest::qWait(200);
        // The second picture is always attempted, and ok is false if either save failed.
        ok = destination.grab().save(QString::fromLocal8Bit(argv[2])) && ok;
        destination.close();
    }
    vue->close();
    QTest::qWait(100);
    return ok ? 0 : 1;
}
