#pragma once

#include "Device.h"
#include "Faults.h"

#include <QByteArray>
#include <optional>

// Device side of the frame dialogue.

// Cuts the byte stream from the program into request frames: a frame is
// taken when the bytes its length byte (5 – 255) announces are there and
// its CRC checks. A byte that cannot start a frame is dropped; noise before
// a whole frame is skipped; bytes left without a frame when the line has
// been quiet for StaleNs are given up.
class FrameAssembler {
public:
    struct Frame {
        QByteArray bytes;
        qint64 firstByteNs = 0; // when its first byte was read
    };

    void feed(QByteArrayView bytes, qint64 nowNs);
    std::optional<Frame> next();
    // Time after which the incomplete frame is given up, -1 when none waits.
    qint64 staleDeadlineNs() const;
    void dropStale(qint64 nowNs);
    void clear() { m_buffer.clear(); }

    static constexpr qint64 StaleNs = 300'000'000;

private:
    QByteArray m_buffer;
    qint64 m_firstNs = 0; // first byte of the frame at the head
    qint64 m_lastNs = 0; // last byte received
};

// Hands each request frame to the device at its address and builds the
// reply frame, with the armed fault applied.
class FrameLine {
public:
    FrameLine(DeviceRegistry &registry, FaultPlan &faults)
        : m_registry(registry)
        , m_faults(faults)
    {
    }

    // None when no device answers (unknown address, silent device).
    std::optional<ReplyPlan> answer(const QByteArray &request, QString *trace = nullptr);

private:
    DeviceRegistry &m_registry;
    FaultPlan &m_faults;
};
