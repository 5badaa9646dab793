#pragma once

#include "programmer/SimulatorProcess.h"

#include <QString>

// Demo mode: a second device simulator plays the demo installation's
// autonomous unit on the direct cable (its address and code, its keys in
// its memory), on the first free port after the demo programmer's, so the
// unit's dialogs can be tried without hardware. The unit's memory file is
// demo-centrale.bin in the data folder. The simulator stops with this object.
class DemoCentrale {
public:
    DemoCentrale();
    ~DemoCentrale();
    DemoCentrale(const DemoCentrale &) = delete;
    DemoCentrale &operator=(const DemoCentrale &) = delete;

    // programmerPort: the port the demo programmer took (0 when none).
    bool start(const QString &executableDir, int programmerPort);
    QString error() const { return m_error; }
    int port() const { return m_port; }

private:
    SimulatorProcess m_simulator;
    QString m_error;
    int m_port = 0;
};

// The memory image of the demo installation's autonomous unit: all 255 but
// its key table; address and code of the unit through the out values.
QByteArray ImageDemoCentrale(int *adresse = nullptr, QString *code = nullptr);
