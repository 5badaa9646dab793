#pragma once

#include <QChar>

// The DTMF digits that carry frames on a telephone line, as the voice modem
// and the telephone-line unit hear and play them: every byte is two digits,
// high nibble first; nibbles 0 – 9 are the digits 0 – 9, 10 – 13 are A – D,
// 14 is * and 15 is #.
namespace Dtmf {
inline constexpr char Digits[] = "0123456789ABCD*#";

// The nibble a digit carries; -1 for a character that is no DTMF digit.
inline int nibble(QChar c)
{
    const char16_t u = c.unicode();
    for (int n = 0; n < 16; ++n)
        if (u == char16_t(Digits[n]))
            return n;
    return -1;
}

inline char digit(int nibble)
{
    return Digits[nibble & 0xF];
}
} // namespace Dtmf
