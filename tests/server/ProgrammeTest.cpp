// dorvane-server --once end to end: a work folder in the spool, the
// simulator's voice modem and telephone-line unit at the other end; the
// unit comes out equal to the database, the status file says "Fini", the
// follow-up log tells the story and the folder is gone.
#include "remote/LigneRTCSimulee.h"

#include "model/CJournal.h"
#include "remote/FichiersMaj.h"
#include "support/ServeursLocaux.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rtc_test;

namespace {
// The update number written into each descriptor; the server names the status file
// Etat/<number>.etat after it.
const char NumeroMaj[] = "0303201107453456";

class server_program_test : public ::testing::Test {
protected:
    // Every test needs the simulator running, because the server's sessions dial through it.
    void SetUp() override { ASSERT_TRUE(ligne.sim.started) << qPrintable(ligne.sim.error()); }

    // Runs dorvane-server on the test's data folder; its standard output.
    QString lance(const QStringList &arguments, int *code)
    {
        // Merged channels, so the returned text holds both standard output and standard error.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(DORVANE_BINARY_DIR "/bin/dorvane-server", arguments);
        // It waits up to 100 s. If the server has not ended by then, it is killed and the test is
        // marked failed, but the output read so far is still returned.
        if (!p.waitForFinished(100000)) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "dorvane-server did not end";
        }
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // If the process crashed or was killed, the exit code is reported as -1, so a code of 0
        // always means a normal exit.
        return QString::fromUtf8(p.readAll());
    }

    // LigneSimulee writes Dorvane.ini into the data folder with the [Serveur] section below. The
    // tests read that file back and append to it, and zero pauses keep each session from waiting.
    TestEnvironment env;
    LigneSimulee ligne { env,
        QStringLiteral("[Serveur]\nModem=Bureau\nPauseAppel=0\nPauseCommande=0\nPauseConnexion=0\n") };
};
} // namespace

