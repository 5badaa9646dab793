// dorvane-sim: the device simulator. It plays the programmer on a
// pseudo-terminal, prints the path of that terminal as its first line, and
// takes scenario lines from a file and from its standard input.
#include "Scenario.h"
#include "Simulator.h"

#include "programmer/DeviceSecrets.h"
#include "startup/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Printed by --help and again after an unknown option, which exits with status 2.
const char usage[] = "Usage: dorvane-sim [options]\n"
                     "Plays the badge programmer on a pseudo-terminal. The first line printed is the\n"
                     "path of the pseudo-terminal: map a port to it ([Ports] COM1=<path> in Dorvane.ini).\n"
                     "Scenario lines come from --scenario FILE, then from standard input (one answer\n"
                     "line each: \"ok ...\" or \"error ...\"); `help` lists them.\n\n"
                     "Options:\n"
                     "  --scenario FILE  apply the scenario lines of FILE first\n"
                     "  --demo           the demo scenario: version 81.07, a badge, a backup card\n"
                     "  --data-dir DIR   data folder whose Dorvane.ini [Device] values to share\n"
                     "                   (default: DORVANE_HOME, else the current folder)\n"
                     "  --baud RATE      emulate the line rate (10 bits a byte), for example 19200;\n"
                     "                   in modem mode DTMF digits then take 100 ms each\n"
                     "  --modem          the port plays a V.253 voice modem (scenario: pstn ...)\n"
                     "  --verbose        trace the frames' headers on standard error\n"
                     "  --help           print this help and exit\n";

// Applies the lines in order and stops at the first one ApplyScenarioLine refuses, reporting it as
// origin:number with numbers counted from 1. Lines before the failing one stay applied to state.
bool applyLines(const QString &text, const QString &origin, SimState &state)
{
    int number = 0;
    for (const QString &line : text.split(u'\n')) {
        ++number;
        const CommandResult result = ApplyScenarioLine(line, state);
        if (!result.ok) {
            std::fprintf(stderr, "dorvane-sim: %s:%d: %s\n", qPrintable(origin), number, qPrintable(result.message));
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QString scenarioFile;
    QString dataDir = qEnvironmentVariable("DORVANE_HOME");
    bool demo = false;
    bool verbose = false;
    bool modem = false;
    int baud = 0;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Takes the next argument and advances i, so the loop does not read the value again as an
        // option. If the value is missing, the program exits with status 2.
        auto value = [&]() -> QString {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "dorvane-sim: %s needs a value\n", arg);
                std::exit(2);
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--scenario")) {
            scenarioFile = value();
        } else if (!std::strcmp(arg, "--data-dir")) {
            dataDir = value();
        } else if (!std::strcmp(arg, "--demo")) {
            demo = true;
        } else if (!std::strcmp(arg, "--modem")) {
            modem = true;
        } else if (!std::strcmp(arg, "--verbose")) {
            verbose = true;
        } else if (!std::strcmp(arg, "--baud")) {
            // toInt gives 0 for text that is not a number, so such a rate falls under 300 and is
            // refused too.
            baud = value().toInt();
            if (baud < 300) {
                std::fprintf(stderr, "dorvane-sim: --baud needs a rate of 300 or more\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "dorvane-sim: unknown option %s\n\n%s", arg, usage);
            return 2;
        }
    }

    // A background simulator must not stop when it reads a terminal.
    std::signal(SIGTTIN, SIG_IGN);
    // With SIGPIPE ignored, a write to a closed reader fails with an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // --data-dir, given after the environment value is read, overrides DORVANE_HOME. When both are
    // empty, the current folder is used.
    DataFolder::set(dataDir.isEmpty() ? QDir::currentPath() : dataDir);
    SimState state(Secrets());
    state.baudRate = baud;
    state.modemMode = modem;
    // The order matters: the demo lines first, then the file's, then standard input's inside run,
    // each applied on top of the earlier ones. A scenario error exits with 2; a missing
    // pseudo-terminal exits with 1.
    if (demo && !applyLines(DemoScenario(), "demo scenario", state))
        return 2;
    if (!scenarioFile.isEmpty()) {
        QFile file(scenarioFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "dorvane-sim: cannot read %s\n", qPrintable(scenarioFile));
            return 2;
        }
        if (!applyLines(QString::fromUtf8(file.readAll()), scenarioFile, state))
            return 2;
    }

    Simulator simulator(state);
    simulator.setVerbose(verbose);
    QString error;
    if (!simulator.openPort(&error)) {
        std::fprintf(stderr, "dorvane-sim: no pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    QTextStream out(stdout);
    // The path must be the first line of standard output, flushed before run starts. A parent
    // reading the pipe gets it at once, before the simulator waits on its input.
    out << simulator.ptyPath() << "\n";
    out.flush();
    // run takes the remaining scenario lines from standard input, and its result becomes the
    // process's exit status.
    return simulator.run(STDIN_FILENO, out);
}
