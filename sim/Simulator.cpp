/*
 * The simulator's single loop: ppoll watches the pseudo-terminal and the scenario input, received
 * bytes become frames (or, in modem mode, go to the voice modem), the frame line answers each
 * frame, and replies are written when due. Replies wait in m_pending with due times taken from the
 * emulated rate, and m_lineFreeNs chains them so one reply never starts before the last has
 * finished. Scenario lines go through ApplyScenarioLine, whose plug, unplug and quit flags
 * handleCommand and run act on. openPort and vanish both reset the modem, the assembler and the
 * queue, so no bytes carry over from one pseudo-terminal to the next.
 */
#include "Simulator.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

// A steady clock in nanoseconds that wall-clock changes do not move; every due time in the loop is
// measured on it.
qint64 MonotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {
constexpr int ChunkBytes = 16; // paced replies go out in chunks of this size
}

Simulator::Simulator(SimState &state)
    : m_state(state)
    , m_line(state.registry, state.faults)
{
}

bool Simulator::openPort(QString *error)
{
    m_state.modem->reset();
    m_modemOut.clear();
    m_pending.clear();
    m_assembler.clear();
    const bool ok = m_pty.open(error);
    m_state.lineFd = ok ? m_pty.masterFd() : -1;
    return ok;
}

qint64 Simulator::byteNs() const
{
    // A byte is 10 bits on the line: at 9600 bauds it takes 10e9 / 9600 = 1,041,666 ns. The result
    // is 0 for unlimited speed, which makes every reply due at once.
    return m_state.baudRate > 0 ? 10'000'000'000LL / m_state.baudRate : 0;
}

void Simulator::queueReply(const ReplyPlan &plan, qint64 requestEndNs)
{
    if (plan.silent)
        return;
    const qint64 perByte = byteNs();
    // A reply starts after the request has been carried and after every earlier reply, plus the
    // plan's delay: a request ending at 5 ms, a line free at 8 ms and a 2 ms delay give a start at
    // 10 ms.
    qint64 start = qMax(requestEndNs, m_lineFreeNs) + qint64(plan.delayMs) * 1'000'000;
    if (perByte == 0) {
        m_pending.push_back({ plan.bytes, start, plan.vanishAfter });
        return;
    }
    // Each chunk is due when the line would have carried its last byte.
    for (qsizetype at = 0; at < plan.bytes.size(); at += ChunkBytes) {
        const QByteArray chunk = plan.bytes.mid(at, ChunkBytes);
        start += perByte * chunk.size();
        // Only the last chunk carries vanishAfter, so the port closes after all bytes are out. For
        // example, 40 bytes at 9600 bauds become chunks of 16, 16 and 8, due at start + 16, 32 and
        // 40 byte times.
        const bool last = at + ChunkBytes >= plan.bytes.size();
        m_pending.push_back({ chunk, start, last && plan.vanishAfter });
    }
    // An empty reply still needs one entry so that a vanish takes place at its start time.
    if (plan.bytes.isEmpty())
        m_pending.push_back({ {}, start, plan.vanishAfter });
    // The next reply queues behind the end of this one.
    m_lineFreeNs = start;
}

