// The internet update against real servers on 127.0.0.1: the account page
// (HTTP), the update server's two FTP accounts (with and without TLS) and
// the report mail (SMTP sink). No credential may show in any text.
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "remote/BibliothequeCurl.h"
#include "remote/Compte.h"
#include "remote/MajInternet.h"
#include "remote/Transferts.h"
#include "startup/ProfileFile.h"
#include "support/PageCompte.h"
#include "support/ServeursLocaux.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// The five fields in the order PageCompte writes them: FTP host, upload user and password, then
// status user and password. Port 1 is only decoded here, never dialled.
const QStringList ChampsBons()
{
    return { "127.0.0.1:1", ServeursLocaux::UtilisateurEnvoi, ServeursLocaux::MotDePasseEnvoi,
        ServeursLocaux::UtilisateurEtat, ServeursLocaux::MotDePasseEtat };
}

// libcurl is opened at the first transfer, not at start: a library that
// cannot be opened is a clear failure of the transfer, never a crash.
TEST(remote_internet_test, BibliothequeOuverteAuPremierTransfert)
{
    // A name that cannot be loaded must fail, with that name in the error, and leave every
    // function pointer null.
    BibliothequeCurl f;
    QString erreur;
    EXPECT_FALSE(OuvreBibliothequeCurl("libcurl-absente.so.9", &f, &erreur));
    EXPECT_TRUE(erreur.contains("libcurl-absente.so.9")) << erreur.toStdString();
    EXPECT_EQ(f.easy_init, nullptr);

    erreur.clear();
    // The real library must fill each pointer sampled here, from global init to slist cleanup,
    // with no error text.
    ASSERT_TRUE(OuvreBibliothequeCurl(NomBibliothequeCurl, &f, &erreur)) << erreur.toStdString();
    EXPECT_TRUE(erreur.isEmpty());
    for (const void *fonction : { (const void *)f.global_init, (const void *)f.easy_setopt, (const void *)f.multi_poll,
             (const void *)f.slist_free_all })
        EXPECT_NE(fonction, nullptr);
    // Curl() hands out one table for the whole process: the second call returns the same pointer.
    const BibliothequeCurl *processus = Curl();
    ASSERT_NE(processus, nullptr);
    EXPECT_EQ(processus, Curl()); // once for the process
}

TEST(remote_internet_test, PagesDeCompte)
{
    TestEnvironment env;
    struct Cas {
        const char *nom;
        QByteArray page;
        bool lu;
    };
    // A third PageCompte argument of true spoils the page's first byte, and the fourth puts noise
    // between the hex pairs, which decoding must pass over. Upper-case markup around the pairs is
    // allowed. Fewer than five fields or an empty host is refused, and a sixth field is ignored.
    const Cas cas[] = {
        { "good", PageCompte(ChampsBons(), 0x5C), true },
        { "random byte 0", PageCompte(ChampsBons(), 0), true },
        { "wrong first byte", PageCompte(ChampsBons(), 0x5C, true), false },
        { "noise between pairs", PageCompte(ChampsBons(), 0xA7, false, " \r\n<br/>xyz&nbsp;"), true },
        { "markup with capitals", "<HTML><BODY>" + PageCompte(ChampsBons(), 0x31) + "</BODY></HTML>", true },
        { "four fields", PageCompte(ChampsBons().mid(0, 4), 0x5C), false },
        { "empty host", PageCompte(QStringList { "" } + ChampsBons().mid(1), 0x5C), false },
        { "six fields", PageCompte(ChampsBons() + QStringList { "extra" }, 0x5C), true },
        { "no pair", "<html><body>rien</body></html>", false },
        { "one byte", "5C", false },
        { "empty", "", false },
    };
    for (const Cas &c : cas) {
        const CompteInternet compte = DecodePageCompte(c.page);
        // vide() is the failure signal; a refused page must leave every credential empty rather
        // than a half-filled account.
        EXPECT_EQ(!compte.vide(), c.lu) << c.nom;
        if (c.lu) {
            EXPECT_EQ(compte.hote, "127.0.0.1:1") << c.nom;
            EXPECT_EQ(compte.motDePasseEnvoi, ServeursLocaux::MotDePasseEnvoi) << c.nom;
            EXPECT_EQ(compte.utilisateurEtat, ServeursLocaux::UtilisateurEtat) << c.nom;
            EXPECT_EQ(compte.motDePasseEtat, ServeursLocaux::MotDePasseEtat) << c.nom;
        } else {
            EXPECT_TRUE(compte.utilisateurEnvoi.isEmpty() && compte.motDePasseEnvoi.isEmpty()
                && compte.utilisateurEtat.isEmpty() && compte.motDePasseEtat.isEmpty())
                << c.nom;
        }
    }
}

