#pragma once

#include <QByteArray>
#include <QString>

// File names as the file system holds them. A Linux file name is a string
// of bytes, usually UTF-8 but not always (names copied from an old USB
// stick, an archive or a Windows share). QString holds text, and Qt's own
// conversion turns every byte that is not UTF-8 into U+FFFD, so such a
// name could be neither opened nor written back.
//
// These two functions convert without loss: valid UTF-8 is decoded as
// usual, and every other byte 0x80-0xFF becomes the lone surrogate
// U+DC80-U+DCFF, which no real text contains, and turns back into the same
// byte. Every path taken from the command line or a dialog goes through
// NomDepuisNatif, and is handed to the system through NomNatif.
QString NomDepuisNatif(const QByteArray &octets);
QByteArray NomNatif(const QString &nom);
