#include "app/cli/DbCommand.h"

#include "model/BaseFichier.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
const QString Fixtures = QStringLiteral(DORVANE_SOURCE_DIR "/tests/model/fixtures/");

struct Sortie {
    int code;
    QString out;
    QString err;
};

Sortie lance(const QStringList &args)
{
    QString out, err;
    QTextStream sout(&out), serr(&err);
    const int code = DbCommand().run(args, sout, serr);
    sout.flush();
    serr.flush();
    return { code, out, err };
}

class CommandeDb : public ::testing::Test {
protected:
    TestEnvironment env;
};

TEST_F(CommandeDb, CheckCompteEtNeChangeRien)
{
    QDir().mkpath(env.file("RTC"));
    QFile::copy(Fixtures + "v107/Base.sgbd", env.file("Base.sgbd"));
    QFile::copy(Fixtures + "v107/RTC/Tour A.jrl", env.file("RTC/Tour A.jrl"));
    const QStringList avant = QDir(env.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Sortie s = lance({ "check", env.file("Base.sgbd") });
    EXPECT_EQ(s.code, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith("version: v1.0.7\nresidences: 1\nunits: 3\napartments: 0\nkeys: 0\nrecords: 0\n"
                                 "journal operations: 2\n"))
        << s.out.toStdString();
    EXPECT_TRUE(QFile::exists(env.file("RTC/Tour A.jrl")));
    EXPECT_EQ(QDir(env.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), avant);

    const Sortie v102 = lance({ "check", Fixtures + "v102.sgbd" });
    EXPECT_EQ(v102.code, 0);
    EXPECT_TRUE(v102.out.contains("keys: 2\nrecords: 2\n")) << v102.out.toStdString();
}

TEST_F(CommandeDb, CheckDUnFichierEndommage)
{
    const QByteArray octets = "v1.2.1\r\n 1 \r\nR\r\n 7 \r\n";
    env.write("Base.sgbd", octets);
    const Sortie s = lance({ "check", env.file("Base.sgbd") });
    EXPECT_EQ(s.code, 1);
    EXPECT_TRUE(s.out.contains("residences: 1\n"));
    EXPECT_TRUE(s.out.contains("journal operations: 0\nread error: line 4: ")) << s.out.toStdString();
    EXPECT_EQ(env.read("Base.sgbd"), octets);
    EXPECT_EQ(QDir(env.path()).entryList({ "Base.sgbd*" }), QStringList { "Base.sgbd" });
}

TEST_F(CommandeDb, ConvertEcritLaDispositionActuelle)
{
    const Sortie s = lance({ "convert", Fixtures + "v101.sgbd", env.file("out.sgbd") });
    ASSERT_EQ(s.code, 0) << s.err.toStdString();
    Residences relues;
    const ResultatLecture lu = LitBase(env.file("out.sgbd"), relues);
    ASSERT_TRUE(lu.ok);
    EXPECT_EQ(lu.version, "v1.2.1");
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetAppart(1)->GetCle(1)->GetSerie(), "0A1B2C3D");

    // Journals of legacy files are carried inline; the files stay in place.
    QDir().mkpath(env.file("in/RTC"));
    QFile::copy(Fixtures + "v107/Base.sgbd", env.file("in/Base.sgbd"));
    QFile::copy(Fixtures + "v107/RTC/Tour A.jrl", env.file("in/RTC/Tour A.jrl"));
    ASSERT_EQ(lance({ "convert", env.file("in/Base.sgbd"), env.file("out.sgbd") }).code, 0);
    EXPECT_TRUE(QFile::exists(env.file("in/RTC/Tour A.jrl")));
    EXPECT_TRUE(QFile::exists(env.file("out.sgbd.bak")));
    ASSERT_TRUE(LitBase(env.file("out.sgbd"), relues).ok);
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetJournal()->GetIDDorvane(), "MAJ-0042");
}

TEST_F(CommandeDb, ConvertNEcritRienSiLaLectureEchoue)
{
    env.write("in.sgbd", "v1.2.1\r\n 1 \r\nR\r\n");
    env.write("out.sgbd", "ancien");
    const Sortie s = lance({ "convert", env.file("in.sgbd"), env.file("out.sgbd") });
    EXPECT_EQ(s.code, 1);
    EXPECT_TRUE(s.err.contains("not written"));
    EXPECT_EQ(env.read("out.sgbd"), "ancien");
    EXPECT_EQ(lance({ "convert", env.file("absent.sgbd"), env.file("out.sgbd") }).code, 1);
}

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
        const Sortie s = lance(c.args);
        EXPECT_EQ(s.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE((s.out + s.err).contains(c.texte)) << c.args.join(' ').toStdString();
    }
}
} // namespace