// The page of the fuzzer's seeds, made outside the program with the
// default key set 6, reads back.
TEST(remote_internet_test, PageDesGraines)
{
    TestEnvironment env;
    QFile f(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_internet/page-bonne"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first byte of the seed file is left out with mid(1) before decoding; the rest must give
    // the host and the status password.
    const CompteInternet c = DecodePageCompte(f.readAll().mid(1));
    EXPECT_EQ(c.hote, "ftp.example.org:21");
    EXPECT_EQ(c.motDePasseEtat, "secret2");
}

TEST(remote_internet_test, Reglages)
{
    TestEnvironment env;
    struct Cas {
        const char *tls;
        ModeTLS mode;
    };
    // FtpTLS is read without regard to letter case. An empty or unknown value gives Oui, so only
    // NON and EXIGE change the mode.
    const Cas cas[] = { { "NON", ModeTLS::Non }, { "oui", ModeTLS::Oui }, { "Exige", ModeTLS::Exige },
        { "", ModeTLS::Oui }, { "PEUTETRE", ModeTLS::Oui } };
    for (const Cas &c : cas) {
        env.write("Dorvane.ini",
            QByteArray("[Internet]\r\nCompte=https://maj.example.org/\r\nCompteTest=http://test:8080"
                       "\r\nFtpTLS=")
                + c.tls + "\r\nSmtp=smtp://relais:25\r\nMailDe=a@b\r\nMailA=c@d\r\n");
        // The profile is cached, so it is cleared after each write; otherwise the next read could
        // return the first case's settings.
        ClearProfileCache();
        const ParametresInternet p = LitParametresInternet();
        EXPECT_EQ(p.ftpTls, c.mode) << c.tls;
        // compte.php is added to Compte, or to CompteTest when the second argument is true. The
        // result has a single slash whether or not the setting ends in one.
        EXPECT_EQ(AdressePageCompte(p, false), "https://maj.example.org/compte.php");
        EXPECT_EQ(AdressePageCompte(p, true), "http://test:8080/compte.php");
        EXPECT_EQ(p.smtp, "smtp://relais:25");
        EXPECT_EQ(p.mailA, "c@d");
    }
    // Default settings have no Compte, so the address is empty rather than a bare "compte.php".
    EXPECT_TRUE(AdressePageCompte(ParametresInternet(), false).isEmpty());
}

TEST(remote_internet_test, HotesRefuses)
{
    // A host is a name or an IPv4 address, or a bracketed IPv6 address, with an optional port from
    // 1 to 65535. Refused: user info, paths, spaces, line breaks, '#' and '?', an empty or
    // out-of-range port, and a leading dash.
    for (const char *bon : { "127.0.0.1", "127.0.0.1:2121", "maj.example.org", "[::1]:21", "a" })
        EXPECT_TRUE(HoteValide(QString::fromLatin1(bon))) << bon;
    for (const char *mauvais : { "", "user@host", "host/path", "host:0", "host:65536", "host:", "-host", "host name",
             "host\r\nDELE x", "host#x", "host?x" })
        EXPECT_FALSE(HoteValide(QString::fromLatin1(mauvais))) << mauvais;
}

// A data folder, the servers and a residence with a telephone-line unit.
class Internet : public ::testing::Test {
protected:
    // Each fixture object gets a fresh data folder; the servers live under it.
    TestEnvironment env;
    ServeursLocaux serveurs { env.file("serveurs") };
    Residences residences;
    CResidence *residence = nullptr;
    CCentrale *centrale = nullptr;
    // Every text sent to the context's panel, in order; sansSecret and the panel checks read it.
    QStringList panneau;

    void SetUp() override
    {
        QDir().mkpath(env.file("serveurs"));
        // An unrelated residence comes first, so the upload can be shown to send only the unit's
        // own residence.
        residences.Ajoute(CResidence(QStringLiteral("Autre site")))
            ->AjouteCentrale("Hall X", 1, CodeProRTC, "1111", "00000001", "", "", "", "", 0, 0);
        residence = residences.Ajoute(CResidence(QStringLiteral("Parc des Érables")));
        residence->AjouteCentrale("Portail", 1, 2, "2222", "00000002", "", "", "", "", 0, 0);
        // The unit under test is unit 2, beside a unit of another kind, which is why the sent base
        // holds two units.
        centrale = residence->AjouteCentrale("Interphone rue", 2, CodeProRTC, "1234", "00000003", "", "", "", "", 0, 0);
        centrale->SetNumTel("0123453456");
    }

    // The context takes the account address, the TLS mode and the local server's certificate, and
    // collects panel texts into panneau. A test may add its own pompe afterwards.
    ContexteInternet contexte(ModeTLS tls = ModeTLS::Oui)
    {
        ContexteInternet ctx;
        ctx.parametres.compte = serveurs.adresseCompte();
        ctx.parametres.ftpTls = tls;
        ctx.parametres.ftpCa = serveurs.certificat();
        ctx.panneau = [this](const QString &t) { panneau << t; };
        return ctx;
    }

    // An account page pointing at hote, with the upload password replaceable so a test can have it
    // refused.
    QByteArray page(const QString &hote, const QString &motDePasseEnvoi = ServeursLocaux::MotDePasseEnvoi)
    {
        return PageCompte({ hote, ServeursLocaux::UtilisateurEnvoi, motDePasseEnvoi, ServeursLocaux::UtilisateurEtat,
                              ServeursLocaux::MotDePasseEtat },
            0x3B);
    }

    // No password in the panel, the errors or the FTP server's log.
    void sansSecret(const QStringList &textes)
    {
        // The FTP log is added when it can be read, so a password the FTP server wrote to its log
        // is caught too.
        QFile log(serveurs.journalFtp());
        QString tout = textes.join('\n') + panneau.join('\n');
        if (log.open(QIODevice::ReadOnly))
            tout += QString::fromUtf8(log.readAll());
        for (const char *secret : { ServeursLocaux::MotDePasseEnvoi, ServeursLocaux::MotDePasseEtat })
            EXPECT_FALSE(tout.contains(QString::fromLatin1(secret))) << secret;
    }

    static QByteArray lit(const QString &chemin)
    {
        QFile f(chemin);
        // An unreadable or absent file gives empty bytes, which pompe below takes as a file not
        // yet present.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Internet, EnvoiAvecEtSansTLS)
{
    struct Cas {
        ServeursLocaux::Tls serveur;
        ModeTLS client;
    };
    // Oui must work whether the server has no TLS, offers it or requires it; Non is tried only
    // against a server without TLS.
    const Cas cas[] = { { ServeursLocaux::Tls::Aucun, ModeTLS::Non }, { ServeursLocaux::Tls::Aucun, ModeTLS::Oui },
        { ServeursLocaux::Tls::Offert, ModeTLS::Oui }, { ServeursLocaux::Tls::Exige, ModeTLS::Oui } };
    for (const Cas &c : cas) {
        SCOPED_TRACE(int(c.client));
        ASSERT_TRUE(serveurs.demarreFtp(c.serveur)) << serveurs.erreur().toStdString();
        ASSERT_TRUE(serveurs.demarreHttp(page(serveurs.hoteFtp()))) << serveurs.erreur().toStdString();
        const QString dossier = serveurs.spool() + "/0123453456";
        // An earlier upload the server has not taken yet.
        QDir().mkpath(dossier);
        for (const char *nom : { "/info.maj", "/Base.sgbd" }) {
            QFile ancien(dossier + nom);
            ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
            ancien.write("ANCIEN");
        }
        centrale->SetNumMAJ(QString());

        // Whenever the folder is whole (both final names), its two files
        // belong to the same upload.
        bool coherent = true;
        ContexteInternet ctx = contexte(c.client);
        // pompe is called while the transfer runs, and returning true lets it go on. Each call
        // reads both final files; if both exist but only one is old, the folder held two uploads
        // at once.
        ctx.pompe = [&] {
            const QByteArray info = lit(dossier + "/info.maj");
            const QByteArray base = lit(dossier + "/Base.sgbd");
            if (!info.isEmpty() && !base.isEmpty() && (info == "ANCIEN") != (base == "ANCIEN"))
                coherent = false;
            return true;
        };
        // 3 March 2011 at 10:07:45 with number 0123453456 gives 030320110745. That is the day,
        // month, year, minutes and seconds, followed by the last four digits, 3456.
        const QDateTime moment(QDate(2011, 3, 3), QTime(10, 7, 45));
        const ResultatEnvoi r = EnvoieMajInternet(*residence, *centrale, moment, ctx);
        ASSERT_EQ(r.issue, IssueInternet::Reussie) << r.erreur.description.toStdString();
        EXPECT_TRUE(coherent);
        EXPECT_EQ(r.numeroMaj, "0303201107453456");
        EXPECT_EQ(centrale->GetNumMAJ(), "0303201107453456");
        // Exactly the two final names remain in the folder; no temporary file is left behind.
        EXPECT_EQ(QDir(dossier).entryList(QDir::Files, QDir::Name), QStringList({ "Base.sgbd", "info.maj" }));
        const auto d = LitDescripteur(lit(dossier + "/info.maj"));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->nom, "Interphone rue");
        EXPECT_EQ(d->numeroMaj, "0303201107453456");
        // Only the unit's residence travels.
        Residences envoyees;
        // The sent database holds one residence with both of its units, not the whole base.
        ASSERT_TRUE(LitBaseOctets(lit(dossier + "/Base.sgbd"), envoyees).ok);
        ASSERT_EQ(envoyees.Count(), 1);
        EXPECT_EQ(envoyees.Item(1)->GetNom(), QString::fromUtf8("Parc des Érables"));
        EXPECT_EQ(envoyees.Item(1)->Get_QteCentrales(), 2);
        EXPECT_TRUE(panneau.contains("Fin de la communication\r\nOpération réussie"));
        panneau.clear();
        sansSecret({ r.erreur.description });
        // Servers are stopped and the spool emptied, so the next case starts from a folder with no
        // upload.
        serveurs.arreteFtp();
        serveurs.arreteHttp();
        QDir(serveurs.spool()).removeRecursively();
        QDir().mkpath(serveurs.spool());
    }
}

TEST_F(Internet, EtatsDuServeur)
{
    ASSERT_TRUE(serveurs.demarreFtp(ServeursLocaux::Tls::Offert)) << serveurs.erreur().toStdString();
    ASSERT_TRUE(serveurs.demarreHttp(page(serveurs.hoteFtp())));
    struct Cas {
        const char *etat;
        IssueEtat issue;
        bool final;
        bool boite;
    };
    const Cas cas[] = {
        { nullptr, IssueEtat::Attente, false, false }, // no status file yet
        { "EnAttente", IssueEtat::Attente, false, false },
        { "EnCours", IssueEtat::EnCours, false, false },
        { "Fini", IssueEtat::Fini, true, false },
        { "MDPIncorrect", IssueEtat::MDPIncorrect, true, true },
        { "DonneeInvalide", IssueEtat::DonneeInvalide, true, false },
        { "ERRDECOMM", IssueEtat::ErrCom, true, false },
    };
    // A missing file reads as Attente. Final states clear the unit's number and delete the status
    // file. Fini also empties the journal and copies the identifier, counts and CRCs into it,
    // while the other states keep the journal's operations.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.etat ? c.etat : "none");
        const QString numero = "0303201107453456";
        centrale->SetNumMAJ(numero);
        // One journal operation makes it visible whether the status read reset the journal.
        centrale->InitJournal()->Ajout(CAction(OpAjoutCle, "11223344"));
        const QString fichier = serveurs.dossierEtat() + "/" + numero + ".etat";
        if (c.etat) {
            QFile f(fichier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(EcritEtatMaj({ c.etat, "12/05/2011 22:30", "A1B2C3D4", 120, 17, 40, 201 }));
        }
        const ResultatEtat r = LitEtatMajInternet(*centrale, contexte());
        EXPECT_EQ(r.issue, c.issue) << r.erreur.description.toStdString();
        // Among these states, only MDPIncorrect asks for a box.
        EXPECT_EQ(r.boite, c.boite);
        // The status file remains only when one was written and its state is not final.
        EXPECT_EQ(QFile::exists(fichier), c.etat && !c.final);
        EXPECT_EQ(centrale->GetNumMAJ().isEmpty(), c.final);
        const CJournal *j = centrale->GetJournal();
        ASSERT_TRUE(j);
        if (c.issue == IssueEtat::Fini) {
            EXPECT_EQ(j->GetNBOperations(), 0);
            EXPECT_EQ(j->GetIDDorvane(), "A1B2C3D4");
            EXPECT_EQ(j->GetNbCle(), 120);
            EXPECT_EQ(j->GetCRCCle(), 17);
            EXPECT_EQ(j->GetNbFiche(), 40);
            EXPECT_EQ(j->GetCRCFiche(), 201);
            EXPECT_EQ(r.texte, "Mise à jour terminée avec succès");
        } else {
            EXPECT_GT(j->GetNBOperations(), 0);
        }
        if (c.issue == IssueEtat::EnCours) {
            EXPECT_EQ(r.texte, "Mise à jour en cours\r\nFin prévu le 12/05/2011 vers 22:30");
        }
        // Journal and status file are removed so each case starts the same.
        centrale->OteJournal();
        QFile::remove(fichier);
        sansSecret({ r.texte, r.erreur.description });
    }
}

TEST_F(Internet, ServeurInjoignable)
{
    // Account page fine, nothing listens where it points: not reached.
    ASSERT_TRUE(serveurs.demarreHttp(page(QStringLiteral("127.0.0.1:%1").arg(ServeursLocaux::portLibre()))));
    const ResultatEnvoi r = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte());
    EXPECT_EQ(r.issue, IssueInternet::PasInternet);
    EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());
    EXPECT_TRUE(panneau.contains("Pas de connexion internet disponible."));

    centrale->SetNumMAJ("0303201107453456");
    panneau.clear();
    // A pending number survives a failed status read, and the result asks for a box naming the
    // host.
    const ResultatEtat e = LitEtatMajInternet(*centrale, contexte());
    EXPECT_EQ(e.issue, IssueEtat::PasInternet);
    EXPECT_TRUE(e.boite);
    EXPECT_TRUE(e.texte.endsWith(" ne répond pas :\r\nvérifiez la connexion Internet de ce poste."))
        << qPrintable(e.texte); // the host is named (EchecsQuiDisentCeQuiManque)
    EXPECT_EQ(centrale->GetNumMAJ(), "0303201107453456");

    // No account server at all.
    serveurs.arreteHttp();
    centrale->SetNumMAJ(QString());
    const ResultatEnvoi sansPage = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte());
    EXPECT_EQ(sansPage.issue, IssueInternet::PasInternet);
    sansSecret({ r.erreur.description, e.erreur.description, sansPage.erreur.description });
}

