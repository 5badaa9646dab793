// Pictures of the modem update window, to check its layout:
//   remote_screenshot FOLDER   (run under xvfb-run for a real display)
// saves P0024.png (opened, the estimate shown) and P0024-appel.png (during
// a call, the countdown running) into FOLDER, against a dorvane-sim of this
// build playing the modem and the unit.
#include "CaptureEcran.h"
#include "model/BaseFichier.h"
#include "model/CCle.h"
#include "model/CJournal.h"
#include "model/CPlatine.h"
#include "model/CResidence.h"
#include "programmer/SerialLine.h"
#include "remote/MajRTC.h"
#include "remote/ui/ModemDialog.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: remote_screenshot FOLDER\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    DossierCapture dossier;
    UserSettings::useFile(dossier.filePath("user.ini"));
    SimulatorProcess sim;
    // The simulator plays the modem; the pstn command gives it the same phone number and password
    // as the unit written below. If that command fails, the simulator's error is printed and the
    // run exits with 1.
    if (!DemarreSimulateur(sim, dossier.path(), { QStringLiteral("--modem") }))
        return 1;
    if (!sim.command("pstn 0145678900 9753")) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    // The ini file names a modem "Modem vocal USB" on COM1 and turns detection off. The file is
    // loaded again with ChargeParametres, and the user setting then picks that modem by name.
    QFile ini(DataFolder::iniFile());
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Ports]\nDetection=NON\n[Modems]\nModem vocal USB=COM1\n");
    ini.close();
    ChargeParametres(DataFolder::iniFile());
    UserSettings::set("Modem", "Modem vocal USB");
    // The serial pump processes Qt events, which lets espion's timeouts be delivered while the
    // click on CmdMAJ is still running.
    SetSerialPump([] { QCoreApplication::processEvents(); });

    Residences residences;
    residences.Ajoute(CResidence("Parc des Érables"));
    auto centrale = CreeCentrale(CodeProRTC);
    centrale->SetNom("Interphone rue");
    centrale->SetMotdepasse("9753");
    centrale->SetNumTel("0145678900");
    // Six apartments, Apt 11 to Apt 16, get handset numbers padded to four digits (0011 to 0016).
    // Each gets two keys with 8-digit upper-case hex serials, 0x5A3C1000 + a·16 + k; for example,
    // a = 2 and k = 1 gives 5A3C1021. Each also gets a door-panel entry named FAMILLE a with id
    // 101 + a.
    for (int a = 0; a < 6; ++a) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(QStringLiteral("Apt %1").arg(11 + a));
        appart->SetNumCombine(QStringLiteral("%1").arg(11 + a, 4, 10, QLatin1Char('0')));
        CAppart *aj = centrale->AjouteAppart(std::move(appart));
        for (int k = 0; k < 2; ++k) {
            CCleVirdel cle;
            cle.SetSerie(QStringLiteral("%1").arg(0x5A3C1000 + a * 16 + k, 8, 16, QLatin1Char('0')).toUpper());
            aj->AjouteVirdel(std::move(cle));
        }
        CPlatineRTC p;
        p.SetNom(QStringLiteral("FAMILLE %1").arg(a));
        p.SetId(QString::number(101 + a));
        aj->AjoutePlatine(p);
    }
    residences.Item(1)->AjouteCentrale(std::move(centrale));
    EcritBase(DataFolder::databaseFile(), residences);

    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    fenetre.contexte().choisitResidence("Parc des Érables");
    fenetre.contexte().choisitCentrale("Interphone rue");

    bool ok = true;
    const auto enregistre = [&](QWidget *w, const char *nom) { ok = EnregistreCapture(w, sortie.filePath(nom)) && ok; };
    ModemDialog::Ouvre(fenetre);
    auto *d = qobject_cast<ModemDialog *>(fenetre.dialogueOuvert());
    if (!d) {
        std::fputs("P0024 did not open\n", stderr);
        return 1;
    }
    // Waits up to 5 s for the dialog to have a session, because the session's pauses are set next.
    if (!AttendCapture([&] { return d->session() != nullptr; }, 5000, "P0024's activation"))
        return 1;
    enregistre(d, "P0024.png");

    // During a call: the unit answers, the countdown runs; then cmdQuite.
    d->session()->pauses = { 0, 0, 6000 };
    bool prise = false;
    // Every 50 ms the spy reads the Message label. The first time it starts with "Temps restant",
    // the spy saves the picture and clicks cmdQuite; prise makes sure that happens only once.
    QTimer espion;
    espion.setInterval(50);
    QObject::connect(&espion, &QTimer::timeout, [&] {
        auto *message = d->findChild<QLabel *>("Message");
        if (!prise && message->text().startsWith("Temps restant")) {
            prise = true;
            ok = d->grab().save(sortie.filePath("P0024-appel.png")) && ok;
            d->findChild<QPushButton *>("cmdQuite")->click();
        }
    });
    espion.start();
    // The click returns only when the call has ended, so the spy runs during the call; if the
    // countdown text never appeared, prise stays false and ok fails.
    d->findChild<QPushButton *>("CmdMAJ")->click();
    espion.stop();
    ok = prise && ok;
    d->close();
    QTest::qWait(200);
    if (!ok)
        std::fputs("a picture could not be taken\n", stderr);
    return ok ? 0 : 1;
}
