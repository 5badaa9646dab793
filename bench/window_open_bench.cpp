// Device windows opening: the time from the command (MainWindow::ouvre, as
// the main window's buttons call it) to the window painted, on the demo
// installation with the demo's simulated voice modem, offscreen. P0024
// (modem update) is measured against the floor of the same run, P0009
// (export: a window without any device), and also until its modem list is
// filled, which it does after it shows. Figures: median, min and max over
// the runs.
//
//   window_open_bench [--runs N]
//
// Exit status 1 when P0024 shows later than 4 x the floor (median): it
// builds more controls than the floor window.
#include "BenchFenetres.h"
#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "demo/DemoModem.h"
#include "editing/ui/MainWindow.h"
#include "programmer/SerialLine.h"
#include "startup/DataFolder.h"
#include "startup/UserSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Notes the first paint of the window it watches.
class Peinture : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && peinte < 0)
            peinte = horloge.nsecsElapsed() / 1e6;
        return false;
    }
    QElapsedTimer horloge;
    double peinte = -1;
};

void choisit(MainWindow &fenetre, const char *combo, const QString &texte)
{
    auto *c = fenetre.findChild<QComboBox *>(combo);
    c->setCurrentIndex(c->findText(texte));
    emit c->activated(c->currentIndex());
    QCoreApplication::processEvents();
}

// One opening: the command, then events until painted (and until pret()
// holds); the window closed again.
bool ouvre(MainWindow &fenetre, const QString &formulaire, const std::function<bool(QWidget *)> &pret, double &montree,
    double &prete)
{
    Peinture peinture;
    peinture.horloge.start();
    if (!fenetre.ouvre(formulaire))
        return false;
    QWidget *d = fenetre.dialogueOuvert();
    if (!d)
        return false;
    d->installEventFilter(&peinture);
    QElapsedTimer limite;
    limite.start();
    while ((peinture.peinte < 0 || (pret && !pret(d))) && limite.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    montree = peinture.peinte;
    prete = peinture.horloge.nsecsElapsed() / 1e6;
    d->removeEventFilter(&peinture);
    d->close();
    while (fenetre.dialogueOuvert() || !fenetre.isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    return montree >= 0;
}

void rapporte(const char *quoi, const Mesures &m)
{
    std::printf("%-44s median %7.1f ms  min %7.1f  max %7.1f\n", quoi, m.mediane(), m.min(), m.max());
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--runs")
            runs = args[++i].toInt();

    QTemporaryDir temporaire(QDir::tempPath() + "/window-open-bench-XXXXXX");
    DataFolder::set(temporaire.path());
    UserSettings::useFile(temporaire.filePath("user-settings.ini"));
    PrompterMuet muet;
    InstalleBoite(&muet);
    SetSerialPump([] { QCoreApplication::processEvents(); });
    QString erreur;
    if (!PrepareDemoInstallation(temporaire.path(), &erreur)) {
        std::fprintf(stderr, "demo installation: %s\n", qPrintable(erreur));
        return 2;
    }
    DemoModem modem;
    if (!modem.start(QCoreApplication::applicationDirPath(), 0)) {
        std::fprintf(stderr, "demo modem: %s\n", qPrintable(modem.error()));
        return 2;
    }
    UserSettings::set("Modem", modem.modem());

    MainWindow fenetre;
    EnregistreFenetres(fenetre);
    fenetre.show();
    while (fenetre.contexte().premiereActivation)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    choisit(fenetre, "cboresidence", QString::fromUtf8("Parc des Érables"));
    choisit(fenetre, "cbocentrale", QStringLiteral("Interphone rue"));

    Mesures plancher, modemMontre, modemListe;
    const auto listeRemplie = [](QWidget *d) {
        auto *liste = d->findChild<QComboBox *>("CboModem");
        return liste && liste->count() > 0;
    };
    for (int r = 0; r < runs; ++r) {
        double montree = 0, prete = 0;
        if (!ouvre(fenetre, "P0009", {}, montree, prete)) {
            std::fprintf(stderr, "P0009 did not show\n");
            return 2;
        }
        plancher.valeurs.push_back(montree);
        if (!ouvre(fenetre, "P0024", listeRemplie, montree, prete)) {
            std::fprintf(stderr, "P0024 did not show\n");
            return 2;
        }
        modemMontre.valeurs.push_back(montree);
        modemListe.valeurs.push_back(prete);
    }
    std::printf("runs: %d, modem %s\n", runs, qPrintable(modem.modem()));
    rapporte("floor: P0009 command to painted", plancher);
    rapporte("P0024 command to painted", modemMontre);
    rapporte("P0024 command to its modem list filled", modemListe);
    const double ratio = plancher.mediane() > 0 ? modemMontre.mediane() / plancher.mediane() : 0;
    std::printf("P0024 painted / floor: %.2f (budget 4)\n", ratio);
    return ratio <= 4 ? 0 : 1;
}
