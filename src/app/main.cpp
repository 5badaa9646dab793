// dorvane: the installer's desktop program. It finds the data folder, loads
// the settings, takes the folder's lock and starts reading the database on
// a thread of its own, then starts the windows: the toolkit, the start-up
// window with its programmer check and the main window come while the file
// is read.
#include "app/Fenetres.h"
#include "app/MesureDemarrage.h"
#include "app/cli/StreamPrompter.h"
#include "demo/DemoCentrale.h"
#include "demo/DemoInstallation.h"
#include "demo/DemoModem.h"
#include "demo/DemoProgrammer.h"
#include "editing/LectureBase.h"
#include "editing/StockageBase.h"
#include "editing/ui/MainWindow.h"
#include "programmer/SerialLine.h"
#include "programmer/VerifieProgrammateur.h"
#include "startup/DataFolder.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/SingleInstance.h"
#include "startup/UserSettings.h"
#include "startup/ui/QtPrompter.h"
#include "startup/ui/StartupWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {
const char usage[] = "Usage: dorvane [options]\n"
                     "Access-control and intercom installer's tool.\n\n"
                     "Options:\n"
                     "  --data-dir DIR  data folder (Dorvane.ini, Base.sgbd, Lang/ ...);\n"
                     "                  default: DORVANE_HOME, else the program's folder when\n"
                     "                  writable, else ~/.local/share/Dorvane\n"
                     "  --demo          demo mode: a sample installation in the data folder when\n"
                     "                  it has no database, and a simulated programmer\n"
                     "  --measure-start\n"
                     "                  print when the main window was painted and the database\n"
                     "                  usable (CLOCK_MONOTONIC, ms) and how many residences it\n"
                     "                  holds, then exit; no programmer check (benchmarks)\n"
                     "  --version       print the version and exit\n"
                     "  --help          print this help and exit\n";

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true; // offscreen, vnc, ...
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

QString executableDir(const char *argv0)
{
    // The program's own folder may be named in bytes that are not UTF-8 too.
    char chemin[4096];
    const ssize_t n = ::readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n > 0)
        return QFileInfo(NomDepuisNatif(QByteArray(chemin, int(n)))).path();
    return QFileInfo(CheminAbsolu(NomDepuisNatif(QByteArray(argv0)))).path();
}

// Demo mode: the simulated programmer, the demo's autonomous unit on a
// second port and a voice modem with its telephone-line unit; each
// simulator stops with its object.
struct AppareilsDemo {
    DemoProgrammer programmateur;
    DemoCentrale centrale;
    DemoModem modem;

    void demarre(const QString &exeDir)
    {
        if (!programmateur.start(exeDir))
            std::fprintf(stderr, "dorvane: demo programmer not started: %s\n", qPrintable(programmateur.error()));
        if (!centrale.start(exeDir, programmateur.port()))
            std::fprintf(stderr, "dorvane: demo unit not started: %s\n", qPrintable(centrale.error()));
        else if (UserSettings::get("ComCentrale", "").isEmpty())
            UserSettings::set("ComCentrale", QStringLiteral("Com%1").arg(centrale.port()));
        if (!modem.start(exeDir, qMax(centrale.port(), programmateur.port())))
            std::fprintf(stderr, "dorvane: demo modem not started: %s\n", qPrintable(modem.error()));
        else if (UserSettings::get("Modem", "").isEmpty())
            UserSettings::set("Modem", modem.modem());
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QString dataDir;
    bool demo = false;
    bool mesure = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("dorvane %s\n", VersionTexte);
            return 0;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--demo")) {
            demo = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--measure-start")) {
            mesure = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--data-dir") && i + 1 < argc) {
            dataDir = NomDepuisNatif(QByteArray(argv[++i])); // byte for byte, even when not UTF-8
            continue;
        }
        std::fprintf(stderr, "dorvane: unknown option %s\n\n%s", argv[i], usage);
        return 2;
    }

    if (!hasDisplay()) {
        std::fputs("dorvane: no display found (DISPLAY is not set). Start it from a desktop session,\n"
                   "or under xvfb-run for a check without a screen.\n",
            stderr);
        return 1;
    }

    const QString exeDir = executableDir(argv[0]);
    const QString folder = DataFolder::resolve(dataDir, exeDir);
    if (!CreeDossiers(folder)) {
        std::fprintf(stderr, "dorvane: cannot create the data folder %s\n", NomNatif(folder).constData());
        return 1;
    }
    DataFolder::set(folder);
    DataFolder::setShippedLanguageFolder(DataFolder::shippedLanguageFolderOf(exeDir));

    // The database is read from here on, on a thread of its own, while the
    // toolkit starts, the start-up window checks for the programmer and the
    // main window is built: on a large site most of the start. It needs the
    // settings (code page, language of its messages) and, because a damaged
    // file is copied aside, this copy's hold on the data folder; a copy that
    // is refused reads nothing.
    ChargeParametresEtLangue(DataFolder::iniFile());
    SingleInstance instance(folder);
    std::unique_ptr<LectureBase> lecture;
    if (instance.acquire()) {
        // Only the copy that holds the folder writes the demo installation.
        if (demo) {
            QString error;
            if (!PrepareDemoInstallation(folder, &error))
                std::fprintf(stderr, "dorvane: demo installation not written: %s\n", qPrintable(error));
        }
        lecture = std::make_unique<LectureBase>(StockageFichier(DataFolder::databaseFile()));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Dorvane");
    // Serial waits let window events through (progress repaints, cancel).
    SetSerialPump([] { QCoreApplication::processEvents(); });
    AppareilsDemo appareils;
    if (demo)
        appareils.demarre(exeDir);
    QtPrompter prompter;
    InstalleBoite(&prompter);
    // A measured start shows no box: they go to standard error.
    QTextStream erreurs(stderr);
    std::optional<StreamPrompter> boiteMesure;
    if (mesure)
        boiteMesure.emplace(erreurs);
    std::unique_ptr<MesureDemarrage> mesureDemarrage;

    std::unique_ptr<MainWindow> mainWindow;
    StartupWindow::ProgrammerCheck verification = VerifieProgrammateur;
    if (mesure)
        verification = [] { return false; }; // no device wait in a measured start
    StartupWindow startup(instance, verification, StartupWindow::Reglages::DejaCharges);
    QObject::connect(&startup, &StartupWindow::finished, [&](bool mayContinue) {
        if (!mayContinue) {
            QApplication::exit(0);
            return;
        }
        if (FinProgrammeDemandee()) { // the programmer's firmware write failed
            QApplication::exit(1);
            return;
        }
        mainWindow = std::make_unique<MainWindow>(std::move(lecture));
        EnregistreFenetres(*mainWindow);
        if (mesure)
            mesureDemarrage = std::make_unique<MesureDemarrage>(*mainWindow, *boiteMesure);
        mainWindow->show();
    });
    startup.show();
    const int status = app.exec();
    mesureDemarrage.reset();
    mainWindow.reset();
    InstalleBoite(nullptr);
    return status;
}