TEST_F(Internet, CompteFauxOuRefuse)
{
    ASSERT_TRUE(serveurs.demarreFtp()) << serveurs.erreur().toStdString();
    // A page whose check fails: empty credentials, the connection messages.
    ASSERT_TRUE(serveurs.demarreHttp(PageCompte(
        { serveurs.hoteFtp(), "envoi", ServeursLocaux::MotDePasseEnvoi, "etat", ServeursLocaux::MotDePasseEtat }, 0x3B,
        true)));
    // A page that fails its check gives no account, so the upload ends as PasInternet before any
    // folder is made in the spool.
    const ResultatEnvoi faux = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte());
    EXPECT_EQ(faux.issue, IssueInternet::PasInternet);
    EXPECT_TRUE(QDir(serveurs.spool()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // The server refuses the password: reached, unavailable.
    serveurs.changePage(page(serveurs.hoteFtp(), QStringLiteral("mauvais")));
    panneau.clear();
    // With a refused password the server was reached, so the issue is ServeurIndisponible with the
    // try-later message, and no number is saved.
    const ResultatEnvoi refuse = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte());
    EXPECT_EQ(refuse.issue, IssueInternet::ServeurIndisponible);
    EXPECT_TRUE(panneau.contains("Le serveur est indisponible maintenant.\r\nVeuillez réessayer plus tard."));
    EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());

    // The client demands TLS of a server without it.
    serveurs.changePage(page(serveurs.hoteFtp()));
    // Exige against the FTP server started without TLS also ends as ServeurIndisponible, with no
    // number.
    const ResultatEnvoi sansTls
        = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte(ModeTLS::Exige));
    EXPECT_EQ(sansTls.issue, IssueInternet::ServeurIndisponible);
    EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());
    sansSecret({ faux.erreur.description, refuse.erreur.description, sansTls.erreur.description });

    // Stopped by the installer: nothing sent, no number.
    ContexteInternet arrete = contexte();
    // A pompe that returns false stops the upload, which ends as Annulee.
    arrete.pompe = [] { return false; };
    const ResultatEnvoi stoppe = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), arrete);
    EXPECT_EQ(stoppe.issue, IssueInternet::Annulee);
    EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());
}

