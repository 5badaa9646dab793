#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The values the devices share with the program: the six 4-byte keys of
// the key table, the guard word of badge block access, the 15-character
// marker written in badges, the product word and the access code of the
// programmer and of backup cards. Defaults are compiled in; section
// [Device] of Dorvane.ini may replace each one:
//   Key1 … Key6   8 base-16 digits (key byte 0 first)
//   GuardWord     7 capital letters
//   BadgeMarker   15 characters (codes 32 to 126)
//   ProductWord   6 letters (any case; the four letter-case forms derive from it)
//   AccessCode    4 to 8 decimal digits
// A value of the wrong shape is ignored (the default stays). The values are
// never written to a log, a message or an output of the program.
using Cle = std::array<quint8, 4>;

struct DeviceSecrets {
    std::array<Cle, 6> keys {};
    QByteArray guardWord;
    QByteArray marker;
    QByteArray productWord; // as configured; see the forms below
    QByteArray accessCode;

    QByteArray productUpper() const; // all capitals
    QByteArray productFirstCapital() const; // only the first letter capital
    QByteArray productLower() const; // all lower case
    QByteArray productSecondCapital() const; // only the second letter capital
};

// The compiled-in values.
DeviceSecrets DefaultSecrets();

// The values in force: the defaults overridden by [Device] of the data
// folder's Dorvane.ini (read again when the file changes).
DeviceSecrets Secrets();

// The access code in force, as the link functions take it: every exchange
// with the programmer, a backup card or the portable terminal sends this one.
QString CodeAcces();

// Names of the [Device] entries present but refused because of their shape
// (support output; the values themselves are never given).
QStringList RefusedSecretEntries();
