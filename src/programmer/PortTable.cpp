/*
 * Builds the map from port numbers to device paths. All functions share one State, which holds the
 * memory entries, the detection switch and the last device scan with its one-second validity.
 * entries merges the memory entries, then the ini file's entries, then the scanned devices on the
 * free numbers. devicePath rebuilds this whole table on each call.
 */
#include "PortTable.h"

#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
struct State {
    QMap<int, QString> memory;
    bool detection = true;
    QStringList found;
    QDeadlineTimer foundValid; // the scan is kept for a second
};

State &state()
{
    static State s;
    return s;
}

const char *const families[] = { "ttyS", "ttyUSB", "ttyACM", "ttyAMA", "rfcomm" };

// A built-in port node exists whether or not a UART is behind it; the
// kernel reports the UART type 0 when none is.
bool hasUart(const QString &name)
{
    QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(name));
    if (!type.open(QIODevice::ReadOnly))
        return false;
    // A missing or unreadable type file counts as no UART.
    return type.readAll().trimmed().toInt() != 0;
}

QStringList scanDevices()
{
    QStringList devices;
    const QStringList names = QDir(QStringLiteral("/sys/class/tty")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const char *family : families) {
        // Only names made of the family followed by digits match. Sorting the pairs by that number
        // puts ttyUSB2 before ttyUSB10.
        const QRegularExpression pattern(QStringLiteral("^%1(\\d+)$").arg(QLatin1String(family)));
        QList<QPair<int, QString>> members;
        for (const QString &name : names) {
            const auto match = pattern.match(name);
            if (!match.hasMatch())
                continue;
            if (QLatin1String(family) == QLatin1String("ttyS") && !hasUart(name))
                continue;
            if (!QFileInfo::exists("/dev/" + name))
                continue;
            members.append({ match.captured(1).toInt(), "/dev/" + name });
        }
        std::sort(members.begin(), members.end());
        for (const auto &member : members)
            devices.append(member.second);
    }
    return devices;
}

QMap<int, QString> explicitEntries()
{
    QMap<int, QString> table = state().memory;
    const ProfileFile &ini = CachedProfile(DataFolder::iniFile());
    if (ini.hasSection("Ports")) {
        for (int port = 1; port <= PortTable::MaxPort; ++port) {
            const QString device = ini.value("Ports", QStringLiteral("COM%1").arg(port)).trimmed();
            // An ini entry never replaces a port already set in memory, and blank values are
            // skipped.
            if (!device.isEmpty() && !table.contains(port))
                table.insert(port, device);
        }
    }
    return table;
}

bool detectionOn()
{
    if (!state().detection)
        return false;
    // Detection stays on unless the value, trimmed and in any case, is NON. A missing key reads as
    // OUI.
    return LitProfil(DataFolder::iniFile(), "Ports", "Detection", "OUI").trimmed().toUpper() != "NON";
}
} // namespace

namespace PortTable {
QStringList foundDevices()
{
    State &s = state();
    // A default-constructed QDeadlineTimer is already expired, so the first call scans.
    if (s.foundValid.hasExpired()) {
        s.found = scanDevices();
        s.foundValid = QDeadlineTimer(1000);
    }
    return s.found;
}

QMap<int, QString> entries()
{
    QMap<int, QString> table = explicitEntries();
    if (!detectionOn())
        return table;
    const QStringList named = table.values();
    int next = 1;
    for (const QString &device : foundDevices()) {
        // A device that any entry already names keeps only that number. The path must match
        // exactly.
        if (named.contains(device))
            continue;
        // next only moves forward. With ports 1 and 3 taken, devices A and B get 2 and 4, and
        // devices found once 255 is passed get no number.
        while (next <= MaxPort && table.contains(next))
            ++next;
        if (next > MaxPort)
            break;
        table.insert(next, device);
    }
    return table;
}

QString devicePath(int port)
{
    if (port < 1 || port > MaxPort)
        return {};
    return entries().value(port);
}

void setEntry(int port, const QString &device)
{
    if (port >= 1 && port <= MaxPort)
        state().memory.insert(port, device);
}

void clearEntries()
{
    // Only the memory entries go; the ini entries stay in force.
    state().memory.clear();
}

void setDetection(bool on)
{
    state().detection = on;
}
} // namespace PortTable
