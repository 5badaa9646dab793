#pragma once

#include <QString>

// Demo mode: a simulated programmer on a pseudo-terminal, mapped to a port
// of the port table, so the program can be tried without hardware.
class DemoProgrammer
{
public:
    DemoProgrammer();
    ~DemoProgrammer();
    DemoProgrammer(const DemoProgrammer &) = delete;
    DemoProgrammer &operator=(const DemoProgrammer &) = delete;

    // Starts the simulator next to the program's executable; false with a
    // reason in error() when it could not start.
    bool start(const QString &executableDir);
    QString error() const { return m_error; }

private:
    QString m_error;
};