TEST_F(server_program_test, OnceUpdatesTheUnitAndWritesFini)
{
    auto centrale = uniteRTC(40);
    // The simulated unit starts from a card of the unit before the key is added, so its tables are
    // the "avant" ones.
    ASSERT_TRUE(
        ligne.sim(QStringLiteral("pstn %1 %2 card %3").arg(Tel, MotDePasse, ligne.carte(*centrale, "carte.bin"))));
    const QString avant = ligne.tables(Tel);
    CCleVirdel nouvelle;
    nouvelle.SetSerie("0000ABCD");
    centrale->GetAppart(1)->AjouteVirdel(std::move(nouvelle));
    centrale->GetJournal()->Ajout(CAction(OpAjoutCle, "0000ABCD"));
    // The work folder is named after the unit's telephone number, and the descriptor carries the
    // unit name, the number and the update number.
    ecritDossier(env.file("Spool/" + Tel), *centrale, EcritDescripteur({ "Hall", Tel, NumeroMaj }));

    int code = -1;
    const QString sortie = lance({ "--once", "--data-dir", env.path() }, &code);
    EXPECT_EQ(code, 0) << qPrintable(sortie);

    // The tables must both change and match a unit loaded from a card, so a session that sends
    // nothing fails here.
    EXPECT_NE(ligne.tables(Tel), avant);
    EXPECT_EQ(ligne.tables(Tel), ligne.attendu(*centrale));
    const std::optional<EtatMaj> etat = LitEtatMaj(env.read(QStringLiteral("Etat/%1.etat").arg(NumeroMaj)));
    ASSERT_TRUE(etat);
    EXPECT_EQ(etat->etat.toUpper(), "FINI");
    // 41 is the unit built by uniteRTC(40) plus the key 0000ABCD.
    EXPECT_EQ(etat->nbCle, 41);
    // After a successful session, the folder is gone from both the spool and the work folder.
    EXPECT_FALSE(QFileInfo::exists(env.file("Spool/" + Tel)));
    EXPECT_FALSE(QFileInfo::exists(env.file("Travail/" + Tel)));

    // The follow-up log is read as Latin-1 with CRLF line ends. One session gives exactly three
    // entries: received, started and ended.
    const QStringList suivi = QString::fromLatin1(env.read("suivi.txt")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(suivi.size(), 3) << qPrintable(suivi.join('\n'));
    EXPECT_TRUE(suivi[0].endsWith(QStringLiteral(" : Mise à jour %1 reçue pour le %2").arg(NumeroMaj, Tel)));
    EXPECT_TRUE(suivi[1].endsWith(QStringLiteral(" : Début de la mise à jour du ") + Tel));
    EXPECT_TRUE(suivi[2].endsWith(QStringLiteral(" : Fin de la mise à jour du ") + Tel));
    // Each entry starts with a timestamp in the form dd/mm/yyyy hh:mm:ss followed by " : ".
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d : ").match(suivi[0]).hasMatch());
    // The unit's password must appear neither in the server's output nor in the follow-up log.
    EXPECT_FALSE(sortie.contains(MotDePasse));
    EXPECT_FALSE(env.read("suivi.txt").contains(MotDePasse.toLatin1()));
}

TEST_F(server_program_test, FinalFailuresWriteTheirStatusAndMailTheReport)
{
    // The report mail goes to a real SMTP sink on 127.0.0.1.
    ServeursLocaux serveurs(env.file("serveurs"));
    ASSERT_TRUE(serveurs.demarreSmtp()) << qPrintable(serveurs.erreur());
    // An [Internet] section is appended to the existing Dorvane.ini so that the server sends its
    // report to the local SMTP sink.
    env.write("Dorvane.ini",
        env.read("Dorvane.ini")
            + QStringLiteral("[Internet]\nSmtp=%1\nMailDe=serveur@example.org\n"
                             "MailA=support@example.org\n")
                  .arg(serveurs.relaisSmtp())
                  .toUtf8());
    // A unit the database does not hold, and a unit refusing the password.
    auto centrale = uniteRTC(3);
    // The simulated unit at TelReference expects 4321, which is not the password the database
    // holds, so that session is refused.
    ASSERT_TRUE(ligne.sim(QStringLiteral("pstn %1 4321").arg(TelReference)));
    // This descriptor names "Portail", but the unit written into the folder is not named that, so
    // the lookup in the database fails and the status becomes DonneeInvalide.
    ecritDossier(env.file("Spool/" + Tel), *centrale, EcritDescripteur({ "Portail", Tel, "1111" }));
    // The number is changed before the second folder is written, so that folder's database holds
    // the unit at TelReference.
    centrale->SetNumTel(TelReference);
    ecritDossier(env.file("Spool/" + TelReference), *centrale, EcritDescripteur({ "Hall", TelReference, "2222" }));

    int code = -1;
    const QString sortie = lance({ "--once", "--data-dir", env.path() }, &code);
    EXPECT_EQ(code, 0) << qPrintable(sortie);
    EXPECT_EQ(LitEtatMaj(env.read("Etat/1111.etat"))->etat, "DonneeInvalide");
    EXPECT_EQ(LitEtatMaj(env.read("Etat/2222.etat"))->etat, "MDPIncorrect");
    // Both failures are final, so neither folder stays in the spool or the work folder.
    EXPECT_TRUE(QDir(env.file("Travail")).isEmpty());
    EXPECT_TRUE(QDir(env.file("Spool")).isEmpty());

    // Exactly one report mail is expected, and it carries the not-found message. The password
    // refusal is checked in the server's output instead.
    const QStringList mails = serveurs.mails(1, 10000);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("Subject: Infos MAJRTC"));
    EXPECT_TRUE(mails[0].contains("X-Envelope-To: support@example.org"));
    EXPECT_TRUE(mails[0].contains(QStringLiteral("La centrale n'a pas été trouvée dans la base pour le ") + Tel));
    EXPECT_TRUE(sortie.contains(QStringLiteral("Mot de passe incorrect pour le ") + TelReference))
        << qPrintable(sortie);
    EXPECT_FALSE(sortie.contains(MotDePasse));
    EXPECT_FALSE(env.read("suivi.txt").contains(MotDePasse.toLatin1()));
    EXPECT_FALSE(mails[0].contains(MotDePasse));
}

