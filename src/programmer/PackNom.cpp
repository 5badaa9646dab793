/*
 * Converts names to and from the six-bit packed form. Packing maps each character to a code with
 * codeOf, and pack then writes the group and the codes. Unpacking reverses this with unpack,
 * rebuilds the text with textOf and trims trailing zero codes found by lastNonZero. A blank and a
 * missing character both give code 0, so trailing blanks are lost on the way back.
 */
#include "PackNom.h"

#include "startup/CodePage.h"

#include <vector>

int CharCodeAt(const QString &text, int position)
{
    if (position < 1 || position > text.size())
        return 0;
    return quint8(CurrentCodePage().encodeChar(text[position - 1]));
}

namespace {
int codeOf(const QString &text, int position)
{
    const int ansi = CharCodeAt(text, position);
    // Example: 'A' (65) gives 33, and 'a' (97) gives 65, which is kept as 1.
    return ansi == 0 ? 0 : (ansi - 32) & 0x3F;
}

// Packs the group and the codes: byte 0 = group × 64 + code 0, then three
// bytes for each four codes.
QByteArray pack(int group, const std::vector<int> &codes, qsizetype size)
{
    QByteArray out(size, '\0');
    out[0] = char(((group & 3) << 6) | (codes[0] & 0x3F));
    qsizetype at = 1;
    // Four codes fill three bytes. The 16-byte form holds 20 codes after code 0 in 15 bytes, and
    // the 20-byte form holds 24 codes in 18 bytes. Example: a = 33, b = 1, c = 0, d = 63 give
    // 0x84, 0x10, 0x3F.
    for (size_t i = 1; i + 3 < codes.size() && at + 2 < size; i += 4) {
        const int a = codes[i], b = codes[i + 1], c = codes[i + 2], d = codes[i + 3];
        out[at++] = char((a << 2) | (b >> 4));
        out[at++] = char(((b & 15) << 4) | (c >> 2));
        out[at++] = char(((c & 3) << 6) | d);
    }
    return out;
}

std::vector<int> unpack(const QByteArray &packed, size_t count, int &group)
{
    std::vector<int> codes(count, 0);
    // Bytes past the end of packed read as 0, so a short buffer unpacks to blank codes.
    auto byte = [&](qsizetype i) { return i < packed.size() ? quint8(packed[i]) : quint8(0); };
    group = byte(0) >> 6;
    codes[0] = byte(0) & 0x3F;
    qsizetype at = 1;
    for (size_t i = 1; i + 3 < count; i += 4, at += 3) {
        const quint8 x = byte(at), y = byte(at + 1), z = byte(at + 2);
        codes[i] = x >> 2;
        codes[i + 1] = ((x & 3) << 4) | (y >> 4);
        codes[i + 2] = ((y & 15) << 2) | (z >> 6);
        codes[i + 3] = z & 0x3F;
    }
    return codes;
}

QString textOf(const std::vector<int> &codes, size_t from, size_t to)
{
    QString text;
    for (size_t i = from; i <= to; ++i)
        text.append(CurrentCodePage().decodeChar(quint8(codes[i] + 32)));
    return text;
}

// Index of the last non-zero code in [from, to], or -1.
int lastNonZero(const std::vector<int> &codes, size_t from, size_t to)
{
    // Counting down with i-- > from never wraps below from, even when from is 0.
    for (size_t i = to + 1; i-- > from;)
        if (codes[i] != 0)
            return int(i);
    return -1;
}
} // namespace

QByteArray PackNom16(int group, const QString &text16, const QString &text5)
{
    std::vector<int> codes(21, 0);
    for (int i = 0; i < 16; ++i)
        codes[i] = codeOf(text16, i + 1);
    for (int i = 0; i < 5; ++i)
        codes[16 + i] = codeOf(text5, i + 1);
    return pack(group, codes, 16);
}

Nom16 UnpackNom16(const QByteArray &packed)
{
    Nom16 nom;
    const auto codes = unpack(packed, 21, nom.group);
    // At least codes 0 and 1 are decoded, even for a blank name.
    const int last = qMax(1, lastNonZero(codes, 1, 15));
    nom.text16 = textOf(codes, 0, size_t(last));
    const int last5 = lastNonZero(codes, 16, 20);
    if (last5 >= 0)
        nom.text5 = textOf(codes, 16, size_t(last5));
    return nom;
}

QByteArray PackNom12(int group, const QString &name, const QString &identifier)
{
    std::vector<int> codes(25, 0);
    codes[0] = codeOf(name, 1);
    for (int i = 0; i < 12; ++i) {
        codes[1 + i] = codeOf(name, i + 1);
        codes[13 + i] = codeOf(identifier, i + 1);
    }
    return pack(group, codes, 20);
}

Nom12 UnpackNom12(const QByteArray &packed)
{
    Nom12 nom;
    const auto codes = unpack(packed, 25, nom.group);
    // Code 0 is not read back; the name starts at code 1.
    const int last = qMax(1, lastNonZero(codes, 2, 12));
    nom.name = textOf(codes, 1, size_t(last));
    const int lastId = lastNonZero(codes, 13, 24);
    if (lastId >= 0)
        nom.identifier = textOf(codes, 13, size_t(lastId));
    return nom;
}
