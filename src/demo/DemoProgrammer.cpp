/*
 * Starts the device simulator in demo mode on the data folder and gives it a port number from the
 * port table, leading to the simulator's pseudo-terminal. The number is the first COM port that
 * the cached profile's [Ports] section leaves empty.
 */
#include "DemoProgrammer.h"

#include "programmer/PortTable.h"

#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"

DemoProgrammer::DemoProgrammer() = default;
DemoProgrammer::~DemoProgrammer() = default;

int DemoPortNumber()
{
    const ProfileFile &ini = CachedProfile(DataFolder::iniFile());
    for (int port = 1; port <= 16; ++port)
        if (ini.value("Ports", QStringLiteral("COM%1").arg(port)).trimmed().isEmpty())
            return port;
    return 16;
}

bool DemoProgrammer::start(const QString &executableDir)
{
    // Cleared first so that a failed start leaves port() at 0.
    m_port = 0;
    const QString program = SimulatorProcess::programIn(executableDir);
    if (!m_simulator.start(program, { QStringLiteral("--demo"), QStringLiteral("--data-dir"), DataFolder::path() })) {
        m_error = m_simulator.error();
        return false;
    }
    m_port = DemoPortNumber();
    PortTable::setEntry(m_port, m_simulator.ptyPath());
    return true;
}
