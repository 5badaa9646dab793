// Backup and restore of the whole installation, without the window.
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "support/TestEnvironment.h"
#include "transfer/Sauvegarde.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
const QString Fixtures = QStringLiteral(DORVANE_SOURCE_DIR "/tests/model/fixtures/");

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
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), origine).ok);
    const QString cle = env.file("usb/sauvegardes");
    QDir().mkpath(cle);
    ASSERT_TRUE(Sauvegarde(cle, origine).ok);
    EXPECT_TRUE(QFile::exists(cle + "/base.sgbd"));

    // A fresh data folder: the restored installation is saved as Base.sgbd.
    TestEnvironment neuf;
    Residences lues;
    const ResultatRestauration r = LitSauvegarde(FichierSauvegarde(cle), lues);
    ASSERT_TRUE(r.ok) << qPrintable(r.erreur);
    BaseDonnees base(neuf.file("Base.sgbd"));
    ASSERT_TRUE(base.Sauve(lues).ok);
    EXPECT_EQ(neuf.read("Base.sgbd"), env.read("Base.sgbd"));
}

TEST_F(Sauvegardes, AncienneVersionMiseAJourALaProchaineEcriture)
{
    Residences lues;
    const ResultatRestauration r = LitSauvegarde(Fixtures + "v102.sgbd", lues);
    ASSERT_TRUE(r.ok) << qPrintable(r.erreur);
    EXPECT_EQ(r.version, "v1.0.2");
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), lues).ok);
    EXPECT_TRUE(env.read("Base.sgbd").startsWith("v1.2.1\r\n"));
}

TEST_F(Sauvegardes, SauvegardeEndommageeRefusee)
{
    const QByteArray entiere = OctetsBase(installation());
    env.write("svg/base.sgbd", entiere.left(entiere.size() - 40));
    Residences lues;
    const ResultatRestauration r = LitSauvegarde(env.file("svg/base.sgbd"), lues);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erreur.isEmpty());
    EXPECT_TRUE(lues.isEmpty());
    // The backup itself is left as it was, nothing kept aside beside it.
    EXPECT_EQ(QDir(env.file("svg")).entryList(QDir::Files), QStringList { "base.sgbd" });
}

TEST_F(Sauvegardes, DossierDuProgrammeEtSupportAmovible)
{
    const QString base = env.file("Base.sgbd");
    EXPECT_TRUE(EstDossierBase(env.path(), base));
    EXPECT_TRUE(EstDossierBase(env.path() + "/", base));
    EXPECT_TRUE(EstDossierBase(env.path().toUpper(), base)); // letter case does not matter
    EXPECT_FALSE(EstDossierBase(env.file("autre"), base));
    QDir().mkpath(env.file("lien"));
    QFile::link(env.path(), env.file("lien/ici"));
    EXPECT_TRUE(EstDossierBase(env.file("lien/ici"), base));

    DataFolder::set(env.path());
    EXPECT_EQ(DossierDisquette(), "");
    env.write("Dorvane.ini", "[System]\r\nDisquette=" + env.file("usb").toUtf8() + "\r\n");
    EXPECT_EQ(DossierDisquette(), env.file("usb") + "/");
    EXPECT_FALSE(DisqueLisible(DossierDisquette()));
    QDir().mkpath(env.file("usb/svg"));
    EXPECT_TRUE(DisqueLisible(DossierDisquette()));
    EXPECT_TRUE(EstSurDisquette(env.file("usb/svg")));
    EXPECT_FALSE(EstSurDisquette(env.file("usbx")));
}
} // namespace
