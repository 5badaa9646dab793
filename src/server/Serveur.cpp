/*
 * Runs the server side of the remote updates. Each pass reads the spool folder, where each upload
 * is a folder named after a unit's telephone number that holds a descriptor and a database.
 * ExamineEntree sorts each entry as still uploading, refused or complete, or leaves it alone.
 * Complete uploads move into the work folder, refused ones into the refused folder with a reason
 * file beside them, and at night folders put on hold move back to work. traite then runs one
 * CMAJRTC session per work folder and counts attempts in a "<number>.essais" file beside it.
 * SortiesDossier gives the session the server's clock, log, status writer and mail, and lets it
 * put its folder on hold or delete it.
 */
#include "Serveur.h"

#include "remote/ControleTAPI.h"
#include "startup/CodePage.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An upload counts as complete only when both of these names are present in its folder as regular
// files.
const char Descripteur[] = "info.maj";
const char Base[] = "Base.sgbd";
// A descriptor is three short lines; anything larger is not one.
constexpr qint64 TailleMaxDescripteur = TailleMaxFichierMaj;
// Files of an upload that stopped are removed after a day.
constexpr qint64 AgeMaxEnvoi = 24 * 3600;

// Converts a path into the byte form that the POSIX calls below take, using Qt's file name
// encoding.
QByteArray natif(const QString &chemin)
{
    return QFile::encodeName(chemin);
}

// Reads a log text from the "Suivi" section of the texts and falls back to the given default.
QString texte(const char *cle, const QString &defaut)
{
    return LitTexte(QStringLiteral("Suivi"), QString::fromLatin1(cle), defaut);
}

// A value that is missing, is not a number, or lies outside [min, max] gives the default. For
// example, Essais=0 with the range 1..100 yields 3.
int entier(const ProfileFile &p, const char *cle, int defaut, int min, int max)
{
    bool ok = false;
    const int v = p.value(QStringLiteral("Serveur"), QString::fromLatin1(cle)).toInt(&ok);
    return ok && v >= min && v <= max ? v : defaut;
}

// A blank value takes the default. A relative path is resolved against the data folder, so "Spool"
// under /data becomes /data/Spool, and an absolute one stays as it is.
QString dossier(const ProfileFile &p, const char *cle, const QString &donnees, const QString &defaut)
{
    const QString v = p.value(QStringLiteral("Serveur"), QString::fromLatin1(cle)).trimmed();
    return QDir::cleanPath(QDir(donnees).absoluteFilePath(v.isEmpty() ? defaut : v));
}

