#pragma once

#include "PstnUnit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>

// The voice modem the simulator's pseudo-terminal plays in modem mode, with
// the telephone network behind it. It speaks the V.253 commands the program
// uses: AT, ATZ, ATE0/ATE1, ATI, AT+FCLASS=? / =n / ?, ATD<number> (voice
// mode only), AT+VTS=<digit>,<digit>…, ATH, AT+VLS=0|1. Calls reach the
// telephone-line units by number: "VCON" when one answers; "BUSY",
// "NO ANSWER" and "NO CARRIER" end a call. Digits the unit sends are
// reported as DLE + digit. With rate emulation each digit takes 70 ms of
// tone and 30 ms of pause, in both directions, and the network takes a
// moment to ring; without it everything happens at once.
class VoiceModem {
public:
    explicit VoiceModem(const Cle &linkKey);

    // Bytes from the program.
    void feed(QByteArrayView bytes, qint64 nowNs);
    // Runs what is due and hands over the bytes to send.
    void advance(qint64 nowNs);
    QByteArray takeOutput();
    qint64 nextWakeNs() const;
    // The pseudo-terminal went away or was renewed: any call ends.
    void reset();

    // Scenario.
    bool addUnit(const QString &telephone, const QString &password, const QByteArray *card, QString *error);
    PstnUnit *unit(const QString &telephone);
    PstnUnit *onlyUnit();
    int busyCalls = 0;
    int noAnswerCalls = 0;
    int hangupAfterFrames = -1; // -1: never
    int loseDigits = 0; // digits of the unit's replies still to lose
    bool rateEmulation = false;

    static QString dialDigits(const QString &text);

    bool inCall() const { return m_unit != nullptr; }

private:
    void command(const QString &line, qint64 nowNs);
    void dial(const QString &number, qint64 nowNs);
    void playTones(const QString &list, qint64 nowNs);
    void unitHeard(QChar digit, qint64 nowNs);
    void endCall(bool remote);
    void say(const QByteArray &text) { m_output.append("\r\n" + text + "\r\n"); }
    void at(qint64 dueNs, std::function<void(qint64)> action);
    qint64 digitNs() const { return rateEmulation ? 100'000'000 : 0; }

    Cle m_key;
    std::map<QString, std::shared_ptr<PstnUnit>> m_units;
    std::multimap<qint64, std::pair<quint64, std::function<void(qint64)>>> m_events;
    quint64 m_call = 0; // generation: events of an ended call are dropped
    PstnUnit *m_unit = nullptr;
    bool m_connected = false;
    bool m_echo = true;
    int m_class = 0;
    qint64 m_busyUntilNs = 0; // commands wait behind tones still playing
    qint64 m_lineFreeNs = 0; // the unit's digits follow one another
    QByteArray m_input;
    QByteArray m_output;
};
