#include "EcritureAtomique.h"

#include "startup/NomsFichiers.h"
#include "startup/Textes.h"

#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
const QString SectionMsg = QStringLiteral("MsgBox");

std::atomic<InjecteurFaute> injecteur { nullptr };
std::atomic<unsigned> compteurNoms { 0 };

QString texteMsg(const char *cle, const char *defaut, const QVariantList &valeurs = {})
{
    return LitMessage(SectionMsg, QLatin1String(cle), QString::fromUtf8(defaut), valeurs);
}

// The cause of a failed system call, in the program's words where the
// installer can act on it.
QString cause(int erreur)
{
    switch (erreur) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return texteMsg("CauseDisquePlein", "le disque est plein");
    case EFBIG:
        return texteMsg("CauseTropGrand", "le fichier dépasse la taille permise");
    case EROFS:
        return texteMsg("CauseLectureSeule", "le disque est en lecture seule");
    case EACCES:
    case EPERM:
        return texteMsg("CauseAcces", "accès refusé");
    case EIO:
        return texteMsg("CauseES", "erreur de lecture ou d'écriture sur le disque");
    default:
        return QString::fromLocal8Bit(std::strerror(erreur));
    }
}

// Runs a system call of a step: the injected fault when a test asks for
// one, else the call; -1 with errno set on failure.
template <typename F> int etape(EtapeEcriture quoi, F &&appel)
{
    if (const InjecteurFaute f = injecteur.load(std::memory_order_relaxed)) {
        if (const int erreur = f(quoi)) {
            errno = erreur;
            return -1;
        }
    }
    int r;
    do
        r = appel();
    while (r < 0 && errno == EINTR);
    return r;
}

QByteArray dossierDe(const QByteArray &chemin)
{
    const qsizetype barre = chemin.lastIndexOf('/');
    if (barre < 0)
        return ".";
    if (barre == 0)
        return "/";
    return chemin.left(barre);
}

QByteArray nomDe(const QByteArray &chemin)
{
    return chemin.mid(chemin.lastIndexOf('/') + 1);
}

