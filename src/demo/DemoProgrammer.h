#pragma once

#include "programmer/SimulatorProcess.h"

#include <QString>

// Demo mode: the device simulator plays a programmer on a pseudo-terminal
// with a demo scenario, and a port of the port table leads to it, so the
// program can be tried without hardware. Start it once the application
// object exists; the simulator stops with this object.
class DemoProgrammer {
public:
    DemoProgrammer();
    ~DemoProgrammer();
    DemoProgrammer(const DemoProgrammer &) = delete;
    DemoProgrammer &operator=(const DemoProgrammer &) = delete;

    // Starts dorvane-sim from the program's folder (it reads the data
    // folder's settings); false with a reason in error() when it could not
    // start.
    bool start(const QString &executableDir);
    QString error() const { return m_error; }
    // The port number that leads to the simulated programmer, 0 when none.
    int port() const { return m_port; }

private:
    SimulatorProcess m_simulator;
    QString m_error;
    int m_port = 0;
};

// The port number a simulated programmer takes: the first of COM1 – COM16
// that no [Ports] entry of Dorvane.ini names (COM16 when all are named).
// The devices found on the machine move to the numbers left free.
int DemoPortNumber();
