#pragma once

#include "SerialLine.h"

// Driver mode 1: the device driven directly through termios. The device is
// taken exclusively (advisory lock and TIOCEXCL), as the line is never
// shared.
class PosixSerialLine final : public SerialLine {
public:
    PosixSerialLine() = default;
    ~PosixSerialLine() override;
    PosixSerialLine(const PosixSerialLine &) = delete;
    PosixSerialLine &operator=(const PosixSerialLine &) = delete;

    int open(const QString &device, qint32 baudRate) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    qint64 bytesAvailable() override;
    bool waitForBytes(qint64 count, QDeadlineTimer deadline) override;
    QByteArray read(qint64 maxCount) override;
    bool write(QByteArrayView bytes) override;
    void clearInput() override;
    void clearOutput() override;
    bool failed() const override { return m_failed; }
    int lastError() const override { return m_error; }

private:
    // Moves what the system holds into m_buffer, without waiting.
    void fill();
    void fail(int error);

    int m_fd = -1;
    QByteArray m_buffer;
    bool m_failed = false;
    int m_error = 0;
};
