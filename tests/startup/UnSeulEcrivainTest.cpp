// One writer per data folder, whoever the processes are and whatever each
// takes as its temporary folder: the program, the writing commands of
// dorvane-cli and dorvane-server, each a real process with a TMPDIR of its
// own, never write one database together, and a holder that dies leaves
// the way free.
#include "demo/DemoInstallation.h"
#include "model/BaseFichier.h"
#include "startup/SingleInstance.h"
#include "startup/VerrouBase.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#include <csignal>
#include <sys/stat.h>

namespace {
const QString Bin = QStringLiteral(DORVANE_BINARY_DIR "/bin/");

struct Sortie {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A process of this build with a temporary folder of its own.
class Processus {
public:
    Processus(const QString &programme, const QStringList &args)
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert("QT_QPA_PLATFORM", "offscreen");
        environnement.insert("TMPDIR", m_tmp.path());
        m_p.setProcessEnvironment(environnement);
        m_p.start(Bin + programme, args);
    }
    ~Processus()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    qint64 pid() const { return m_p.processId(); }
    // Ends it as a crash would: nothing of its own runs on the way out.
    void tue()
    {
        m_p.kill();
        m_p.waitForFinished();
    }
    Sortie fin()
    {
        if (!m_p.waitForFinished(60000)) {
            ADD_FAILURE() << "the process did not end";
            tue();
            return {};
        }
        return { m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1, m_p.readAllStandardOutput(),
            m_p.readAllStandardError() };
    }
    QProcess &process() { return m_p; }

private:
    QTemporaryDir m_tmp;
    QProcess m_p;
};

Sortie execute(const QString &programme, const QStringList &args)
{
    return Processus(programme, args).fin();
}

// Does the process hold the lock on the file? The system's table of locks
// (/proc/locks: "1: FLOCK  ADVISORY  WRITE <pid> <maj>:<min>:<inode> 0 EOF";
// a lock waited for reads "1: -> FLOCK ...").
bool detient(qint64 pid, const QString &fichier)
{
    struct stat st { };
    if (::stat(QFile::encodeName(fichier).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &ligne : locks.readAll().split('\n')) {
        const QList<QByteArray> mots = ligne.simplified().split(' ');
        if (mots.size() < 6 || mots.at(1) == "->")
            continue;
        if (mots.at(4).toLongLong() == pid && mots.at(5).split(':').value(2).toULongLong() == quint64(st.st_ino))
            return true;
    }
    return false;
}

// Waits until the process holds the data folder's lock (it takes it at its
// start); false when it ended first or never took it.
bool attendsVerrou(Processus &p, const QString &dossier)
{
    const QString fichier = SingleInstance::lockFile(dossier);
    QDeadlineTimer limite(60000);
    while (!detient(p.pid(), fichier)) {
        if (p.process().state() == QProcess::NotRunning || limite.hasExpired())
            return false;
        p.process().waitForFinished(10);
    }
    return true;
}

// A process stopped where it is (SIGSTOP): what it holds stays held.
void arrete(Processus &p)
{
    ::kill(pid_t(p.pid()), SIGSTOP);
}

class UnSeulEcrivain : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString erreur;
        ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur)) << erreur.toStdString();
        // No programmer search on the machine's ports; a modem on a port
        // where nothing answers.
        env.write("Dorvane.ini",
            QStringLiteral("[Ports]\nDetection=NON\nCOM1=%1\n[Modems]\nBureau=COM1\n[Serveur]\nModem=Bureau\n")
                .arg(env.file("nothing-here"))
                .toUtf8());
        autre = env.file("autre.sgbd");
        ASSERT_TRUE(EcritBase(autre, Residences()).ok);
    }

    // A writing command: replaces the data folder's database.
    Sortie ecrit() { return execute("dorvane-cli", { "db", "convert", autre, env.file("Base.sgbd") }); }
    void verifieRefus(const Sortie &s, const QByteArray &base)
    {
        EXPECT_EQ(s.code, 1);
        EXPECT_TRUE(s.err.contains("is in use")) << s.err.constData();
        EXPECT_EQ(env.read("Base.sgbd"), base);
    }

    TestEnvironment env;
    QString autre;
};