// Is the entry (not followed) a folder / a regular file?
bool estDossier(const QString &chemin)
{
    struct stat st { };
    // lstat does not follow links, so a link that points to a folder is not a folder here.
    return ::lstat(natif(chemin).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool existe(const QString &chemin)
{
    struct stat st { };
    // Also true for a dangling link, because the link itself exists.
    return ::lstat(natif(chemin).constData(), &st) == 0;
}

// Entries of a folder, links included and never followed, sorted.
QStringList entrees(const QString &chemin)
{
    // Hidden and System add dot names, FIFOs, sockets and devices to the list, so the checks that
    // use it see those entries too.
    return QDir(chemin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Removes an entry without following links: a link or a file is unlinked,
// a folder removed with what it holds (QDir never follows links inside).
bool supprime(const QString &chemin)
{
    // A folder seen through lstat is a real folder, never a link, so removeRecursively only runs
    // on real folders.
    if (estDossier(chemin))
        return QDir(chemin).removeRecursively();
    // An entry that is already gone counts as removed, so removing it a second time is not a
    // failure.
    return ::unlink(natif(chemin).constData()) == 0 || errno == ENOENT;
}

// Moves an entry (rename, which takes a link itself, never its target).
// Across file systems a work folder is copied (regular files only), then
// removed.
bool deplace(const QString &de, const QString &vers)
{
    // rename only replaces an empty folder at vers. Callers either remove the target first or use
    // a fresh name.
    if (::rename(natif(de).constData(), natif(vers).constData()) == 0)
        return true;
    // Only a folder moving to another file system is copied. Any other failure, or a plain file
    // crossing file systems, fails here.
    if (errno != EXDEV || !estDossier(de))
        return false;
    if (!QDir().mkpath(vers))
        return false;
    for (const QString &nom : entrees(de)) {
        const QString source = QDir(de).filePath(nom);
        struct stat st { };
        // Links, subfolders and special files are skipped, so the copy holds only regular files.
        if (::lstat(natif(source).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // If a copy fails, the partial copy is removed and the source stays whole.
        if (!QFile::copy(source, QDir(vers).filePath(nom))) {
            QDir(vers).removeRecursively();
            return false;
        }
    }
    // The source is removed only after every regular file has been copied. Its removal decides the
    // result.
    return QDir(de).removeRecursively();
}

// ok becomes true only when the file opened and held at most max bytes. Reading max+1 bytes
// catches a file that grew after the size check: with max 16, a 17-byte read sets ok to false. A
// missing file fails to open and returns empty.
QByteArray litBorne(const QString &chemin, qint64 max, bool *ok)
{
    *ok = false;
    QFile f(chemin);
    if (f.size() > max || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray octets = f.read(max + 1);
    *ok = octets.size() <= max;
    return octets;
}

// Why a database of that size is not taken; empty when it is.
QString raisonTaille(qint64 taille, qint64 max)
{
    // A size equal to the maximum is accepted.
    if (taille <= max)
        return {};
    return LitMessage(QStringLiteral("Suivi"), QStringLiteral("RaisonTaille"),
        QStringLiteral("base de X1 octets, plus que les X2 acceptés"), { taille, max });
}

// Why the database of a work folder is not run (not a regular file, or too
// large); empty when it may be.
QString raisonBase(const QString &dossier, qint64 max)
{
    struct stat st { };
    // A link named Base.sgbd is refused rather than followed. A missing database gives the same
    // reason.
    if (::lstat(natif(QDir(dossier).filePath(QString::fromLatin1(Base))).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return texte("RaisonPasFichier", QStringLiteral("fichier qui n'est pas ordinaire"));
    return raisonTaille(st.st_size, max);
}

// The checked descriptor of a work folder named after its telephone number.
std::optional<DescripteurMaj> descripteurDe(const QString &chemin, const QString &nom, QString *raison)
{
    bool lu = false;
    const QByteArray octets
        = litBorne(QDir(chemin).filePath(QString::fromLatin1(Descripteur)), TailleMaxDescripteur, &lu);
    // A descriptor that is missing, larger than the limit, or rejected by LitDescripteur is
    // reported as unreadable.
    std::optional<DescripteurMaj> d = lu ? LitDescripteur(octets) : std::nullopt;
    if (!d) {
        *raison = texte("RaisonDescripteur", QStringLiteral("descripteur illisible"));
        return std::nullopt;
    }
    // The number inside must equal the folder name, so an upload cannot target any unit other than
    // the one its folder names.
    if (!EstNumeroSimple(d->telephone) || d->telephone != nom) {
        *raison = texte("RaisonNumero", QStringLiteral("le numéro du descripteur n'est pas celui du dossier"));
        return std::nullopt;
    }
    // numeroMaj becomes the status file name (numeroMaj + ".etat"), so it must be a simple number
    // as well.
    if (!EstNumeroSimple(d->numeroMaj)) {
        *raison = texte("RaisonNumeroMaj", QStringLiteral("numéro de mise à jour invalide"));
        return std::nullopt;
    }
    return d;
}
} // namespace

ParametresServeur LitParametresServeur(const QString &iniPath, const QString &dossierDonnees)
{
    const ProfileFile p = ProfileFile::load(iniPath);
    ParametresServeur r;
    r.spool = dossier(p, "Spool", dossierDonnees, QStringLiteral("Spool"));
    r.etat = dossier(p, "Etat", dossierDonnees, QStringLiteral("Etat"));
    r.modem = p.value(QStringLiteral("Serveur"), QStringLiteral("Modem")).trimmed();
    r.intervalle = entier(p, "Intervalle", 60, 1, 86400);
    r.essais = entier(p, "Essais", 3, 1, 100);
    // The setting is in MiB. The default is TailleMaxBaseMaj shifted down 20 bits, the value is
    // clamped to 1..1024, and it is shifted back to bytes, so 8 gives 8388608.
    r.tailleMaxBase = qint64(entier(p, "TailleMaxBase", int(TailleMaxBaseMaj >> 20), 1, 1024)) << 20;
    // Each pause defaults to the value already in r.pauses and accepts 0 to 600000 ms.
    r.pauses.appelMs = entier(p, "PauseAppel", r.pauses.appelMs, 0, 600000);
    r.pauses.commandeMs = entier(p, "PauseCommande", r.pauses.commandeMs, 0, 600000);
    r.pauses.connexionMs = entier(p, "PauseConnexion", r.pauses.connexionMs, 0, 600000);
    return r;
}

// Makes a name fit to log. Control characters, DEL and invisible format characters become '?'. A
// 70-character name logs as its first 64 characters plus "...", while a name of exactly 64 keeps
// all of them with no "...".
QString NomLisible(const QString &nom)
{
    QString r;
    for (const QChar c : nom) {
        if (r.size() >= 64) {
            r += QStringLiteral("...");
            break;
        }
        r += (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Format) ? QChar(u'?') : c;
    }
    return r;
}

ExamenEntree ExamineEntree(const QString &spool, const QString &nom, qint64 tailleMaxBase)
{
    ExamenEntree r;
    // The FTP server's own files (.ftpquota ...) and uploads in progress
    // under a hidden name.
    if (nom.isEmpty() || nom.startsWith(u'.'))
        return r;
    const QString chemin = QDir(spool).filePath(nom);
    struct stat st { };
    if (::lstat(natif(chemin).constData(), &st) != 0)
        return r; // gone meanwhile
    // From here on, every early return refuses the entry.
    r.genre = ExamenEntree::Refuse;
    if (S_ISLNK(st.st_mode)) {
        r.raison = texte("RaisonLien", QStringLiteral("lien symbolique"));
        return r;
    }
    if (!S_ISDIR(st.st_mode)) {
        r.raison = texte("RaisonPasDossier", QStringLiteral("ce n'est pas un dossier"));
        return r;
    }
    if (!EstNumeroSimple(nom)) {
        r.raison = texte("RaisonNom", QStringLiteral("le nom n'est pas un numéro de téléphone"));
        return r;
    }
    bool descripteur = false, base = false;
    qint64 tailleBase = 0;
    // A link anywhere inside refuses the whole folder. Files other than the two names are allowed.
    for (const QString &f : entrees(chemin)) {
        struct stat sf { };
        if (::lstat(natif(QDir(chemin).filePath(f)).constData(), &sf) != 0)
            continue;
        if (S_ISLNK(sf.st_mode)) {
            r.raison = texte("RaisonLienDedans", QStringLiteral("le dossier contient un lien symbolique"));
            return r;
        }
        const bool ordinaire = S_ISREG(sf.st_mode);
        if (f == QLatin1String(Descripteur) || f == QLatin1String(Base)) {
            if (!ordinaire) {
                r.raison = texte("RaisonPasFichier", QStringLiteral("fichier qui n'est pas ordinaire"));
                return r;
            }
            (f == QLatin1String(Descripteur) ? descripteur : base) = true;
            if (f == QLatin1String(Base))
                tailleBase = sf.st_size;
        }
    }
    // If either file is missing, the upload is still arriving. It stays in place and only its
    // stale ".part" files are cleaned up.
    if (!descripteur || !base) {
        r.genre = ExamenEntree::EnCours;
        return r;
    }
    // A bad descriptor refuses the entry without a status, since avecEtat stays false and its
    // numeroMaj cannot be used.
    std::optional<DescripteurMaj> d = descripteurDe(chemin, nom, &r.raison);
    if (!d)
        return r;
    r.descripteur = *d;
    r.raison = raisonTaille(tailleBase, tailleMaxBase);
    // A database that is too large is refused with a status, because the descriptor has already
    // been checked and its numeroMaj can name the status file.
    if (!r.raison.isEmpty()) {
        r.avecEtat = true;
        return r;
    }
    r.genre = ExamenEntree::Complet;
    return r;
}

// Writes a status file whole. The bytes go to a hidden ".<name>.tmp-<pid>" in the same folder, are
// flushed with fsync, then renamed over the final name, so a reader sees either the old file or
// the new one. On any failure the temporary is removed, erreur gets the strerror text, and false
// is returned.
bool EcritFichierEtat(const QString &dossier, const QString &nom, const QByteArray &octets, QString *erreur)
{
    const QString final = QDir(dossier).filePath(nom);
    const QString temporaire = QDir(dossier).filePath(QStringLiteral(".%1.tmp-%2").arg(nom).arg(qint64(::getpid())));
    auto echec = [&](int e) {
        if (erreur)
            *erreur = QString::fromLocal8Bit(std::strerror(e));
        ::unlink(natif(temporaire).constData());
        return false;
    };
    ::unlink(natif(temporaire).constData());
    const int fd = ::open(natif(temporaire).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return echec(errno);
    qsizetype fait = 0;
    // write may write less than asked. The loop goes on until everything is written, retries on
    // EINTR, and treats a zero-byte write as EIO.
    while (fait < octets.size()) {
        const ssize_t n = ::write(fd, octets.constData() + fait, size_t(octets.size() - fait));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            return echec(e);
        }
        fait += n;
    }
    // The content is flushed to disk before the final name can point at it.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return echec(e);
    }
    if (::close(fd) != 0)
        return echec(errno);
    if (::rename(natif(temporaire).constData(), natif(final).constData()) != 0)
        return echec(errno);
    return true;
}

// ------------------------------------------------------------------ server

namespace {
// The session's outputs for one work folder.
class SortiesDossier final : public SortiesServeur {
public:
    // Built by traite on its stack next to the session, so the server reference and the folder
    // outlive every call the session makes.
    SortiesDossier(Serveur &serveur, QString dossier, DescripteurMaj descripteur)
        : m_serveur(serveur)
        , m_dossier(std::move(dossier))
        , m_descripteur(std::move(descripteur))
    {
    }

    QDateTime Maintenant() const override { return m_serveur.horloge(); }
    void Suivi(const QString &texte) override { m_serveur.Suivi(texte); }
    // Copies the session's values into an EtatMaj, formats the end time with TexteFinMaj, and
    // writes the result under the descriptor's numeroMaj.
    void EcritEtat(const Etat &e) override
    {
        EtatMaj etat;
        etat.etat = e.etat;
        etat.fin = TexteFinMaj(e.fin);
        etat.id = e.id;
        etat.nbCle = e.nbCle;
        etat.crcCle = e.crcCle;
        etat.nbFiche = e.nbFiche;
        etat.crcFiche = e.crcFiche;
        m_serveur.EcritEtat(m_descripteur.numeroMaj, etat);
    }
    void Mail(const QString &corps) override { m_serveur.Mail(corps); }
    void MetEnAttente() override
    {
        const QString vers = QDir(m_serveur.DossierAttente()).filePath(m_descripteur.telephone);
        // An older held folder of the same unit is removed first, because rename cannot replace a
        // non-empty folder. A failed move is only logged.
        supprime(vers);
        if (!deplace(m_dossier, vers))
            m_serveur.Suivi(LitMessage(QStringLiteral("Suivi"), QStringLiteral("AttenteImpossible"),
                QStringLiteral("Le dossier du X1 n'a pas pu être mis en attente : X2"),
                { m_descripteur.telephone, QString::fromLocal8Bit(std::strerror(errno)) }));
    }
    void SupprimeDossier() override { supprime(m_dossier); }

private:
    Serveur &m_serveur;
    QString m_dossier;
    DescripteurMaj m_descripteur;
};
} // namespace

// Only keeps the data folder and settings. No folder is created until Prepare.
Serveur::Serveur(const QString &dossierDonnees, const ParametresServeur &parametres)
    : m_donnees(dossierDonnees)
    , m_parametres(parametres)
{
}

// These fixed folders always live under the data folder, whereas spool and etat may be placed
// elsewhere by the settings.
QString Serveur::DossierTravail() const
{
    return QDir(m_donnees).filePath(QStringLiteral("Travail"));
}
QString Serveur::DossierAttente() const
{
    return QDir(m_donnees).filePath(QStringLiteral("Attente"));
}
QString Serveur::DossierRefuse() const
{
    return QDir(m_donnees).filePath(QStringLiteral("Refuse"));
}
QString Serveur::FichierSuivi() const
{
    return QDir(m_donnees).filePath(QStringLiteral("suivi.txt"));
}

// Stops at the first folder that cannot be created or exists as something other than a real folder
// (for example a link), and returns its path through erreur.
bool Serveur::Prepare(QString *erreur)
{
    for (const QString &d :
        { m_parametres.spool, m_parametres.etat, DossierTravail(), DossierAttente(), DossierRefuse() }) {
        if (!QDir().mkpath(d) || !estDossier(d)) {
            if (erreur)
                *erreur = d;
            return false;
        }
    }
    return true;
}

// Sets the flag that Passe and traite check between sessions, and passes the stop to the session
// running at that moment, if there is one.
void Serveur::Arrete()
{
    m_arret = true;
    if (m_session)
        m_session->Arrete();
}

void Serveur::Suivi(const QString &texteSuivi)
{
    QString t = texteSuivi;
    // Line breaks become spaces so that each log entry stays on one line.
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString ligne = horloge().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" : ") + t;
    QFile f(FichierSuivi());
    // If the log cannot be opened, only the file write is skipped. echo still receives the line.
    if (f.open(QIODevice::Append)) {
        f.write(CurrentCodePage().encode(ligne) + "\r\n");
        f.close();
    }
    if (echo)
        echo(ligne);
}

// A numeroMaj that is not a simple number is refused, so the status is always a plain file inside
// the status folder. A failed write is logged.
bool Serveur::EcritEtat(const QString &numeroMaj, const EtatMaj &etat)
{
    if (!EstNumeroSimple(numeroMaj))
        return false;
    QString erreur;
    if (EcritFichierEtat(m_parametres.etat, numeroMaj + QStringLiteral(".etat"), EcritEtatMaj(etat), &erreur))
        return true;
    Suivi(LitMessage(QStringLiteral("Suivi"), QStringLiteral("EtatImpossible"),
        QStringLiteral("L'état X1 n'a pas pu être écrit : X2"), { numeroMaj, erreur }));
    return false;
}

void Serveur::Mail(const QString &corps)
{
    QString erreur;
    // When no sender is set, or sending fails, the failure is logged with the sender's error text,
    // which is empty when no sender is set.
    if (envoieMail && envoieMail(QStringLiteral("Infos MAJRTC"), corps, &erreur))
        return;
    Suivi(LitMessage(
        QStringLiteral("Suivi"), QStringLiteral("MailImpossible"), QStringLiteral("Mail non envoyé : X1"), { erreur }));
}

// Moves a refused entry aside under a name "yyyyMMdd-hhmmss-<pid>-<n>" and writes the log line
// into a ".raison" file beside it. If the move fails, the entry is deleted so it is not examined
// again on every pass. With a descriptor, a final status with value etat follows.
void Serveur::refuse(
    const QString &chemin, const QString &nom, const QString &raison, const DescripteurMaj *maj, const char *etat)
{
    // Static, so it is shared by every Serveur in the process and never reset. It keeps apart two
    // refusals made in the same second.
    static int compteur = 0;
    const QString aCote = horloge().toString(QStringLiteral("yyyyMMdd-hhmmss"))
        + QStringLiteral("-%1-%2").arg(qint64(::getpid())).arg(++compteur);
    const QString ligne = LitMessage(QStringLiteral("Suivi"), QStringLiteral("EnvoiRefuse"),
        QStringLiteral("Envoi « X1 » refusé : X2"), { NomLisible(nom), raison });
    if (deplace(chemin, QDir(DossierRefuse()).filePath(aCote))) {
        QString erreur;
        EcritFichierEtat(
            DossierRefuse(), aCote + QStringLiteral(".raison"), CurrentCodePage().encode(ligne) + "\r\n", &erreur);
    } else {
        supprime(chemin);
    }
    Suivi(ligne);
    if (maj)
        ecritEtatFinal(*maj, etat);
}

// A final status without the unit's values: nothing was sent to it.
void Serveur::ecritEtatFinal(const DescripteurMaj &maj, const char *valeur)
{
    // Only the state and the end time are set, so the unit's counts and CRCs keep EtatMaj's
    // defaults.
    EtatMaj etat;
    etat.etat = QString::fromLatin1(valeur);
    etat.fin = TexteFinMaj(horloge());
    EcritEtat(maj.numeroMaj, etat);
}

void Serveur::nettoieEnvoi(const QString &chemin)
{
    // A ".part" regular file whose last change is more than 24 hours old is removed. The folder
    // goes too once it is empty and equally old, and rmdir leaves a non-empty one alone.
    const QDateTime limite = QDateTime::currentDateTime().addSecs(-AgeMaxEnvoi);
    for (const QString &f : entrees(chemin)) {
        const QFileInfo info(QDir(chemin).filePath(f));
        if (f.endsWith(QLatin1String(".part")) && !info.isSymLink() && info.isFile() && info.lastModified() < limite)
            ::unlink(natif(info.filePath()).constData());
    }
    if (entrees(chemin).isEmpty() && QFileInfo(chemin).lastModified() < limite)
        ::rmdir(natif(chemin).constData());
}

void Serveur::reprendAttente()
{
    // Folders put on hold return to the work folder. Names that are not numbers, entries that are
    // not folders, and units that already have a newer work folder are deleted instead.
    for (const QString &nom : entrees(DossierAttente())) {
        const QString de = QDir(DossierAttente()).filePath(nom);
        const QString vers = QDir(DossierTravail()).filePath(nom);
        if (!EstNumeroSimple(nom) || !estDossier(de) || existe(vers)) {
            // Not ours, or replaced by a newer upload of the same unit.
            supprime(de);
            continue;
        }
        deplace(de, vers);
    }
}

void Serveur::prendSpool()
{
    for (const QString &nom : entrees(m_parametres.spool)) {
        const QString chemin = QDir(m_parametres.spool).filePath(nom);
        const ExamenEntree e = ExamineEntree(m_parametres.spool, nom, m_parametres.tailleMaxBase);
        switch (e.genre) {
        case ExamenEntree::Ignore:
            break;
        case ExamenEntree::EnCours:
            nettoieEnvoi(chemin);
            break;
        case ExamenEntree::Refuse:
            // A refusal writes a status only when ExamineEntree checked the descriptor.
            refuse(chemin, nom, e.raison, e.avecEtat ? &e.descripteur : nullptr);
            break;
        case ExamenEntree::Complet: {
            // A newer upload replaces the one of the same unit not done yet.
            const QString vers = QDir(DossierTravail()).filePath(nom);
            // Removes the older work folder, its attempt counter and any held folder of the same
            // unit, so the new upload starts counting from zero.
            supprime(vers);
            supprime(vers + QStringLiteral(".essais"));
            supprime(QDir(DossierAttente()).filePath(nom));
            // If the move fails, the entry stays in the spool and is examined again on the next
            // pass.
            if (deplace(chemin, vers))
                Suivi(LitMessage(QStringLiteral("Suivi"), QStringLiteral("Recu"),
                    QStringLiteral("Mise à jour X1 reçue pour le X2"),
                    { e.descripteur.numeroMaj, e.descripteur.telephone }));
            break;
        }
        }
    }
}

int Serveur::Passe()
{
    // Held folders come back only during night hours, and before the spool is read, so a complete
    // upload arriving in the same pass replaces them.
    if (HeureDeNuit(horloge().time()))
        reprendAttente();
    prendSpool();
    int sessions = 0;
    // Work folders are handled one session each, in name order. A stop ends the loop before the
    // next one. The return value is the number of sessions run.
    for (const QString &nom : entrees(DossierTravail())) {
        if (m_arret)
            break;
        if (!EstNumeroSimple(nom) || !estDossier(QDir(DossierTravail()).filePath(nom)))
            continue; // the counters beside the folders
        traite(nom);
        ++sessions;
    }
    return sessions;
}

void Serveur::traite(const QString &telephone)
{
    const QString chemin = QDir(DossierTravail()).filePath(telephone);
    const QString compteur = chemin + QStringLiteral(".essais");
    QString raison;
    // The descriptor and database are checked again, because a folder may have come back from hold
    // since it was last examined.
    const std::optional<DescripteurMaj> d = descripteurDe(chemin, telephone, &raison);
    if (!d) {
        refuse(chemin, telephone, raison);
        supprime(compteur);
        return;
    }
    raison = raisonBase(chemin, m_parametres.tailleMaxBase);
    if (!raison.isEmpty()) {
        refuse(chemin, telephone, raison, &*d);
        supprime(compteur);
        return;
    }
    // Counted before it starts: a session that never comes back counts.
    bool lu = false;
    // A counter that is missing or unreadable reads as 0. With Essais at 3 and a counter holding
    // "3", the folder is refused as ErrCom and a mail is sent.
    const int faits = QString::fromLatin1(litBorne(compteur, 16, &lu)).trimmed().toInt();
    if (faits >= m_parametres.essais) {
        const QString ligne = LitMessage(QStringLiteral("Suivi"), QStringLiteral("RaisonInterrompue"),
            QStringLiteral("X1 sessions commencées sans jamais finir"), { faits });
        refuse(chemin, telephone, ligne, &*d, EtatsMaj::ErrCom);
        Mail(LitMessage(QStringLiteral("Suivi"), QStringLiteral("Abandon"),
                 QStringLiteral("Abandon de la mise à jour du X1 après X2 essais"), { telephone, faits })
            + QStringLiteral("\n") + ligne);
        supprime(compteur);
        return;
    }
    const int essais = faits + 1;
    // Writes n as the new count, or removes the counter when n is 0.
    auto compte = [&](int n) {
        QString erreur;
        if (n > 0)
            EcritFichierEtat(DossierTravail(), telephone + QStringLiteral(".essais"), QByteArray::number(n), &erreur);
        else
            supprime(compteur);
    };
    // Written before the session starts, so a crash during the session still leaves faits+1 on
    // disk.
    compte(essais);

    SortiesDossier sorties(*this, chemin, *d);
    ControleTAPI controle;
    CMAJRTC session(CMAJRTC::Role::Serveur);
    session.pauses = m_parametres.pauses;
    session.tailleMaxBase = m_parametres.tailleMaxBase;
    session.SetTelephonie(&controle, m_parametres.modem);
    // Points at the local session only while it runs, so that Arrete can reach it from outside.
    m_session = &session;
    if (session.Init(chemin, d->nom, d->telephone, sorties))
        session.LanceMAJ();
    m_session = nullptr;
    controle.CutTAPI();

    const CMAJRTC::Issue issue = session.Resultat();
    // Any outcome other than Echec or Aucune ends the counting. The folder is left to whatever the
    // session did with it through its outputs.
    if (issue != CMAJRTC::Issue::Echec && issue != CMAJRTC::Issue::Aucune) {
        supprime(compteur);
        return;
    }
    if (m_arret) {
        compte(faits); // stopped: tried again at the next start, not counted
        return;
    }
    // With Essais at 3, the first and second failures are logged and retried on the next pass. The
    // third failure reaches the abandon below.
    if (essais < m_parametres.essais) {
        Suivi(LitMessage(QStringLiteral("Suivi"), QStringLiteral("NouvelEssai"),
            QStringLiteral("Mise à jour du X1 non terminée (essai X2 sur X3), reprise au prochain passage"),
            { telephone, essais, m_parametres.essais }));
        return;
    }
    // The final ErrCom status carries the values the session reached with the unit. The folder and
    // counter are then deleted so the unit is not called again.
    EtatMaj etat;
    etat.etat = QString::fromLatin1(EtatsMaj::ErrCom);
    etat.fin = TexteFinMaj(horloge());
    etat.id = session.GetIDDorvane();
    etat.nbCle = session.GetNbCle();
    etat.crcCle = session.GetCRCCle();
    etat.nbFiche = session.GetNbFiche();
    etat.crcFiche = session.GetCRCFiche();
    EcritEtat(d->numeroMaj, etat);
    const QString ligne = LitMessage(QStringLiteral("Suivi"), QStringLiteral("Abandon"),
        QStringLiteral("Abandon de la mise à jour du X1 après X2 essais"), { telephone, essais });
    Suivi(ligne);
    Mail(ligne);
    supprime(chemin);
    supprime(compteur);
}
