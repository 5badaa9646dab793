// Pictures of the update and key-reading windows, to check their layout:
//   update_screenshot FOLDER   (run under xvfb-run for a real display)
// saves P0014.png (card read, waiting for the update),
// status-carte.png (the main window after the update), P0023.png,
// P0008.png (a black badge just read) and couleurs.png (every colour
// picture, 0 - 15) into FOLDER, against a dorvane-sim of this build.
#include "CaptureEcran.h"
#include "editing/ContenuGrille.h"
#include "editing/GrilleModele.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "programmer/ui/ImagesCle.h"
#include "programmer/ui/LectureCleDialog.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: update_screenshot FOLDER\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    DossierCapture dossier;
    SimulatorProcess sim;
    // The simulator is started on the capture folder and then given a backup card and a badge with
    // their serial numbers.
    if (!DemarreSimulateur(sim, dossier.path()))
        return 1;
    sim.command("card backup 5E6F7081");
    sim.command("badge 2 0A1B2C3D colour 46");

    // The database holds one residence with units 2 and 3. Each gets APPARTEMENT 12 with two keys
    // that have no serial; unit 2 also gets APPARTEMENT 14 with three keys whose serials are set.
    Residences residences;
    residences.Ajoute(CResidence("Résidence des Grands Châtaigniers"));
    for (int code : { 2, 3 }) {
        auto centrale = CreeCentrale(code);
        centrale->SetNom(code == 2 ? "Hall A - entrée principale" : "Hall B");
        auto appart = centrale->NouvelAppart();
        appart->SetNom("APPARTEMENT 12");
        appart->AjouteVirdel(CCleVirdel());
        appart->AjouteVirdel(CCleVirdel());
        centrale->AjouteAppart(std::move(appart));
        if (code == 2) { // keys already read, for the card update's count
            auto lues = centrale->NouvelAppart();
            lues->SetNom("APPARTEMENT 14");
            for (const char *serie : { "5CA68335", "89FE33CA", "DF10116C" }) {
                CCleVirdel cle;
                cle.SetSerie(serie);
                lues->AjouteVirdel(std::move(cle));
            }
            centrale->AjouteAppart(std::move(lues));
        }
        // Item(1) is the residence added above.
        residences.Item(1)->AjouteCentrale(std::move(centrale));
    }
    EcritBase(DataFolder::databaseFile(), residences);

    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    ContexteSelection &c = fenetre.contexte();
    c.choisitResidence("Résidence des Grands Châtaigniers");
    c.choisitCentrale("Hall A - entrée principale");
    // The key view is chosen before remplitGrille, so the grid is filled with keys.
    c.vueGrille = VueCles;
    fenetre.remplitGrille();

    bool ok = true;
    const auto enregistre = [&](QWidget *w, const char *nom) { ok = EnregistreCapture(w, sortie.filePath(nom)) && ok; };

    fenetre.ouvre("MajCentrale");
    QWidget *d = fenetre.dialogueOuvert();
    // Waits up to 20 s for TxtMessage to read "En attente"; if no dialog opened, the condition is
    // true at once.
    ok = AttendCapture([&] { return !d || d->findChild<QLineEdit *>("TxtMessage")->text() == "En attente"; }, 20000,
             "P0014 to wait for the card")
        && ok;
    enregistre(d, "P0014.png");
    // The update itself: the main window's status line tells its success.
    if (d)
        d->findChild<QPushButton *>("CmdMAJ")->click();
    // The update is over once no dialog is open and the main window is enabled again; this waits
    // up to 30 s.
    ok = AttendCapture([&] { return !fenetre.dialogueOuvert() && fenetre.isEnabled(); }, 30000, "the card update")
        && ok;
    // The lists and the grid are filled again, so the picture shows the state after the update.
    fenetre.montreResidences();
    fenetre.montreCentrales();
    fenetre.remplitGrille();
    QTest::qWait(200);
    enregistre(&fenetre, "status-carte.png");

    // Hall B's update window is pictured as soon as it opens, without waiting for the card.
    c.choisitCentrale("Hall B");
    fenetre.ouvre("MajCentrale");
    d = fenetre.dialogueOuvert();
    enregistre(d, "P0023.png");
    if (d)
        d->close();
    QTest::qWait(200);

    c.choisitCentrale("Hall A - entrée principale");
    fenetre.remplitGrille();
    // The context row, the grid selection and the choice made from row 1 all point at row 1 before
    // P0008 opens, so the reading dialog works on that row.
    c.ligneSel = 1;
    fenetre.grille().selectionneLigne(1, 0);
    ChoisitDepuisLigne(c, fenetre.grille().ligne(1));
    fenetre.ouvre("P0008");
    auto *lecture = qobject_cast<LectureCleDialog *>(fenetre.dialogueOuvert());
    if (lecture) {
        auto *timer = lecture->findChild<QTimer *>("Timer1");
        // Waits up to 10 s for Timer1 to start, then stops it and calls tick once by hand, so the
        // picture shows a single reading step that later ticks cannot change.
        ok = AttendCapture([&] { return timer->isActive(); }, 10000, "P0008's timer") && ok;
        timer->stop();
        lecture->tick();
        enregistre(lecture, "P0008.png");
        lecture->close();
    } else {
        ok = false;
    }

    // The picture is a 4 by 4 grid of 104 by 56 px cells; colour i goes in column i % 4 and row i
    // / 4, with a 4 px margin. For example, i = 6 is drawn at x = 2·104 + 4 = 212, y = 1·56 + 4 =
    // 60.
    QPixmap couleurs(4 * 104, 4 * 56);
    couleurs.fill(Qt::white);
    QPainter p(&couleurs);
    for (int i = 0; i <= 15; ++i)
        p.drawPixmap((i % 4) * 104 + 4, (i / 4) * 56 + 4, DessinCouleur(i));
    p.end();
    ok = couleurs.save(sortie.filePath("couleurs.png")) && ok;
    // The two key pictures are drawn side by side: DessinCle(false) at x = 4 and DessinCle(true)
    // one cell over, at x = 108.
    QPixmap cles(2 * 104, 80);
    cles.fill(Qt::white);
    QPainter q(&cles);
    q.drawPixmap(4, 4, DessinCle(false));
    q.drawPixmap(108, 4, DessinCle(true));
    q.end();
    ok = cles.save(sortie.filePath("cles.png")) && ok;
    if (!ok)
        std::fputs("a picture could not be taken\n", stderr);
    return ok ? 0 : 1;
}
