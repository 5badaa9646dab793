// Telephone line: one command round trip over dorvane-sim's voice modem.
//  1. DTMF rate emulation on (70 ms tone + 30 ms pause a digit, both ways):
//     IdentifieCentrale (9-byte request, 24-byte reply: 66 digits) and
//     EcritIDDorvane (7 + 5 bytes: 24 digits) against the DTMF floor, digits
//     × 100 ms. The program's share is what lies above the floor (the unit's
//     200 ms turn-around included).
//  2. Emulation off: the program's own cost per round trip (modem commands,
//     digit coding and collection, event polling).
// Usage: remote_dtmf_bench [paced-round-trips] [unpaced-round-trips]
#include "LigneDtmfBench.h"

#include "remote/CommandesRTC.h"
#include "remote/ControleTAPI.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
struct Mesure {
    double ms = 0;
    int digits = 0;
};

bool call(ControleTAPI &controle)
{
    return controle.PlaceAppel("Bench", "0123456789") && controle.AttendConnexion(0);
}

// Round trips of each command; false when one failed.
bool run(ControleTAPI &controle, int rounds, Mesure &identifie, Mesure &ecrit)
{
    IdentiteCentrale identite;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (IdentifieCentrale(controle, "1234", identite) != 0)
            return false;
        identifie.ms += double(t.nsecsElapsed()) / 1e6;
        identifie.digits += 2 * (9 + 24);
        t.restart();
        if (EcritIDDorvane(controle, quint16(100 + i)) != 1)
            return false;
        ecrit.ms += double(t.nsecsElapsed()) / 1e6;
        ecrit.digits += 2 * (7 + 5);
    }
    return true;
}

void report(const char *what, const Mesure &m, int rounds)
{
    const double floorMs = m.digits * 100.0;
    std::printf("  %-18s %8.1f ms a round trip, floor %7.1f ms, ratio %.3f (+%.0f ms)\n", what, m.ms / rounds,
        floorMs / rounds, m.ms / floorMs, (m.ms - floorMs) / rounds);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int paced = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const int unpaced = argc > 2 ? qMax(1, atoi(argv[2])) : 200;

    LigneDtmfBench ligne;
    if (!ligne.ouvre("remote_dtmf_bench", QStringLiteral("pstn 0123456789 1234")))
        return 1;
    SimulatorProcess &sim = ligne.sim;

    std::printf("remote_dtmf_bench: command round trips over the simulated telephone line\n");
    {
        sim.command("baud 19200"); // DTMF rate emulation on
        ControleTAPI controle;
        Mesure identifie, ecrit;
        if (!call(controle) || !run(controle, paced, identifie, ecrit)) {
            std::fprintf(stderr, "remote_dtmf_bench: paced run failed\n");
            return 1;
        }
        std::printf(" DTMF rate emulation, %d round trips each:\n", paced);
        report("IdentifieCentrale", identifie, paced);
        report("EcritIDDorvane", ecrit, paced);
        controle.Raccroche();
    }
    {
        sim.command("baud off");
        ControleTAPI controle;
        Mesure identifie, ecrit;
        if (!call(controle) || !run(controle, unpaced, identifie, ecrit)) {
            std::fprintf(stderr, "remote_dtmf_bench: unpaced run failed\n");
            return 1;
        }
        std::printf(" no emulation (the program's own cost), %d round trips each:\n", unpaced);
        std::printf("  %-18s %8.3f ms a round trip\n", "IdentifieCentrale", identifie.ms / unpaced);
        std::printf("  %-18s %8.3f ms a round trip\n", "EcritIDDorvane", ecrit.ms / unpaced);
        controle.Raccroche();
    }
    return 0;
}
