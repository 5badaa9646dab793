// Pictures of the device-import and direct-cable windows, to check their
// layout:   cable_screenshot FOLDER [FR|ENG]   (run under xvfb-run for a real
// display) saves P0016.png (backup card read), P0018.png and P0019.png into
// FOLDER, against dorvane-sim of this build, in French unless another
// language is asked.
#include "CaptureEcran.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "startup/UserSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

// Exits with 2 on a missing FOLDER, 1 when the simulator, the main window, a wait or a picture
// fails, and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: cable_screenshot FOLDER [FR|ENG]\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    // The scratch folder must become the data folder before the settings file, the simulator and
    // the database are placed in it.
    DossierCapture dossier;
    if (argc > 2)
        ChoisitLangue(QString::fromLocal8Bit(argv[2]));
    UserSettings::useFile(dossier.filePath("user.ini"));
    // The program's port is set to 1, the entry DemarreSimulateur gives the simulator's terminal.
    UserSettings::set("ProgPort", "1");
    SimulatorProcess sim;
    if (!DemarreSimulateur(sim, dossier.path()))
        return 1;
    // A backup card in the simulated device gives P0016 something to read.
    sim.command("card backup 5E6F7081");

    // The first residence added is Item(1). The database is written before the window is shown,
    // because its first activation reads it.
    Residences residences;
    residences.Ajoute(CResidence("Résidence des Grands Châtaigniers"));
    residences.Item(1)->AjouteCentrale(
        "Hall A - entrée principale", 1, 0, "47110815", "12", "Entrée", "Parking", "Local vélos", "Cave", 0, 0);
    EcritBase(DataFolder::databaseFile(), residences);

    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    ContexteSelection &c = fenetre.contexte();
    c.choisitResidence("Résidence des Grands Châtaigniers");
    c.choisitCentrale("Hall A - entrée principale");

    bool ok = true;
    // The capture runs before `&& ok`, so every picture is still attempted after a failure, while
    // ok stays false.
    const auto enregistre = [&](QWidget *w, const char *nom) { ok = EnregistreCapture(w, sortie.filePath(nom)) && ok; };

    const QString termine = LitTexte("Dynamique", "LectTerminee", QStringLiteral("Lecture terminée"));
    fenetre.ouvre("P0016");
    QWidget *d = fenetre.dialogueOuvert();
    // Waits up to 20 s for the read to end, judged by the text in the chosen language, or goes on
    // at once when no dialog opened.
    ok = AttendCapture([&] { return !d || d->findChild<QLineEdit *>("TxtMessage")->text() == termine; }, 20000,
             "P0016 to read the backup card")
        && ok;
    if (d)
        d->findChild<QLineEdit *>("Txtfichier")->setText("/home/installateur/Documents/sauvegarde-hall-a.txt");
    enregistre(d, "P0016.png");
    if (d)
        d->close();
    // Lets the closed dialog go before the next one opens.
    QTest::qWait(200);

    fenetre.ouvre("P0018");
    d = fenetre.dialogueOuvert();
    if (d) {
        d->findChild<QLineEdit *>("TxtAdresse")->setText("12");
        d->findChild<QLineEdit *>("TxtMdp")->setText("47110815");
        d->findChild<QComboBox *>("CboCom")->setCurrentText("Com2");
        d->findChild<QLineEdit *>("Txtfichier")->setText("/home/installateur/Documents/hall-a.txt");
    }
    enregistre(d, "P0018.png");
    if (d)
        d->close();
    QTest::qWait(200);

    fenetre.ouvre("P0019");
    d = fenetre.dialogueOuvert();
    enregistre(d, "P0019.png");
    if (d)
        d->close();
    QTest::qWait(200);
    fenetre.close();
    return ok ? 0 : 1;
}
