#pragma once

#include "Device.h"
#include "Faults.h"
#include "ProgrammerDevice.h"
#include "TerminalDevice.h"
#include "UnitDevice.h"
#include "VoiceModem.h"

#include <QString>
#include <memory>

// Everything a scenario changes: the devices on the line, the armed faults,
// the emulated line rate, and requests to the simulator's loop.
struct SimState {
    explicit SimState(const DeviceSecrets &secrets);

    DeviceSecrets secrets;
    DeviceRegistry registry;
    std::shared_ptr<ProgrammerDevice> programmer;
    std::shared_ptr<TerminalDevice> terminal; // plugged by "terminal", none before
    std::map<quint8, std::shared_ptr<UnitDevice>> units; // autonomous units on the direct cable
    FaultPlan faults;
    int baudRate = 0; // 0: unlimited speed
    int lineFd = -1; // the pseudo-terminal's master while open: the speed the program set on the line

    bool plugRequested = false; // open a new pseudo-terminal
    bool unplugRequested = false; // close the pseudo-terminal now
    bool quitRequested = false;

    // Modem mode: the pseudo-terminal plays a voice modem instead of
    // carrying frames, with telephone-line units behind it.
    std::shared_ptr<VoiceModem> modem;
    bool modemMode = false;
};

struct CommandResult {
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
//       dump: the card lives in FILE (no blanks in its path; card addresses
//       0 - 64151), loaded when it exists, and every write goes back to it;
//       code: the card's own access code
//   card upsidedown [<serial>]
//   nocard
//   fault <drop|late|short|crc|challenge|trailing|length|vanish> [count] [cmd <n>] [delay <ms>] [after <n>]
//   fault clear
//   baud <rate>|off
//   terminal <serial> [memory FILE] | noterminal
//   events <n> [card|terminal] [keys K1,K2,...] [seed <n>]
//   programmer on|off
//   plug | unplug
//   status | help | quit
//   unit <address 1-250> <code> [memory FILE] [old]
//   nounit <address>
//   modem on|off                       the port plays a V.253 voice modem
//   pstn <telephone> <password> [card FILE]
//                                      a telephone-line unit (modem mode on)
//   busy [n] | noanswer [n]            the next n calls
//   hangup after <n> frames            the unit hangs up inside frame n + 1
//   dtmf lose <n>                      n digits of the unit's replies lost
//   dump <FILE> [tel <telephone>]      the unit's state as text
// Blank lines and lines starting with # are ignored.
CommandResult ApplyScenarioLine(const QString &line, SimState &state);

QString ScenarioHelp();

// The scenario of the demo mode: a programmer at version 81.07 with a badge
// in its field and a mini unit's backup card in its slot.
QString DemoScenario();
