// A data folder whose name is not UTF-8 (copied from an old USB stick or a
// Windows share): the program must find its settings, language file and
// database under the folder's real name, and create no second folder whose
// name Qt would have made up.
#include "model/BaseFichier.h"
#include "model/CJournal.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/ProfileFile.h"
#include "startup/SingleInstance.h"
#include "startup/Textes.h"
#include "startup/VerrouBase.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>

namespace {
// Qt cannot remove what it cannot name: the folders made here go with the
// system's own calls before the test's temporary folder is removed.
class OteNatif {
public:
    explicit OteNatif(QByteArray chemin)
        : m_chemin(std::move(chemin))
    {
    }
    ~OteNatif()
    {
        ::nftw(
            m_chemin.constData(), [](const char *nom, const struct stat *, int, FTW *) { return ::remove(nom); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

private:
    QByteArray m_chemin;
};

void ecritNatif(const QString &nom, const QByteArray &octets)
{
    QFile f;
    ASSERT_TRUE(OuvreFichier(f, nom, QIODevice::WriteOnly));
    ASSERT_EQ(f.write(octets), octets.size());
}

QByteArray litNatif(const QString &nom)
{
    QFile f;
    return OuvreFichier(f, nom, QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

TEST(DossierNonUtf8, DemarrageSauvegardeEtRelectureTrouventLeMemeFichier)
{
    TestEnvironment env;
    // "été" in Latin-1: three bytes, two of which are not UTF-8.
    const QByteArray parent = QFile::encodeName(env.file("chantiers"));
    ASSERT_EQ(::mkdir(parent.constData(), 0700), 0);
    const OteNatif ote(parent);
    const QByteArray brut = parent + "/\xe9t\xe9";

    // As main() takes --data-dir, then makes and sets the folder.
    const QString dossier = DataFolder::resolve(NomDepuisNatif(brut), {});
    EXPECT_EQ(NomNatif(dossier), brut);
    ASSERT_TRUE(CreeDossiers(dossier));
    struct stat st;
    ASSERT_EQ(::stat(brut.constData(), &st), 0) << "the folder was not made under its real name";
    DataFolder::set(dossier);

    // Settings and language file, read by the start-up.
    ecritNatif(DataFolder::iniFile(), "[System]\r\nModeDebug=OUI\r\nLangue=ENG\r\n");
    ASSERT_TRUE(CreeDossiers(DataFolder::languageFolder()));
    ecritNatif(DataFolder::languageFolder() + "/English.lng", "[MsgBox]\r\nExecution=Already running\r\n");
    ChargeParametres(DataFolder::iniFile());
    EXPECT_TRUE(Parametres().modeDebug);
    EXPECT_TRUE(NomNatif(Parametres().fichierLangue).startsWith(brut + "/Lang/"));
    DefinitFichierLangue(Parametres().fichierLangue);
    EXPECT_EQ(
        LitTexte("MsgBox", "Execution", QStringLiteral("Dorvane est déjà en cours d'exécution !")), "Already running");
    DefinitFichierLangue({});

    // Save, save again (a backup), read back.
    Residences residences;
    residences.Ajoute(CResidence(QStringLiteral("Résidence d'été")));
    ASSERT_TRUE(EcritBase(DataFolder::databaseFile(), residences).ok);
    ASSERT_TRUE(EcritBase(DataFolder::databaseFile(), residences).ok);
    Residences relues;
    const ResultatLecture lu = LitBase(DataFolder::databaseFile(), relues);
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString();
    EXPECT_EQ(OctetsBase(relues), OctetsBase(residences));
    EXPECT_EQ(litNatif(NomDepuisNatif(brut + "/Base.sgbd")), OctetsBase(residences));

    // One folder, under its own name, holding what was written.
    EXPECT_EQ(EntreesDossier(NomDepuisNatif(parent)), QStringList { NomDepuisNatif("\xe9t\xe9") });
    QStringList fichiers = EntreesDossier(dossier);
    fichiers.sort();
    EXPECT_EQ(fichiers, QStringList({ "Base.sgbd", "Base.sgbd.bak", "Dorvane.ini", "Lang" }));

    // The program's lock on the folder is the one the command line takes.
    SingleInstance programme(dossier);
    ASSERT_TRUE(programme.acquire());
    VerrouBase commande(NomDepuisNatif(brut + "/Base.sgbd"));
    EXPECT_FALSE(commande.prend());
}

// A database of the layout with separate journal files, in such a folder:
// the unit's journal is read from RTC/ and the file goes once the
// installation has been saved with the journal inside.
TEST(DossierNonUtf8, JournalSepareLuPuisSupprime)
{
    TestEnvironment env;
    const QByteArray parent = QFile::encodeName(env.file("chantiers"));
    ASSERT_EQ(::mkdir(parent.constData(), 0700), 0);
    const OteNatif ote(parent);
    const QString dossier = NomDepuisNatif(parent + "/\xe9t\xe9");
    ASSERT_TRUE(CreeDossiers(dossier + "/RTC"));
    const QString fixtures = QStringLiteral(DORVANE_SOURCE_DIR "/tests/model/fixtures/v107/");
    for (const char *nom : { "Base.sgbd", "RTC/Tour A.jrl" }) {
        QFile source(fixtures + nom);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ecritNatif(dossier + "/" + nom, source.readAll());
    }

    BaseDonnees base(dossier + "/Base.sgbd");
    Residences residences;
    const ResultatLecture lu = base.Charge(residences);
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString();
    const CCentrale *tour = residences.Item(1)->GetCentrale(1);
    ASSERT_NE(tour->GetJournal(), nullptr);
    EXPECT_EQ(tour->GetJournal()->GetIDDorvane(), "MAJ-0042");
    EXPECT_TRUE(NomExiste(dossier + "/RTC/Tour A.jrl"));
    ASSERT_TRUE(base.Sauve(residences).ok);
    EXPECT_FALSE(NomExiste(dossier + "/RTC/Tour A.jrl"));
}

// What the helpers do with names Qt carries unchanged, and with the others.
TEST(DossierNonUtf8, AssistantsDeNoms)
{
    TestEnvironment env;
    const QString dossier = env.file(NomDepuisNatif("a\xff/b\xe9"));
    const OteNatif ote(NomNatif(env.file(NomDepuisNatif("a\xff"))));
    ASSERT_TRUE(CreeDossiers(dossier));
    EXPECT_TRUE(EstDossier(dossier));
    EXPECT_FALSE(EstFichier(dossier));
    const QString fichier = dossier + NomDepuisNatif("/f\xe9.txt");
    ecritNatif(fichier, "un");
    EXPECT_TRUE(EstFichier(fichier));
    EXPECT_EQ(EtatDuNom(fichier).taille, 2);
    // Write alone empties the file, Append adds, as QFile does.
    ecritNatif(fichier, "deux");
    {
        QFile f;
        ASSERT_TRUE(OuvreFichier(f, fichier, QIODevice::WriteOnly | QIODevice::Append));
        f.write("+");
    }
    EXPECT_EQ(litNatif(fichier), "deux+");
    QFile absent;
    EXPECT_FALSE(OuvreFichier(absent, dossier + "/absent", QIODevice::ReadOnly));
    // Names match without regard to case under a folder that is not UTF-8.
    EXPECT_EQ(CheminSansCasse(dossier + NomDepuisNatif("/F\xe9.TXT")), fichier);
    EXPECT_TRUE(SupprimeFichier(fichier));
    EXPECT_FALSE(NomExiste(fichier));
    // A relative name is made absolute against the real current folder.
    EXPECT_EQ(CheminAbsolu("/x/./y/../z"), "/x/z");
    EXPECT_TRUE(CheminAbsolu("rel").endsWith("/rel"));
}
} // namespace
