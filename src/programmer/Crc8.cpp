/*
 * Computes the CRC-8 with a 256-entry table built at compile time, so each input byte costs one
 * lookup; Crc8Range clips its range and hands the slice to Crc8.
 */
#include "Crc8.h"

#include <array>

namespace {
constexpr std::array<quint8, 256> makeTable()
{
    std::array<quint8, 256> table {};
    for (int value = 0; value < 256; ++value) {
        quint8 crc = quint8(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x65) : quint8(crc << 1);
        table[value] = crc;
    }
    return table;
}
constexpr std::array<quint8, 256> table = makeTable();
} // namespace

quint8 Crc8(QByteArrayView bytes)
{
    quint8 crc = 0;
    for (char byte : bytes)
        crc = table[crc ^ quint8(byte)];
    return crc;
}

quint8 Crc8Range(QByteArrayView bytes, qsizetype start, qsizetype count)
{
    // Example: 10 bytes, start −2, count 5 becomes start 0, count 3, the CRC of bytes 0–2; an
    // empty or out-of-range request gives 0.
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (start >= bytes.size() || count <= 0)
        return 0;
    return Crc8(bytes.sliced(start, qMin(count, bytes.size() - start)));
}
