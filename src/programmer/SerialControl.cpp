/*
 * Opens, closes and lists serial ports for a SerialControl, choosing the driver from the mode:
 * mode 1 creates a PosixSerialLine and mode 0 a QtSerialLine. Each driver is opened on the device
 * that PortTable maps to the port number. The control owns the line through m_line and records its
 * mode and port, so OpenPort can recognise a line that is already open. ListPorts, WaitBytes and
 * ReadDirect build on this, and TexteErreurPort turns OpenPort's results into user text. Error
 * numbers are errno values in mode 1 and QSerialPort errors in mode 0, so every check pairs the
 * number with its mode.
 */
#include "SerialControl.h"

#include "PortTable.h"
#include "PosixSerialLine.h"
#include "QtSerialLine.h"

#include "startup/Parametres.h"
#include "startup/Textes.h"

#include <QSerialPort>
#include <cerrno>

SerialControl::SerialControl() = default;

SerialControl::~SerialControl()
{
    ClosePort(*this);
}

qint32 SerialControl::baudRate() const
{
    bool ok = false;
    // Takes the first comma-separated field: "19200,N,8,1" gives 19200, and a field that is not a
    // positive integer, such as "" or "0", falls back to 19200.
    const int rate = settings.section(u',', 0, 0).trimmed().toInt(&ok);
    return ok && rate > 0 ? rate : 19200;
}

bool SerialControl::isOpen() const
{
    return m_line && m_line->isOpen();
}

void SerialControl::useLine(std::unique_ptr<SerialLine> line, int mode, int port)
{
    // Closes and drops any line held before, then takes the caller's line.
    ClosePort(*this);
    m_line = std::move(line);
    m_mode = mode;
    m_port = port;
    commPort = port;
}

int OpenPort(int mode, int port, SerialControl &control)
{
    // When the same mode and port are already open, the line is reused untouched, so repeated
    // opens do not reset it.
    if (control.isOpen() && control.m_mode == mode && control.m_port == port) {
        control.commPort = port;
        return 0;
    }
    ClosePort(control);
    if ((mode != 0 && mode != 1) || port < 0 || port > PortTable::MaxPort)
        return -1;
    // Set before the device is looked up, so even a failed attempt leaves its port number in
    // commPort.
    control.commPort = port;
    const QString device = PortTable::devicePath(port);
    // An unmapped port returns the driver's own not-found code, which TexteErreurPort turns into
    // the missing-port text.
    if (device.isEmpty())
        return mode == 1 ? ENOENT : int(QSerialPort::DeviceNotFoundError);
    std::unique_ptr<SerialLine> line;
    if (mode == 1)
        line = std::make_unique<PosixSerialLine>();
    else
        line = std::make_unique<QtSerialLine>();
    const int error = line->open(device, control.baudRate());
    if (error != 0)
        return error;
    // The line is stored only after it opened; on failure the new line is destroyed as the
    // function returns and the control stays closed.
    control.m_line = std::move(line);
    control.m_mode = mode;
    control.m_port = port;
    return 0;
}

void ClosePort(SerialControl &control)
{
    if (control.m_line)
        control.m_line->close();
    control.m_line.reset();
    // Mode -1 never matches a valid request, so the next OpenPort opens afresh.
    control.m_mode = -1;
    control.m_port = 0;
}

QList<int> ListPorts(int mode, SerialControl &control)
{
    QList<int> ports;
    control.refusedPorts.clear();
    // Only ports 1 to 16 are tried, whatever PortTable::MaxPort allows.
    for (int port = 1; port <= 16; ++port) {
        const int error = OpenPort(mode, port, control);
        if (error == 0)
            ports.append(port);
        else if (IsPermissionError(mode, error))
            control.refusedPorts.append({ port, PortTable::devicePath(port), mode, error });
        ClosePort(control);
    }
    control.listedPorts = ports;
    return ports;
}

bool WaitBytes(SerialControl &control, double seconds, qint64 count)
{
    SerialLine *line = control.line();
    if (!line)
        return false;
    // Seconds are rounded to the nearest millisecond and negative values become 0, so 1.2345 s
    // gives 1235 ms. A zero deadline has already expired, so the line checks only once.
    return line->waitForBytes(count, QDeadlineTimer(qMax<qint64>(0, qint64(seconds * 1000.0 + 0.5))));
}

int ReadDirect(SerialControl &control, qint64 count, QByteArray &buffer)
{
    SerialLine *line = control.line();
    if (!line)
        return -EBADF;
    // The result of the wait is ignored and whatever arrived in time is read; with a factor of 2
    // the wait lasts 10000 ms.
    const double guard = 5.0 * Parametres().facteurTimeOut;
    line->waitForBytes(count, QDeadlineTimer(qint64(guard * 1000.0)));
    buffer = line->read(count);
    // A short read is an error only when the line has failed; otherwise the smaller count is
    // returned. The negated code is at least 1 in size, so it cannot be mistaken for zero bytes
    // read.
    if (buffer.size() < count && line->failed())
        return -qMax(1, line->lastError());
    return int(buffer.size());
}

bool IsPermissionError(int mode, int error)
{
    if (mode == 1)
        return error == EACCES || error == EPERM;
    return error == QSerialPort::PermissionError;
}

QString TexteErreurPort(int mode, int port, int error)
{
    if (error == 0)
        return {};
    const QString device = PortTable::devicePath(port);
    // OpenPort returns -1 for a mode or port out of range, so that case is tested before any
    // driver code.
    if (error == -1)
        return LitMessage("MsgBox", "PortHorsLimites", QStringLiteral("Le port série COMX1 n'existe pas."), { port });
    if (IsPermissionError(mode, error))
        return LitMessage("MsgBox", "PortDroits",
            QStringLiteral("Le port série COMX1 (X2) est refusé faute de droits.*/*"
                           "Ajoutez votre compte au groupe dialout (sudo adduser $USER dialout),*/*"
                           "puis fermez votre session et rouvrez-la."),
            { port, device });
    if (device.isEmpty() || (mode == 1 && error == ENOENT) || (mode == 0 && error == QSerialPort::DeviceNotFoundError))
        return LitMessage("MsgBox", "PortAbsent",
            QStringLiteral("Le port série COMX1 n'est relié à aucun appareil (X2)."),
            { port, device.isEmpty() ? QStringLiteral("-") : device });
    if ((mode == 1 && error == EBUSY) || (mode == 0 && error == QSerialPort::OpenError))
        return LitMessage("MsgBox", "PortOccupe",
            QStringLiteral("Le port série COMX1 (X2) est utilisé par un autre programme."), { port, device });
    return LitMessage("MsgBox", "PortErreur", QStringLiteral("Le port série COMX1 (X2) ne s'ouvre pas (erreur X3)."),
        { port, device, error });
}
