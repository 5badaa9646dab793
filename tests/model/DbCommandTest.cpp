/*
 * Drives the db subcommand of the command-line tool in process through LanceCli, and once as a
 * separate dorvane-cli process. The inputs are fixture files and files written into the test
 * folder. check must report counts without touching anything, convert must write the current
 * layout with a .bak or write nothing on failure, and convert must refuse a database held by a
 * running program. File names that are not UTF-8 must survive as bytes, a full standard output
 * must fail, and usage errors must exit 2.
 */
#include "app/cli/DbCommand.h"

#include "model/BaseFichier.h"
#include "startup/NomsFichiers.h"
#include "startup/SingleInstance.h"
#include "support/LanceCli.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The trailing slash lets fixture names be appended directly.
const QString Fixtures = QStringLiteral(DORVANE_SOURCE_DIR "/tests/model/fixtures/");

// Runs DbCommand with the given arguments and returns its exit status together with the captured
// standard output and error.
CliRun lance(const QStringList &args)
{
    return LanceCli(DbCommand(), args);
}

class CommandeDb : public ::testing::Test {
protected:
    TestEnvironment env;
};

// The counts are printed in a fixed order. The journal operations come from the .jrl file next to
// the v107 base. Comparing the folder listing before and after proves that check creates no backup
// or other file.
TEST_F(CommandeDb, CheckCompteEtNeChangeRien)
{
    QDir().mkpath(env.file("RTC"));
    QFile::copy(Fixtures + "v107/Base.sgbd", env.file("Base.sgbd"));
    QFile::copy(Fixtures + "v107/RTC/Tour A.jrl", env.file("RTC/Tour A.jrl"));
    const QStringList avant = QDir(env.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const CliRun s = lance({ "check", env.file("Base.sgbd") });
    EXPECT_EQ(s.status, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith("version: v1.0.7\nresidences: 1\nunits: 3\napartments: 0\nkeys: 0\nrecords: 0\n"
                                 "journal operations: 2\n"))
        << s.out.toStdString();
    EXPECT_TRUE(QFile::exists(env.file("RTC/Tour A.jrl")));
    EXPECT_EQ(QDir(env.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), avant);

    const CliRun v102 = lance({ "check", Fixtures + "v102.sgbd" });
    EXPECT_EQ(v102.status, 0);
    EXPECT_TRUE(v102.out.contains("keys: 2\nrecords: 2\n")) << v102.out.toStdString();
}

TEST_F(CommandeDb, CheckDUnFichierEndommage)
{
    // The base stops right after a count line. check prints what it read so far, names the failing
    // line and exits 1, without changing the file or creating any "Base.sgbd*" sibling.
    const QByteArray octets = "v1.2.1\r\n 1 \r\nR\r\n 7 \r\n";
    env.write("Base.sgbd", octets);
    const CliRun s = lance({ "check", env.file("Base.sgbd") });
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(s.out.contains("residences: 1\n"));
    EXPECT_TRUE(s.out.contains("journal operations: 0\nread error: line 4: ")) << s.out.toStdString();
    EXPECT_EQ(env.read("Base.sgbd"), octets);
    EXPECT_EQ(QDir(env.path()).entryList({ "Base.sgbd*" }), QStringList { "Base.sgbd" });
}

TEST_F(CommandeDb, ConvertEcritLaDispositionActuelle)
{
    // A v101 input is written in the v1.2.1 layout, and rereading it with LitBase keeps the key
    // serial.
    const CliRun s = lance({ "convert", Fixtures + "v101.sgbd", env.file("out.sgbd") });
    ASSERT_EQ(s.status, 0) << s.err.toStdString();
    Residences relues;
    const ResultatLecture lu = LitBase(env.file("out.sgbd"), relues);
    ASSERT_TRUE(lu.ok);
    EXPECT_EQ(lu.version, "v1.2.1");
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetAppart(1)->GetCle(1)->GetSerie(), "0A1B2C3D");

    // Journals of legacy files are carried inline; the files stay in place.
    QDir().mkpath(env.file("in/RTC"));
    QFile::copy(Fixtures + "v107/Base.sgbd", env.file("in/Base.sgbd"));
    QFile::copy(Fixtures + "v107/RTC/Tour A.jrl", env.file("in/RTC/Tour A.jrl"));
    ASSERT_EQ(lance({ "convert", env.file("in/Base.sgbd"), env.file("out.sgbd") }).status, 0);
    EXPECT_TRUE(QFile::exists(env.file("in/RTC/Tour A.jrl")));
    // out.sgbd already exists from the first convert, so this second write leaves a .bak beside
    // it.
    EXPECT_TRUE(QFile::exists(env.file("out.sgbd.bak")));
    ASSERT_TRUE(LitBase(env.file("out.sgbd"), relues).ok);
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetJournal()->GetIDDorvane(), "MAJ-0042");
}

