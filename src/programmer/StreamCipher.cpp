/*
 * Looks up keys in the key table and runs the byte-wise stream cipher.
 */
#include "StreamCipher.h"

Cle LoadKey(int number)
{
    if (number < 1 || number > 6)
        return { 0, 0, 0, 0 };
    return Secrets().keys[number - 1];
}

void LoadKey(int number, Cle &key)
{
    key = LoadKey(number);
}

void StreamCipher(const Cle &key, quint8 seed, const quint8 *in, quint8 *out, qsizetype count)
{
    // Each key byte is XORed with the seed and the four are packed with key[0] in the top byte;
    // state and counter both turn before the first byte is used.
    quint32 state = (quint32(key[0] ^ seed) << 24) | (quint32(key[1] ^ seed) << 16) | (quint32(key[2] ^ seed) << 8)
        | quint32(key[3] ^ seed);
    quint8 counter = seed;
    for (qsizetype i = 0; i < count; ++i) {
        state = (state << 1) | (state >> 31);
        // With seed 0x01 the counter runs 0x02, 0x04, and so on up to 0x80, then 0x01, so bytes 1
        // to 8 take state byte 2, then byte 0 six times, then byte 1. The pattern repeats every 8
        // bytes.
        counter = quint8((counter << 1) | (counter >> 7));
        const int index = counter & 3; // state byte 0 is the most significant
        out[i] = quint8(in[i] ^ quint8(state >> (8 * (3 - index))));
    }
}

QByteArray StreamCipher(const Cle &key, quint8 seed, QByteArrayView bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    StreamCipher(key, seed, reinterpret_cast<const quint8 *>(bytes.data()), reinterpret_cast<quint8 *>(out.data()),
        bytes.size());
    return out;
}