// An upload larger than the server takes (a sparse 2 GB database: nothing
// of it is read) is refused with its status and moved aside with its
// reason; the folder after it in the queue is run in the same pass.
TEST_F(server_program_test, OversizeUploadIsRefusedAndTheQueueGoesOn)
{
    auto centrale = uniteRTC(3);
    ASSERT_TRUE(
        ligne.sim(QStringLiteral("pstn %1 %2 card %3").arg(Tel, MotDePasse, ligne.carte(*centrale, "carte.bin"))));
    const QString grand = QStringLiteral("0111111111");
    ecritDossier(env.file("Spool/" + grand), *centrale, EcritDescripteur({ "Hall", grand, "1111" }));
    QFile base(env.file("Spool/" + grand + "/Base.sgbd"));
    // The file is grown to 2 << 30 = 2147483648 bytes without writing any data, and the reason
    // text must quote that size.
    ASSERT_TRUE(base.resize(qint64(2) << 30));
    // This folder is queued after the oversize one and must still reach Fini in the same pass.
    ecritDossier(env.file("Spool/" + Tel), *centrale, EcritDescripteur({ "Hall", Tel, NumeroMaj }));

    int code = -1;
    const QString sortie = lance({ "--once", "--data-dir", env.path() }, &code);
    EXPECT_EQ(code, 0) << qPrintable(sortie);
    EXPECT_EQ(LitEtatMaj(env.read("Etat/1111.etat"))->etat, "DonneeInvalide");
    EXPECT_EQ(LitEtatMaj(env.read(QStringLiteral("Etat/%1.etat").arg(NumeroMaj)))->etat.toUpper(), "FINI");
    EXPECT_TRUE(QDir(env.file("Spool")).isEmpty());
    EXPECT_TRUE(QDir(env.file("Travail")).isEmpty());
    const QStringList raisons = QDir(env.file("Refuse")).entryList({ "*.raison" }, QDir::Files);
    ASSERT_EQ(raisons.size(), 1);
    const QString raison = QString::fromLatin1(env.read("Refuse/" + raisons[0]));
    EXPECT_TRUE(raison.contains(grand) && raison.contains("2147483648")) << qPrintable(raison);
    // chopped(7) drops ".raison" from the reason file's name, which gives the name of the moved
    // folder; that folder still holds the database.
    EXPECT_TRUE(QFileInfo::exists(env.file("Refuse/" + raisons[0].chopped(7) + "/Base.sgbd")));
}

