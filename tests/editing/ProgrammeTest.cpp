// The desktop program as a process: `dorvane` reads the database while its
// windows start, then shows the tree (--measure-start ends it there and
// prints when).
#include "demo/DemoInstallation.h"
#include "startup/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Full path of the built desktop program that every test launches.
const QString Programme = QStringLiteral(DORVANE_BINARY_DIR "/bin/dorvane");

struct Sortie {
    // Stays -1 when the run timed out or the process did not exit normally, so it never equals a
    // real exit code.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program on a data folder with --measure-start and waits up to 60 seconds. If it is
// still running, it is killed, the test is marked failed, and a default Sortie is returned.
Sortie demarre(const QString &programme, const QString &dossier)
{
    QProcess p;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windows open without a display.
    environnement.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(environnement);
    p.start(programme, { "--data-dir", dossier, "--measure-start" });
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the program did not end";
        return {};
    }
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
        p.readAllStandardError() };
}

QStringList fichiers(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::Files, QDir::Name);
}

class Programme : public ::testing::Test {
protected:
    TestEnvironment env;
};

TEST_F(Programme, MontreLArbreEtNeReecritPasLaBase)
{
    QString erreur;
    ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur)) << erreur.toStdString();
    // The bytes and the modification time are taken before the run to prove afterwards that the
    // program only read the base.
    const QByteArray avant = env.read("Base.sgbd");
    QProcess cli; // what dorvane-cli reads in it
    cli.start(QStringLiteral(DORVANE_BINARY_DIR "/bin/dorvane-cli"), { "db", "check", env.file("Base.sgbd") });
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QByteArray rapport = cli.readAllStandardOutput();
    // The number starts right after the 12 characters of "residences: " and runs to the end of
    // that line, so "residences: 4\n" gives 4.
    const qsizetype debut = rapport.indexOf("residences: ") + 12;
    const int residencesDuFichier = rapport.mid(debut, rapport.indexOf('\n', debut) - debut).toInt();
    ASSERT_GT(residencesDuFichier, 0) << rapport.constData();
    const QDateTime modifiee = QFileInfo(env.file("Base.sgbd")).lastModified();

    const Sortie s = demarre(::Programme, env.path());
    EXPECT_EQ(s.code, 0) << s.err.constData();
    // Whitespace is collapsed and commas are dropped so the line splits into eight words. Words
    // 0–1 read "painted at", words 2 and 5 are times, and word 7 is the tree's residence count.
    const QList<QByteArray> mots = s.out.simplified().replace(',', "").split(' ');
    ASSERT_EQ(mots.size(), 8) << s.out.constData();
    EXPECT_EQ(mots.at(0) + ' ' + mots.at(1), "painted at");
    EXPECT_GT(mots.at(2).toDouble(), 0);
    EXPECT_GT(mots.at(5).toDouble(), 0);
    // the tree the program's read made, in the windows' hands
    EXPECT_EQ(mots.at(7).toInt(), residencesDuFichier);
    EXPECT_EQ(env.read("Base.sgbd"), avant);
    EXPECT_EQ(QFileInfo(env.file("Base.sgbd")).lastModified(), modifiee);
    EXPECT_FALSE(QFileInfo::exists(env.file("Base.sgbd.bak")));
}

TEST_F(Programme, UneBaseEndommageeEstSignaleeEtGardee)
{
    const QByteArray abimee = "v1.2.1\r\n 1 \r\nR\r\n";
    env.write("Base.sgbd", abimee);
    const Sortie s = demarre(::Programme, env.path());
    EXPECT_EQ(s.code, 3) << "a measured start ends with 3 when a box was shown";
    EXPECT_TRUE(s.err.contains("message: ")) << s.err.constData();
    bool gardee = false;
    // The base counts as kept aside when some other file in the folder holds exactly the damaged
    // bytes.
    for (const QString &nom : fichiers(env.path()))
        gardee = gardee || (nom != "Base.sgbd" && env.read(nom) == abimee);
    EXPECT_TRUE(gardee) << "files: " << fichiers(env.path()).join(", ").toStdString();
}

TEST_F(Programme, UneSecondeCopieNeLitRien)
{
    env.write("Base.sgbd", "v1.2.1\r\n 1 \r\nR\r\n"); // damaged: a read would copy it aside
    // Holding the instance lock first makes the launched program a second copy.
    SingleInstance premiere(env.path());
    ASSERT_TRUE(premiere.acquire());
    const QStringList avant = fichiers(env.path());

    const Sortie s = demarre(::Programme, env.path());
    EXPECT_EQ(s.code, 0);
    EXPECT_TRUE(s.err.contains("déjà en cours d'exécution")) << s.err.constData();
    EXPECT_TRUE(s.out.isEmpty());
    // An unchanged file list shows that the damaged base was never read, since reading it would
    // have copied it aside.
    EXPECT_EQ(fichiers(env.path()), avant);
}

} // namespace
