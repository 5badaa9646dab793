#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Faults injected into the replies, armed from the scenario:
//   drop       no reply
//   late       the reply comes after a delay (default 2500 ms)
//   short      only the first half of the reply
//   crc        the CRC byte altered
//   challenge  another challenge byte (the data enciphered and the CRC
//              computed with it, so only that byte is wrong)
//   trailing   three bytes more after the reply
//   length     a length byte that does not match (CRC recomputed)
//   vanish     half the reply, then the port disappears
// Each fault hits the next count replies, or only replies to one command,
// after letting a number of them through.
enum class FaultKind { Drop, Late, Short, Crc, Challenge, Trailing, Length, Vanish };

struct Fault {
    FaultKind kind = FaultKind::Drop;
    int count = 1;
    int command = -1; // -1: any command
    int delayMs = 2500;
    int after = 0; // matching replies that go through untouched before the fault hits
};

std::optional<FaultKind> FaultKindFromName(const QString &name);
QString FaultKindName(FaultKind kind);

class FaultPlan {
public:
    void arm(const Fault &fault) { m_faults.append(fault); }
    void clear() { m_faults.clear(); }
    int armed() const { return int(m_faults.size()); }
    // The fault for the reply to this command, used up by one; none when
    // no armed fault matches (the first armed one that matches wins).
    std::optional<Fault> take(quint8 command);

private:
    QList<Fault> m_faults;
};

// What the line does with one reply frame.
struct ReplyPlan {
    QByteArray bytes;
    int delayMs = 0;
    bool vanishAfter = false;
    bool silent = false;
};

// Applies a fault to a reply frame; rebuild makes the frame again with
// another challenge byte or length byte (for challenge and length).
ReplyPlan ApplyFault(const QByteArray &frame, const std::optional<Fault> &fault,
    const std::function<QByteArray(quint8 challenge)> &rebuildWithChallenge);
