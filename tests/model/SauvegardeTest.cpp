// The atomic save under the faults that lose data: links, special files,
// other owners, full disks, failed renames, crashes at every step and file
// systems without hard links.
#include "model/BaseFichier.h"
#include "model/EcritureAtomique.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
const QByteArray Ancien = "v1.2.1\r\n 0 \r\nAncien\r\n";
const QByteArray Courant = "v1.2.1\r\n 0 \r\nCourant\r\n";
const QByteArray Nouveau = "v1.2.1\r\n 0 \r\nNouveau\r\n";

// Makes one step fail with one errno value while it lives.
class Faute {
public:
    Faute(EtapeEcriture etape, int erreur)
    {
        s_etape = etape;
        s_erreur = erreur;
        DefinitInjecteurFaute([](EtapeEcriture e) { return e == s_etape ? s_erreur : 0; });
    }
    ~Faute() { DefinitInjecteurFaute(nullptr); }

private:
    static inline EtapeEcriture s_etape;
    static inline int s_erreur;
};

class Sauvegarde : public ::testing::Test {
protected:
    void SetUp() override
    {
        chemin = env.file("Base.sgbd");
        env.write("Base.sgbd", Ancien);
        ASSERT_TRUE(EcritFichierAtomique(chemin, Courant).ok); // .bak = Ancien
    }
    // Every entry of the folder but the given ones: leftovers.
    QStringList restes(const QString &dossier, const QStringList &attendus) const
    {
        QStringList tout
            = QDir(dossier).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &a : attendus)
            tout.removeAll(a);
        return tout;
    }

    // A save under a file-size limit of 64 KiB: a write beyond it fails
    // with EFBIG (the signal it would raise is ignored meanwhile).
    template <typename Ecriture> ResultatEcriture sousLimiteDeTaille(Ecriture ecriture)
    {
        struct rlimit avant;
        if (::getrlimit(RLIMIT_FSIZE, &avant) != 0) {
            ADD_FAILURE() << "getrlimit";
            return {};
        }
        const auto signalAvant = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limite = avant;
        limite.rlim_cur = 64 * 1024;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
        const ResultatEcriture r = ecriture();
        ::setrlimit(RLIMIT_FSIZE, &avant);
        std::signal(SIGXFSZ, signalAvant);
        return r;
    }
    TestEnvironment env;
    QString chemin;
};

// The file given as parts (the main window's store hands each residence's
// bytes as they are): written end to end whatever their number and sizes,
// several system calls when there are many, the same failures.
TEST_F(Sauvegarde, LesPartiesSontEcritesBoutABout)
{
    struct Cas {
        const char *nom;
        std::vector<QByteArray> parties;
    };
    std::vector<QByteArray> milleDeux;
    for (int i = 0; i < 1200; ++i)
        milleDeux.push_back(i % 7 == 0 ? QByteArray() : QByteArray::number(i) + "\r\n");
    const Cas cas[] = {
        { "one part", { Nouveau } },
        { "no part", {} },
        { "empty parts around", { QByteArray(), Nouveau, QByteArray(), QByteArray() } },
        { "one byte a part", { "v", "1", ".", "2", ".", "1", "\r", "\n" } },
        { "1200 parts, some empty (three calls)", milleDeux },
        { "a large part between small ones", { "a", QByteArray(3 << 20, 'x'), "b" } },
    };
    for (const Cas &c : cas) {
        std::vector<QByteArrayView> vues(c.parties.begin(), c.parties.end());
        QByteArray attendu;
        for (const QByteArray &p : c.parties)
            attendu += p;
        ASSERT_TRUE(EcritFichierAtomique(chemin, vues).ok) << c.nom;
        EXPECT_EQ(env.read("Base.sgbd"), attendu) << c.nom;
        EXPECT_TRUE(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).isEmpty()) << c.nom;
    }

    // Cut short after part of the parts: the file as it was, no leftover.
    ASSERT_TRUE(EcritFichierAtomique(chemin, Courant).ok);
    std::vector<QByteArrayView> vues(milleDeux.begin(), milleDeux.end());
    const QByteArray gros(256 * 1024, 'y');
    vues.insert(vues.begin() + 600, gros);
    const ResultatEcriture r = sousLimiteDeTaille([&] { return EcritFichierAtomique(chemin, vues); });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erreur.contains("dépasse la taille permise")) << r.erreur.toStdString();
    EXPECT_EQ(env.read("Base.sgbd"), Courant);
    EXPECT_TRUE(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).isEmpty());
    {
        const Faute faute(EtapeEcriture::Ecriture, EIO);
        EXPECT_FALSE(EcritFichierAtomique(chemin, vues).ok);
    }
    EXPECT_EQ(env.read("Base.sgbd"), Courant);
}