TEST_F(CommandeDb, ConvertNEcritRienSiLaLectureEchoue)
{
    // The input ends right after the residence name, so reading fails. out.sgbd must keep its old
    // bytes, and a missing input also exits 1.
    env.write("in.sgbd", "v1.2.1\r\n 1 \r\nR\r\n");
    env.write("out.sgbd", "ancien");
    const CliRun s = lance({ "convert", env.file("in.sgbd"), env.file("out.sgbd") });
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(s.err.contains("not written"));
    EXPECT_EQ(env.read("out.sgbd"), "ancien");
    EXPECT_EQ(lance({ "convert", env.file("absent.sgbd"), env.file("out.sgbd") }).status, 1);
}

TEST_F(CommandeDb, ConvertRefuseTantQueLeProgrammeTientLaBase)
{
    env.write("Base.sgbd", "v1.2.1\r\n 0 \r\nOuverte\r\n");
    const QString entree = Fixtures + "v101.sgbd";
    {
        // Holding SingleInstance on the data folder stands for the program running there.
        SingleInstance programme(env.path()); // the program on this data folder
        ASSERT_TRUE(programme.acquire());
        // The held base is refused under another case spelling and through a "./" path. It is also
        // refused below through a symbolic link, and the file stays unchanged with no .bak. Other
        // files in that folder can still be written.
        for (const QString &sortie : { env.file("Base.sgbd"), env.file("BASE.SGBD"), env.path() + "/./Base.sgbd" }) {
            const CliRun s = lance({ "convert", entree, sortie });
            EXPECT_EQ(s.status, 1);
            EXPECT_TRUE(s.err.contains("in use")) << s.err.toStdString();
        }
        // Through a symbolic link to it, from another folder.
        QDir().mkpath(env.file("ailleurs"));
        ASSERT_EQ(::symlink(QFile::encodeName(env.file("Base.sgbd")).constData(),
                      QFile::encodeName(env.file("ailleurs/lien.sgbd")).constData()),
            0);
        EXPECT_EQ(lance({ "convert", entree, env.file("ailleurs/lien.sgbd") }).status, 1);
        EXPECT_EQ(env.read("Base.sgbd"), "v1.2.1\r\n 0 \r\nOuverte\r\n");
        EXPECT_FALSE(QFile::exists(env.file("Base.sgbd.bak")));
        // Other files of the folder are no database of the program.
        EXPECT_EQ(lance({ "convert", entree, env.file("copie.sgbd") }).status, 0);
    }
    // Once the program has ended, the same command writes.
    const CliRun s = lance({ "convert", entree, env.file("Base.sgbd") });
    // Once the instance is released at the end of the scope, convert overwrites Base.sgbd and
    // keeps a .bak.
    EXPECT_EQ(s.status, 0) << s.err.toStdString();
    EXPECT_TRUE(QFile::exists(env.file("Base.sgbd.bak")));
}

