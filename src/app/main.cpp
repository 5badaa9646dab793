// dorvane: the installer's desktop program. This part needs Qt Core only:
// it finds the data folder, loads the settings, takes the folder's lock and
// starts reading the database, then opens the window module, whose toolkit
// libraries load while the read goes on.
#include "app/ModuleFenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/LectureBase.h"
#include "editing/StockageBase.h"
#include "startup/DataFolder.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/SingleInstance.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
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

// The window module, looked up beside the program's folder (bin/ and
// lib/<triplet>/dorvane/ in the build folder and once installed), or in it.
FonctionLanceFenetres ouvreFenetres(const QString &exeDir)
{
    QByteArray erreurs;
    for (const char *relatif : { "/../" DORVANE_DOSSIER_MODULES "/dorvane-fenetres.so", "/dorvane-fenetres.so" }) {
        const QByteArray chemin = NomNatif(exeDir) + relatif;
        if (::access(chemin.constData(), F_OK) != 0)
            continue;
        void *module = ::dlopen(chemin.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            erreurs += QByteArray("  ") + ::dlerror() + '\n';
            continue;
        }
        auto version = reinterpret_cast<FonctionVersionFenetres>(::dlsym(module, SymboleVersionFenetres));
        auto lance = reinterpret_cast<FonctionLanceFenetres>(::dlsym(module, SymboleLanceFenetres));
        if (!version || !lance || std::strcmp(version(), DORVANE_VERSION) != 0) {
            erreurs += "  " + chemin + ": not the windows of dorvane " DORVANE_VERSION "\n";
            ::dlclose(module);
            continue;
        }
        return lance;
    }
    std::fprintf(stderr,
        "dorvane: the window module dorvane-fenetres.so cannot be opened (looked for in %s/../" DORVANE_DOSSIER_MODULES
        " and %s)\n%s",
        NomNatif(exeDir).constData(), NomNatif(exeDir).constData(), erreurs.constData());
    return nullptr;
}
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
    if (demo) {
        QString error;
        if (!PrepareDemoInstallation(folder, &error))
            std::fprintf(stderr, "dorvane: demo installation not written: %s\n", qPrintable(error));
    }

    // The database is read from here on, on a thread of its own, while the
    // window module and its toolkit load, the start-up window checks for the
    // programmer and the main window is built: on a large site most of the
    // start. It needs the settings (code page, language of its messages)
    // and, because a damaged file is copied aside, this copy's hold on the
    // data folder; a copy that is refused reads nothing.
    ChargeParametresEtLangue(DataFolder::iniFile());
    SingleInstance instance(folder);
    DemarrageFenetres fenetres;
    if (instance.acquire())
        fenetres.lecture = std::make_unique<LectureBase>(StockageFichier(DataFolder::databaseFile()));

    const FonctionLanceFenetres lanceFenetres = ouvreFenetres(exeDir);
    if (!lanceFenetres)
        return 1;
    fenetres.argc = &argc;
    fenetres.argv = argv;
    fenetres.dossierProgramme = exeDir;
    fenetres.demo = demo;
    fenetres.instance = &instance;
    fenetres.mesureDemarrage = mesure;
    return lanceFenetres(fenetres);
}
