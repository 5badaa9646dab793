/*
 * Builds a programmer's identity text. IdentityBytes packs the access code, number and type into 7
 * bytes, and EncodeIdentity enciphers them with key 2 under a seed and writes them as upper-case
 * base-16 text.
 */
#include "IdentityEncoder.h"

#include "programmer/StreamCipher.h"

#include <QList>

QByteArray EncodeIdentity(const std::array<quint8, 7> &d, quint8 seed)
{
    std::array<quint8, 7> c = d;
    StreamCipher(LoadKey(2), seed, c.data(), c.data(), 7);
    QByteArray text = QByteArray::number(seed, 16).rightJustified(2, '0');
    // The enciphered bytes go out in reverse, c6 first, two digits each.
    for (int i = 6; i >= 0; --i)
        text += QByteArray::number(c[i], 16).rightJustified(2, '0');
    return text.toUpper();
}

std::array<quint8, 7> IdentityBytes(const QByteArray &accessCode, quint32 number, quint8 type)
{
    // Digits, then nibbles 15 up to eight nibbles.
    QList<int> nibbles;
    for (char digit : accessCode.left(8))
        nibbles.append(digit - '0');
    while (nibbles.size() < 8)
        nibbles.append(15);
    std::array<quint8, 7> d {};
    // Example: code "1234" gives nibbles 1 2 3 4 15 15 15 15, so d3 = 0x12, d2 = 0x34, d1 = 0xFF
    // and d0 = 0xFF.
    for (int i = 0; i < 4; ++i) // d3 holds the first two nibbles
        d[3 - i] = quint8((nibbles[2 * i] << 4) | nibbles[2 * i + 1]);
    d[4] = quint8(number & 0xFF);
    d[5] = quint8((number >> 8) & 0xFF);
    // Bit 0 of d6 holds bit 16 of the number, and higher number bits are dropped.
    d[6] = quint8((type << 1) | ((number >> 16) & 1));
    return d;
}
