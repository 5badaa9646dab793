#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SerialControl;

// What a badge holds, from its general information read raw (not
// deciphered) by the programmer:
//   kinds 2, 4, 9, 41  blocks 1 and 2 (32 bytes)
//   kind 5             pages 6 – 7, 8 – 11, 12 – 15 (40 bytes)
//   kinds 6, 61        pages 7, 8 – 11, 12 – 14 (32 bytes)

// 0 = read into info; 1 = a read failed or the kind has no general
// information.
int GetGenInfo(SerialControl &control, const QString &serialText, int type, QByteArray &info);

// Key content code: 0 formatted and blank; 1 restricted pass, 2 extended
// pass, 3 simple access; 4 – 7 access with 1 – 4 intercom names; 80 a
// content not handled yet; −1 unknown. Fewer than 27 bytes: −1.
int KeyTypeFromInfo(const QByteArray &info);

// The up to 10 unit serial numbers an Ultralight badge is valid for (an
// empty text where none is stored), from its 40 bytes of general
// information.
QStringList GetCanons(const QByteArray &info);

// The content message of the key-reading dialog for a badge of the kind
// whose general information was read (ok false: it could not be).
QString TexteContenuBadge(int type, bool ok, const QByteArray &info);
