// Backup and restore of the whole installation, without the window.
#include "transfer/Sauvegarde.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The fixture folder is built from a compile-time source path, so v102.sgbd is read from the
// source tree.
const QString Fixtures = QStringLiteral(DORVANE_SOURCE_DIR "/tests/model/fixtures/");

// The installation has one residence with one centrale, one apartment "A1" and one key "0000ABCD".
// The counts expected below (1 centrale, 1 key) come from it, and "Hall" is the name the checksum
// case alters.
Residences installation()
{
    Residences r;
    CResidence *res = r.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    CCentrale *c = res->AjouteCentrale("Hall", 1, 2, "7394", "00AB12CD", "Entrée", "", "", "", 59, 0);
    CAppart *a = c->AjouteAppart(c->NouvelAppart());
    a->SetNom("A1");
    CCleVirdel cle;
    cle.SetSerie("0000ABCD");
    a->AjouteVirdel(cle);
    return r;
}

class Sauvegardes : public ::testing::Test {
protected:
    TestEnvironment env;
};

TEST_F(Sauvegardes, SauvegardePuisRestaurationDansUnDossierNeuf)
{
    const Residences origine = installation();
    // Base.sgbd is written first, so env holds the reference bytes to compare the restored file
    // against.
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), origine).ok);
    const QString cle = env.file("usb/sauvegardes");
    QDir().mkpath(cle);
    // The backup goes into a nested folder made just before it and is written as lower-case
    // "base.sgbd".
    ASSERT_TRUE(Sauvegarde(cle, origine).ok);
    EXPECT_TRUE(QFile::exists(cle + "/base.sgbd"));

    // A fresh data folder: the restored installation is saved as Base.sgbd.
    TestEnvironment neuf;
    Residences lues;
    // FichierSauvegarde gives the backup file's path inside the folder. LitSauvegarde fills
    // "lues".
    const ResultatRestauration r = LitSauvegarde(FichierSauvegarde(cle), lues);
    ASSERT_TRUE(r.ok) << qPrintable(r.erreur);
    BaseDonnees base(neuf.file("Base.sgbd"));
    ASSERT_TRUE(base.Sauve(lues).ok);
    // Byte equality shows that BaseDonnees::Sauve and EcritBase write an installation that went
    // through a backup in exactly the same form.
    EXPECT_EQ(neuf.read("Base.sgbd"), env.read("Base.sgbd"));
}

TEST_F(Sauvegardes, AncienneVersionMiseAJourALaProchaineEcriture)
{
    Residences lues;
    const ResultatRestauration r = LitSauvegarde(Fixtures + "v102.sgbd", lues);
    ASSERT_TRUE(r.ok) << qPrintable(r.erreur);
    // r.version reports the version line of the file that was read. Writing it back gives the
    // current "v1.2.1" line.
    EXPECT_EQ(r.version, "v1.0.2");
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), lues).ok);
    EXPECT_TRUE(env.read("Base.sgbd").startsWith("v1.2.1\r\n"));
}

TEST_F(Sauvegardes, SauvegardeEndommageeRefusee)
{
    const QByteArray entiere = OctetsBase(installation());
    // Dropping the last 40 bytes of a valid file makes a damaged backup.
    env.write("svg/base.sgbd", entiere.left(entiere.size() - 40));
    Residences lues;
    const ResultatRestauration r = LitSauvegarde(env.file("svg/base.sgbd"), lues);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erreur.isEmpty());
    // A refused backup leaves "lues" empty.
    EXPECT_TRUE(lues.isEmpty());
    // The backup itself is left as it was, nothing kept aside beside it.
    EXPECT_EQ(QDir(env.file("svg")).entryList(QDir::Files), QStringList { "base.sgbd" });
}

TEST_F(Sauvegardes, DossierDuProgrammeEtSupportAmovible)
{
    const QString base = env.file("Base.sgbd");
    // A trailing slash, a change of letter case and a symbolic link to the same folder all count
    // as the data folder. A different folder does not.
    EXPECT_TRUE(EstDossierBase(env.path(), base));
    EXPECT_TRUE(EstDossierBase(env.path() + "/", base));
    EXPECT_TRUE(EstDossierBase(env.path().toUpper(), base)); // letter case does not matter
    EXPECT_FALSE(EstDossierBase(env.file("autre"), base));
    QDir().mkpath(env.file("lien"));
    QFile::link(env.path(), env.file("lien/ici"));
    EXPECT_TRUE(EstDossierBase(env.file("lien/ici"), base));

    DataFolder::set(env.path());
    // Until Dorvane.ini in the data folder names a Disquette entry under [System], no removable
    // folder is set. Once it does, the folder comes back with a trailing slash.
    EXPECT_EQ(DossierDisquette(), "");
    env.write("Dorvane.ini", "[System]\r\nDisquette=" + env.file("usb").toUtf8() + "\r\n");
    EXPECT_EQ(DossierDisquette(), env.file("usb") + "/");
    // The named folder is not readable until it exists on disk.
    EXPECT_FALSE(DisqueLisible(DossierDisquette()));
    QDir().mkpath(env.file("usb/svg"));
    EXPECT_TRUE(DisqueLisible(DossierDisquette()));
    EXPECT_TRUE(EstSurDisquette(env.file("usb/svg")));
    // "usbx" shares the text prefix of "usb" but is not inside it, so it does not count as on the
    // removable folder.
    EXPECT_FALSE(EstSurDisquette(env.file("usbx")));
}

