/*
 * Turns the hexadecimal identity characters a device returns into numbers and texts. decipherPairs
 * cuts the text into pairs through HexPair and deciphers them with StreamCipher. fromBytes then
 * derives the code, number and type. The public decoders differ in the key they use, the bytes
 * they flip or compare, and which deciphered bytes they report. Pairs missing from a short reply
 * count as 0.
 */
#include "Identity.h"

#include "StreamCipher.h"

// Stops at the first character that is not a base-16 digit: "7G" gives 7 and "G7" gives 0.
quint8 HexPair(QByteArrayView pair)
{
    int value = 0;
    for (char c : pair) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return quint8(value);
}

QString BcdDigits(std::initializer_list<quint8> bytes)
{
    QString digits;
    for (quint8 byte : bytes) {
        // High nibble first: bytes 0x45, 0x9A give "459", because the nibble A ends the text.
        for (int nibble : { byte >> 4, byte & 0x0F }) {
            if (nibble > 9)
                return digits;
            digits.append(QChar(u'0' + nibble));
        }
    }
    return digits;
}

namespace {
// Cuts the characters into pairs: pair 1 is the seed, the last pairs back
// to pair 2 are the enciphered bytes, deciphered with the key.
template <size_t N> std::array<quint8, N> decipherPairs(QByteArrayView characters, const Cle &key)
{
    std::array<quint8, N> bytes {};
    auto pair = [&](qsizetype index) { // 0-based pair index
        const qsizetype at = 2 * index;
        return at < characters.size() ? HexPair(characters.sliced(at, qMin<qsizetype>(2, characters.size() - at)))
                                      : quint8(0);
    };
    const quint8 seed = pair(0);
    // bytes[0] comes from the last pair (index N) and bytes[N-1] from pair index 1, so the
    // enciphered bytes run backwards through the text.
    for (size_t i = 0; i < N; ++i)
        bytes[i] = pair(qsizetype(N - i));
    // The same buffer is passed as input and output, so the bytes are deciphered in place.
    StreamCipher(key, seed, bytes.data(), bytes.data(), qsizetype(N));
    return bytes;
}

Identity fromBytes(const std::array<quint8, 7> &d)
{
    Identity identity;
    identity.d = d;
    identity.code = BcdDigits({ d[3], d[2], d[1], d[0] });
    // Example: d6 = 0x03, d5 = 0x01, d4 = 0x02 give number 65536 + 256 + 2 = 65794 and type 1.
    identity.number = quint32(d[6] & 1) * 65536 + quint32(d[5]) * 256 + d[4];
    identity.type = quint8(d[6] >> 1);
    return identity;
}

QString looseDigits(std::initializer_list<quint8> bytes)
{
    QString digits;
    for (quint8 byte : bytes)
        for (int nibble : { byte >> 4, byte & 0x0F })
            digits.append(nibble <= 9 ? QChar(u'0' + nibble) : QChar(u'1'));
    return digits;
}
} // namespace

Identity DecodeIdentity(QByteArrayView characters)
{
    return fromBytes(decipherPairs<7>(characters.first(qMin<qsizetype>(16, characters.size())), LoadKey(2)));
}

Identity DecodeIdentityInv(QByteArrayView characters)
{
    auto d = decipherPairs<7>(characters.first(qMin<qsizetype>(16, characters.size())), LoadKey(2));
    for (int i = 0; i < 4; ++i)
        d[i] = quint8(255 - d[i]);
    return fromBytes(d);
}

IdentityBlock DecodeIdentityBlock(QByteArrayView data)
{
    const Identity identity = DecodeIdentity(data);
    IdentityBlock block;
    block.number = identity.number;
    block.type = identity.type;
    const auto &d = identity.d;
    if (data.size() >= 32) {
        auto at = [&](int i) { return quint8(data[i]); };
        // The deciphered code bytes are set against raw data bytes, which are not deciphered.
        block.equal = looseDigits({ d[3], d[2], d[1], d[0] }) == looseDigits({ at(31), at(30), at(29), at(28) });
    }
    block.comparison = block.equal ? 0 : d[0];
    return block;
}

IdentityCode DecodeIdentityCode(QByteArrayView data)
{
    const Identity identity = DecodeIdentity(data);
    const auto &d = identity.d;
    IdentityCode result;
    // Example: d6 = 0x0A, d5 = 0x1B, d4 = 0x02 give "000A1B02". Width 2 with a '0' fill keeps each
    // byte on two digits.
    result.text = QStringLiteral("00%1%2%3")
                      .arg(d[6], 2, 16, QChar(u'0'))
                      .arg(d[5], 2, 16, QChar(u'0'))
                      .arg(d[4], 2, 16, QChar(u'0'))
                      .toUpper();
    result.value = d[3] == 0x0E ? d[0] : 0;
    return result;
}

IdentityKeyed DecodeIdentityKeyed(const QString &codeText, QByteArrayView characters)
{
    // The text is cut or padded on the right with '0' to 8 characters, so "12AB" becomes
    // "12AB0000".
    const QByteArray code = codeText.toLatin1().leftJustified(8, '0', true);
    Cle key {};
    // key[i] comes from pair 3 − i, so "12345678" gives key bytes 0x78, 0x56, 0x34, 0x12.
    for (int i = 0; i < 4; ++i)
        key[i] = HexPair(QByteArrayView(code).sliced(2 * (3 - i), 2));
    const auto d = decipherPairs<11>(characters.first(qMin<qsizetype>(24, characters.size())), key);
    return { BcdDigits({ d[3], d[2], d[1], d[0] }), BcdDigits({ d[7], d[6], d[5], d[4] }), d[10] };
}