// Follows symbolic links to the path of the file itself (which need not
// exist yet); empty when the links loop or cannot be read.
QByteArray resoutLiens(QByteArray chemin, int *erreur)
{
    for (int n = 0; n < 40; ++n) {
        struct stat st;
        if (::lstat(chemin.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return chemin;
        QByteArray cible(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
        const ssize_t lu = ::readlink(chemin.constData(), cible.data(), size_t(cible.size()));
        if (lu < 0 || lu >= cible.size()) {
            *erreur = lu < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        cible.truncate(qsizetype(lu));
        chemin = cible.startsWith('/') ? cible : dossierDe(chemin) + '/' + cible;
    }
    *erreur = ELOOP;
    return {};
}

// Removes what an earlier save of this file left when it was stopped:
// temporary files named after the file, whose process is gone (or is this
// one, after an earlier failure). A file of a save still running elsewhere
// stays.
void oteRestes(const QByteArray &dossier, const QByteArray &nom)
{
    DIR *d = ::opendir(dossier.constData());
    if (!d)
        return;
    const QByteArray prefixes[] = { nom + ".tmp-", nom + ".bak.tmp-" };
    const QByteArray ancien = nom + ".bak.tmp"; // name used by older versions
    while (const dirent *e = ::readdir(d)) {
        const QByteArray entree(e->d_name);
        bool aOter = entree == ancien;
        for (const QByteArray &prefixe : prefixes) {
            if (aOter || !entree.startsWith(prefixe))
                continue;
            // <pid>-<n>, digits only: any other name is not ours.
            const QByteArray reste = entree.mid(prefixe.size());
            const qsizetype tiret = reste.indexOf('-');
            const QByteArray numero = tiret > 0 ? reste.mid(tiret + 1) : QByteArray();
            if (numero.isEmpty()
                || !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            bool ok = false;
            const long pid = reste.left(tiret).toLong(&ok);
            if (!ok || pid <= 0)
                continue;
            aOter = pid == long(::getpid()) || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        }
        if (aOter)
            ::unlink((dossier + '/' + entree).constData());
    }
    ::closedir(d);
}

// A new file <base>-<pid>-<n> that did not exist; its descriptor, or -1.
int creeTemporaire(const QByteArray &base, QByteArray *chemin, mode_t mode)
{
    for (int essai = 0; essai < 100; ++essai) {
        *chemin
            = base + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(compteurNoms.fetch_add(1) + 1);
        const int fd = etape(EtapeEcriture::Creation,
            [&] { return ::open(chemin->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Every part, in order, a few hundred parts a system call; at most 1 GiB a
// call, so that its count fits the step's int.
bool ecritTout(int fd, std::span<const QByteArrayView> parties)
{
    constexpr int ParAppel = 512;
    constexpr qsizetype MaxParAppel = qsizetype(1) << 30;
    size_t indice = 0;
    qsizetype deja = 0; // bytes of parties[indice] already written
    for (;;) {
        while (indice < parties.size() && deja == parties[indice].size()) {
            ++indice;
            deja = 0;
        }
        if (indice == parties.size())
            return true;
        iovec iov[ParAppel];
        int n = 0;
        qsizetype total = 0;
        for (size_t i = indice; i < parties.size() && n < ParAppel && total < MaxParAppel; ++i) {
            const qsizetype debut = i == indice ? deja : 0;
            const qsizetype taille = qMin(parties[i].size() - debut, MaxParAppel - total);
            if (taille == 0)
                continue;
            iov[n].iov_base = const_cast<char *>(parties[i].data() + debut);
            iov[n].iov_len = size_t(taille);
            total += taille;
            ++n;
        }
        const ssize_t ecrits = etape(EtapeEcriture::Ecriture, [&] { return int(::writev(fd, iov, n)); });
        if (ecrits < 0)
            return false;
        if (ecrits == 0) {
            errno = ENOSPC;
            return false;
        }
        // Forward over what was written, parts whole or in part.
        qsizetype reste = ecrits;
        while (reste > 0) {
            const qsizetype ici = qMin(reste, parties[indice].size() - deja);
            deja += ici;
            reste -= ici;
            if (deja == parties[indice].size() && reste > 0) {
                ++indice;
                deja = 0;
            }
        }
    }
}

// fsync then close, both checked; the descriptor is closed in every case.
bool termine(int fd)
{
    if (etape(EtapeEcriture::Synchro, [&] { return ::fsync(fd); }) != 0) {
        const int erreur = errno;
        ::close(fd);
        errno = erreur;
        return false;
    }
    // close is not retried on EINTR: the descriptor is gone either way.
    if (const InjecteurFaute f = injecteur.load(std::memory_order_relaxed)) {
        if (const int erreur = f(EtapeEcriture::Fermeture)) {
            ::close(fd);
            errno = erreur;
            return false;
        }
    }
    return ::close(fd) == 0;
}

// A full copy of source under chemin, for file systems without hard links.
bool copie(const QByteArray &source, const QByteArray &chemin, const struct stat &st)
{
    const int entree = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (entree < 0)
        return false;
    const int sortie = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (sortie < 0) {
        const int erreur = errno;
        ::close(entree);
        errno = erreur;
        return false;
    }
    char tampon[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(entree, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        const QByteArrayView lu(tampon, n);
        if (!ecritTout(sortie, std::span<const QByteArrayView>(&lu, 1))) {
            ok = false;
            break;
        }
    }
    const int erreur = errno;
    ::close(entree);
    if (!ok) {
        ::close(sortie);
        errno = erreur;
        return false;
    }
    return termine(sortie);
}

bool synchroniseDossier(const QByteArray &dossier)
{
    const int fd = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int r = etape(EtapeEcriture::SynchroDossier, [&] { return ::fsync(fd); });
    const int erreur = errno;
    ::close(fd);
    errno = erreur;
    // Some file systems cannot sync a folder; their renames are then as
    // safe as they can be.
    return r == 0 || errno == EINVAL || errno == ENOTSUP;
}

ResultatEcriture echec(const QString &chemin, const QString &raison)
{
    return { false, texteMsg("BaseEcriture", "Le fichier X1 n'a pas pu être enregistré : X2", { chemin, raison }), {} };
}
} // namespace

void DefinitInjecteurFaute(InjecteurFaute f)
{
    injecteur.store(f);
}

QString CibleEcriture(const QString &chemin)
{
    int erreur = 0;
    return NomDepuisNatif(resoutLiens(NomNatif(chemin), &erreur));
}

unsigned ModeNouveauFichier()
{
    // The umask is read from the process's status, which leaves it as it
    // is: setting it to read it would race with files being created on
    // other threads (the database writer). Systems without that line get
    // the usual value.
    mode_t masque = 022;
    if (FILE *statut = std::fopen("/proc/self/status", "re")) {
        char ligne[256];
        while (std::fgets(ligne, sizeof ligne, statut))
            if (std::strncmp(ligne, "Umask:", 6) == 0) {
                masque = mode_t(std::strtoul(ligne + 6, nullptr, 8));
                break;
            }
        std::fclose(statut);
    }
    return 0666u & ~unsigned(masque);
}

ResultatEcriture EcritFichierAtomique(const QString &chemin, QByteArrayView octets, bool garderPrecedent)
{
    return EcritFichierAtomique(chemin, std::span<const QByteArrayView>(&octets, 1), garderPrecedent);
}

ResultatEcriture EcritFichierAtomique(
    const QString &chemin, std::span<const QByteArrayView> parties, bool garderPrecedent)
{
    int erreur = 0;
    const QByteArray cible = resoutLiens(NomNatif(chemin), &erreur);
    if (cible.isEmpty())
        return echec(chemin, cause(erreur ? erreur : ENOENT));
    const QString nomCible = NomDepuisNatif(cible);

    struct stat actuel;
    const bool existe = ::stat(cible.constData(), &actuel) == 0;
    if (!existe && errno != ENOENT)
        return echec(nomCible, cause(errno));
    if (existe && !S_ISREG(actuel.st_mode))
        return echec(nomCible, texteMsg("EcritPasFichier", "ce n'est pas un fichier ordinaire"));
    const QByteArray bak = cible + ".bak";
    if (existe && garderPrecedent) {
        struct stat st;
        if (::lstat(bak.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return echec(nomCible,
                texteMsg("EcritBakPasFichier",
                    "X1 n'est pas un fichier ordinaire : la copie précédente ne peut pas y "
                    "être gardée",
                    { NomDepuisNatif(bak) }));
    }

    const QByteArray dossier = dossierDe(cible);
    oteRestes(dossier, nomDe(cible));

    // The new file, with the old one's owner and permissions.
    QByteArray temporaire;
    const int fd = creeTemporaire(cible + ".tmp-", &temporaire, existe ? (actuel.st_mode & 0777) : 0666);
    if (fd < 0)
        return echec(nomCible, cause(errno));
    QString avertissement;
    if (existe) {
        struct stat nouveau;
        if (::fstat(fd, &nouveau) == 0) {
            if ((nouveau.st_uid != actuel.st_uid || nouveau.st_gid != actuel.st_gid)
                && etape(EtapeEcriture::Proprietaire, [&] { return ::fchown(fd, actuel.st_uid, actuel.st_gid); }) != 0)
                avertissement = texteMsg("EcritProprietaire",
                    "Le fichier X1 a été enregistré, mais son propriétaire (utilisateur X2, groupe X3) n'a pas pu "
                    "être gardé : X4",
                    { nomCible, uint(actuel.st_uid), uint(actuel.st_gid), cause(errno) });
            // After the owner: a change of owner can clear some bits.
            if (::fstat(fd, &nouveau) == 0 && (nouveau.st_mode & 07777) != (actuel.st_mode & 07777)
                && ::fchmod(fd, actuel.st_mode & 07777) != 0 && avertissement.isEmpty())
                avertissement = texteMsg("EcritDroits",
                    "Le fichier X1 a été enregistré, mais ses droits d'accès (X2) n'ont pas pu être gardés : X3",
                    { nomCible, QString::number(actuel.st_mode & 07777, 8), cause(errno) });
        }
    }
    if (!ecritTout(fd, parties)) {
        const int e = errno;
        ::close(fd);
        ::unlink(temporaire.constData());
        return echec(nomCible, cause(e));
    }
    if (!termine(fd)) {
        const int e = errno;
        ::unlink(temporaire.constData());
        return echec(nomCible, cause(e));
    }

    // The current file's second name, which becomes .bak once the new file
    // is in place.
    QByteArray second;
    if (existe && garderPrecedent) {
        const QByteArray base = cible + ".bak.tmp-";
        bool fait = false;
        for (int essai = 0; essai < 100 && !fait; ++essai) {
            second = base + QByteArray::number(qint64(::getpid())) + '-'
                + QByteArray::number(compteurNoms.fetch_add(1) + 1);
            if (etape(EtapeEcriture::LienPrecedent, [&] { return ::link(cible.constData(), second.constData()); })
                == 0) {
                fait = true;
            } else if (errno != EEXIST) {
                // No hard links here (FAT, some network shares): a copy.
                if (!copie(cible, second, actuel)) {
                    const int e = errno;
                    ::unlink(second.constData());
                    ::unlink(temporaire.constData());
                    return echec(nomCible,
                        texteMsg(
                            "EcritCopiePrecedente", "la copie précédente n'a pas pu être préparée : X1", { cause(e) }));
                }
                fait = true;
            }
        }
        if (!fait) {
            ::unlink(temporaire.constData());
            return echec(nomCible, cause(EEXIST));
        }
    }

    if (etape(EtapeEcriture::RenommeFichier, [&] { return ::rename(temporaire.constData(), cible.constData()); })
        != 0) {
        const int e = errno;
        ::unlink(temporaire.constData());
        if (!second.isEmpty())
            ::unlink(second.constData());
        return echec(nomCible, cause(e));
    }
    if (!second.isEmpty() && etape(EtapeEcriture::RenommeSauvegarde, [&] {
            return ::rename(second.constData(), bak.constData());
        }) != 0) {
        const int e = errno;
        ::unlink(second.constData());
        return { false,
            texteMsg("EcritSansSauvegarde",
                "Le fichier X1 a été enregistré, mais la copie précédente n'a pas pu être gardée sous X2 : X3",
                { nomCible, NomDepuisNatif(bak), cause(e) }),
            {} };
    }
    if (!synchroniseDossier(dossier))
        return { false,
            texteMsg("EcritDossier",
                "Le fichier X1 a été enregistré, mais le dossier n'a pas pu être écrit sur le disque : X2",
                { nomCible, cause(errno) }),
            {} };
    return { true, {}, avertissement };
}