TEST_F(Sauvegardes, FichierDeControleEcritEtVerifie)
{
    const Residences origine = installation();
    const QString dossier = env.file("svg");
    QDir().mkpath(dossier);
    ASSERT_TRUE(Sauvegarde(dossier, origine).ok);
    const QString fichier = FichierSauvegarde(dossier);
    const QByteArray somme = QCryptographicHash::hash(env.read("svg/base.sgbd"), QCryptographicHash::Sha256).toHex();
    // The checksum file uses the sha256sum layout: lower-case hex, two spaces, the file name, then
    // a newline.
    EXPECT_EQ(env.read("svg/base.sgbd.sha256"), somme + "  base.sgbd\n");
    EXPECT_EQ(VerifieControle(fichier), ControleSauvegarde::Conforme);

    struct Cas {
        const char *quoi;
        QByteArray sauvegarde;
        QByteArray controle; // empty: no checksum file
        ControleSauvegarde attendu;
    } cas[] = {
        { "as written", env.read("svg/base.sgbd"), env.read("svg/base.sgbd.sha256"), ControleSauvegarde::Conforme },
        { "checksum in capitals", env.read("svg/base.sgbd"), somme.toUpper(), ControleSauvegarde::Conforme },
        { "one name changed", QByteArray(env.read("svg/base.sgbd")).replace("Hall", "Halle"),
            env.read("svg/base.sgbd.sha256"), ControleSauvegarde::NonConforme },
        { "cut", env.read("svg/base.sgbd").left(20), env.read("svg/base.sgbd.sha256"),
            ControleSauvegarde::NonConforme },
        { "checksum file garbled", env.read("svg/base.sgbd"), "not a checksum\n", ControleSauvegarde::NonConforme },
        { "older program: none", env.read("svg/base.sgbd"), {}, ControleSauvegarde::Absent },
    };
    // Each case rewrites the backup and removes any earlier checksum file, so the "none" case
    // really has none.
    for (const Cas &c : cas) {
        env.write("cas/base.sgbd", c.sauvegarde);
        QFile::remove(env.file("cas/base.sgbd.sha256"));
        if (!c.controle.isEmpty())
            env.write("cas/base.sgbd.sha256", c.controle);
        Residences lues;
        const ResultatRestauration r = LitSauvegarde(env.file("cas/base.sgbd"), lues);
        EXPECT_EQ(r.controle, c.attendu) << c.quoi;
        // A NonConforme check refuses the restore with an error and loads nothing. Conforme and
        // Absent both load the single key. The capitals case shows that the hash comparison
        // ignores case and that a bare hash without a file name is accepted.
        if (c.attendu == ControleSauvegarde::NonConforme) {
            EXPECT_FALSE(r.ok) << c.quoi;
            EXPECT_TRUE(r.erreur.contains("ne correspond pas à son fichier de contrôle")) << qPrintable(r.erreur);
            EXPECT_TRUE(lues.isEmpty());
        } else {
            EXPECT_TRUE(r.ok) << c.quoi << qPrintable(r.erreur);
            EXPECT_EQ(CompteInstallation(lues).cles, 1) << c.quoi;
        }
    }
}

TEST_F(Sauvegardes, QuestionAvecLesComptesDesDeuxInstallations)
{
    // The 8-byte file of a version line alone reads as an empty
    // installation: the question shows what would be lost.
    env.write("svg/base.sgbd", "v1.2.1\r\n");
    Residences lues;
    const ResultatRestauration r = LitSauvegarde(env.file("svg/base.sgbd"), lues);
    ASSERT_TRUE(r.ok) << qPrintable(r.erreur);
    const ComptesInstallation vide = CompteInstallation(lues);
    Residences actuelles = installation();
    // The empty residence raises the residence count to 2 but leaves centrales and keys at 1.
    actuelles.Ajoute(CResidence("Vide"));
    const ComptesInstallation c = CompteInstallation(actuelles);
    EXPECT_EQ(vide.residences + vide.centrales + vide.cles, 0);
    EXPECT_EQ(c.residences, 2);
    EXPECT_EQ(c.centrales, 1);
    EXPECT_EQ(c.cles, 1);
    // The question uses CRLF line ends. The line about the missing checksum file appears only for
    // Absent, as the Conforme check below shows.
    EXPECT_EQ(QuestionRestauration(vide, c, r.controle),
        "La sauvegarde contient 0 résidence(s), 0 centrale(s) et 0 clé(s).\r\n"
        "Les données actuelles : 2 résidence(s), 1 centrale(s) et 1 clé(s).\r\n"
        "Cette sauvegarde n'a pas de fichier de contrôle (version plus ancienne du logiciel) : elle n'a pas pu être "
        "vérifiée.\r\n"
        "Vous vous apprêtez à supprimer toutes les données actuelles !\r\nVoulez-vous continuer ?");
    EXPECT_FALSE(QuestionRestauration(vide, c, ControleSauvegarde::Conforme).contains("fichier de contrôle"));
}
} // namespace
