#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>
#include <functional>

// One serial line, 8 data bits, no parity, one stop bit, raw. Two drivers
// implement it: QtSerialLine (driver mode 0, Qt serial port) and
// PosixSerialLine (driver mode 1, direct termios). Protocol code runs
// synchronously against this interface.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens the device; 0 on success, otherwise the driver's error number
    // (errno for the termios driver, QSerialPort::SerialPortError for the Qt
    // driver).
    virtual int open(const QString &device, qint32 baudRate) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Bytes waiting to be read, without waiting.
    virtual qint64 bytesAvailable() = 0;
    // Waits until at least count bytes wait to be read or the deadline
    // passes. Event-driven: a byte that arrives ends the wait at once; the
    // pump hook runs between polls. False when the time ran out or the line
    // failed.
    virtual bool waitForBytes(qint64 count, QDeadlineTimer deadline) = 0;
    // Takes up to maxCount of the bytes waiting, without waiting.
    virtual QByteArray read(qint64 maxCount) = 0;
    // Hands the bytes to the line; false when they could not be written.
    virtual bool write(QByteArrayView bytes) = 0;
    // Drops what is waiting to be read / still to be sent.
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;
    // True once the device reported a failure (unplugged, I/O error); the
    // line should be closed.
    virtual bool failed() const = 0;
    // The driver's number of the last failure, 0 when none.
    virtual int lastError() const = 0;
};

// Hook run between two polls of every serial wait. The GUI sets it to
// process pending events (timers repaint progress, a cancel command gets
// through); tests and the command-line tool leave it empty, and the waits
// then block in one poll until data or the deadline.
using SerialPumpHook = std::function<void()>;
void SetSerialPump(SerialPumpHook hook);
bool HasSerialPump();
void PumpSerial();

// Longest single poll while a pump hook is set.
inline constexpr int PumpSliceMs = 10;