// The three ways the server cannot be used, each told apart with what is at
// fault: the setting left empty, the host that does not answer (the account
// page's or the FTP server's), the account the FTP server refuses.
TEST_F(Internet, EchecsQuiDisentCeQuiManque)
{
    ASSERT_TRUE(serveurs.demarreFtp()) << serveurs.erreur().toStdString();
    const QString absent = QStringLiteral("127.0.0.1:%1").arg(ServeursLocaux::portLibre());
    ASSERT_TRUE(serveurs.demarreHttp(page(serveurs.hoteFtp())));
    const QString ftp = serveurs.hoteFtp();
    const QString pageHote = serveurs.adresseCompte().mid(int(qstrlen("http://")));
    struct Cas {
        const char *nom;
        QString compte; // the Compte setting
        QByteArray page; // the account page given (empty: unchanged)
        ConnexionRefusee::Cause cause;
        QString envoi; // the message of the upload
        QString etat; // the message of the status read
    };
    const Cas cas[] = {
        { "not configured", QString(), {}, ConnexionRefusee::Cause::NonConfiguree,
            "La mise à jour par Internet n'est pas configurée :\r\n"
            "renseignez la clé Compte de la section [Internet] de Dorvane.ini.",
            "La mise à jour par Internet n'est pas configurée :\r\n"
            "renseignez la clé Compte de la section [Internet] de Dorvane.ini." },
        { "account page unreachable", "http://" + absent, {}, ConnexionRefusee::Cause::Injoignable,
            "Le serveur " + absent + " ne répond pas :\r\nvérifiez la connexion Internet de ce poste.",
            "Le serveur " + absent + " ne répond pas :\r\nvérifiez la connexion Internet de ce poste." },
        { "FTP server unreachable", serveurs.adresseCompte(), page(absent), ConnexionRefusee::Cause::Injoignable,
            "Le serveur " + absent + " ne répond pas :\r\nvérifiez la connexion Internet de ce poste.",
            "Le serveur " + absent + " ne répond pas :\r\nvérifiez la connexion Internet de ce poste." },
        { "account refused", serveurs.adresseCompte(),
            PageCompte(
                { ftp, ServeursLocaux::UtilisateurEnvoi, "mauvais", ServeursLocaux::UtilisateurEtat, "faux" }, 0x3B),
            ConnexionRefusee::Cause::CompteRefuse,
            "Le serveur " + ftp + " refuse le compte envoi :\r\nvérifiez le compte de mise à jour.",
            "Le serveur " + ftp + " refuse le compte etat :\r\nvérifiez le compte de mise à jour." },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // An empty page in a case leaves the previous case's page in place.
        if (!c.page.isEmpty())
            serveurs.changePage(c.page);
        ContexteInternet ctx = contexte(ModeTLS::Non);
        // An empty Compte is the unconfigured case; the other cases give the real address or one
        // where nothing listens.
        ctx.parametres.compte = c.compte;

        centrale->SetNumMAJ(QString());
        const ResultatEnvoi envoi = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), ctx);
        // The upload and the status read must give the same cause and name the same part of the
        // setup: the Compte key, the host that did not answer, or the account that was refused.
        EXPECT_EQ(envoi.connexion.cause, c.cause);
        // P0025 shows a server it cannot reach in a box, a refusal in its panel.
        const QString montre = envoi.issue == IssueInternet::PasInternet ? TextePasInternet(envoi.connexion)
                                                                         : TexteEchecEnvoi(envoi, false);
        EXPECT_EQ(montre, c.envoi);
        EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());

        // A number is set before the status read so the test can show that no failure cause clears
        // it.
        centrale->SetNumMAJ("0303201107453456");
        const ResultatEtat etat = LitEtatMajInternet(*centrale, ctx);
        EXPECT_EQ(etat.connexion.cause, c.cause);
        EXPECT_EQ(etat.texte, c.etat);
        EXPECT_EQ(centrale->GetNumMAJ(), "0303201107453456");
        sansSecret({ montre, etat.texte, envoi.erreur.description, etat.erreur.description });
    }
}

