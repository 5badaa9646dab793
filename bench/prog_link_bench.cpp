// Programmer link: cost of one request/reply exchange over a
// pseudo-terminal with dorvane-sim, in both serial drivers.
//  1. Unlimited line speed: wall time and host CPU time per exchange (the
//     program's overhead; budget under 1 ms, so that a 348-block card read
//     is bounded by the line, not by the program).
//  2. 19200-baud emulation: a run of card block reads against the time the
//     line needs to carry their bytes (budget: within 10 %).
// Usage: prog_link_bench [exchanges] [paced-blocks]
#include "programmer/Frames.h"
#include "programmer/PortTable.h"
#include "programmer/SerialControl.h"
#include "programmer/SimulatorProcess.h"
#include "programmer/StreamCipher.h"

#include "startup/DataFolder.h"
#include "startup/Parametres.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {
// Entry of the port table that main points at the simulator's pseudo-terminal; both drivers open
// this same entry.
constexpr int Port = 1;
constexpr int BlockReplyLength = 137; // 132 data bytes
constexpr int BlockRequestLength = 9;

double nowSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One card block read: command 13 with a 4-byte address, 137-byte reply.
bool blockExchange(SerialControl &control, const Cle &key, quint32 address)
{
    // The address goes out low byte first in three bytes, with a fourth byte of zero: 2112 is
    // 0x840, which gives 0x40, 0x08, 0x00, 0.
    const char data[4] = { char(address & 0xFF), char((address >> 8) & 0xFF), char((address >> 16) & 0xFF), 0 };
    quint8 challenge = 0;
    if (SendMess(control, key, AdresseProgrammateur, Commande::CardBlockRead, QByteArrayView(data, 4), challenge) != 0)
        return false;
    // Waits for the whole 137-byte reply before decoding it, with a limit of 2.0 passed to
    // WaitBytes; a short reply fails the exchange.
    if (!WaitBytes(control, 2.0, BlockReplyLength))
        return false;
    Trame reply;
    // The challenge set by SendMess must be passed on to ReadMess, and the reply only counts when
    // it is ReadOk and carries the 132 data bytes.
    return ReadMess(control, BlockReplyLength, key, challenge, reply) == ReadOk && reply.donnees.size() == 132;
}

bool versionExchange(SerialControl &control, const Cle &key)
{
    quint8 challenge = 0;
    if (SendInfo(control, key, AdresseProgrammateur, 4, challenge, 2.0, 8) != 0)
        return false;
    Trame reply;
    return ReadMess(control, 8, key, challenge, reply) == ReadOk;
}

struct Timing {
    double wallUs = 0;
    double cpuUs = 0;
    bool ok = true;
};

// The loop stops at the first failed exchange, and the elapsed times are then divided by count to
// give microseconds per exchange.
template <typename Exchange> Timing measure(int count, Exchange exchange)
{
    Timing timing;
    const double wall0 = nowSeconds(CLOCK_MONOTONIC);
    const double cpu0 = nowSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < count && timing.ok; ++i)
        timing.ok = exchange(i);
    timing.wallUs = (nowSeconds(CLOCK_MONOTONIC) - wall0) * 1e6 / count;
    timing.cpuUs = (nowSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1e6 / count;
    return timing;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int pacedBlocks = argc > 2 ? std::atoi(argv[2]) : 40;

    QTemporaryDir data;
    // The data folder and the port table are set before the simulator starts and before any port
    // opens, so both use the temporary folder and port 1 maps to the simulator's pseudo-terminal.
    DataFolder::set(data.path());
    PortTable::setDetection(false);
    SimulatorProcess sim;
    if (!sim.start(
            SimulatorProcess::programIn(QCoreApplication::applicationDirPath()), { "--data-dir", data.path() })) {
        std::fprintf(stderr, "prog_link_bench: %s\n", qPrintable(sim.error()));
        return 1;
    }
    sim.command("card backup 5E6F7081");
    PortTable::setEntry(Port, sim.ptyPath());
    const Cle key = LoadKey(1);

    std::printf("Programmer link over a pseudo-terminal with dorvane-sim (%d exchanges each)\n\n", exchanges);
    std::printf("%-14s %-26s %12s %12s\n", "driver", "exchange", "wall us", "host CPU us");
    for (int mode : { 0, 1 }) {
        SerialControl control;
        if (OpenPort(mode, Port, control) != 0)
            return 1;
        const char *driver = mode == 1 ? "direct" : "Qt serial port";
        // The warm-up result is thrown away, so the timed runs don't carry first-use costs.
        measure(100, [&](int) { return versionExchange(control, key); }); // warm-up
        const Timing small = measure(exchanges, [&](int) { return versionExchange(control, key); });
        // i % 348 cycles through the 348 blocks of a sector: i = 347 reads 2112 + 132 * 347 =
        // 47916.
        const Timing block
            = measure(exchanges, [&](int i) { return blockExchange(control, key, 2112 + 132 * (i % 348)); });
        std::printf("%-14s %-26s %12.1f %12.1f%s\n", driver, "version (6 + 8 bytes)", small.wallUs, small.cpuUs,
            small.ok ? "" : "  FAILED");
        std::printf("%-14s %-26s %12.1f %12.1f%s\n", driver, "card block (9 + 137 bytes)", block.wallUs, block.cpuUs,
            block.ok ? "" : "  FAILED");
    }

    sim.command("baud 19200");
    // Ten bits a byte at 19200 baud: 40 blocks * (9 + 137) bytes * 10 / 19200 = 3.042 s.
    const double lineSeconds = pacedBlocks * (BlockRequestLength + BlockReplyLength) * 10.0 / 19200.0;
    std::printf("\n19200-baud emulation: %d card block reads, line time %.3f s\n", pacedBlocks, lineSeconds);
    std::printf("%-14s %12s %12s\n", "driver", "measured s", "over line");
    for (int mode : { 0, 1 }) {
        SerialControl control;
        if (OpenPort(mode, Port, control) != 0)
            return 1;
        // An untimed first read, so each driver starts the paced run in the same state.
        blockExchange(control, key, 2112);
        const Timing paced = measure(pacedBlocks, [&](int i) { return blockExchange(control, key, 2112 + 132 * i); });
        // The mean time per exchange times the number of exchanges gives back the total time of
        // the run in seconds.
        const double measured = paced.wallUs * pacedBlocks * 1e-6;
        std::printf("%-14s %12.3f %11.1f %%%s\n", mode == 1 ? "direct" : "Qt serial port", measured,
            (measured / lineSeconds - 1.0) * 100.0, paced.ok ? "" : "  FAILED");
    }
    // 348 * 146 * 10 / 19200 = 26.5 s.
    std::printf("\nA whole sector read (348 blocks) at 19200 baud needs %.1f s of line time.\n",
        348 * (BlockRequestLength + BlockReplyLength) * 10.0 / 19200.0);
    return 0;
}
