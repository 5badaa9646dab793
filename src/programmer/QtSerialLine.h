#pragma once

#include "SerialLine.h"

#include <QSerialPort>

// Driver mode 0: the Qt serial port. Its waits use waitForReadyRead, so
// they work without a running event loop.
class QtSerialLine final : public SerialLine {
public:
    QtSerialLine();
    ~QtSerialLine() override;

    int open(const QString &device, qint32 baudRate) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    qint64 bytesAvailable() override;
    bool waitForBytes(qint64 count, QDeadlineTimer deadline) override;
    QByteArray read(qint64 maxCount) override;
    bool write(QByteArrayView bytes) override;
    void clearInput() override;
    void clearOutput() override;
    bool failed() const override { return m_failed; }
    int lastError() const override { return m_error; }

private:
    // Reads what the system holds into the port's buffer, without waiting;
    // false when the port failed (and was closed).
    bool poll(int timeoutMs);

    QSerialPort m_port;
    bool m_failed = false;
    int m_error = 0;
};
