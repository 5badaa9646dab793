#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class CCentrale;
class SerialControl;

// An autonomous unit (code 0) on the direct cable: checks of what the
// installer types, the reading of its key table into a text file, and its
// update from the database (area 4 read, key table rebuilt, area 3 write).
// The cable is driven by the Qt serial port (driver mode 0) whatever the
// settings choose.

// Port typed as "Com4" (any case) or "4": the number, and the text to
// remember (as typed, or "Com" followed by the digits); false otherwise.
bool LitPortSaisi(const QString &texte, int &port, QString &texteSauve);
// The unit's address: digits only, 1 – 250.
bool AdresseCentraleValide(const QString &texte, int &adresse);
// The unit's access code: 4 to 8 digits.
bool CodeCentraleValide(const QString &texte);

// The key table of a unit's memory image as text lines (no line end): for
// keys 1 – 2000 up to the first free one, serial, week, three ranges
// ("hh:mm-hh:mm") and the four door marks ("X" or empty), tab-separated.
QStringList LignesClesVirdel(const QByteArray &image);
// The same lines, each ended by CR LF, in the code page of the files.
QByteArray TexteClesVirdel(const QByteArray &image);

// Writes the keys of the unit's apartments that have a serial into the key
// table, from key 1 in ascending order of serial; at most 2000 (the others
// are left out). Returns how many keys were written.
int RempliClesVirdel(QByteArray &image, const CCentrale &centrale);

// Opens the port for the cable and wakes the unit (13 zero bytes, 0.1 s,
// input dropped). 0, or the driver's error number.
int OuvreCableDirect(SerialControl &control, int port);

// Reads the whole memory (area 3) over the open cable; ReadMemory's result.
// The progress counters go from 0 to 65536 with state 10.
int LitCentraleDirecte(SerialControl &control, int adresse, const QString &code, QByteArray &image);

// The update over the open cable: area 4 read, key table rebuilt from the
// database, area 3 written (state Ecriture). 0 = updated; -1 = stopped; 1 =
// failure. ecrites receives the number of keys written; avantEcriture runs
// between the read and the write (a window shows the step).
int MetAJourCentraleDirecte(SerialControl &control, int adresse, const QString &code, const CCentrale &centrale,
    int *ecrites = nullptr, const std::function<void()> &avantEcriture = {});
