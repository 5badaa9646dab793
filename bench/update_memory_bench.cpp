// Whole-memory transfers of an autonomous unit against dorvane-sim:
// a 65536-byte area-3 read (2048 frames) and write (the test piece and
// 2048 addressed pieces), without line emulation and at 19200-baud
// emulation against the line time of the frames (budget: within 10 %).
// Usage: update_memory_bench [skip-paced]
#include "programmer/PortTable.h"
#include "programmer/SerialControl.h"
#include "programmer/SimulatorProcess.h"
#include "programmer/StreamCipher.h"
#include "programmer/TransfertMemoire.h"
#include "startup/DataFolder.h"
#include "startup/EtatCom.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {
constexpr int Port = 1;
constexpr quint8 Unit = 7;

double now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Bytes on the line, both ways, of the opening and of one area's frames.
constexpr int Ouverture = (5 + 8) + 21 + (5 + 4) + 6; // init and area start
constexpr int Lecture = 2048 * (5 + 37);
constexpr int Ecriture = 2049 * ((5 + 36) + 5) + 5 + 6; // test piece, pieces, area end
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool paced = !(argc > 1 && std::atoi(argv[1]) != 0);
    QTemporaryDir data;
    DataFolder::set(data.path());
    PortTable::setDetection(false);

    SimulatorProcess sim;
    if (!sim.start(
            SimulatorProcess::programIn(QCoreApplication::applicationDirPath()), { "--data-dir", data.path() })) {
        std::fprintf(stderr, "update_memory_bench: %s\n", qPrintable(sim.error()));
        return 1;
    }
    sim.command("programmer off");
    sim.command(QStringLiteral("unit %1 12345678").arg(Unit));
    PortTable::setEntry(Port, sim.ptyPath());

    // No piece all 255: every one of them travels.
    QByteArray image(65536, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i % 251);
    const Cle key = LoadKey(1);

    std::printf("%-14s %-14s %-6s %12s %12s %12s\n", "driver", "line", "area 3", "measured s", "line s", "over line");
    for (bool emulation : { false, true }) {
        if (emulation && !paced)
            break;
        sim.command(emulation ? "baud 19200" : "baud off");
        for (int mode : { 0, 1 }) {
            if (emulation && mode == 0)
                continue; // one driver is enough at the paced rate
            SerialControl control;
            if (OpenPort(mode, Port, control) != 0)
                return 1;
            const char *pilote = mode == 1 ? "direct" : "Qt serial port";
            for (bool ecriture : { true, false }) {
                EtatCom() = EtatCommunication {};
                QByteArray lue;
                const double t0 = now();
                const int r = ecriture ? WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 3, image)
                                       : ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, lue);
                // The write ends with a pause of 0.2 s after the area end.
                const double mesure = now() - t0 - (ecriture ? 0.2 : 0.0);
                const bool ok = r == 0 && (ecriture || lue == image);
                const double ligne = (Ouverture + (ecriture ? Ecriture : Lecture)) * 10.0 / 19200.0;
                if (emulation)
                    std::printf("%-14s %-14s %-6s %12.3f %12.3f %11.1f %%%s\n", pilote, "19200 baud",
                        ecriture ? "write" : "read", mesure, ligne, (mesure / ligne - 1.0) * 100.0,
                        ok ? "" : "  FAILED");
                else
                    std::printf("%-14s %-14s %-6s %12.3f %12s %12s%s\n", pilote, "no emulation",
                        ecriture ? "write" : "read", mesure, "-", "-", ok ? "" : "  FAILED");
                std::fflush(stdout);
            }
            ClosePort(control);
        }
    }
    return 0;
}
