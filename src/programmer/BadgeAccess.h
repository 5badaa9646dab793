#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class SerialControl;

// Serial numbers of badges and cards: a text of 8 upper-case base-16
// digits, most significant byte first; on the wire the four bytes go least
// significant first (digits 7 – 8, 5 – 6, 3 – 4, 1 – 2). A shorter text is
// taken as padded with zeros on the left; characters that are not base-16
// digits count as 0.
QByteArray SerialWire(const QString &serialText);
QString SerialText(QByteArrayView wireBytes);

// Key and seed of a Mifare badge's blocks: the 4 serial bytes in wire
// order; seed = XOR of the 4 bytes and the block number.
QByteArray DecipherBadgeBlock(const QString &serialText, int block, QByteArrayView enciphered);

// Results of AccessBlock and AccessPage.
enum BadgeAccessResult {
    BadgeReadOk = 0,
    BadgeNoAnswer = 2, // no valid answer (block), or the programmer's status is not 1
    BadgeRefused = 4, // block or page out of range, wrong guard word, or (page) any exchange failure
    BadgeOtherSerial = 5 // the badge that answered has another serial number
};

// Reads block 0 – 63 of the Mifare Standard badge into buffer (16 bytes,
// as stored: the caller deciphers). The operation text must be "READ" in
// any case and the guard word the configured one. Five tries.
int AccessBlock(const QString &operation, const QString &serialText, SerialControl &control, int block,
    QByteArrayView guardWord, QByteArray &buffer);
// Reads four pages (16 bytes) of an Ultralight badge from page 0 – 15.
// One try.
int AccessPage(const QString &operation, const QString &serialText, SerialControl &control, int page,
    QByteArrayView guardWord, QByteArray &buffer);