// A work folder whose session never ends (the server killed on the way, as
// a crash would end it) counts as a failed session each time: after Essais
// of them it is moved aside with "ERRDECOMM", and the folder queued behind
// it is run.
TEST_F(server_program_test, AFolderThatNeverEndsIsMovedAsideAfterItsTries)
{
    auto centrale = uniteRTC(3);
    ASSERT_TRUE(
        ligne.sim(QStringLiteral("pstn %1 %2 card %3").arg(Tel, MotDePasse, ligne.carte(*centrale, "carte.bin"))));
    const QString bloque = QStringLiteral("0111111111");
    ecritDossier(env.file("Spool/" + bloque), *centrale, EcritDescripteur({ "Hall", bloque, "1111" }));
    ecritDossier(env.file("Spool/" + Tel), *centrale, EcritDescripteur({ "Hall", Tel, NumeroMaj }));
    const QByteArray ini = env.read("Dorvane.ini");
    // The first session waits ten minutes before its call: it is killed there.
    env.write("Dorvane.ini", QByteArray(ini).replace("PauseAppel=0", "PauseAppel=600000") + "Essais=2\n");
    // Each pass reads output until the blocked folder's session has started, the server has
    // exited, or 60 s have passed. The server is then killed, which counts as one failed session.
    for (int essai = 1; essai <= 2; ++essai) {
        SCOPED_TRACE(essai);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(DORVANE_BINARY_DIR "/bin/dorvane-server", { "--once", "--data-dir", env.path() });
        QDeadlineTimer limite(60000);
        QByteArray sortie;
        while (!QString::fromUtf8(sortie).contains(QStringLiteral("Début de la mise à jour du ") + bloque)
            && p.state() != QProcess::NotRunning && !limite.hasExpired()) {
            p.waitForReadyRead(100);
            sortie += p.readAll();
        }
        p.kill();
        p.waitForFinished();
        ASSERT_TRUE(QString::fromUtf8(sortie).contains(QStringLiteral("Début de la mise à jour du ") + bloque))
            << sortie.constData();
    }
    // The zero pause is restored but Essais=2 is kept, so the third run finds the folder's tries
    // used up.
    env.write("Dorvane.ini", ini + "Essais=2\n");

    int code = -1;
    const QString sortie = lance({ "--once", "--data-dir", env.path() }, &code);
    EXPECT_EQ(code, 0) << qPrintable(sortie);
    EXPECT_EQ(LitEtatMaj(env.read("Etat/1111.etat"))->etat.toUpper(), "ERRDECOMM");
    EXPECT_EQ(LitEtatMaj(env.read(QStringLiteral("Etat/%1.etat").arg(NumeroMaj)))->etat.toUpper(), "FINI");
    EXPECT_TRUE(QDir(env.file("Travail")).isEmpty());
    const QStringList raisons = QDir(env.file("Refuse")).entryList({ "*.raison" }, QDir::Files);
    ASSERT_EQ(raisons.size(), 1);
    // The reason file records how many sessions were tried.
    EXPECT_TRUE(env.read("Refuse/" + raisons[0]).contains("2 sessions"))
        << env.read("Refuse/" + raisons[0]).constData();
}

TEST_F(server_program_test, HelpVersionAndWrongArguments)
{
    int code = -1;
    // Each lance call overwrites code, so every expectation checks the call just before it.
    EXPECT_TRUE(lance({ "--help" }, &code).contains("--once"));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(lance({ "--version" }, &code).startsWith("dorvane-server v"));
    EXPECT_EQ(code, 0);
    lance({ "--bogus" }, &code);
    EXPECT_EQ(code, 2);
    // No modem set: the server cannot work.
    env.write("autre/Dorvane.ini", "[System]\n");
    lance({ "--once", "--data-dir", env.file("autre") }, &code);
    EXPECT_EQ(code, 1);
}

TEST_F(server_program_test, SigtermEndsTheLoopCleanly)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Without --once the server keeps looping over the spool.
    p.start(DORVANE_BINARY_DIR "/bin/dorvane-server", { "--data-dir", env.path() });
    ASSERT_TRUE(p.waitForStarted(10000));
    QDeadlineTimer limite(20000);
    QByteArray sortie;
    // The loop waits until "spool " appears in the output, which shows the loop is running before
    // SIGTERM is sent, or until 20 s pass or the process ends.
    while (!sortie.contains("spool ") && !limite.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        sortie += p.readAll();
    }
    ASSERT_TRUE(sortie.contains("spool ")) << sortie.constData();
    p.terminate(); // SIGTERM
    const bool fini = p.waitForFinished(20000);
    // A server that ignores SIGTERM is killed so that no process outlives the test, and the
    // assertion below then fails.
    if (!fini) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(fini);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Output still buffered after the exit is added before the stop message is checked.
    EXPECT_TRUE((sortie + p.readAll()).contains("dorvane-server: stopped"));
}
