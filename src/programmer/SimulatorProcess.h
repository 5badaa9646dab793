#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// The device simulator dorvane-sim run as a child process: it prints the
// path of its pseudo-terminal as its first line, then answers each scenario
// line written to its standard input with one line ("ok …" or "error …").
// The child is killed when this object goes, and also when this process
// dies.
class SimulatorProcess {
public:
    SimulatorProcess();
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // dorvane-sim next to the given folder's executables.
    static QString programIn(const QString &folder);

    // Starts the simulator and waits for its pseudo-terminal path.
    bool start(const QString &program, const QStringList &arguments, int timeoutMs = 10000);
    // One scenario line; true when the simulator answered "ok". answer
    // receives the answer line.
    bool command(const QString &line, QString *answer = nullptr, int timeoutMs = 10000);
    void stop();

    bool isRunning() const;
    QString ptyPath() const { return m_ptyPath; }
    QString error() const { return m_error; }

private:
    bool readLine(QString &line, int timeoutMs);

    std::unique_ptr<QProcess> m_process;
    QString m_ptyPath;
    QString m_error;
};
