/*
 * Builds, sends and decodes the enciphered frames of the serial dialogue and wraps them in request
 * helpers. For each request a fresh random byte R seeds the cipher, the CRC is appended, and
 * SendMess returns the challenge the reply must carry. ReadMess collects the reply, and
 * DecodeFrame checks its CRC, length and challenge before deciphering it. The SendX helpers empty
 * the input, send, and wait for the reply's length. Reprises repeats a whole try and may reopen a
 * direct line between tries.
 */
#include "Frames.h"

#include "Crc8.h"
#include "SerialControl.h"
#include "StreamCipher.h"

#include "startup/Parametres.h"

#include <QDateTime>
#include <random>

// Example: R = 0x12 has the complement 0xED; with its nibbles exchanged that gives 0xDE.
quint8 ChallengeFor(quint8 random)
{
    const quint8 complement = quint8(~random);
    return quint8((complement << 4) | (complement >> 4));
}

quint8 RandomByte()
{
    // The generator is seeded once, from the clock and the random device. The range stops at 254,
    // so R is never 255.
    static std::mt19937 generator(quint32(QDateTime::currentMSecsSinceEpoch()) ^ std::random_device {}());
    return quint8(std::uniform_int_distribution<int>(0, 254)(generator));
}

QByteArray BuildFrame(const Cle &key, quint8 address, quint8 command, quint8 byte3, QByteArrayView data)
{
    // Data beyond 250 bytes is dropped so that the length byte n + 5 still fits in one byte; 3
    // data bytes give a length of 8.
    const qsizetype n = qMin<qsizetype>(data.size(), MaxFrameData);
    QByteArray frame;
    frame.reserve(n + 5);
    frame.append(char(address));
    frame.append(char(command));
    frame.append(char(n + 5));
    frame.append(char(byte3));
    frame.append(StreamCipher(key, byte3, data.first(n)));
    frame.append(char(Crc8(frame)));
    return frame;
}

int DecodeFrame(QByteArrayView frame, const Cle &key, quint8 &challenge, Trame &out)
{
    if (frame.size() < 5)
        return ReadShort;
    // With an initial value of 0 and no final XOR, a frame that ends in its own CRC gives 0 over
    // all its bytes, so one pass checks it.
    if (Crc8(frame) != 0)
        return ReadBadCrc;
    // Address and command are written before the length check, so out holds them even when the
    // result is ReadBadLength.
    out.adresse = quint8(frame[0]);
    out.commande = quint8(frame[1]);
    const int length = quint8(frame[2]);
    if (length != frame.size())
        return ReadBadLength;
    const quint8 byte3 = quint8(frame[3]);
    out.donnees = StreamCipher(key, byte3, frame.sliced(4, length - 5));
    const bool same = byte3 == challenge;
    // The expected byte is replaced even on a mismatch, so the caller sees the byte that was
    // actually received.
    challenge = byte3;
    return same ? ReadOk : ReadBadChallenge;
}

void ViderEntree(SerialControl &control)
{
    if (SerialLine *line = control.line())
        line->clearInput();
}

void ViderSortie(SerialControl &control)
{
    if (SerialLine *line = control.line())
        line->clearOutput();
}

int SendMess(
    SerialControl &control, const Cle &key, quint8 address, quint8 command, QByteArrayView data, quint8 &challenge)
{
    SerialLine *line = control.line();
    if (!line)
        return 1;
    const quint8 random = RandomByte();
    // Dropping stale input before writing keeps an old reply from being read as the answer to this
    // request.
    line->clearInput();
    line->write(BuildFrame(key, address, command, random, data));
    challenge = ChallengeFor(random);
    return 0;
}

namespace {
// Collects count bytes: the number of bytes, or a ReadMess failure code
// (negated) when the line failed.
int receive(SerialControl &control, qint64 count, QByteArray &bytes)
{
    // Failures come back negated, so that a count of 0 bytes stays distinct from a failure code.
    if (control.openMode() == 1) {
        const int got = ReadDirect(control, count, bytes);
        return got < 0 ? -ReadError : got;
    }
    SerialLine *line = control.line();
    if (!line)
        return -ReadPortClosed;
    line->waitForBytes(count, QDeadlineTimer(qint64(Echelle(Attente::TrameComplete) * 1000.0)));
    bytes = line->read(count);
    // A short read counts as a closed port only when the port is no longer open. Otherwise the
    // short count is returned, and ReadMessAfter turns it into ReadShort.
    if (bytes.size() < count && !control.isOpen())
        return -ReadPortClosed;
    // The control hands over everything buffered at once: what came beyond
    // the frame is dropped with it.
    if (bytes.size() == count)
        line->read(line->bytesAvailable());
    return int(bytes.size());
}
} // namespace

int ReadMessAfter(SerialControl &control, int skip, int length, const Cle &key, quint8 &challenge, Trame &out)
{
    QByteArray bytes;
    // Example: skip 8 and length 10 read 18 bytes and decode the last 10.
    const qint64 total = qint64(qMax(0, skip)) + qMax(0, length);
    const int got = receive(control, total, bytes);
    if (got < 0)
        return -got;
    if (got < total)
        return ReadShort;
    return DecodeFrame(QByteArrayView(bytes).sliced(total - length), key, challenge, out);
}

