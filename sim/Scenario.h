#pragma once

#include "Device.h"
#include "Faults.h"
#include "ProgrammerDevice.h"
#include "UnitDevice.h"

#include <QString>
#include <memory>

// Everything a scenario changes: the devices on the line, the armed faults,
// the emulated line rate, and requests to the simulator's loop.
struct SimState
{
    explicit SimState(const DeviceSecrets &secrets);

    DeviceSecrets secrets;
    DeviceRegistry registry;
    std::shared_ptr<ProgrammerDevice> programmer;
    std::map<quint8, std::shared_ptr<UnitDevice>> units; // autonomous units on the direct cable
    FaultPlan faults;
    int baudRate = 0; // 0: unlimited speed

    bool plugRequested = false;   // open a new pseudo-terminal
    bool unplugRequested = false; // close the pseudo-terminal now
    bool quitRequested = false;
};

struct CommandResult
{
    bool ok = true;
    QString message; // detail after "ok" or the reason after "error"
    bool silent = false; // blank line or comment: no answer
};

// One scenario line:
//   version <major>.<minor>
//   badge <kind> <serial> [colour <code>] [number <n>] [nomarker]
//   nobadge
//   card <kind byte> <serial>
//   card memory <PROG|CENT|AGEN|SAVC> <serial>
//   card backup <serial> [unit <serial>] [empty] [dump FILE] [code <digits>]
//       dump: the card lives in FILE (card addresses 0 - 64151), loaded when it
//       exists, and every write is written back to it; code: the card's own
//       access code
//   card upsidedown [<serial>]
//   nocard
//   fault <drop|late|short|crc|challenge|trailing|length|vanish> [count] [cmd <n>] [delay <ms>] [after <n>]
//   fault clear
//   baud <rate>|off
//   programmer on|off
//   plug | unplug
//   status | help | quit
//   unit <address 1-250> <code> [memory FILE] [old]
//   nounit <address>
// Blank lines and lines starting with # are ignored.
CommandResult ApplyScenarioLine(const QString &line, SimState &state);

QString ScenarioHelp();

// The scenario of the demo mode: a programmer at version 81.07 with a badge
// in its field and a mini unit's backup card in its slot.
QString DemoScenario();
