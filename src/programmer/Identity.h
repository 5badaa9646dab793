#pragma once

#include "DeviceSecrets.h"

#include <QByteArrayView>
#include <QString>
#include <array>

// Identity block: the 16 characters a programmer, a card or a unit returns
// to the init request. They are 8 base-16 digit pairs P1 … P8: P1 is the
// cipher seed, P8, P7 … P2 the 7 enciphered bytes c0 … c6, deciphered with
// key 2 into d0 … d6:
//   code   the decimal digits held as BCD in d3, d2, d1, d0 (high nibble
//          first), ending before the first nibble above 9;
//   number (d6 AND 1) × 65536 + d5 × 256 + d4;
//   type   d6 shifted right by one.
struct Identity {
    QString code;
    quint32 number = 0;
    quint8 type = 0;
    std::array<quint8, 7> d {};
};

Identity DecodeIdentity(QByteArrayView characters);
// As DecodeIdentity, but d0 … d3 are each replaced by 255 minus itself
// before the code is read.
Identity DecodeIdentityInv(QByteArrayView characters);

// Identity from the reply's data bytes (at least 32): the first 16 are the
// identity characters; the comparison is 0 when the digits of d3 … d0 equal
// those of data bytes 31 … 28 (a nibble 10 – 15 counts as the digit 1),
// else d0. With fewer than 32 bytes the digits never match.
struct IdentityBlock {
    quint32 number = 0;
    quint8 type = 0;
    bool equal = false;
    quint8 comparison = 0;
};
IdentityBlock DecodeIdentityBlock(QByteArrayView data);

// Text "00" then d6, d5, d4 as upper-case base-16 pairs; value d0 when
// d3 = 0x0E, else 0.
struct IdentityCode {
    QString text;
    quint8 value = 0;
};
IdentityCode DecodeIdentityCode(QByteArrayView data);

// 24 identity characters (12 pairs: seed, then 11 enciphered bytes from the
// last pair back) deciphered with the key made of the code text T (8
// base-16 digits, bytes taken from its last pair to its first): the two BCD
// codes of d3 … d0 and d7 … d4, and the byte d10.
struct IdentityKeyed {
    QString code1;
    QString code2;
    quint8 byte = 0;
};
IdentityKeyed DecodeIdentityKeyed(const QString &codeText, QByteArrayView characters);

// The BCD digits of the bytes given, most significant first, high nibble
// before low nibble, ending before the first nibble above 9.
QString BcdDigits(std::initializer_list<quint8> bytes);

// A base-16 pair read the way the identity readers take it: the leading
// hexadecimal digits, 0 when there are none.
quint8 HexPair(QByteArrayView pair);