TEST_F(Sauvegarde, UnLienSymboliqueGardeUneVraieCopie)
{
    QDir().mkpath(env.file("reel"));
    env.write("reel/cible.sgbd", Courant);
    QFile::remove(chemin);
    QFile::remove(chemin + ".bak");
    ASSERT_EQ(::symlink("reel/cible.sgbd", QFile::encodeName(chemin).constData()), 0);

    for (const QByteArray &octets : { Nouveau, Ancien }) {
        const ResultatEcriture r = EcritFichierAtomique(chemin, octets);
        ASSERT_TRUE(r.ok) << r.erreur.toStdString();
    }
    // The link stays a link to the same target, which holds the new bytes;
    // the backup is a regular file beside the target with the previous bytes.
    EXPECT_TRUE(QFileInfo(chemin).isSymLink());
    EXPECT_EQ(QFileInfo(chemin).symLinkTarget(), env.file("reel/cible.sgbd"));
    EXPECT_EQ(env.read("reel/cible.sgbd"), Ancien);
    EXPECT_FALSE(QFileInfo(env.file("reel/cible.sgbd.bak")).isSymLink());
    EXPECT_EQ(env.read("reel/cible.sgbd.bak"), Nouveau);
    EXPECT_FALSE(QFileInfo::exists(chemin + ".bak"));
    EXPECT_EQ(CibleEcriture(chemin), env.file("reel/cible.sgbd"));
    EXPECT_TRUE(restes(env.file("reel"), { "cible.sgbd", "cible.sgbd.bak" }).isEmpty());

    // A loop of links is refused.
    ASSERT_EQ(::symlink("boucle", QFile::encodeName(env.file("boucle")).constData()), 0);
    EXPECT_FALSE(EcritFichierAtomique(env.file("boucle"), Nouveau).ok);
}

TEST_F(Sauvegarde, UnRenommageEchoueGardeLaCopiePlusAncienne)
{
    {
        const Faute faute(EtapeEcriture::RenommeFichier, EXDEV);
        const ResultatEcriture r = EcritFichierAtomique(chemin, Nouveau);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.erreur.isEmpty());
    }
    EXPECT_EQ(env.read("Base.sgbd"), Courant);
    EXPECT_EQ(env.read("Base.sgbd.bak"), Ancien);
    EXPECT_TRUE(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).isEmpty());
}

TEST_F(Sauvegarde, ChaqueEchecEstDitAvecSaCause)
{
    struct Cas {
        EtapeEcriture etape;
        int erreur;
        const char *texte;
        bool fichierEcrit; // the new file is in place all the same
    };
    const Cas cas[] = {
        { EtapeEcriture::Creation, EACCES, "accès refusé", false },
        { EtapeEcriture::Ecriture, ENOSPC, "le disque est plein", false },
        { EtapeEcriture::Ecriture, EDQUOT, "le disque est plein", false },
        { EtapeEcriture::Synchro, EIO, "erreur de lecture ou d'écriture", false },
        { EtapeEcriture::Fermeture, EIO, "erreur de lecture ou d'écriture", false },
        { EtapeEcriture::Fermeture, ENOSPC, "le disque est plein", false },
        { EtapeEcriture::RenommeFichier, EROFS, "lecture seule", false },
        { EtapeEcriture::RenommeSauvegarde, EIO, "copie précédente n'a pas pu être gardée", true },
        { EtapeEcriture::SynchroDossier, EIO, "le dossier n'a pas pu être écrit", true },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(int(c.etape));
        env.write("Base.sgbd", Courant);
        env.write("Base.sgbd.bak", Ancien);
        ResultatEcriture r;
        {
            const Faute faute(c.etape, c.erreur);
            r = EcritFichierAtomique(chemin, Nouveau);
        }
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.erreur.contains(QString::fromUtf8(c.texte))) << r.erreur.toStdString();
        EXPECT_FALSE(r.erreur.contains("Unknown error"));
        EXPECT_EQ(env.read("Base.sgbd"), c.fichierEcrit ? Nouveau : Courant);
        if (c.etape != EtapeEcriture::SynchroDossier) {
            EXPECT_EQ(env.read("Base.sgbd.bak"), Ancien);
        }
        EXPECT_TRUE(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).isEmpty());
    }
}

