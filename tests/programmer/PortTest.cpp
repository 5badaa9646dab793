// The port table and the opening of ports, without a programmer.
#include "SimulatorFixture.h"

#include "programmer/PortTable.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialControl.h"

#include "support/TestEnvironment.h"

#include <QSerialPort>
#include <cerrno>
#include <gtest/gtest.h>

// Memory entries win over the ini's COM3. COM300 is not counted, so the table holds two entries;
// port 2 has none and gives an empty path.
TEST(PortTable, MemoryEntriesWinOverDorvaneIni)
{
    TestEnvironment env;
    IsolatedPortTable table;
    env.write("Dorvane.ini", "[Ports]\nCOM1=/dev/ttyUSB7\nCOM3=/dev/ttyS9\nCOM300=/dev/ttyX\n");
    PortTable::setEntry(3, "/dev/pts/77");
    EXPECT_EQ(PortTable::devicePath(1), "/dev/ttyUSB7");
    EXPECT_EQ(PortTable::devicePath(3), "/dev/pts/77");
    EXPECT_EQ(PortTable::devicePath(2), "");
    EXPECT_EQ(PortTable::entries().size(), 2);
}

// With detection on, the named device keeps COM2 and each other device found fills the lowest free
// numbers in the order found. The list may be empty on a given machine, so the named device then
// falls back to a fixed path. Detection=NON leaves only the named entry.
TEST(PortTable, DevicesFoundTakeTheFreeNumbers)
{
    TestEnvironment env;
    IsolatedPortTable table;
    PortTable::setDetection(true);
    const QStringList found = PortTable::foundDevices();
    const QString named = found.isEmpty() ? QStringLiteral("/dev/ttyUSB42") : found.first();
    env.write("Dorvane.ini", QStringLiteral("[Ports]\nCOM2=%1\n").arg(named).toUtf8());

    const QMap<int, QString> entries = PortTable::entries();
    EXPECT_EQ(entries.value(2), named);
    // Each device appears once; the others fill 1, 3, 4 … in the order found.
    QStringList expected;
    for (const QString &device : found)
        if (device != named)
            expected.append(device);
    QStringList filled;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.key() != 2)
            filled.append(it.value());
    EXPECT_EQ(filled, expected);
    if (!expected.isEmpty()) {
        EXPECT_EQ(entries.value(1), expected.first());
    }

    env.write("Dorvane.ini", QStringLiteral("[Ports]\nCOM2=%1\nDetection=NON\n").arg(named).toUtf8());
    EXPECT_EQ(PortTable::entries().size(), 1);
}

// Port numbers 256 and -1 and mode 2 give -1 before anything is opened. An unmapped port gives
// each driver's own error: ENOENT for the direct driver, DeviceNotFoundError for the Qt one.
// commPort still records the port asked for.
TEST(OpenPort, RefusesBadArgumentsAndMissingPorts)
{
    TestEnvironment env;
    IsolatedPortTable table;
    SerialControl control;
    EXPECT_EQ(OpenPort(0, 256, control), -1);
    EXPECT_EQ(OpenPort(1, -1, control), -1);
    EXPECT_EQ(OpenPort(2, 1, control), -1);
    EXPECT_EQ(OpenPort(1, 5, control), ENOENT);
    EXPECT_EQ(OpenPort(0, 5, control), int(QSerialPort::DeviceNotFoundError));
    EXPECT_EQ(control.commPort, 5);
    EXPECT_FALSE(control.isOpen());
    EXPECT_TRUE(TexteErreurPort(1, 5, ENOENT).contains("COM5"));
}

// Opening an open port again returns 0 and keeps the same line object; openMode reports the driver
// used.
TEST(OpenPort, AnOpenPortIsNotOpenedAgain)
{
    TestEnvironment env;
    IsolatedPortTable table;
    SilentPty pty;
    PortTable::setEntry(3, pty.path());
    for (int mode : { 0, 1 }) {
        SerialControl control;
        ASSERT_EQ(OpenPort(mode, 3, control), 0) << mode;
        const SerialLine *line = control.line();
        EXPECT_EQ(OpenPort(mode, 3, control), 0);
        EXPECT_EQ(control.line(), line);
        EXPECT_EQ(control.openMode(), mode);
        ClosePort(control);
        EXPECT_FALSE(control.isOpen());
    }
}

// Both drivers' permission errors are recognised. The message names the port with its device and
// the dialout group. EBUSY is not taken for a permission error.
TEST(OpenPort, RefusalForLackOfRightsNamesTheDialoutGroup)
{
    TestEnvironment env;
    IsolatedPortTable table;
    PortTable::setEntry(2, "/dev/ttyUSB0");
    for (const auto &[mode, error] : { std::pair { 1, EACCES }, std::pair { 0, int(QSerialPort::PermissionError) } }) {
        EXPECT_TRUE(IsPermissionError(mode, error));
        const QString text = TexteErreurPort(mode, 2, error);
        EXPECT_TRUE(text.contains("COM2 (/dev/ttyUSB0)")) << qPrintable(text);
        EXPECT_TRUE(text.contains("dialout")) << qPrintable(text);
    }
    EXPECT_FALSE(IsPermissionError(1, EBUSY));
}

TEST(SearchProg, NoPortsMeansNoSearch)
{
    TestEnvironment env;
    IsolatedPortTable table;
    SerialControl control;
    // With an empty table nothing is listed, and SearchProg empties the list of tried ports it is
    // handed before reporting failure.
    EXPECT_TRUE(ListPorts(1, control).isEmpty());
    QList<int> tried { 99 };
    EXPECT_FALSE(SearchProg(0, control, &tried));
    EXPECT_TRUE(tried.isEmpty());
}
