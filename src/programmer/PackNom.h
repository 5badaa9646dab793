#pragma once

#include <QByteArray>
#include <QString>

// Six-bit packing of names in the units' data images. A character's code
// is its ANSI code minus 32 (a blank is 0), so codes 32 to 95 are packed;
// a character outside that range is packed modulo 64. The codes follow a
// 2-bit group, most significant bit first.

// ANSI code (current code page) of the character at position (from 1),
// 0 beyond the end.
int CharCodeAt(const QString &text, int position);

// 16-byte form: group, then 21 codes: 0 – 15 the 16-character text, 16 – 20
// the 5-character text (absent characters are 0).
QByteArray PackNom16(int group, const QString &text16, const QString &text5);
struct Nom16 {
    int group = 0;
    QString text16; // codes 0 to the last non-zero code among 1 – 15 (at least 0 and 1)
    QString text5; // codes 16 to the last non-zero code among 16 – 20 (empty when none)
};
Nom16 UnpackNom16(const QByteArray &packed);

// 20-byte form: group, then 25 codes: code 0 repeats the name's first
// character, 1 – 12 the name, 13 – 24 the identifier; byte 19 stays 0.
QByteArray PackNom12(int group, const QString &name, const QString &identifier);
struct Nom12 {
    int group = 0;
    QString name; // codes 1 to the last non-zero code among 2 – 12 (at least code 1)
    QString identifier; // codes 13 to the last non-zero code among 13 – 24
};
Nom12 UnpackNom12(const QByteArray &packed);
