#pragma once

// The telephone line of the remote benchmarks: dorvane-sim of this build as
// a voice modem on a scratch data folder, whose settings name it modem
// "Bench" on COM1 (no other port detected), read by the program.
#include "programmer/SimulatorProcess.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

struct LigneDtmfBench {
    QTemporaryDir dir;
    SimulatorProcess sim;

    // Starts the simulator and sends it `premiereCommande` (the unit on the
    // line, the rate emulation); false after saying why on standard error,
    // as `outil`.
    bool ouvre(const char *outil, const QString &premiereCommande)
    {
        DataFolder::set(dir.path());
        if (!sim.start(SimulatorProcess::programIn(QCoreApplication::applicationDirPath()),
                { "--modem", "--data-dir", dir.path() })
            || !sim.command(premiereCommande)) {
            std::fprintf(stderr, "%s: simulator: %s\n", outil, qPrintable(sim.error()));
            return false;
        }
        QFile ini(DataFolder::iniFile());
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(
            QStringLiteral("[Ports]\nCOM1=%1\nDetection=NON\n[Modems]\nBench=COM1\n").arg(sim.ptyPath()).toUtf8());
        ini.close();
        ChargeParametres(DataFolder::iniFile());
        return true;
    }
};
