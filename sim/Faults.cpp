/*
 * Maps fault names to kinds and back, hands out armed faults one reply at a time, and turns a
 * reply frame into the plan the line follows. FaultPlan::take is asked once per reply with the
 * request's command. Its result goes to ApplyFault together with a callback that rebuilds the
 * frame under a given challenge byte. The plan's list is its only state: each take either counts
 * down a matching fault's after, or its count, removing the fault once it is used up.
 */
#include "Faults.h"

#include "programmer/Crc8.h"

#include <functional>

namespace {
// One row per kind, and both lookups scan it in order: a kind without a row has no name, and an
// unlisted name has no kind.
const struct {
    FaultKind kind;
    const char *name;
} names[] = {
    { FaultKind::Drop, "drop" },
    { FaultKind::Late, "late" },
    { FaultKind::Short, "short" },
    { FaultKind::Crc, "crc" },
    { FaultKind::Challenge, "challenge" },
    { FaultKind::Trailing, "trailing" },
    { FaultKind::Length, "length" },
    { FaultKind::Vanish, "vanish" },
};
} // namespace

std::optional<FaultKind> FaultKindFromName(const QString &name)
{
    // Case is ignored, so "CRC" and "Crc" both give FaultKind::Crc.
    for (const auto &entry : names)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.kind;
    return std::nullopt;
}

QString FaultKindName(FaultKind kind)
{
    for (const auto &entry : names)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    // Empty when the kind has no row in the table.
    return {};
}

std::optional<Fault> FaultPlan::take(quint8 command)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        // A negative command matches every command. Only the first matching fault is looked at, so
        // later faults for the same command wait until it is gone.
        if (fault.command >= 0 && fault.command != command)
            continue;
        // While after is positive the matching reply passes and no later fault is tried. Example:
        // after 2, count 1 lets two replies pass, hits the third, and then removes the fault.
        if (fault.after > 0) {
            --fault.after; // this reply goes through untouched
            return std::nullopt;
        }
        // Copied before the count is decremented, so the caller gets the fault with the count it
        // had when it hit.
        const Fault taken = fault;
        // A count of zero or less still hits once and is then removed.
        if (--fault.count <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

ReplyPlan ApplyFault(const QByteArray &frame, const std::optional<Fault> &fault,
    const std::function<QByteArray(quint8 challenge)> &rebuildWithChallenge)
{
    // Without a fault the plan is the frame unchanged: no delay, no vanish, not silent.
    ReplyPlan plan;
    plan.bytes = frame;
    if (!fault)
        return plan;
    switch (fault->kind) {
    case FaultKind::Drop:
        plan.silent = true;
        plan.bytes.clear();
        break;
    case FaultKind::Late:
        plan.delayMs = fault->delayMs;
        break;
    case FaultKind::Short:
        plan.bytes.truncate(frame.size() / 2);
        break;
    case FaultKind::Crc:
        // The last byte is XORed with a fixed mask, so it no longer matches and the frame fails
        // its check.
        plan.bytes[frame.size() - 1] = char(quint8(frame[frame.size() - 1]) ^ 0x5A);
        break;
    case FaultKind::Challenge:
        // Byte 3 is the challenge. Rebuilding under a different value re-enciphers the data and
        // recomputes the CRC, so only the challenge is wrong.
        plan.bytes = rebuildWithChallenge(quint8(quint8(frame[3]) ^ 0x3C));
        break;
    case FaultKind::Trailing:
        plan.bytes.append("\x00\x55\xAA", 3);
        break;
    case FaultKind::Length:
        // The length byte at index 2 goes up by one, wrapping through quint8, and the CRC is
        // recomputed over the rest. The frame still checks but announces one byte more than it
        // carries.
        plan.bytes[2] = char(quint8(frame[2]) + 1);
        plan.bytes[frame.size() - 1] = char(Crc8(plan.bytes.first(frame.size() - 1)));
        break;
    case FaultKind::Vanish:
        // Like Short, but the plan also tells the line to take the port away after sending the
        // half.
        plan.bytes.truncate(frame.size() / 2);
        plan.vanishAfter = true;
        break;
    }
    return plan;
}
