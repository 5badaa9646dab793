#pragma once

// The desktop program comes in two pieces: `dorvane`, which needs only Qt
// Core, and its windows, a module it opens once the database read has
// begun (lib/<triplet>/dorvane/dorvane-fenetres.so beside the program's
// bin/ folder). The toolkit's libraries, a third of the program's start,
// then load while the database is read instead of before.
//
// The module leaves the model, the settings and every other non-window
// part to the program, which exports them: both share one copy of the
// settings, the texts and the data folder.

#include "editing/LectureBase.h"

#include <QString>
#include <memory>

class SingleInstance;

// What the program hands its windows.
struct DemarrageFenetres {
    int *argc = nullptr; // for QApplication, which keeps a reference
    char **argv = nullptr;
    QString dossierProgramme; // where the demo's simulators are
    bool demo = false; // start the simulated devices
    SingleInstance *instance = nullptr; // this copy's hold on the data folder
    std::unique_ptr<LectureBase> lecture; // the read in progress; none when refused
    // Start measurement (benchmarks): no programmer check; prints when the
    // main window was painted and the tree usable, then ends.
    bool mesureDemarrage = false;
};

// The module's two entry points (extern "C", looked up by name).
// dorvane_fenetres_version: the version it was built as (DORVANE_VERSION);
// the program refuses a module of another build of another version.
using FonctionVersionFenetres = const char *(*)();
// dorvane_lance_fenetres: runs the windows until the program ends; returns
// the program's exit status.
using FonctionLanceFenetres = int (*)(DemarrageFenetres &);

inline constexpr char SymboleVersionFenetres[] = "dorvane_fenetres_version";
inline constexpr char SymboleLanceFenetres[] = "dorvane_lance_fenetres";
