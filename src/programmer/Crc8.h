#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// CRC-8 of the serial frames and of the card header checksums: polynomial
// 0x65 (x^8 + x^6 + x^5 + x^2 + 1), initial value 0, most significant bit
// first, no reflection, no final XOR. "abc" gives 0x2E.
quint8 Crc8(QByteArrayView bytes);

// The same over bytes [start, start + count) of the array; the range is
// clipped to the array.
quint8 Crc8Range(QByteArrayView bytes, qsizetype start, qsizetype count);
