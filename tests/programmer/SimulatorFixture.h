#pragma once

#include "programmer/PortTable.h"
#include "programmer/SimulatorProcess.h"

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// dorvane-sim of this build, started for one test on a pseudo-terminal,
// sharing the test's data folder (and so its [Device] values).
class Simulator {
public:
    explicit Simulator(const QString &dataDir, const QStringList &extra = {})
    {
        started = process.start(
            SimulatorProcess::programIn(DORVANE_BINARY_DIR "/bin"), QStringList { "--data-dir", dataDir } + extra);
    }

    // One scenario line; a refused line fails the test.
    bool operator()(const QString &line)
    {
        QString answer;
        const bool ok = process.command(line, &answer);
        if (!ok)
            ADD_FAILURE() << "simulator refused '" << qPrintable(line) << "': " << qPrintable(answer);
        return ok;
    }

    QString path() const { return process.ptyPath(); }
    QString error() const { return process.error(); }

    SimulatorProcess process;
    bool started = false;
};

// A pseudo-terminal on which nothing ever answers.
class SilentPty {
public:
    SilentPty()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_path = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~SilentPty()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString path() const { return m_path; }
    // The far end: what is written here arrives on the port, and what the
    // program sends can be read here.
    void send(const QByteArray &bytes) const { (void)!::write(m_master, bytes.constData(), size_t(bytes.size())); }
    QByteArray received() const
    {
        QByteArray all;
        char chunk[512];
        const int flags = ::fcntl(m_master, F_GETFL);
        ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
        ssize_t got;
        while ((got = ::read(m_master, chunk, sizeof chunk)) > 0)
            all.append(chunk, got);
        ::fcntl(m_master, F_SETFL, flags);
        return all;
    }

private:
    int m_master = -1;
    QString m_path;
};

// The port table holds only what a test puts in it, never the machine's
// own serial devices.
struct IsolatedPortTable {
    IsolatedPortTable()
    {
        PortTable::clearEntries();
        PortTable::setDetection(false);
    }
    ~IsolatedPortTable()
    {
        PortTable::clearEntries();
        PortTable::setDetection(true);
    }
};