TEST_F(Sauvegarde, SeulUnFichierOrdinaireEstRemplace)
{
    const QByteArray fifo = QFile::encodeName(env.file("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", QFile::encodeName(env.file("lien-fifo")).constData()), 0);
    QDir().mkpath(env.file("dossier"));
    QStringList speciaux = { "fifo", "lien-fifo", "dossier" };
    // A device node where the rights allow making one.
    if (::mknod(QFile::encodeName(env.file("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        speciaux << "null";
    for (const QString &nom : speciaux) {
        SCOPED_TRACE(nom.toStdString());
        const ResultatEcriture r = EcritFichierAtomique(env.file(nom), Nouveau);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.erreur.contains("fichier ordinaire")) << r.erreur.toStdString();
        EXPECT_FALSE(QFileInfo::exists(env.file(nom + ".bak")));
        // The reader refuses it too, without waiting on it.
        Residences residences;
        BaseDonnees base(env.file(nom));
        const ResultatLecture lu = base.Charge(residences);
        EXPECT_FALSE(lu.ok);
        EXPECT_FALSE(base.EcritureAutorisee());
    }
    struct stat st;
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Sauvegarde, ProprietaireEtDroitsGardes)
{
    // Permissions: for every user.
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0604), 0);
    ASSERT_TRUE(EcritFichierAtomique(chemin, Nouveau).ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    // Owner: a file of another user saved by root keeps its owner.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(::chown(QFile::encodeName(chemin).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0640), 0);
    const ResultatEcriture r = EcritFichierAtomique(chemin, Courant);
    ASSERT_TRUE(r.ok) << r.erreur.toStdString();
    EXPECT_TRUE(r.avertissement.isEmpty()) << r.avertissement.toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Where the owner cannot be given back, the save succeeds and says so.
    const Faute faute(EtapeEcriture::Proprietaire, EPERM);
    const ResultatEcriture sansDroit = EcritFichierAtomique(chemin, Nouveau);
    EXPECT_TRUE(sansDroit.ok) << sansDroit.erreur.toStdString();
    EXPECT_TRUE(sansDroit.avertissement.contains("propriétaire")) << sansDroit.avertissement.toStdString();
    EXPECT_EQ(env.read("Base.sgbd"), Nouveau);
}

TEST_F(Sauvegarde, DisqueTropPetitDitSaCause)
{
    const QByteArray gros(256 * 1024, 'x');
    // A file-size limit: the write fails with EFBIG (the signal it would
    // raise is ignored meanwhile). Runs everywhere.
    {
        const ResultatEcriture r = sousLimiteDeTaille([&] { return EcritFichierAtomique(chemin, gros); });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.erreur.contains("dépasse la taille permise")) << r.erreur.toStdString();
        EXPECT_EQ(env.read("Base.sgbd"), Courant);
        EXPECT_TRUE(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).isEmpty());
    }
    // A really full disk: a small tmpfs, where the rights allow mounting one.
    QTemporaryDir point;
    const QByteArray montage = QFile::encodeName(point.path());
    if (::mount("tmpfs", montage.constData(), "tmpfs", 0, "size=128k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs CAP_SYS_ADMIN: the file-size limit above stands for it";
    const QString petit = point.path() + "/Base.sgbd";
    ASSERT_TRUE(EcritFichierAtomique(petit, Courant).ok);
    const ResultatEcriture r = EcritFichierAtomique(petit, gros);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erreur.contains("le disque est plein")) << r.erreur.toStdString();
    QFile f(petit);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Courant);
    f.close();
    EXPECT_TRUE(restes(point.path(), { "Base.sgbd" }).isEmpty());
    ::umount(montage.constData());
}

