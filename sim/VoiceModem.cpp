/*
 * Plays a voice modem with telephone units behind it. feed and command parse the program's AT
 * lines, and everything timed (ringing, tones, the unit's reply digits, results) goes into
 * m_events as actions keyed by due time, which advance runs. Each event is tagged with the call
 * generation it was scheduled in; dialling and ending a call bump m_call, so events left over from
 * an earlier call are dropped. Digits sent with +VTS reach the unit one at a time through
 * unitHeard, and each reply byte comes back as two DLE-prefixed digits.
 */
#include "VoiceModem.h"

#include "DtmfDigits.h"

#include <QRegularExpression>

namespace {
constexpr char Dle = 0x10;
constexpr qint64 Ms = 1'000'000;
constexpr qint64 ToneNs = 70 * Ms; // a digit's tone; 30 ms of pause follow
} // namespace

VoiceModem::VoiceModem(const Cle &linkKey)
    : m_key(linkKey)
{
}

QString VoiceModem::dialDigits(const QString &text)
{
    // Upper-cases the text and keeps only characters Dtmf::nibble accepts, so spaces and
    // separators drop out; m_units is keyed by this form.
    QString digits;
    for (QChar c : text.toUpper())
        if (Dtmf::nibble(c) >= 0)
            digits.append(c);
    return digits;
}

bool VoiceModem::addUnit(const QString &telephone, const QString &password, const QByteArray *card, QString *error)
{
    const QString number = dialDigits(telephone);
    if (number.isEmpty()) {
        if (error)
            *error = QStringLiteral("a telephone number needs digits");
        return false;
    }
    auto unit = std::make_shared<PstnUnit>(password, m_key);
    if (card && !unit->loadCard(*card, error))
        return false;
    // A second unit at the same number replaces the first.
    m_units[number] = unit;
    return true;
}

PstnUnit *VoiceModem::unit(const QString &telephone)
{
    const auto it = m_units.find(dialDigits(telephone));
    return it == m_units.end() ? nullptr : it->second.get();
}

PstnUnit *VoiceModem::onlyUnit()
{
    // Null unless exactly one unit is known.
    return m_units.size() == 1 ? m_units.begin()->second.get() : nullptr;
}

void VoiceModem::at(qint64 dueNs, std::function<void(qint64)> action)
{
    // Tagged with the current generation.
    m_events.emplace(dueNs, std::make_pair(m_call, std::move(action)));
}

qint64 VoiceModem::nextWakeNs() const
{
    return m_events.empty() ? -1 : m_events.begin()->first;
}

QByteArray VoiceModem::takeOutput()
{
    QByteArray out;
    out.swap(m_output);
    return out;
}

void VoiceModem::reset()
{
    // Ends any call without a report and restores echo on and class 0. The busy, no-answer,
    // hang-up and lose settings are kept.
    if (m_unit)
        endCall(false);
    m_events.clear();
    m_input.clear();
    m_output.clear();
    m_echo = true;
    m_class = 0;
    m_busyUntilNs = 0;
}

void VoiceModem::advance(qint64 nowNs)
{
    while (!m_events.empty() && m_events.begin()->first <= nowNs) {
        // The node is extracted before its action runs, because the action may add events. Actions
        // of an older generation are discarded.
        auto node = m_events.extract(m_events.begin());
        if (node.mapped().first == m_call)
            node.mapped().second(node.key());
    }
}

void VoiceModem::feed(QByteArrayView bytes, qint64 nowNs)
{
    for (const char byte : bytes) {
        // CR or LF ends a command; the empty line left between CR and LF is skipped.
        if (byte == '\r' || byte == '\n') {
            const QString line = QString::fromLatin1(m_input).trimmed();
            m_input.clear();
            if (line.isEmpty())
                continue;
            if (m_echo)
                m_output.append(line.toLatin1() + "\r");
            const QString upper = line.toUpper();
            // A hang-up is taken at once, even while tones play.
            if (upper == u"ATH" || upper == u"ATH0" || upper == u"AT+VLS=0" || nowNs >= m_busyUntilNs)
                command(upper, nowNs);
            else
                m_events.emplace(
                    m_busyUntilNs, std::make_pair(m_call, [this, upper](qint64 due) { command(upper, due); }));
        } else if (m_input.size() < 512) {
            m_input.append(byte);
        }
    }
}

void VoiceModem::command(const QString &line, qint64 nowNs)
{
    if (!line.startsWith(u"AT")) {
        say("ERROR");
        return;
    }
    const QString body = line.mid(2);
    // A bare AT only answers OK; ATZ and AT&F also end the call and restore class 0 and echo.
    if (body.isEmpty() || body == u"Z" || body == u"&F") {
        if (!body.isEmpty()) {
            if (m_unit)
                endCall(false);
            m_class = 0;
            m_echo = true;
        }
        say("OK");
    } else if (body == u"E0" || body == u"E1") {
        m_echo = body == u"E1";
        say("OK");
    } else if (body == u"I" || body == u"I0") {
        say("DORVANE-SIM VOICE MODEM");
        say("OK");
    } else if (body == u"+FCLASS=?") {
        say("0,1,8");
        say("OK");
    } else if (body == u"+FCLASS?") {
        say(QByteArray::number(m_class));
        say("OK");
    } else if (body.startsWith(u"+FCLASS=")) {
        const QString value = body.mid(8);
        if (value == u"0" || value == u"1" || value == u"8") {
            m_class = value.toInt();
            say("OK");
        } else {
            say("ERROR");
        }
    } else if (body.startsWith(u"D")) {
        dial(body.mid(1), nowNs);
    } else if (body.startsWith(u"+VTS=")) {
        playTones(body.mid(5), nowNs);
    } else if (body == u"H" || body == u"H0" || body == u"+VLS=0") {
        if (m_unit)
            endCall(false);
        say("OK");
    } else if (body.startsWith(u"+VLS=") || body.startsWith(u"+VTD") || body.startsWith(u"+VEM")
        || body.startsWith(u"S")) {
        say("OK");
    } else {
        say("ERROR");
    }
}

