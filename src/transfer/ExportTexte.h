#pragma once

#include <QByteArray>
#include <QString>

class CCentrale;

// Export of a unit to a tab-separated text file (P0009 and
// `dorvane-cli export`): one line per key (views 0, 1 and 4) or per
// intercom record (views 2 and 3) of every apartment, in the unit's order,
// fields joined by one TAB, lines ended by CR LF, in the configured code
// page. Numbers are written framed by blanks (" 12 ", "-1 "), as in the
// database file.

// The bytes of the file for that grid view.
QByteArray OctetsExport(const CCentrale &centrale, int vue);

// The key view (0, 1 or 4) and the record view (2 or 3, -1 without
// records) of a unit's family.
int VueClesDe(const CCentrale &centrale);
int VueFichesDe(const CCentrale &centrale);

struct ResultatExport {
    bool ok = false;
    QString erreur;
    int lignes = 0; // lines written
};
// Writes the file (an existing file is replaced whole).
ResultatExport EcritExport(const QString &chemin, const CCentrale &centrale, int vue);