// A save killed at each step leaves the old or the new file whole, and the
// next save removes what the killed one left. sansLiens plays a file system
// without hard links (FAT, some network shares).
int etapeTuee = -1;
bool sansLiens = false;

int injecteTest(EtapeEcriture e)
{
    if (int(e) == etapeTuee)
        ::raise(SIGKILL);
    return sansLiens && e == EtapeEcriture::LienPrecedent ? EPERM : 0;
}

void tueA(EtapeEcriture etape, const QString &chemin, const QByteArray &octets)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        etapeTuee = int(etape);
        DefinitInjecteurFaute(injecteTest);
        EcritFichierAtomique(chemin, octets);
        ::_exit(0);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
}

TEST_F(Sauvegarde, LesRestesDUneSauvegardeTueeSontOtes)
{
    const EtapeEcriture etapes[]
        = { EtapeEcriture::Ecriture, EtapeEcriture::Synchro, EtapeEcriture::Fermeture, EtapeEcriture::LienPrecedent,
              EtapeEcriture::RenommeFichier, EtapeEcriture::RenommeSauvegarde, EtapeEcriture::SynchroDossier };
    // With hard links, and as on FAT or a network share without them (the
    // backup is then a full copy, the largest leftover).
    for (const bool liens : { true, false }) {
        for (const EtapeEcriture etape : etapes) {
            SCOPED_TRACE(::testing::Message() << "links " << liens << " step " << int(etape));
            env.write("Base.sgbd", Courant);
            env.write("Base.sgbd.bak", Ancien);
            if (!liens && etape == EtapeEcriture::LienPrecedent)
                continue;
            const QByteArray gros = Nouveau + QByteArray(100000, ' ');
            sansLiens = !liens;
            tueA(etape, chemin, gros);
            const QByteArray apres = env.read("Base.sgbd");
            EXPECT_TRUE(apres == Courant || apres == gros);
            DefinitInjecteurFaute(sansLiens ? injecteTest : nullptr);
            const ResultatEcriture r = EcritFichierAtomique(chemin, Nouveau);
            DefinitInjecteurFaute(nullptr);
            sansLiens = false;
            ASSERT_TRUE(r.ok) << r.erreur.toStdString();
            EXPECT_EQ(env.read("Base.sgbd"), Nouveau);
            EXPECT_TRUE(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).isEmpty())
                << restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }).join(' ').toStdString();
        }
    }
    // What a save still running elsewhere writes is left alone; the name an
    // older version used for its backup copy is removed.
    env.write("Base.sgbd.tmp-1-1", "en cours");
    env.write("Base.sgbd.bak.tmp", "ancienne version");
    // Names that merely look alike are the installer's own files.
    env.write("Base.sgbd.tmp-999999-copie", "a moi");
    ASSERT_TRUE(EcritFichierAtomique(chemin, Courant).ok);
    EXPECT_EQ(restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" }),
        QStringList({ "Base.sgbd.tmp-1-1", "Base.sgbd.tmp-999999-copie" }));
}

// The save of older builds (QSaveFile) used Base.sgbd.XXXXXX, six random
// letters and digits, with the final file's mode and a whole database in
// it: nothing tells such a leftover from the installer's own copy named
// alike, so the save leaves both alone (a copy deleted is data lost; a
// leftover only takes room).
TEST_F(Sauvegarde, LesNomsDeLAncienneSauvegardeSontLaisses)
{
    const QStringList autres = { "Base.sgbd.Ab3xYz", "Base.sgbd.backup", "Base.sgbd.201205", "Base.sgbd.zZ9aQ1" };
    for (const QString &nom : autres)
        env.write(nom, Courant);
    ASSERT_TRUE(EcritFichierAtomique(chemin, Nouveau).ok);
    QStringList restants = restes(env.path(), { "Base.sgbd", "Base.sgbd.bak" });
    restants.sort();
    QStringList attendus = autres;
    attendus.sort();
    EXPECT_EQ(restants, attendus);
    for (const QString &nom : autres)
        EXPECT_EQ(env.read(nom), Courant) << nom.toStdString();
}

