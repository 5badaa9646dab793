// The spool scan of the update server: complete work folders are taken,
// uploads in progress left alone, anything else refused and moved aside
// without ever following a link or naming a path outside the server's
// folders.
#include "remote/LigneRTCSimulee.h"

#include "server/Serveur.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QByteArray descripteur(const QString &nom, const QString &tel, const QString &numero)
{
    return EcritDescripteur(DescripteurMaj { nom, tel, numero });
}

struct Spool {
    TestEnvironment env;
    IsolatedPortTable table;
    QString spool = env.file("Spool");
    ParametresServeur parametres;
    QStringList lignes;

    Spool()
    {
        parametres = LitParametresServeur(env.file("Dorvane.ini"), env.path());
        QDir().mkpath(spool);
    }
    void fichier(const QString &relatif, const QByteArray &octets = "x") { env.write("Spool/" + relatif, octets); }
    std::unique_ptr<Serveur> serveur()
    {
        auto s = std::make_unique<Serveur>(env.path(), parametres);
        s->horloge = [] { return QDateTime(QDate(2026, 3, 3), QTime(14, 0)); };
        s->echo = [this](const QString &l) { lignes << l; };
        QString erreur;
        EXPECT_TRUE(s->Prepare(&erreur)) << qPrintable(erreur);
        return s;
    }
};
} // namespace

TEST(server_spool_test, EachEntryIsJudged)
{
    Spool s;
    // Complete: both files under their final names, names that agree.
    s.fichier("0123456789/Base.sgbd");
    s.fichier("0123456789/info.maj", descripteur("Hall", "0123456789", "0303201107453456"));
    // Still uploading: .part files, or the database renamed but not yet
    // the descriptor.
    s.fichier("0111111111/Base.sgbd.part");
    s.fichier("0111111111/info.maj.part", descripteur("Hall", "0111111111", "1"));
    s.fichier("0222222222/Base.sgbd");
    s.fichier("0222222222/info.maj.part", descripteur("Hall", "0222222222", "1"));
    // Hostile or broken.
    s.fichier("123abc/Base.sgbd");
    s.fichier("123abc/info.maj", descripteur("Hall", "123abc", "1"));
    s.fichier("0333333333/Base.sgbd");
    s.fichier("0333333333/info.maj", descripteur("Hall", "../../etc", "1"));
    s.fichier("0444444444/Base.sgbd");
    s.fichier("0444444444/info.maj", descripteur("Hall", "0555555555", "1"));
    s.fichier("0666666666/Base.sgbd");
    s.fichier("0666666666/info.maj", descripteur("Hall", "0666666666", "../../x"));
    s.fichier("0777777777/Base.sgbd");
    s.fichier("0777777777/info.maj", QByteArray(100000, 'A'));
    s.fichier("0888888888/info.maj", descripteur("Hall", "0888888888", "1"));
    QDir().mkpath(s.spool + "/0888888888/Base.sgbd"); // a folder, not a file
    // A database over the bound (sparse: nothing of it is read): refused,
    // its sound descriptor naming the update that gets the status.
    s.fichier("0999999999/info.maj", descripteur("Hall", "0999999999", "9"));
    s.fichier("0999999999/Base.sgbd", "v1.2.1\r\n");
    ASSERT_TRUE(QFile(s.spool + "/0999999999/Base.sgbd").resize(TailleMaxBaseMaj + 1));
    s.fichier("fichier-seul");
    s.fichier(".ftpquota"); // the FTP server's own file

    struct Cas {
        const char *nom;
        ExamenEntree::Genre genre;
        bool avecEtat = false;
    };
    const Cas cas[] = {
        { "0123456789", ExamenEntree::Complet },
        { "0111111111", ExamenEntree::EnCours },
        { "0222222222", ExamenEntree::EnCours },
        { "123abc", ExamenEntree::Refuse },
        { "0333333333", ExamenEntree::Refuse },
        { "0444444444", ExamenEntree::Refuse },
        { "0666666666", ExamenEntree::Refuse },
        { "0777777777", ExamenEntree::Refuse },
        { "0888888888", ExamenEntree::Refuse },
        { "0999999999", ExamenEntree::Refuse, true },
        { "fichier-seul", ExamenEntree::Refuse },
        { ".ftpquota", ExamenEntree::Ignore },
        { "absent", ExamenEntree::Ignore },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const ExamenEntree e = ExamineEntree(s.spool, c.nom);
        EXPECT_EQ(e.genre, c.genre) << qPrintable(e.raison);
        EXPECT_EQ(e.avecEtat, c.avecEtat);
        if (c.genre == ExamenEntree::Refuse) {
            EXPECT_FALSE(e.raison.isEmpty());
        }
    }
    // The bound is the setting's: a larger one takes the same database.
    EXPECT_EQ(ExamineEntree(s.spool, "0999999999", TailleMaxBaseMaj + 1).genre, ExamenEntree::Complet);
    const ExamenEntree complet = ExamineEntree(s.spool, "0123456789");
    EXPECT_EQ(complet.descripteur.nom, "Hall");
    EXPECT_EQ(complet.descripteur.numeroMaj, "0303201107453456");
}

