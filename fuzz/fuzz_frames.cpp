// Any bytes from the serial line into the frame reader and the programmer
// operations that read replies: ReadMess, ReadMessAfter, GetProgVersion,
// ReadBadge, DetecteCarte, CheckBackupCard.
//
// The input is a script of replies. Each reply: a flags byte, then
//   flags & 1: raw  — a length byte n and n raw bytes put on the line;
//   otherwise       — address, command, a data length n and n data bytes,
//                     made into a well-formed frame answering the last
//                     request (flags & 2: with a wrong challenge byte).
// So the fuzzer reaches the decoding behind the CRC as well as the CRC and
// length checks themselves.
#include "programmer/Frames.h"
#include "programmer/Identification.h"
#include "programmer/SerialControl.h"
#include "programmer/SerialLine.h"
#include "programmer/StreamCipher.h"

#include "startup/Parametres.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
class ScriptedLine final : public SerialLine {
public:
    explicit ScriptedLine(QByteArrayView script)
        : m_script(script)
    {
    }

    int open(const QString &, qint32) override { return 0; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 bytesAvailable() override { return m_input.size(); }
    bool waitForBytes(qint64 count, QDeadlineTimer) override { return m_input.size() >= count; }
    QByteArray read(qint64 maxCount) override
    {
        const QByteArray taken = m_input.left(maxCount);
        m_input.remove(0, taken.size());
        return taken;
    }
    bool write(QByteArrayView bytes) override
    {
        if (bytes.size() >= 4)
            m_lastRandom = quint8(bytes[3]);
        nextReply();
        return true;
    }
    void clearInput() override { m_input.clear(); }
    void clearOutput() override { }
    bool failed() const override { return false; }
    int lastError() const override { return 0; }

private:
    quint8 take() { return m_at < m_script.size() ? quint8(m_script[m_at++]) : 0; }
    QByteArray takeBytes(int count)
    {
        const qsizetype n = qMin<qsizetype>(count, m_script.size() - m_at);
        const QByteArray bytes(m_script.data() + m_at, n);
        m_at += n;
        return bytes;
    }
    void nextReply()
    {
        if (m_at >= m_script.size())
            return;
        const quint8 flags = take();
        if (flags & 1) {
            m_input.append(takeBytes(take()));
            return;
        }
        const quint8 address = take();
        const quint8 command = take();
        const QByteArray data = takeBytes(qMin<int>(take(), MaxFrameData));
        quint8 challenge = ChallengeFor(m_lastRandom);
        if (flags & 2)
            challenge = quint8(challenge + 1);
        m_input.append(BuildFrame(LoadKey(1), address, command, challenge, data));
    }

    QByteArrayView m_script;
    qsizetype m_at = 0;
    QByteArray m_input;
    quint8 m_lastRandom = 0;
    bool m_open = true;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_frames";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    if (size < 1)
        return 0;
    const QByteArrayView script(reinterpret_cast<const char *>(bytes + 1), qsizetype(size - 1));
    const Cle key = LoadKey(1);
    Parametres().modeLiaison = bytes[0] & 1;

    SerialControl control;
    control.useLine(std::make_unique<ScriptedLine>(script), Parametres().modeLiaison, 1);
    switch (bytes[0] >> 1 & 7) {
    case 0: {
        quint8 challenge = 0;
        SendMess(control, key, 255, 1, "\x04", challenge);
        Trame out;
        ReadMess(control, 5 + (bytes[0] >> 4), key, challenge, out);
        ReadMessAfter(control, bytes[0] >> 5, 8, key, challenge, out);
        break;
    }
    case 1:
        GetProgVersion(Parametres().modeLiaison, control);
        break;
    case 2: {
        BadgeLu badge;
        ReadBadge(control, badge);
        break;
    }
    case 3: {
        CarteLue card;
        DetecteCarte(control, card);
        break;
    }
    default:
        CheckBackupCard(control);
        break;
    }
    return 0;
}
