#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class QFile;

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

// The file-system operations the program needs on names in that form.
// Qt's own file classes encode a name as UTF-8 and would open another file
// (or none) when the name carries such bytes: these go to the system with
// the real bytes. A name Qt carries unchanged takes Qt's own way, as before.
struct EtatNom {
    bool existe = false;
    bool fichier = false; // a regular file (after links)
    bool dossier = false;
    qint64 taille = -1;
    qint64 modifie = 0; // last change, nanoseconds since 1970
};
EtatNom EtatDuNom(const QString &nom);
bool NomExiste(const QString &nom);
bool EstFichier(const QString &nom);
bool EstDossier(const QString &nom);
// Opens fichier on nom (fichier.fileName() then gives nom); the system's
// reason is in errno and in fichier's error string when it fails.
bool OuvreFichier(QFile &fichier, const QString &nom, QIODevice::OpenMode mode);
// mkdir -p; true when the folder exists afterwards.
bool CreeDossiers(const QString &nom);
bool SupprimeFichier(const QString &nom);
// Names of a folder's entries (without "." and ".."), in the system's order.
QStringList EntreesDossier(const QString &nom);
// The name made absolute against the real current folder, cleaned
// ("a/./b/../c" gives "a/c"); names are never decoded on the way.
QString CheminAbsolu(const QString &nom);