TEST(server_spool_test, LinksAreRefusedNeverFollowed)
{
    Spool s;
    // Outside the spool: a folder that looks like a complete upload.
    s.env.write("dehors/0999999999/Base.sgbd", "secret");
    s.env.write("dehors/0999999999/info.maj", descripteur("Hall", "0999999999", "1"));
    ASSERT_EQ(::symlink(QFile::encodeName(s.env.file("dehors/0999999999")).constData(),
                  QFile::encodeName(s.spool + "/0999999999").constData()),
        0);
    // A real folder whose database is a link to a file outside.
    s.fichier("0123456789/info.maj", descripteur("Hall", "0123456789", "1"));
    ASSERT_EQ(::symlink(QFile::encodeName(s.env.file("dehors/0999999999/Base.sgbd")).constData(),
                  QFile::encodeName(s.spool + "/0123456789/Base.sgbd").constData()),
        0);
    EXPECT_EQ(ExamineEntree(s.spool, "0999999999").genre, ExamenEntree::Refuse);
    EXPECT_EQ(ExamineEntree(s.spool, "0123456789").genre, ExamenEntree::Refuse);

    auto serveur = s.serveur();
    serveur->Passe();
    // Both moved aside out of the spool; the link's target is untouched.
    EXPECT_TRUE(QDir(s.spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    // Each beside the file telling why.
    const QStringList refuses
        = QDir(serveur->DossierRefuse()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(refuses.size(), 4) << qPrintable(refuses.join(' '));
    for (const QString &r : refuses)
        EXPECT_TRUE(r.endsWith(".raison") || refuses.contains(r + ".raison")) << qPrintable(r);
    EXPECT_EQ(s.env.read("dehors/0999999999/Base.sgbd"), "secret");
    EXPECT_TRUE(QFileInfo::exists(s.env.file("dehors/0999999999/info.maj")));
    EXPECT_TRUE(QDir(serveur->DossierTravail()).isEmpty());
    EXPECT_EQ(s.lignes.size(), 2);
    for (const QString &l : s.lignes)
        EXPECT_TRUE(l.startsWith("03/03/2026 14:00:00 : Envoi « 0")) << qPrintable(l);
}

TEST(server_spool_test, APassTakesCompleteFoldersAndLeavesUploadsAlone)
{
    Spool s;
    rtc_test::ecritDossier(
        s.spool + "/0123456789", *rtc_test::uniteRTC(3), descripteur("Hall", "0123456789", "0303201107453456"));
    s.fichier("0111111111/Base.sgbd.part");
    s.fichier("123abc/info.maj", descripteur("Hall", "0123456789", "1"));
    s.fichier("0444444444/Base.sgbd");
    s.fichier("0444444444/info.maj", descripteur("Hall", "a/b", "1"));
    // No modem answers: the session taken fails and stays for the next pass.
    s.parametres.modem = "Absent";
    s.parametres.pauses = { 0, 0, 0 };
    s.parametres.essais = 2;
    auto serveur = s.serveur();
    serveur->Passe();

    EXPECT_TRUE(QFileInfo::exists(s.spool + "/0111111111/Base.sgbd.part"));
    EXPECT_FALSE(QFileInfo::exists(s.spool + "/0123456789"));
    EXPECT_FALSE(QFileInfo::exists(s.spool + "/123abc"));
    EXPECT_FALSE(QFileInfo::exists(s.spool + "/0444444444"));
    EXPECT_EQ(QDir(serveur->DossierRefuse()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    // Tried once, kept for the next pass.
    EXPECT_TRUE(QFileInfo::exists(serveur->DossierTravail() + "/0123456789/Base.sgbd"));
    const QString etat = s.env.file("Etat/0303201107453456.etat");
    ASSERT_TRUE(QFileInfo::exists(etat));
    EXPECT_EQ(LitEtatMaj(s.env.read("Etat/0303201107453456.etat"))->etat, "EnCours");

    // The second failed session is the last: ERRDECOMM, mail, folder gone.
    QStringList mails;
    serveur->envoieMail = [&](const QString &sujet, const QString &corps, QString *) {
        mails << sujet + "|" + corps;
        return true;
    };
    serveur->Passe();
    EXPECT_FALSE(QFileInfo::exists(serveur->DossierTravail() + "/0123456789"));
    EXPECT_FALSE(QFileInfo::exists(serveur->DossierTravail() + "/0123456789.essais"));
    EXPECT_EQ(LitEtatMaj(s.env.read("Etat/0303201107453456.etat"))->etat.toUpper(), "ERRDECOMM");
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0], "Infos MAJRTC|Abandon de la mise à jour du 0123456789 après 2 essais");
    // Status files are written whole: no temporary is left.
    EXPECT_EQ(QDir(s.env.file("Etat")).entryList(QDir::Files | QDir::Hidden), QStringList({ "0303201107453456.etat" }));
    const QByteArray suivi = s.env.read("suivi.txt");
    EXPECT_TRUE(
        suivi.contains("03/03/2026 14:00:00 : Mise \xE0 jour 0303201107453456 re\xE7ue pour le 0123456789\r\n"));
}

TEST(server_spool_test, WaitingFoldersComeBackAtNight)
{
    Spool s;
    s.parametres.modem = "Absent";
    s.parametres.pauses = { 0, 0, 0 };
    auto serveur = s.serveur();
    rtc_test::ecritDossier(
        s.env.file("Attente/0123456789"), *rtc_test::uniteRTC(3), descripteur("Hall", "0123456789", "1"));
    serveur->Passe(); // 14:00: stays
    EXPECT_TRUE(QFileInfo::exists(s.env.file("Attente/0123456789/info.maj")));
    serveur->horloge = [] { return QDateTime(QDate(2026, 3, 4), QTime(1, 0)); };
    serveur->Passe(); // 01:00: taken back and tried
    EXPECT_FALSE(QFileInfo::exists(s.env.file("Attente/0123456789")));
    EXPECT_TRUE(QFileInfo::exists(serveur->DossierTravail() + "/0123456789/info.maj"));
}

TEST(server_spool_test, StatusFileReplacesALinkInsteadOfFollowingIt)
{
    Spool s;
    s.env.write("cible.txt", "garde");
    QDir().mkpath(s.env.file("Etat"));
    ASSERT_EQ(::symlink(QFile::encodeName(s.env.file("cible.txt")).constData(),
                  QFile::encodeName(s.env.file("Etat/1.etat")).constData()),
        0);
    QString erreur;
    ASSERT_TRUE(EcritFichierEtat(s.env.file("Etat"), "1.etat", "Fini\r\n", &erreur)) << qPrintable(erreur);
    EXPECT_EQ(s.env.read("cible.txt"), "garde");
    EXPECT_FALSE(QFileInfo(s.env.file("Etat/1.etat")).isSymLink());
    EXPECT_EQ(s.env.read("Etat/1.etat"), "Fini\r\n");
}
