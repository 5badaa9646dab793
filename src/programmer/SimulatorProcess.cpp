/*
 * Runs the simulator as a child process and talks to it through its standard input and output.
 * start launches it and reads its first output line as the pseudo-terminal path. command then
 * writes one scenario line and reads one answer line, and both go through readLine, which waits
 * until a whole line is there. The child's standard error is passed through to this process's own.
 * stop, also called by start and the destructor, kills the child and forgets the path.
 */
#include "SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>

SimulatorProcess::SimulatorProcess() = default;

SimulatorProcess::~SimulatorProcess()
{
    stop();
}

QString SimulatorProcess::programIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("dorvane-sim"));
}

bool SimulatorProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool SimulatorProcess::start(const QString &program, const QStringList &arguments, int timeoutMs)
{
    stop();
    m_error.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator must not outlive the program that started it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 does not start: %2").arg(program, m_process->errorString());
        m_process.reset();
        return false;
    }
    QString line;
    // The first line must start with '/', that is, be an absolute path; anything else, or no line
    // in time, stops the child.
    if (!readLine(line, timeoutMs) || !line.startsWith(u'/')) {
        m_error = QStringLiteral("%1 gave no pseudo-terminal path").arg(program);
        stop();
        return false;
    }
    m_ptyPath = line;
    return true;
}

bool SimulatorProcess::readLine(QString &line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_process && !m_process->canReadLine()) {
        if (m_process->state() != QProcess::Running || deadline.hasExpired())
            return false;
        // Waits at least 1 ms, so a deadline that is about to expire does not turn into a zero
        // wait.
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    if (!m_process)
        return false;
    line = QString::fromUtf8(m_process->readLine()).trimmed();
    return true;
}

bool SimulatorProcess::command(const QString &line, QString *answer, int timeoutMs)
{
    if (!isRunning())
        return false;
    m_process->write(line.toUtf8() + '\n');
    m_process->waitForBytesWritten(timeoutMs);
    QString reply;
    if (!readLine(reply, timeoutMs))
        return false;
    if (answer)
        *answer = reply;
    return reply.startsWith(QLatin1String("ok"));
}

void SimulatorProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
    m_ptyPath.clear();
}