int ReadMess(SerialControl &control, int length, const Cle &key, quint8 &challenge, Trame &out)
{
    return ReadMessAfter(control, 0, length, key, challenge, out);
}

double Echelle(double seconds)
{
    // Example: with a factor of 2, Attente::Badge's 0.25 s becomes 0.5 s.
    return seconds * Parametres().facteurTimeOut;
}

namespace {
int sendAndWait(SerialControl &control, const Cle &key, quint8 address, quint8 command, QByteArrayView data,
    quint8 &challenge, double seconds, int replyLength)
{
    if (!control.isOpen())
        return -1;
    // A closed port or a failed send both give −1 before any waiting starts.
    ViderEntree(control);
    if (SendMess(control, key, address, command, data, challenge) != 0)
        return -1;
    return WaitBytes(control, seconds, replyLength) ? 0 : 1;
}

QByteArray areaBytes(quint8 flag, quint8 area)
{
    const char bytes[] = { 0, char(flag), char(area), 0 };
    return QByteArray(bytes, sizeof bytes);
}
} // namespace

int SendInit(SerialControl &control, const Cle &key, quint8 address, QByteArrayView accessCode, quint8 &challenge,
    double seconds, int replyLength)
{
    return sendAndWait(control, key, address, Commande::Init, accessCode, challenge, seconds, replyLength);
}

int SendInfo(SerialControl &control, const Cle &key, quint8 address, quint8 parameter, quint8 &challenge,
    double seconds, int replyLength)
{
    const char data = char(parameter);
    return sendAndWait(
        control, key, address, Commande::Info, QByteArrayView(&data, 1), challenge, seconds, replyLength);
}

int SendProgStart(SerialControl &control, const Cle &key, quint8 address, int area, quint8 &challenge, double seconds,
    int replyLength)
{
    QByteArray data;
    // Each area number maps to a flag and an area code; for example, area 6 sends 0x80, 0xFF. An
    // unlisted area returns −1 and nothing is sent.
    switch (area) {
    case 1:
    case 4:
    case 7:
    case 8:
        data = areaBytes(0, 0xFE);
        break;
    case 2:
    case 5:
        data = areaBytes(0, 0xFF);
        break;
    case 3:
        data = areaBytes(0, 0xFD);
        break;
    case 6:
        data = areaBytes(0x80, 0xFF);
        break;
    default:
        return -1;
    }
    return sendAndWait(control, key, address, Commande::ProgStart, data, challenge, seconds, replyLength);
}

int SendWriteNext(SerialControl &control, const Cle &key, quint8 address, QByteArrayView data32, quint8 &challenge,
    double seconds, int replyLength)
{
    return sendAndWait(control, key, address, Commande::WriteNext, data32, challenge, seconds, replyLength);
}

int SendProgEnd(
    SerialControl &control, const Cle &key, quint8 address, quint8 &challenge, double seconds, int replyLength)
{
    return sendAndWait(control, key, address, Commande::ProgEnd, {}, challenge, seconds, replyLength);
}

int SendReadStart(SerialControl &control, const Cle &key, quint8 address, int area, quint8 &challenge, double seconds,
    int replyLength)
{
    QByteArray data;
    // This mapping differs from SendProgStart's: area 4 gives 0xFD here but 0xFE there, and area 5
    // gives the flag 0xFF.
    switch (area) {
    case 1:
        data = areaBytes(0, 0xFE);
        break;
    case 2:
        data = areaBytes(0, 0xFF);
        break;
    case 3:
    case 4:
        data = areaBytes(0, 0xFD);
        break;
    case 5:
        data = areaBytes(0xFF, 0xFF);
        break;
    default:
        return -1;
    }
    return sendAndWait(control, key, address, Commande::ReadStart, data, challenge, seconds, replyLength);
}

int SendReadNext(
    SerialControl &control, const Cle &key, quint8 address, quint8 &challenge, double seconds, int replyLength)
{
    return sendAndWait(control, key, address, Commande::ReadNext, {}, challenge, seconds, replyLength);
}

int SendWriteAt(SerialControl &control, const Cle &key, quint8 address, quint16 memoryAddress, QByteArrayView data32,
    quint8 &challenge, double seconds, int replyLength)
{
    // The memory address goes low byte first: 0x1234 sends 0x34, 0x12, then 0xFD and 0, then the
    // data bytes.
    const char header[] = { char(memoryAddress & 0xFF), char(memoryAddress >> 8), char(0xFD), 0 };
    QByteArray data(header, sizeof header);
    data.append(data32.data(), data32.size());
    return sendAndWait(control, key, address, Commande::WriteAt, data, challenge, seconds, replyLength);
}

bool Reprises(SerialControl &control, const std::function<bool()> &essai, int essais)
{
    // Zero or fewer tries return false without calling essai. After a failed try, but never after
    // the last one, a line whose tag says direct mode is closed and reopened in mode 1 on the same
    // port number.
    for (int n = 1; n <= essais; ++n) {
        if (essai())
            return true;
        if (n < essais && control.tagSaysDirect()) {
            const int port = control.commPort;
            ClosePort(control);
            PumpSerial();
            OpenPort(1, port, control);
            PumpSerial();
        }
    }
    return false;
}