void Simulator::receive(qint64 now)
{
    char chunk[4096];
    for (;;) {
        // Reads until read returns 0 or an error other than EINTR.
        const ssize_t got = ::read(m_pty.masterFd(), chunk, sizeof chunk);
        // In modem mode every byte goes to the modem and none to the assembler, so no frames are
        // formed.
        if (got > 0 && m_state.modemMode) {
            m_state.modem->feed(QByteArrayView(chunk, got), now);
            continue;
        }
        if (got > 0) {
            m_assembler.feed(QByteArrayView(chunk, got), now);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break; // EAGAIN, or nothing more
    }
    // Frames are answered in arrival order. The request's end is its first byte's time plus its
    // own length at the line rate, so the reply waits for the whole request even when its bytes
    // arrived in one burst.
    while (auto frame = m_assembler.next()) {
        QString trace;
        const auto plan = m_line.answer(frame->bytes, m_verbose ? &trace : nullptr);
        if (m_verbose)
            std::fprintf(stderr, "dorvane-sim: %s%s\n", qPrintable(trace), plan ? "" : " (no reply)");
        if (plan)
            queueReply(*plan, frame->firstByteNs + byteNs() * frame->bytes.size());
    }
}

// Plays the device going away: the call ends without a report, queued replies and any partial
// frame are dropped, and lineFd becomes -1 so the terminal no longer checks a line speed.
void Simulator::vanish()
{
    m_state.modem->reset();
    m_modemOut.clear();
    m_pty.close();
    m_state.lineFd = -1;
    m_pending.clear();
    m_assembler.clear();
    std::fflush(stdout);
}

void Simulator::writeModem(qint64 now)
{
    VoiceModem &modem = *m_state.modem;
    // Taken from the baud rate on each pass, so a baud command affects the modem's timing from its
    // next advance.
    modem.rateEmulation = m_state.baudRate > 0;
    modem.advance(now);
    m_modemOut.append(modem.takeOutput());
    // Writes what the pseudo-terminal accepts. The rest stays in m_modemOut, and run asks for
    // POLLOUT while it is not empty.
    while (!m_modemOut.isEmpty() && m_pty.isOpen()) {
        const ssize_t put = ::write(m_pty.masterFd(), m_modemOut.constData(), size_t(m_modemOut.size()));
        if (put > 0) {
            m_modemOut.remove(0, put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        return;
    }
}

void Simulator::writeDue(qint64 now)
{
    // Entries go out in order and only once due. A partial write leaves the rest in the front
    // entry for the next pass.
    while (!m_pending.empty() && m_pending.front().dueNs <= now && m_pty.isOpen()) {
        Pending &next = m_pending.front();
        while (!next.bytes.isEmpty()) {
            const ssize_t put = ::write(m_pty.masterFd(), next.bytes.constData(), size_t(next.bytes.size()));
            if (put > 0) {
                next.bytes.remove(0, put);
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            return; // the pseudo-terminal is full: try again when it drains
        }
        // The flag is copied before pop_front invalidates next. vanish empties m_pending, hence
        // the return.
        const bool vanishNow = next.vanishAfter;
        m_pending.pop_front();
        if (vanishNow) {
            vanish();
            return;
        }
    }
}

qint64 Simulator::nextWakeNs() const
{
    // The earliest of the front reply's due time, the modem's next event and the assembler's stale
    // deadline. -1 means none, and poll then waits without a timeout.
    qint64 wake = -1;
    if (!m_pending.empty())
        wake = m_pending.front().dueNs;
    const qint64 modemWake = m_state.modemMode ? m_state.modem->nextWakeNs() : -1;
    if (modemWake >= 0 && (wake < 0 || modemWake < wake))
        wake = modemWake;
    const qint64 stale = m_assembler.staleDeadlineNs();
    if (stale >= 0 && (wake < 0 || stale < wake))
        wake = stale;
    return wake;
}

void Simulator::handleCommand(const QString &line, QTextStream &answers)
{
    CommandResult result = ApplyScenarioLine(line, m_state);
    // When both flags are set, the old pseudo-terminal is closed before a new one opens. The plug
    // answer replaces the command's own result with the new path or the error.
    if (m_state.unplugRequested) {
        m_state.unplugRequested = false;
        vanish();
    }
    if (m_state.plugRequested) {
        m_state.plugRequested = false;
        QString error;
        result = openPort(&error) ? CommandResult { true, m_pty.slavePath() } : CommandResult { false, error };
    }
    if (!result.silent) {
        // Gives "ok" or "error", then the message after a single space; no space when the message
        // is empty.
        answers << (result.ok ? "ok" : "error") << (result.message.isEmpty() ? "" : " ") << result.message << "\n";
        answers.flush();
    }
}

int Simulator::run(int commandFd, QTextStream &answers)
{
    // Each pass writes what is due, runs the modem and drops stale partial frames before it polls.
    // It returns 0 on quit or when neither descriptor is left, and 1 when ppoll fails.
    while (!m_state.quitRequested) {
        const qint64 now = MonotonicNs();
        writeDue(now);
        writeModem(now);
        m_assembler.dropStale(now);
        if (m_state.quitRequested)
            break;

        pollfd fds[2];
        nfds_t count = 0;
        int ptyIndex = -1;
        int commandIndex = -1;
        if (m_pty.isOpen()) {
            ptyIndex = int(count);
            fds[count++] = { m_pty.masterFd(), short(POLLIN | (m_pending.empty() ? 0 : POLLOUT)), 0 };
        }
        if (commandFd >= 0) {
            commandIndex = int(count);
            fds[count++] = { commandFd, POLLIN, 0 };
        }
        if (count == 0)
            return 0; // nothing left to serve
        const qint64 wake = nextWakeNs();
        timespec timeout {};
        timespec *timeoutPtr = nullptr;
        if (wake >= 0) {
            // A wake time already past gives a zero timeout.
            const qint64 wait = qMax<qint64>(0, wake - MonotonicNs());
            timeout.tv_sec = time_t(wait / 1'000'000'000);
            timeout.tv_nsec = long(wait % 1'000'000'000);
            timeoutPtr = &timeout;
        }
        // A reply still queued but not yet due must not make poll return at
        // once for POLLOUT; only ask for it when the front is due.
        if (ptyIndex >= 0 && (m_pending.empty() || m_pending.front().dueNs > MonotonicNs()))
            fds[ptyIndex].events = POLLIN;
        if (ptyIndex >= 0 && !m_modemOut.isEmpty())
            fds[ptyIndex].events |= POLLOUT;
        const int ready = ::ppoll(fds, count, timeoutPtr, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        const qint64 after = MonotonicNs();
        if (ptyIndex >= 0 && (fds[ptyIndex].revents & POLLIN))
            receive(after);
        // Echoes and immediate modem answers to the bytes just read go out in the same pass.
        if (m_state.modemMode)
            writeModem(MonotonicNs());
        if (commandIndex >= 0 && (fds[commandIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
            char chunk[4096];
            const ssize_t got = ::read(commandFd, chunk, sizeof chunk);
            // End of input (0) or a read error other than EINTR closes the scenario input; the
            // pseudo-terminal is still served.
            if (got <= 0 && !(got < 0 && errno == EINTR)) {
                commandFd = -1; // end of the scenario input: keep serving the line
            } else if (got > 0) {
                m_commandBuffer.append(chunk, got);
                qsizetype newline;
                // One command per newline. A trailing piece with no newline waits in
                // m_commandBuffer for the rest of its line.
                while ((newline = m_commandBuffer.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(m_commandBuffer.left(newline));
                    m_commandBuffer.remove(0, newline + 1);
                    handleCommand(line, answers);
                }
            }
        }
    }
    return 0;
}