TEST_F(CommandeDb, UnNomQuiNEstPasDeLUtf8EstLuEtEcritTelQuel)
{
    const QByteArray dossier = QFile::encodeName(env.path());
    const QByteArray entree = dossier
        + "/entr\xe9"
          "e.sgbd"; // Latin-1, as on an old USB stick
    const QByteArray sortie = dossier + "/sorti\xe9.sgbd";
    const QByteArray octets = "v1.2.1\r\n 0 \r\nR\r\n";
    // The file is created with raw POSIX calls so that its name is exactly these bytes. O_EXCL
    // makes the test fail if the file already exists.
    const int fd = ::open(entree.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, octets.constData(), size_t(octets.size())), octets.size());
    ::close(fd);

    const CliRun check = lance({ "check", NomDepuisNatif(entree) });
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("residences: 1")) << check.out.toStdString();
    const CliRun convert = lance({ "convert", NomDepuisNatif(entree), NomDepuisNatif(sortie) });
    EXPECT_EQ(convert.status, 0) << convert.err.toStdString();
    struct stat st;
    EXPECT_EQ(::stat(sortie.constData(), &st), 0);
    // Nothing else was made under another spelling of the name.
    QList<QByteArray> noms;
    // Reading the folder at byte level shows that check and convert left exactly the two
    // byte-spelled names, with no re-encoded twin.
    if (DIR *d = ::opendir(dossier.constData())) {
        while (const dirent *e = ::readdir(d))
            if (e->d_name[0] != '.')
                noms << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms,
        QList<QByteArray>({ "entr\xe9"
                            "e.sgbd",
            "sorti\xe9.sgbd" }));
}

// NomDepuisNatif followed by NomNatif must give back every byte string, whether valid UTF-8,
// Latin-1 or malformed sequences of several kinds. Valid UTF-8 decodes as ordinary text.
TEST(NomsFichiers, AllerRetourSansPerte)
{
    const QByteArray cas[] = { "simple.sgbd", "R\xc3\xa9sidence.sgbd", "latin\xe9.sgbd", "\xff\xfe", "\xc3",
        "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf", "emoji \xf0\x9f\x94\x91" };
    for (const QByteArray &octets : cas) {
        EXPECT_EQ(NomNatif(NomDepuisNatif(octets)), octets) << octets.toHex().toStdString();
        // Valid UTF-8 reads as the text it is.
        if (QString::fromUtf8(octets).toUtf8() == octets) {
            EXPECT_EQ(NomDepuisNatif(octets), QString::fromUtf8(octets));
        }
    }
    // A byte that cannot be decoded maps to 0xDC00 plus the byte, so 0xE9 becomes U+DCE9.
    EXPECT_EQ(NomDepuisNatif("a\xe9"), QString("a") + QChar(0xDCE9));
}

TEST_F(CommandeDb, UneSortieStandardPleineEstUnEchec)
{
    env.write("Base.sgbd", "v1.2.1\r\n 0 \r\nR\r\n");
    QProcess cli;
    // Writes to /dev/full fail, so the tool must notice the failed output, exit non-zero and say
    // so on standard error. The same command with output discarded exits 0.
    cli.setStandardOutputFile("/dev/full");
    cli.start(DORVANE_BINARY_DIR "/bin/dorvane-cli", { "db", "check", env.file("Base.sgbd") });
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(cli.exitCode(), 0);
    EXPECT_TRUE(cli.readAllStandardError().contains("standard output could not be written"));

    QProcess ok;
    ok.setStandardOutputFile(QProcess::nullDevice());
    ok.start(DORVANE_BINARY_DIR "/bin/dorvane-cli", { "db", "check", env.file("Base.sgbd") });
    ASSERT_TRUE(ok.waitForFinished(30000));
    EXPECT_EQ(ok.exitCode(), 0);
}

// Help requests exit 0 and usage errors exit 2, each with a message naming the problem.
TEST_F(CommandeDb, AideEtErreursDUsage)
{
    struct Cas {
        QStringList args;
        int code;
        const char *texte;
    };
    const Cas cas[] = {
        { { "--help" }, 0, "check FILE" },
        { { "check", "--help" }, 0, "journal operations: <n>" },
        { { "convert", "--help" }, 0, "Usage: dorvane-cli db convert" },
        { {}, 2, "Usage: dorvane-cli db" },
        { { "repair" }, 2, "unknown command 'repair'" },
        { { "check" }, 2, "one FILE expected" },
        { { "check", "a", "b" }, 2, "one FILE expected" },
        { { "convert", "a" }, 2, "IN and OUT expected" },
        { { "check", "--bogus", "a" }, 2, "unknown option '--bogus'" },
        { { "check", "--code-page" }, 2, "--code-page needs a number" },
    };
    for (const Cas &c : cas) {
        const CliRun s = lance(c.args);
        EXPECT_EQ(s.status, c.code) << c.args.join(' ').toStdString();
        // The message may go to either stream, so the two are searched together.
        EXPECT_TRUE((s.out + s.err).contains(c.texte)) << c.args.join(' ').toStdString();
    }
}
} // namespace