TEST_F(Internet, NumeroQuiNestPasSimple)
{
    // A number with spaces, slashes and dots cannot name a folder, so the upload stops as
    // NumeroInvalide before saving a number.
    centrale->SetNumTel("01 23/../45");
    const ResultatEnvoi r = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), contexte());
    EXPECT_EQ(r.issue, IssueInternet::NumeroInvalide);
    EXPECT_TRUE(centrale->GetNumMAJ().isEmpty());
}

TEST_F(Internet, PageEtMail)
{
    ASSERT_TRUE(serveurs.demarreHttp(PageCompte(ChampsBons(), 1)));
    QByteArray octets;
    ErreurTransfert e;
    // LitPageWeb, with a 5000 ms limit, returns the page bytes; an unknown page fails and leaves
    // the bytes empty rather than holding the earlier page.
    EXPECT_TRUE(LitPageWeb(serveurs.adresseCompte() + "/compte.php", 5000, &octets, &e));
    EXPECT_EQ(DecodePageCompte(octets).hote, "127.0.0.1:1");
    EXPECT_FALSE(LitPageWeb(serveurs.adresseCompte() + "/autre.php", 5000, &octets, &e));
    EXPECT_TRUE(octets.isEmpty());

    ASSERT_TRUE(serveurs.demarreSmtp()) << serveurs.erreur().toStdString();
    ParametresInternet p;
    p.smtp = serveurs.relaisSmtp();
    p.mailDe = "serveur@example.org";
    p.mailA = "installateur@example.org";
    QString erreur;
    ASSERT_TRUE(EnvoieMail(
        p, "Infos MAJRTC", QString::fromUtf8("Erreur mise à jour du 0123453456\nLors du RAZ total"), &erreur))
        << erreur.toStdString();
    const QStringList mails = serveurs.mails(1, 10000);
    ASSERT_EQ(mails.size(), 1);
    // The sink records the recipient as X-Envelope-To, and the body's line feed arrives as CR LF.
    EXPECT_TRUE(mails[0].contains("X-Envelope-To: installateur@example.org"));
    EXPECT_TRUE(mails[0].contains("Subject: Infos MAJRTC"));
    EXPECT_TRUE(mails[0].contains(QString::fromUtf8("Erreur mise à jour du 0123453456\r\nLors du RAZ total")));

    // Addresses that could add a header or a recipient are refused.
    p.mailA = "a@example.org>\r\nBcc: <b@example.org";
    // A recipient carrying CR LF and angle brackets must be refused before sending.
    EXPECT_FALSE(EnvoieMail(p, "x", "y", &erreur));
    serveurs.arreteSmtp();
    p.mailA = "installateur@example.org";
    // A stopped relay makes a valid mail fail as well.
    EXPECT_FALSE(EnvoieMail(p, "x", "y", &erreur));
}
} // namespace

