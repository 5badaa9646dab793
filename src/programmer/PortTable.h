#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The program speaks of port numbers (COM1 … COM255); this table maps them
// to device paths.
//  1. Entries set in memory (demo mode, tests) win.
//  2. Then the entries COMn=/dev/... of section [Ports] of Dorvane.ini.
//  3. The serial devices found on the machine that no entry names take the
//     lowest free numbers, in this order: built-in ports /dev/ttyS<n> that
//     have a UART behind them, then /dev/ttyUSB<n>, /dev/ttyACM<n>,
//     /dev/ttyAMA<n>, /dev/rfcomm<n>, each by number. Detection=NON in
//     [Ports] turns this step off.
namespace PortTable {
inline constexpr int MaxPort = 255;

// Device path of the port, empty when the number maps to nothing.
QString devicePath(int port);
// The whole table.
QMap<int, QString> entries();

void setEntry(int port, const QString &device);
void clearEntries();
// Tests turn off the scan of the machine's devices.
void setDetection(bool on);

// The serial devices found, in the order above.
QStringList foundDevices();
} // namespace PortTable
