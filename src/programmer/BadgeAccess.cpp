/*
 * Reads 16-byte blocks or pages of a badge through the programmer on a serial link, and converts
 * badge serials between text and four wire bytes. Both access functions follow the same path.
 * allowed checks the operation, index range and guard word. request builds the badge's wire serial
 * followed by the index, sent with key 1. The code then waits for a 26-byte reply, reads and
 * checks it, and finish verifies serial and status before copying the 16 data bytes. AccessBlock
 * goes through Reprises and reports a missing reply as BadgeNoAnswer. AccessPage makes one attempt
 * and reports any failure as BadgeRefused.
 */
#include "BadgeAccess.h"

#include "Frames.h"
#include "Identity.h"
#include "SerialControl.h"
#include "StreamCipher.h"

QByteArray SerialWire(const QString &serialText)
{
    // The last eight characters are kept and short serials are left-padded with '0', so "12345"
    // becomes "00012345". Wire byte 0 comes from the last digit pair and byte 3 from the first.
    const QByteArray digits = serialText.trimmed().toLatin1().right(8).rightJustified(8, '0');
    QByteArray wire(4, '\0');
    for (int i = 0; i < 4; ++i)
        wire[i] = char(HexPair(QByteArrayView(digits).sliced(2 * (3 - i), 2)));
    return wire;
}

QString SerialText(QByteArrayView wireBytes)
{
    QString text;
    // The digit pairs are written from byte 3 down to byte 0, reversing SerialWire. Bytes 4D 3C 2B
    // 1A give "1A2B3C4D", and missing bytes give "00".
    for (int i = 3; i >= 0; --i)
        text += QStringLiteral("%1").arg(i < wireBytes.size() ? quint8(wireBytes[i]) : 0, 2, 16, QChar(u'0'));
    return text.toUpper();
}

QByteArray DecipherBadgeBlock(const QString &serialText, int block, QByteArrayView enciphered)
{
    const QByteArray wire = SerialWire(serialText);
    const Cle key { quint8(wire[0]), quint8(wire[1]), quint8(wire[2]), quint8(wire[3]) };
    // The seed mixes the four serial bytes with the block number, so each block of a badge is
    // deciphered differently.
    const quint8 seed = quint8(key[0] ^ key[1] ^ key[2] ^ key[3] ^ quint8(block));
    return StreamCipher(key, seed, enciphered);
}

namespace {
constexpr int ReplyLength = 26; // 21 data bytes: serial, status, 16 bytes

bool acceptedHeader(const Trame &reply)
{
    // Checking for 21 data bytes keeps finish's reads (bytes 0 to 3, byte 4, then 16 from offset
    // 5) in range.
    return reply.adresse == AdresseProgrammateur && reply.commande == Commande::BadgeBlock
        && reply.donnees.size() == 21;
}

bool allowed(const QString &operation, int index, int last, QByteArrayView guardWord)
{
    return operation.toUpper() == QLatin1String("READ") && index >= 0 && index <= last
        && guardWord == QByteArrayView(Secrets().guardWord);
}

int finish(const Trame &reply, const QString &serialText, QByteArray &buffer)
{
    // Both sides go through SerialText, so letter case and padding of serialText do not matter.
    if (SerialText(reply.donnees.first(4)) != SerialText(SerialWire(serialText)))
        return BadgeOtherSerial;
    if (quint8(reply.donnees[4]) != 1)
        return BadgeNoAnswer;
    buffer = reply.donnees.sliced(5, 16);
    return BadgeReadOk;
}

QByteArray request(const QString &serialText, int index)
{
    QByteArray data = SerialWire(serialText);
    data.append(char(index));
    return data;
}
} // namespace

int AccessBlock(const QString &operation, const QString &serialText, SerialControl &control, int block,
    QByteArrayView guardWord, QByteArray &buffer)
{
    if (!allowed(operation, block, 63, guardWord))
        return BadgeRefused;
    const Cle key = LoadKey(1);
    const QByteArray data = request(serialText, block);
    Trame reply;
    // The attempt counts as answered only when sending, waiting, reading and the header check all
    // succeed. A fresh challenge is drawn on each attempt.
    const bool answered = Reprises(control, [&] {
        quint8 challenge = 0;
        if (SendMess(control, key, AdresseProgrammateur, Commande::BadgeBlock, data, challenge) != 0)
            return false;
        if (!WaitBytes(control, Echelle(Attente::Badge), ReplyLength))
            return false;
        const int read = ReadMess(control, ReplyLength, key, challenge, reply);
        ViderEntree(control);
        return read == ReadOk && acceptedHeader(reply);
    });
    if (!answered)
        return BadgeNoAnswer;
    return finish(reply, serialText, buffer);
}

int AccessPage(const QString &operation, const QString &serialText, SerialControl &control, int page,
    QByteArrayView guardWord, QByteArray &buffer)
{
    // Pages range from 0 to 15, while blocks range from 0 to 63.
    if (!allowed(operation, page, 15, guardWord))
        return BadgeRefused;
    const Cle key = LoadKey(1);
    quint8 challenge = 0;
    if (SendMess(control, key, AdresseProgrammateur, Commande::BadgeBlock, request(serialText, page), challenge) != 0)
        return BadgeRefused;
    if (!WaitBytes(control, Echelle(Attente::Badge), ReplyLength))
        return BadgeRefused;
    Trame reply;
    const int read = ReadMess(control, ReplyLength, key, challenge, reply);
    ViderEntree(control);
    if (read != ReadOk || !acceptedHeader(reply))
        return BadgeRefused;
    return finish(reply, serialText, buffer);
}