TEST_F(UnSeulEcrivain, LeProgrammeEtUneCommande)
{
    const QByteArray base = env.read("Base.sgbd");
    Processus programme("dorvane", { "--data-dir", env.path() });
    ASSERT_TRUE(attendsVerrou(programme, env.path())) << programme.fin().err.constData();

    verifieRefus(ecrit(), base);

    // Gone without a word: the system frees the lock, the next writer goes.
    programme.tue();
    const Sortie s = ecrit();
    EXPECT_EQ(s.code, 0) << s.err.constData();
    EXPECT_NE(env.read("Base.sgbd"), base);
}

TEST_F(UnSeulEcrivain, DeuxCommandesEtLeProgrammeDerriere)
{
    const QByteArray base = env.read("Base.sgbd");
    // A remote update holds the database for its whole session (its first
    // call waits, then the modem does not answer); stopped while it holds it.
    Processus miseAJour("dorvane-cli",
        { "remote", "update", "--db", env.file("Base.sgbd"), "--residence", "Parc des Érables", "--unit",
            "Interphone rue", "--modem", "Bureau", "--data-dir", env.path() });
    ASSERT_TRUE(attendsVerrou(miseAJour, env.path())) << miseAJour.fin().err.constData();
    arrete(miseAJour);
    ASSERT_TRUE(detient(miseAJour.pid(), SingleInstance::lockFile(env.path())));

    verifieRefus(ecrit(), base);
    // The program refuses to start as a second copy and touches nothing.
    const Sortie p = execute("dorvane", { "--data-dir", env.path(), "--measure-start" });
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(p.err.contains("déjà en cours d'exécution")) << p.err.constData();
    EXPECT_EQ(env.read("Base.sgbd"), base);

    miseAJour.tue();
    const Sortie s = ecrit();
    EXPECT_EQ(s.code, 0) << s.err.constData();
}

TEST_F(UnSeulEcrivain, DeuxServeurs)
{
    Processus premier("dorvane-server", { "--data-dir", env.path() });
    ASSERT_TRUE(attendsVerrou(premier, env.path())) << premier.fin().err.constData();

    const Sortie second = execute("dorvane-server", { "--data-dir", env.path(), "--once" });
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(second.err.contains("another copy already works")) << second.err.constData();
    EXPECT_TRUE(second.out.isEmpty()) << second.out.constData();

    premier.process().terminate();
    EXPECT_EQ(premier.fin().code, 0);
    const Sortie apres = execute("dorvane-server", { "--data-dir", env.path(), "--once" });
    EXPECT_EQ(apres.code, 0) << apres.err.constData();
}

// A database named through links or with ".." is the database of the folder
// it lies in: that folder's lock, taken once by the command however the
// name spells it.
TEST(VerrouBase, UnDossierSousChaqueNomUnSeulVerrou)
{
    TestEnvironment env;
    QDir().mkpath(env.file("F/sous"));
    env.write("F/base.sgbd", "v1.2.1\r\n");
    ASSERT_TRUE(QFile::link("sous/../base.sgbd", env.file("F/Base.sgbd")));
    ASSERT_TRUE(QFile::link(env.file("F"), env.file("L")));
    for (const char *nom : { "F/Base.sgbd", "L/Base.sgbd", "F/sous/../Base.sgbd" }) {
        SCOPED_TRACE(nom);
        {
            VerrouBase commande(env.file(nom));
            ASSERT_TRUE(commande.prend());
            EXPECT_FALSE(SingleInstance(env.file("F")).acquire());
            EXPECT_FALSE(VerrouBase(env.file("L/base.sgbd")).prend());
        }
        EXPECT_TRUE(SingleInstance(env.file("L")).acquire());
    }
}
} // namespace
