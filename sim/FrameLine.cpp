/*
 * Device side of the line. FrameAssembler collects incoming bytes with their arrival times and
 * cuts request frames from them, and FrameLine turns each request into a reply plan. A caller
 * feeds bytes, pulls frames with next() until none is left, and uses staleDeadlineNs and dropStale
 * to give up half frames after a quiet spell. answer() deciphers the request for the device at its
 * address and lets that device handle it. It then builds the reply under the challenge derived
 * from the request's random byte and passes it through the fault plan.
 */
#include "FrameLine.h"

#include "programmer/Crc8.h"
#include "programmer/Frames.h"
#include "programmer/StreamCipher.h"

void FrameAssembler::feed(QByteArrayView bytes, qint64 nowNs)
{
    if (bytes.isEmpty())
        return;
    // A frame is stamped with the time its first byte was fed. This is set here only when the
    // buffer starts empty; after each cut, the next frame takes m_lastNs.
    if (m_buffer.isEmpty())
        m_firstNs = nowNs;
    m_lastNs = nowNs;
    m_buffer.append(bytes.data(), bytes.size());
}

namespace {
// Address 0 is no device's: zeros before a frame (which the CRC, starting
// from 0, would not notice) are never taken as its start.
bool validAt(const QByteArray &buffer, qsizetype at, qsizetype length)
{
    // The CRC over the whole slice, its own CRC byte included, must come out 0.
    return buffer[at] != 0 && length >= 5 && at + length <= buffer.size()
        && Crc8(QByteArrayView(buffer).sliced(at, length)) == 0;
}
} // namespace

std::optional<FrameAssembler::Frame> FrameAssembler::next()
{
    // Three bytes are the fewest that reveal the length byte at index 2.
    while (m_buffer.size() >= 3) {
        const int length = quint8(m_buffer[2]);
        // A length below 5 falls through to validAt, which rejects it, and one byte is dropped.
        if (length >= 5 && m_buffer.size() < length) {
            // The head announces more bytes than came. When the bytes that
            // came end with a whole frame, the head was noise (wake-up zeros,
            // a damaged start): the frame behind it is taken.
            qsizetype skip = 0;
            // Only a frame ending exactly at the buffer's end is accepted, and the earliest offset
            // wins. Example: two zero bytes followed by a whole 6-byte frame match at offset 2,
            // since 2 + 6 is the buffer size, so the zeros are removed.
            for (qsizetype at = 1; at + 5 <= m_buffer.size() && skip == 0; ++at) {
                const int inner = quint8(m_buffer[at + 2]);
                if (at + inner == m_buffer.size() && validAt(m_buffer, at, inner))
                    skip = at;
            }
            if (skip == 0)
                return std::nullopt; // wait for the rest
            m_buffer.remove(0, skip);
            // The skipped bytes took the first arrival time with them, so the frame behind gets
            // the last byte's time.
            m_firstNs = m_lastNs;
            continue;
        }
        if (!validAt(m_buffer, 0, length)) {
            // Dropping one byte at a time lets a frame starting inside garbage be found at its own
            // offset.
            m_buffer.remove(0, 1);
            continue;
        }
        Frame frame { m_buffer.left(length), m_firstNs };
        m_buffer.remove(0, length);
        m_firstNs = m_lastNs;
        return frame;
    }
    return std::nullopt;
}

qint64 FrameAssembler::staleDeadlineNs() const
{
    // -1 tells the caller that no timer is needed.
    return m_buffer.isEmpty() ? -1 : m_lastNs + StaleNs;
}

void FrameAssembler::dropStale(qint64 nowNs)
{
    // A byte fed before the deadline moves m_lastNs forward, so a frame that is still arriving
    // survives.
    if (!m_buffer.isEmpty() && nowNs >= m_lastNs + StaleNs)
        m_buffer.clear();
}

std::optional<ReplyPlan> FrameLine::answer(const QByteArray &request, QString *trace)
{
    // Assumes at least 5 bytes: address, command, length, random at index 3, data, and the CRC
    // last.
    const quint8 address = quint8(request[0]);
    const quint8 command = quint8(request[1]);
    Device *device = m_registry.find(address);
    if (trace)
        *trace
            = QStringLiteral("request address %1 command %2 length %3").arg(address).arg(command).arg(request.size());
    if (!device)
        return std::nullopt;
    // The device's link key both deciphers the request and enciphers the reply.
    const Cle key = device->linkKey();
    const quint8 random = quint8(request[3]);
    const QByteArrayView enciphered = QByteArrayView(request).sliced(4, request.size() - 5);
    const DeviceRequest decoded { address, command, StreamCipher(key, random, enciphered) };
    const std::optional<DeviceReply> reply = device->handle(decoded);
    if (!reply)
        return std::nullopt;
    // Captures the device's reply so the fault code can rebuild it under another challenge.
    auto build = [&](quint8 challenge) { return BuildFrame(key, address, reply->command, challenge, reply->data); };
    // Faults are taken only when a device replies, so unknown addresses and silent devices use up
    // neither a fault's count nor its after.
    const std::optional<Fault> fault = m_faults.take(command);
    ReplyPlan plan = ApplyFault(build(ChallengeFor(random)), fault, build);
    if (trace) {
        *trace += QStringLiteral(", reply command %1 length %2").arg(reply->command).arg(reply->data.size() + 5);
        if (fault)
            *trace += ", fault " + FaultKindName(fault->kind);
    }
    return plan;
}
