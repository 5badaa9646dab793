// The whole internet update once: the program uploads the unit's residence
// to a real FTP server, dorvane-server takes the work folder from the
// upload account's root, calls the simulated unit through the simulated
// voice modem and writes the status where the status account reads it,
// then the program fetches "Fini", stamps the unit's journal and clears
// its update number.
#include "remote/LigneRTCSimulee.h"

#include "model/CJournal.h"
#include "remote/MajInternet.h"
#include "support/PageCompte.h"
#include "support/ServeursLocaux.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace rtc_test;

namespace {
class server_internet_chain_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ligne.sim.started) << qPrintable(ligne.sim.error());
        QDir().mkpath(env.file("serveurs"));
    }

    ContexteInternet contexte()
    {
        ContexteInternet ctx;
        ctx.parametres.compte = serveurs.adresseCompte();
        ctx.parametres.ftpTls = ModeTLS::Oui;
        ctx.parametres.ftpCa = serveurs.certificat();
        ctx.panneau = [this](const QString &t) { panneau << t; };
        return ctx;
    }

    TestEnvironment env;
    ServeursLocaux serveurs { env.file("serveurs") };
    // The server works on the FTP server's two roots.
    LigneSimulee ligne { env,
        QStringLiteral("[Serveur]\nModem=Bureau\nPauseAppel=0\nPauseCommande=0\nPauseConnexion=0\nSpool=%1\nEtat=%2\n")
            .arg(serveurs.spool(), serveurs.dossierEtat()) };
    QStringList panneau;
};
} // namespace

TEST_F(server_internet_chain_test, UploadServerSessionThenStatusStampsTheJournal)
{
    ASSERT_TRUE(serveurs.demarreFtp(ServeursLocaux::Tls::Offert)) << serveurs.erreur().toStdString();
    ASSERT_TRUE(serveurs.demarreHttp(
        PageCompte({ serveurs.hoteFtp(), ServeursLocaux::UtilisateurEnvoi, ServeursLocaux::MotDePasseEnvoi,
                       ServeursLocaux::UtilisateurEtat, ServeursLocaux::MotDePasseEtat },
            0x5C)))
        << serveurs.erreur().toStdString();

    // The unit as its last card left it, then one key added in the program.
    Residences residences;
    CResidence *residence = residences.Ajoute(CResidence(QStringLiteral("Les Pins")));
    CCentrale *centrale = residence->AjouteCentrale(uniteRTC(30));
    ASSERT_TRUE(
        ligne.sim(QStringLiteral("pstn %1 %2 card %3").arg(Tel, MotDePasse, ligne.carte(*centrale, "carte.bin"))));
    CCleVirdel nouvelle;
    nouvelle.SetSerie("0000BEEF");
    centrale->GetAppart(2)->AjouteVirdel(std::move(nouvelle));
    centrale->GetJournal()->Ajout(CAction(OpAjoutCle, "0000BEEF"));

    const ResultatEnvoi envoi = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte());
    ASSERT_EQ(envoi.issue, IssueInternet::Reussie) << envoi.erreur.description.toStdString();
    ASSERT_FALSE(centrale->GetNumMAJ().isEmpty());

    QProcess serveur;
    serveur.setProcessChannelMode(QProcess::MergedChannels);
    serveur.start(DORVANE_BINARY_DIR "/bin/dorvane-server", { "--once", "--data-dir", env.path() });
    ASSERT_TRUE(serveur.waitForFinished(100000)) << "dorvane-server did not end";
    const QString sortie = QString::fromUtf8(serveur.readAll());
    EXPECT_EQ(serveur.exitCode(), 0) << qPrintable(sortie);
    EXPECT_EQ(ligne.tables(Tel), ligne.attendu(*centrale));

    const ResultatEtat etat = LitEtatMajInternet(*centrale, contexte());
    ASSERT_EQ(etat.issue, IssueEtat::Fini) << etat.erreur.description.toStdString() << qPrintable(etat.texte);
    EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());
    const CJournal *journal = centrale->GetJournal();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->GetNBOperations(), 0);
    EXPECT_EQ(journal->GetNbCle(), 31);
    EXPECT_EQ(QDir(serveurs.dossierEtat()).entryList(QDir::Files), QStringList());

    // No password anywhere: panel, server output, follow-up log, FTP log.
    QString tout = panneau.join('\n') + sortie + QString::fromLatin1(env.read("suivi.txt"));
    QFile log(serveurs.journalFtp());
    if (log.open(QIODevice::ReadOnly))
        tout += QString::fromUtf8(log.readAll());
    for (const QString &secret : { QString(MotDePasse), QString::fromLatin1(ServeursLocaux::MotDePasseEnvoi),
             QString::fromLatin1(ServeursLocaux::MotDePasseEtat) })
        EXPECT_FALSE(tout.contains(secret)) << qPrintable(secret);
}