namespace {
// dorvane-cli remote upload and status on a database file.
TEST_F(Internet, LigneDeCommande)
{
    ASSERT_TRUE(serveurs.demarreFtp(ServeursLocaux::Tls::Offert)) << serveurs.erreur().toStdString();
    ASSERT_TRUE(serveurs.demarreHttp(page(serveurs.hoteFtp())));
    // Only Compte and FtpCA are set; FtpTLS is left out, which Reglages shows reads as Oui.
    env.write("Dorvane.ini",
        ("[Internet]\r\nCompte=" + serveurs.adresseCompte() + "\r\nFtpCA=" + serveurs.certificat() + "\r\n").toUtf8());
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), residences).ok);

    struct Sortie {
        int code;
        QString out, err;
    };
    // Runs dorvane-cli remote with the command's own arguments, then the database, residence, unit
    // and data folder. After 60 s the run is killed and given 5 s more to end, so a stuck run
    // fails the test instead of hanging it.
    auto cli = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(DORVANE_BINARY_DIR "/bin/dorvane-cli"),
            QStringList { "remote" } + args
                + QStringList { "--db", env.file("Base.sgbd"), "--residence", QString::fromUtf8("Parc des Érables"),
                    "--unit", "Interphone rue", "--data-dir", env.path() });
        if (!p.waitForFinished(60000))
            p.kill();
        p.waitForFinished(5000);
        return Sortie { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) };
    };
    // Reads the saved database again, so each check sees what the command wrote rather than the
    // fixture's objects; the unit is number 2.
    auto numero = [&] {
        Residences lues;
        EXPECT_TRUE(LitBase(env.file("Base.sgbd"), lues).ok);
        return lues.ParNom(QString::fromUtf8("Parc des Érables"))->GetCentrale(2)->GetNumMAJ();
    };

    const Sortie envoi = cli({ "upload" });
    ASSERT_EQ(envoi.code, 0) << envoi.err.toStdString();
    ASSERT_TRUE(envoi.out.startsWith("update number: ")) << envoi.out.toStdString();
    // mid(15) skips "update number: ", whose length is 15.
    const QString n = envoi.out.mid(15).trimmed();
    EXPECT_EQ(numero(), n);
    EXPECT_TRUE(QFile::exists(serveurs.spool() + "/0123453456/Base.sgbd"));
    EXPECT_TRUE(envoi.err.contains("Fin de l'envoi du fichier"));

    const Sortie attente = cli({ "status" });
    EXPECT_EQ(attente.code, 0) << attente.err.toStdString();
    // No status file yet reads as EnAttente, and the number stays.
    EXPECT_EQ(attente.out, "state: EnAttente\n");
    EXPECT_EQ(numero(), n);

    QFile etat(serveurs.dossierEtat() + "/" + n + ".etat");
    ASSERT_TRUE(etat.open(QIODevice::WriteOnly));
    etat.write(EcritEtatMaj({ "Fini", "12/05/2011 22:30", "77", 0, 0, 0, 0 }));
    etat.close();
    // With Fini written, status exits 0, clears the saved number and deletes the file.
    const Sortie fini = cli({ "status" });
    EXPECT_EQ(fini.code, 0) << fini.err.toStdString();
    EXPECT_EQ(fini.out, "state: Fini\n");
    EXPECT_TRUE(numero().isEmpty());
    EXPECT_FALSE(etat.exists());

    // Server gone: the reason, exit 1, nothing saved.
    serveurs.arreteFtp();
    // With FTP stopped, the upload exits 1 with the reason and saves no number.
    const Sortie injoignable = cli({ "upload" });
    EXPECT_EQ(injoignable.code, 1);
    EXPECT_TRUE(injoignable.err.contains("cannot be reached")) << injoignable.err.toStdString();
    EXPECT_TRUE(numero().isEmpty());
    // No account configured: which setting to fill in.
    env.write("Dorvane.ini", "[Internet]\r\n");
    const Sortie sansCompte = cli({ "upload" });
    EXPECT_EQ(sansCompte.code, 1);
    EXPECT_TRUE(sansCompte.err.contains("not configured")) << sansCompte.err.toStdString();
    EXPECT_TRUE(sansCompte.err.contains("[Internet]")) << sansCompte.err.toStdString();
    EXPECT_TRUE(numero().isEmpty());
    sansSecret({ envoi.out, envoi.err, attente.err, fini.err, injoignable.err, sansCompte.err });
}
} // namespace
