#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Files that come from outside the program: chosen in a dialog, named on
// the command line, or dropped into the data folder. They are read only
// when they are regular files, and never beyond a bound: a FIFO would
// block the program on its opening, a device such as /dev/zero never
// ends, and a huge file would take memory the program has no use for.

enum class IssueFichier {
    Ok,
    Illisible, // missing, no permission, disk fault: the system's reason
    PasUnFichier, // a folder, a FIFO, a device, a socket
    TropGrand, // longer than the bound given
};

struct FichierExterieur {
    IssueFichier issue = IssueFichier::Illisible;
    QByteArray octets; // the whole file when issue is Ok
    int numeroErreur = 0; // errno when Illisible
    bool ok() const { return issue == IssueFichier::Ok; }
};

// Opens nom for reading when it is a regular file. The kind is checked on
// the opened descriptor (nothing can be swapped in between) and the opening
// never waits for a FIFO's writer. False with the issue and, when the file
// could not be opened, the system's error number.
bool OuvreFichierExterieur(QFile &fichier, const QString &nom, IssueFichier *issue, int *numeroErreur = nullptr);

// The whole of nom when it is a regular file of at most max bytes; a file
// that grows while it is read is refused as too large.
FichierExterieur LitFichierExterieur(const QString &nom, qint64 max);

// Why the file was not read, in the program's words (language texts of
// section "Fichier"), to follow the file's name in a message; empty for Ok.
QString TexteIssueFichier(IssueFichier issue, int numeroErreur, qint64 max);
