#pragma once

#include "programmer/SimulatorProcess.h"

#include <QDateTime>
#include <QString>
#include <memory>

class CCentrale;

// Demo mode: a device simulator plays a voice modem with the demo
// installation's telephone-line unit ("Interphone rue") behind its number,
// on the first free port after the given one, so the modem update can be
// tried without a line. The unit holds what it received at its last update
// (the sample's changes not yet), loaded from demo-rtc.bin in the data
// folder; its journal stamp is the one the sample's journal carries, so the
// update sends only the pending changes. The simulator stops with this
// object.
class DemoModem {
public:
    DemoModem();
    ~DemoModem();
    DemoModem(const DemoModem &) = delete;
    DemoModem &operator=(const DemoModem &) = delete;

    // afterPort: the last port a demo device took (0 when none).
    bool start(const QString &executableDir, int afterPort);
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // The name the modem list gives it.
    QString modem() const;

private:
    SimulatorProcess m_simulator;
    QString m_error;
    int m_port = 0;
};

// The demo's telephone-line unit as it was at its last update, before the
// changes of the sample's journal, and the moment of that update.
std::unique_ptr<CCentrale> CentraleRTCDemoAvant();
QDateTime MomentDerniereMajDemo();
// Its backup card (header and sector as the card dump holds them).
QByteArray CarteRTCDemo();
