/*
 * Implements SerialLine over QSerialPort, using its blocking waits so that protocol code runs
 * without an event loop. poll is the one place that asks the system for data: it pulls pending
 * bytes into QSerialPort's buffer and, on any error other than a time-out, marks the line failed
 * and closes it. bytesAvailable, read and clearInput call poll without waiting, and waitForBytes
 * calls it in slices, running the pump hook between them. m_failed and m_error stay set until the
 * next open resets them.
 */
#include "QtSerialLine.h"

QtSerialLine::QtSerialLine() = default;

QtSerialLine::~QtSerialLine()
{
    close();
}

int QtSerialLine::open(const QString &device, qint32 baudRate)
{
    // Closing first lets the object be reopened on another device; the failure state is reset so
    // that failed() reflects only this opening.
    close();
    m_failed = false;
    m_error = 0;
    m_port.setPortName(device);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const int error = m_port.error();
        m_port.clearError();
        // A failed open that left no error code is reported as OpenError, so the result is never 0
        // on failure.
        return error == QSerialPort::NoError ? int(QSerialPort::OpenError) : error;
    }
    // Drops anything the driver held from before the opening.
    m_port.clear(QSerialPort::AllDirections);
    return 0;
}

void QtSerialLine::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool QtSerialLine::poll(int timeoutMs)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.waitForReadyRead(timeoutMs))
        return true;
    const QSerialPort::SerialPortError error = m_port.error();
    m_port.clearError();
    // A time-out or no error just means no data came, and the line is still usable.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return true;
    // The device went away or failed: the port is of no further use.
    m_failed = true;
    m_error = error;
    m_port.close();
    return false;
}

qint64 QtSerialLine::bytesAvailable()
{
    poll(0);
    return m_port.isOpen() ? m_port.bytesAvailable() : 0;
}

bool QtSerialLine::waitForBytes(qint64 count, QDeadlineTimer deadline)
{
    for (;;) {
        if (!m_port.isOpen())
            return false;
        if (m_port.bytesAvailable() >= count)
            return true;
        if (deadline.hasExpired())
            return poll(0) && m_port.bytesAvailable() >= count;
        const qint64 remaining = deadline.remainingTime();
        // With a pump hook each poll lasts at most PumpSliceMs, so with 250 ms left the loop polls
        // and pumps about 25 times. Without a hook, one poll covers the rest of the time, capped
        // at 2^30 ms so it fits an int.
        const int slice
            = HasSerialPump() ? int(qMin<qint64>(remaining, PumpSliceMs)) : int(qMin<qint64>(remaining, 1 << 30));
        if (!poll(slice))
            return false;
        PumpSerial();
    }
}

QByteArray QtSerialLine::read(qint64 maxCount)
{
    if (!m_port.isOpen())
        return {};
    // More is asked of the system only when the buffer cannot already fill the read.
    if (m_port.bytesAvailable() < maxCount)
        poll(0);
    return m_port.isOpen() ? m_port.read(maxCount) : QByteArray();
}

bool QtSerialLine::write(QByteArrayView bytes)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    m_port.flush();
    // Waits up to one second for the remaining bytes to leave; if they have not drained by then,
    // the write counts as failed.
    if (m_port.bytesToWrite() > 0 && !m_port.waitForBytesWritten(1000))
        return false;
    return true;
}

void QtSerialLine::clearInput()
{
    if (!m_port.isOpen())
        return;
    // Polls first so that bytes the system holds but QSerialPort has not yet read are dropped too;
    // readAll then empties QSerialPort's own buffer after the driver clear.
    poll(0);
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::Input);
        m_port.readAll();
    }
}

void QtSerialLine::clearOutput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Output);
}
