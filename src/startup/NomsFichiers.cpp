/*
 * Converts file names between the system's raw bytes and QString without loss, and runs stat,
 * open, mkdir, unlink, folder listing and current-folder lookup on those raw bytes. NomDepuisNatif
 * scans bytes with longueurUtf8, decoding each valid UTF-8 sequence and mapping every other byte b
 * to U+DC00+b. NomNatif reverses this: it encodes runs of ordinary text as UTF-8 and emits each
 * lone U+DC80–U+DCFF as its byte. The file operations pass NomNatif(nom) to the POSIX call, and
 * OuvreFichier uses ::open only when QFile::encodeName would give different bytes.
 */
#include "NomsFichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Length of the valid UTF-8 sequence at p (1 to 4), or 0.
int longueurUtf8(const unsigned char *p, qsizetype reste)
{
    const unsigned char c = p[0];
    int n;
    char32_t min;
    char32_t u;
    if (c < 0x80)
        return 1;
    // Lead bytes 0x80–0xC1 and 0xF5–0xFF reach the final else and give 0: continuation bytes
    // cannot start a sequence, and C0/C1 leads could only form overlong encodings.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
        u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
        u = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
        u = c & 0x07;
    } else {
        return 0;
    }
    // reste keeps the scan inside the array: a lead byte 0xE2 with only two bytes left gives 0.
    if (reste < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // For E2 82 AC, u starts at 0x02, becomes 0x82, then 0x20AC; that is above min 0x800, so 3
        // is returned.
        u = (u << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    if (u < min || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
        return 0;
    return n;
}
} // namespace

QString NomDepuisNatif(const QByteArray &octets)
{
    QString nom;
    nom.reserve(octets.size());
    const auto *p = reinterpret_cast<const unsigned char *>(octets.constData());
    const qsizetype taille = octets.size();
    qsizetype i = 0;
    while (i < taille) {
        const int n = longueurUtf8(p + i, taille - i);
        if (n == 0) {
            // A stray byte such as 0xE9 becomes U+DCE9. Bytes below 0x80 return 1 and never get
            // here, so only U+DC80–U+DCFF are produced.
            nom += QChar(char16_t(0xDC00 + p[i]));
            ++i;
        } else if (n == 1) {
            nom += QChar(char16_t(p[i]));
            ++i;
        } else {
            // Only multi-byte sequences already checked as valid reach fromUtf8, so no U+FFFD can
            // appear in the result.
            nom += QString::fromUtf8(reinterpret_cast<const char *>(p + i), n);
            i += n;
        }
    }
    return nom;
}

QByteArray NomNatif(const QString &nom)
{
    QByteArray octets;
    octets.reserve(nom.size());
    const qsizetype taille = nom.size();
    qsizetype debut = 0;
    for (qsizetype i = 0; i < taille; ++i) {
        const char16_t u = nom.at(i).unicode();
        // Only U+DC80–U+DCFF act as byte markers, the range NomDepuisNatif emits; every other unit
        // stays in the run that is later encoded as UTF-8.
        if (u < 0xDC80 || u > 0xDCFF)
            continue;
        // A lone low surrogate (not the second half of a pair) stands for a byte.
        if (i > 0 && nom.at(i - 1).isHighSurrogate())
            continue;
        // The pending run from debut to i is encoded first so byte order is kept: "a" followed by
        // U+DCE9 gives 0x61 0xE9.
        octets += QStringView(nom).mid(debut, i - debut).toUtf8();
        octets += char(u - 0xDC00);
        debut = i + 1;
    }
    // Whatever follows the last marker, or the whole name when it has no marker, is encoded here.
    octets += QStringView(nom).mid(debut).toUtf8();
    return octets;
}

namespace {
// True when Qt's own encoding of the name gives its real bytes.
bool qtPorteLeNom(const QString &nom, const QByteArray &natif)
{
    return QFile::encodeName(nom) == natif;
}
} // namespace

EtatNom EtatDuNom(const QString &nom)
{
    EtatNom etat;
    struct stat st;
    // An empty name fails without calling stat. Any stat failure leaves the defaults: existe false
    // and taille -1.
    if (nom.isEmpty() || ::stat(NomNatif(nom).constData(), &st) != 0)
        return etat;
    etat.existe = true;
    etat.fichier = S_ISREG(st.st_mode);
    etat.dossier = S_ISDIR(st.st_mode);
    etat.taille = qint64(st.st_size);
    // A nanosecond stamp lets CachedProfile notice a rewrite made within the same second.
    etat.modifie = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return etat;
}

bool NomExiste(const QString &nom)
{
    return EtatDuNom(nom).existe;
}
bool EstFichier(const QString &nom)
{
    return EtatDuNom(nom).fichier;
}
bool EstDossier(const QString &nom)
{
    return EtatDuNom(nom).dossier;
}

bool OuvreFichier(QFile &fichier, const QString &nom, QIODevice::OpenMode mode)
{
    const QByteArray natif = NomNatif(nom);
    fichier.setFileName(nom);
    // When QFile's own encoding gives the same bytes, QFile opens the file by name. Only names
    // that carry marker bytes take the descriptor path below.
    if (qtPorteLeNom(nom, natif))
        return fichier.open(mode);
    int drapeaux = O_CLOEXEC;
    const bool lit = mode & QIODevice::ReadOnly;
    const bool ecrit = mode & QIODevice::WriteOnly;
    // The access mode is read-write, write-only or read-only, taken from the mode; a mode with
    // neither flag opens read-only.
    drapeaux |= lit && ecrit ? O_RDWR : ecrit ? O_WRONLY : O_RDONLY;
    if (ecrit) {
        if (!(mode & QIODevice::ExistingOnly))
            drapeaux |= O_CREAT;
        if (mode & QIODevice::NewOnly)
            drapeaux |= O_EXCL;
        if (mode & QIODevice::Append)
            drapeaux |= O_APPEND;
        // As QFile: writing alone empties the file unless told otherwise.
        else if ((mode & QIODevice::Truncate) || !lit)
            drapeaux |= O_TRUNC;
    }
    const int fd = ::open(natif.constData(), drapeaux, 0666);
    if (fd < 0)
        return false;
    // On failure QFile has not taken the descriptor, so it is closed here. On success
    // AutoCloseHandle makes fichier the owner.
    if (!fichier.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool CreeDossiers(const QString &nom)
{
    if (nom.isEmpty())
        return false;
    if (EstDossier(nom))
        return true;
    const QString parent = QFileInfo(nom).path();
    // Missing parents are created first, recursively. The recursion stops when the parent equals
    // the name, is empty, or is already a folder.
    if (parent != nom && !parent.isEmpty() && !EstDossier(parent) && !CreeDossiers(parent))
        return false;
    // EEXIST with a folder already in place counts as success, so a concurrent creator does not
    // cause a failure. EEXIST over a plain file still fails.
    return ::mkdir(NomNatif(nom).constData(), 0777) == 0 || (errno == EEXIST && EstDossier(nom));
}

bool SupprimeFichier(const QString &nom)
{
    return ::unlink(NomNatif(nom).constData()) == 0;
}

QStringList EntreesDossier(const QString &nom)
{
    QStringList noms;
    DIR *dossier = ::opendir(NomNatif(nom).constData());
    if (!dossier)
        return noms;
    // Each d_name is decoded with NomDepuisNatif, so names with non-UTF-8 bytes can be passed back
    // to the other functions unchanged.
    while (const dirent *e = ::readdir(dossier)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            noms << NomDepuisNatif(QByteArray(e->d_name));
    }
    ::closedir(dossier);
    return noms;
}

QString CheminAbsolu(const QString &nom)
{
    if (nom.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(nom);
    QByteArray courant(4096, '\0');
    // The buffer doubles from 4096 bytes while getcwd reports ERANGE. Above 1 MiB, or on any other
    // error, Qt's current path is used instead.
    while (!::getcwd(courant.data(), size_t(courant.size()))) {
        if (errno != ERANGE || courant.size() > (1 << 20))
            return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + nom);
        courant.resize(courant.size() * 2);
    }
    const QString dossier = NomDepuisNatif(QByteArray(courant.constData()));
    // An empty name gives the current folder itself.
    return QDir::cleanPath(nom.isEmpty() ? dossier : dossier + QLatin1Char('/') + nom);
}