void VoiceModem::dial(const QString &text, qint64 nowNs)
{
    // Dialling needs voice class 8 and no call: in another class the answer is NO CARRIER, during
    // a call ERROR.
    if (m_class != 8 || m_unit) {
        say(m_class != 8 ? "NO CARRIER" : "ERROR");
        return;
    }
    const QString number = dialDigits(text);
    // Under rate emulation the ring indication comes at 0.5 s, the answer at 1 s and NO ANSWER at
    // 3 s; otherwise all are due at once.
    const qint64 ring = rateEmulation ? 1000 * Ms : 0;
    ++m_call;
    // One busy or no-answer count is used up per call, busy first.
    if (busyCalls > 0) {
        --busyCalls;
        at(nowNs + ring / 2, [this](qint64) { say("BUSY"); });
        return;
    }
    const auto it = m_units.find(number);
    // An unknown number gets the same treatment as a call nobody answers.
    if (noAnswerCalls > 0 || it == m_units.end()) {
        if (noAnswerCalls > 0)
            --noAnswerCalls;
        at(nowNs + ring / 2, [this](qint64) { m_output.append(QByteArray(1, Dle) + 'r'); });
        at(nowNs + 3 * ring, [this](qint64) { say("NO ANSWER"); });
        return;
    }
    PstnUnit *unit = it->second.get();
    // m_unit is set at once, so a hang-up while ringing ends the call and drops the answer event.
    m_unit = unit;
    m_connected = false;
    at(nowNs + ring / 2, [this](qint64) { m_output.append(QByteArray(1, Dle) + 'r'); });
    at(nowNs + ring, [this, unit](qint64 due) {
        m_connected = true;
        // The unit's replies cannot start before the moment of the answer.
        m_lineFreeNs = due;
        unit->callStarted();
        say("VCON");
    });
}

void VoiceModem::playTones(const QString &list, qint64 nowNs)
{
    if (!m_unit || !m_connected) {
        say("ERROR");
        return;
    }
    QString digits;
    for (const QString &item : list.split(u',')) {
        const QString digit = item.trimmed();
        // Each item must be one dialable digit, or the command answers ERROR with nothing played.
        if (digit.size() != 1 || dialDigits(digit).isEmpty()) {
            say("ERROR");
            return;
        }
        digits.append(digit);
    }
    qint64 due = nowNs;
    for (QChar digit : digits) {
        // Digit i is heard i digit slots after now: three digits at 100, 200 and 300 ms, with OK
        // at 300 ms.
        due += digitNs();
        at(due, [this, digit](qint64 when) { unitHeard(digit, when); });
    }
    m_busyUntilNs = due;
    at(due, [this](qint64) { say("OK"); });
}

void VoiceModem::unitHeard(QChar digit, qint64 nowNs)
{
    if (!m_unit)
        return;
    // Simulates the hang-up once the unit has received the set number of frames and at least four
    // digits of the next one. The setting then returns to -1, so it happens once.
    if (hangupAfterFrames >= 0 && m_unit->framesReceived() >= hangupAfterFrames
        && m_unit->digitsOfCurrentFrame() >= 4) {
        hangupAfterFrames = -1;
        endCall(true);
        return;
    }
    const auto reply = m_unit->digit(digit);
    if (!reply)
        return;
    // A 200 ms turnaround under rate emulation, and never before the previous reply's digits.
    qint64 due = qMax(nowNs, m_lineFreeNs) + (rateEmulation ? 200 * Ms : 0);
    for (const char byte : *reply)
        for (int n : { quint8(byte) >> 4, quint8(byte) & 0xF }) {
            due += digitNs();
            // A lost digit still takes its time slot, so the digits after it keep their timing.
            if (loseDigits > 0) {
                --loseDigits;
                continue;
            }
            const char c = Dtmf::digit(n);
            // Reported when the tone ends.
            at(due - (rateEmulation ? digitNs() - ToneNs : 0),
                [this, c](qint64) { m_output.append(QByteArray(1, Dle) + c); });
        }
    m_lineFreeNs = due;
}

void VoiceModem::endCall(bool remote)
{
    if (m_unit)
        m_unit->callEnded();
    m_unit = nullptr;
    m_connected = false;
    ++m_call; // tones, replies and results of this call are dropped
    m_busyUntilNs = 0;
    // Only a remote hang-up reports DLE b and NO CARRIER; a local one is answered by command.
    if (remote) {
        m_output.append(QByteArray(1, Dle) + 'b');
        say("NO CARRIER");
    }
}
