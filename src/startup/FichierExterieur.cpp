/*
 * Reads files that come from outside the program. The path is opened non-blocking, its kind is
 * checked with fstat on that same descriptor, and only then is the descriptor made blocking and
 * handed to a QFile. LitFichierExterieur adds a size bound checked before and after the read.
 * TexteIssueFichier turns each outcome into a language text.
 */
#include "FichierExterieur.h"

#include "ErreursSysteme.h"
#include "NomsFichiers.h"
#include "Textes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OuvreFichierExterieur(QFile &fichier, const QString &nom, IssueFichier *issue, int *numeroErreur)
{
    // Stores the outcome and the error number where the caller asked for them, and returns false.
    auto refuse = [&](IssueFichier i, int numero) {
        if (issue)
            *issue = i;
        if (numeroErreur)
            *numeroErreur = numero;
        return false;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(NomNatif(nom).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(IssueFichier::Illisible, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, which may change it.
        const int numero = errno;
        ::close(fd);
        return refuse(IssueFichier::Illisible, numero);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(IssueFichier::PasUnFichier, 0);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fichier.setFileName(nom);
    // With AutoCloseHandle the QFile owns the descriptor once the open succeeds. On failure it is
    // closed here, and EIO stands as the reason.
    if (!fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(IssueFichier::Illisible, EIO);
    }
    if (issue)
        *issue = IssueFichier::Ok;
    return true;
}

FichierExterieur LitFichierExterieur(const QString &nom, qint64 max)
{
    FichierExterieur lu;
    QFile fichier;
    if (!OuvreFichierExterieur(fichier, nom, &lu.issue, &lu.numeroErreur))
        return lu;
    // The size is checked first, so an oversized file is refused without reading anything.
    if (fichier.size() > max) {
        lu.issue = IssueFichier::TropGrand;
        return lu;
    }
    // One byte more than allowed tells a file that grew meanwhile.
    errno = 0;
    QByteArray octets = fichier.read(max + 1);
    if (fichier.error() != QFileDevice::NoError) {
        lu.issue = IssueFichier::Illisible;
        lu.numeroErreur = errno ? errno : EIO;
        return lu;
    }
    // With max 4096 and a file that grew to 5000 bytes after the size check, read returns 4097
    // bytes and the file is refused as TropGrand.
    if (octets.size() > max) {
        lu.issue = IssueFichier::TropGrand;
        return lu;
    }
    lu.issue = IssueFichier::Ok;
    lu.octets = std::move(octets);
    return lu;
}

QString TexteIssueFichier(IssueFichier issue, int numeroErreur, qint64 max)
{
    switch (issue) {
    case IssueFichier::Ok:
        return {};
    case IssueFichier::PasUnFichier:
        return LitTexte("Fichier", "PasFichierOrdinaire",
            QStringLiteral("ce n'est pas un fichier ordinaire (dossier, tube ou périphérique)"));
    case IssueFichier::TropGrand:
        return LitMessage("Fichier", "FichierTropGrand", QStringLiteral("il dépasse X1 octets"), { max });
    case IssueFichier::Illisible:
        break;
    }
    // Illisible leaves the switch and gets the system's reason for its error number.
    return TexteErreurSysteme(numeroErreur);
}