// Three saves on a real FAT file system (no hard links, no owners): an image
// mounted through a loop device where the kernel allows it, else through
// FUSE (fusefat), which needs no loop device.
class MontageFat {
public:
    // Mounts image on point; false with the reasons when neither way works.
    bool monte(const QString &image, const QString &point, std::string *raisons)
    {
        m_point = point;
        if (::geteuid() == 0) {
            QProcess mount;
            mount.start("mount", { "-o", "loop", image, point });
            if (mount.waitForFinished(30000) && mount.exitCode() == 0) {
                m_fuse = false;
                return true;
            }
            *raisons += "loop mount: " + mount.readAllStandardError().trimmed().toStdString() + "; ";
        }
        if (!QFileInfo::exists("/dev/fuse")) {
            *raisons += "no /dev/fuse";
            return false;
        }
        QProcess fusefat;
        // The daemon keeps writing after the mount: its output goes nowhere.
        fusefat.setStandardOutputFile(QProcess::nullDevice());
        fusefat.setStandardErrorFile(QProcess::nullDevice());
        fusefat.start("fusefat", { "-o", "rw+", image, point });
        if (!fusefat.waitForFinished(30000) || fusefat.exitStatus() != QProcess::NormalExit
            || fusefat.exitCode() != 0) {
            *raisons += "fusefat: " + fusefat.errorString().toStdString();
            return false;
        }
        m_fuse = true;
        return true;
    }
    ~MontageFat()
    {
        if (m_point.isEmpty())
            return;
        QProcess umount;
        if (m_fuse)
            umount.start("fusermount", { "-u", m_point });
        else
            umount.start("umount", { m_point });
        umount.waitForFinished(30000);
    }

private:
    QString m_point;
    bool m_fuse = false;
};

TEST_F(Sauvegarde, SurUnDisqueFat)
{
    const QString image = env.file("fat.img");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(4 * 1024 * 1024));
    }
    QProcess mkfs;
    mkfs.start("mkfs.vfat", { image });
    if (!mkfs.waitForFinished(30000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0)
        GTEST_SKIP() << "mkfs.vfat (dosfstools) is not available";
    const QString point = env.file("fat");
    QDir().mkpath(point);
    MontageFat montage;
    std::string raisons;
    if (!montage.monte(image, point, &raisons))
        GTEST_SKIP() << "no FAT image could be mounted here (" << raisons
                     << "); the test above plays a file system without hard links";
    // Really without hard links, or the test proves nothing.
    {
        QFile essai(point + "/essai");
        ASSERT_TRUE(essai.open(QIODevice::WriteOnly));
    }
    ASSERT_NE(
        ::link(QFile::encodeName(point + "/essai").constData(), QFile::encodeName(point + "/lien").constData()), 0);
    ASSERT_TRUE(QFile::remove(point + "/essai"));
    const QString base = point + "/Base.sgbd";
    for (const QByteArray &octets : { Ancien, Courant, Nouveau }) {
        const ResultatEcriture r = EcritFichierAtomique(base, octets);
        EXPECT_TRUE(r.ok) << r.erreur.toStdString();
        EXPECT_TRUE(r.avertissement.isEmpty()) << r.avertissement.toStdString();
    }
    // A save killed after its backup copy was made: the next one clears it.
    tueA(EtapeEcriture::RenommeFichier, base, Ancien);
    EXPECT_TRUE(EcritFichierAtomique(base, Nouveau).ok);
    QFile f(base), bak(base + ".bak");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Nouveau);
    EXPECT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), Nouveau);
    f.close();
    bak.close();
    // FAT names are case-insensitive and short-name-mangled; only ours remain.
    EXPECT_EQ(QDir(point).entryList(QDir::Files).size(), 2)
        << QDir(point).entryList(QDir::Files).join(' ').toStdString();
}
} // namespace
