// dorvane-cli export and import: exit statuses, messages, and the round
// trip export -> import into an empty unit -> export giving the same bytes.
#include "app/cli/TransferCommand.h"

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "support/LanceCli.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One residence with, per family, a filled unit "Pleine N" and an empty
// one "Vide N".
Residences installation()
{
    Residences r;
    CResidence *res = r.Ajoute(CResidence(QStringLiteral("Résidence")));
    // Codes 0 through 4 each get one filled and one empty unit, ten units in all, added in the
    // order Pleine 0, Vide 0, Pleine 1, Vide 1, and so on.
    for (qint32 code = 0; code <= 4; ++code) {
        for (const char *nom : { "Pleine", "Vide" }) {
            // The position passed is the current count plus one, so the units are numbered 1 to 10
            // in the order they are added.
            CCentrale *c = res->AjouteCentrale(QStringLiteral("%1 %2").arg(QLatin1String(nom)).arg(code),
                res->Get_QteCentrales() + 1, code, "7394", "1", "Entrée", "", "", "", 59, 0);
            // The "Vide" units get no apartments at all, which lets each import land in an empty
            // unit so its export can be compared byte for byte with the filled one.
            if (QLatin1String(nom) == QLatin1String("Vide"))
                continue;
            for (int a = 1; a <= 6; ++a) {
                CAppart *appart = c->AjouteAppart(c->NouvelAppart());
                appart->SetNom(QStringLiteral("Appt %1").arg(a));
                // Odd apartments carry a label and even ones an empty label, so both cases go
                // through the round trip.
                appart->SetLabel(a % 2 ? QStringLiteral("Dupont") : QString());
                appart->SetNumBoite(qint16(a));
                appart->SetNumCombine(QStringLiteral("%1").arg(a, 4, 10, QLatin1Char('0')));
                appart->SetNumtel(QStringLiteral("01020304%1").arg(a));
                // The key count is a % 3 + 1: apartments 1 to 6 get 2, 3, 1, 2, 3 and 1 keys,
                // which is 12 keys per filled unit.
                for (int k = 0; k < a % 3 + 1; ++k) {
                    CCleVirdel cle;
                    // The serial is code*1000 + a*10 + k in 8 upper-case hex digits. For example,
                    // code 1, apartment 2, key 0 gives 1020 = 0x3FC, "000003FC". Since k stays
                    // below 3, the serials never repeat within a unit.
                    cle.SetSerie(QStringLiteral("%1").arg(code * 1000 + a * 10 + k, 8, 16, QLatin1Char('0')).toUpper());
                    // Only a second key (k == 1) gets a week, two ranges and a door. It exists
                    // only for apartments 1, 2, 4 and 5, where a % 3 + 1 is at least 2.
                    if (k == 1) {
                        cle.SetSemaine("LMMJV--");
                        cle.SetPlage("08:00-12:00", 1);
                        cle.SetPlage("14:00-18:00", 2);
                        // Code 0 passes 3 here and the other codes pass 1; only the code 0 case of
                        // AllerRetourParFamille maps the door2 to door4 columns.
                        cle.SetPorte("", code == 0 ? 3 : 1);
                    }
                    appart->AjouteVirdel(cle);
                }
                // Intercom records are made only for codes 2 and 3, two per apartment. These are
                // the only families with a "records" case, and Pleine 1 has none, which
                // ErreursDExport relies on.
                if (code == 2 || code == 3) {
                    for (int f = 0; f < 2; ++f) {
                        CPlatineCom fiche;
                        fiche.SetNom(QStringLiteral("NOM %1 %2").arg(a).arg(f));
                        fiche.SetId(QStringLiteral("ID%1").arg(f));
                        fiche.SetNumAppel(QStringLiteral("%1").arg(a * 10 + f, 4, 10, QLatin1Char('0')));
                        fiche.SetGroupe(qint16(f * 2));
                        appart->AjoutePlatine(fiche);
                    }
                }
            }
        }
    }
    return r;
}

class CommandesTransfert : public ::testing::Test {
protected:
    // Every test starts from a freshly written base holding the installation above.
    void SetUp() override { ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), installation()).ok); }

    // Only the unit, the view and the output file vary; the base and the residence are fixed.
    CliRun exporte(const QString &unite, const QString &vue, const QString &sortie)
    {
        return LanceCli(ExportCommand(),
            { "--db", env.file("Base.sgbd"), "--residence", "Résidence", "--unit", unite, "--view", vue, "--out",
                env.file(sortie) });
    }

    // The extra arguments go after --columns, for options such as --separator and --dry-run.
    CliRun importe(const QString &unite, const QString &entree, const QString &colonnes, QStringList plus = {})
    {
        return LanceCli(ImportCommand(),
            QStringList { "--db", env.file("Base.sgbd"), "--residence", "Résidence", "--unit", unite, "--in",
                env.file(entree), "--columns", colonnes }
                + plus);
    }

    TestEnvironment env;
};

TEST_F(CommandesTransfert, AllerRetourParFamille)
{
    // This is the column mapping for the keys view, shared by every family. Code 0 adds door2 to
    // door4 and code 4 adds box.
    const QString cles = "apartment=1,label=2,serial=3,week=4,range1=5,range2=6,range3=7,door1=8";
    struct Cas {
        int code;
        QString vue;
        QString colonnes;
    } cas[] = {
        { 0, "keys", cles + ",door2=9,door3=10,door4=11" },
        { 1, "keys", cles },
        { 2, "keys", cles },
        { 2, "records", "apartment=1,name=2,id=3,call=4,handset=5,group=6" },
        { 3, "keys", cles },
        { 3, "records", "apartment=1,name=2,id=3,call=4,tel=5,group=6" },
        { 4, "keys", cles + ",box=9" },
    };
    // Codes 2 and 3 have two cases each, so the base is rewritten on each pass. Otherwise the keys
    // imported into Vide 2 would still be there when its records case exports.
    for (const Cas &c : cas) {
        SCOPED_TRACE(qPrintable(QStringLiteral("code %1 %2").arg(c.code).arg(c.vue)));
        ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), installation()).ok);
        const QString pleine = QStringLiteral("Pleine %1").arg(c.code), vide = QStringLiteral("Vide %1").arg(c.code);
        CliRun s = exporte(pleine, c.vue, "un.txt");
        ASSERT_EQ(s.status, 0) << qPrintable(s.err);
        const QByteArray un = env.read("un.txt");
        ASSERT_FALSE(un.isEmpty());
        // The import goes into the empty twin of the unit just exported, and it must refuse no
        // line.
        s = importe(vide, "un.txt", c.colonnes);
        ASSERT_EQ(s.status, 0) << qPrintable(s.err);
        EXPECT_TRUE(s.out.endsWith("refused: 0\n")) << qPrintable(s.out);
        s = exporte(vide, c.vue, "deux.txt");
        ASSERT_EQ(s.status, 0) << qPrintable(s.err);
        // Equal bytes show that this view loses nothing from export to import and back to export.
        EXPECT_EQ(env.read("deux.txt"), un);
    }
}

TEST_F(CommandesTransfert, LignesRefuseesEtEssai)
{
    // The second line repeats the first badge and the third has a serial that is not valid, so
    // only one line can pass.
    env.write("liste.txt",
        "A1;0000AAAA\r\n"
        "A2;0000AAAA\r\n" // the same badge
        "A3;XYZ\r\n");
    const QByteArray avant = env.read("Base.sgbd");
    CliRun s = importe("Vide 1", "liste.txt", "apartment=1,serial=2", { "--separator", "semicolon", "--dry-run" });
    EXPECT_EQ(s.status, 0) << qPrintable(s.err);
    // Each refusal names its line in the input and gives the unit's own message. The counts
    // follow: 1 imported and 2 refused.
    EXPECT_EQ(s.out,
        "line 2: Doublon de clé\n"
        "line 3: Erreur n° de série\n"
        "imported: 1\n"
        "refused: 2\n");
    // A dry run leaves the base file byte-for-byte as it was.
    EXPECT_EQ(env.read("Base.sgbd"), avant);
    s = importe("Vide 1", "liste.txt", "apartment=1,serial=2", { "--separator", ";" });
    EXPECT_EQ(s.status, 0);
    // A real import rewrites the base and keeps the previous bytes as Base.sgbd.bak.
    EXPECT_NE(env.read("Base.sgbd"), avant);
    EXPECT_EQ(env.read("Base.sgbd.bak"), avant);
    Residences lues;
    ASSERT_TRUE(LitBase(env.file("Base.sgbd"), lues).ok);
    // Vide 1 was the fourth unit added, and only line A1 was accepted, so it holds exactly one
    // key.
    EXPECT_EQ(lues.Item(1)->GetCentrale(4)->GetNbCle(), 1);
}

TEST_F(CommandesTransfert, LignesAuDelaDeLaCapaciteAnnoncees)
{
    QByteArray cles, fiches;
    // The 1600 key lines have only an apartment column and end in "\n". The 450 record lines use
    // ";" and end in "\r".
    for (int i = 0; i < 1600; ++i)
        cles += "A" + QByteArray::number(i) + "\n";
    for (int i = 1; i <= 450; ++i)
        fiches += "A" + QByteArray::number(i) + ";NOM;" + QByteArray::number(i) + ";01" + QByteArray::number(i) + "\r";
    env.write("cles.txt", cles);
    env.write("fiches.txt", fiches);
    struct Cas {
        const char *unite;
        const char *entree;
        const char *colonnes;
        const char *sortie;
    } cas[] = {
        { "Vide 1", "cles.txt", "apartment=1",
            "imported: 1500\nrefused: 0\nnot read: 100 (the unit holds 1500 keys)\n" },
        { "Vide 3", "fiches.txt", "apartment=1,name=2,call=3,tel=4",
            "imported: 400\nrefused: 0\nnot read: 50 (the unit holds 400 records)\n" },
        { "Vide 4", "cles.txt", "apartment=1",
            "imported: 1500\nrefused: 0\nnot read: 100 (the unit holds 1500 keys)\n" },
    };
    // Lines past the unit's capacity are reported as "not read", not as refused. For keys that is
    // 1600 - 1500 = 100, and for records 450 - 400 = 50. With --dry-run, each case sees the empty
    // unit from SetUp.
    for (const Cas &c : cas) {
        const CliRun s = importe(QString::fromUtf8(c.unite), QString::fromUtf8(c.entree), QString::fromUtf8(c.colonnes),
            { "--separator", ";", "--dry-run" });
        EXPECT_EQ(s.status, 0) << qPrintable(s.err);
        EXPECT_EQ(s.out, QString::fromUtf8(c.sortie)) << c.unite;
    }
}

// Each case fails before any line is imported. It gives status 1, its message on stderr and
// nothing on stdout.
TEST_F(CommandesTransfert, ErreursDePage1RienNEstEcrit)
{
    env.write("liste.txt", "A1\tx\r\n");
    const QByteArray avant = env.read("Base.sgbd");
    struct Cas {
        const char *unite;
        const char *entree;
        const char *colonnes;
        const char *message;
    } cas[] = {
        { "Vide 0", "absent.txt", "apartment=1", "Le fichier contenant les données n'existe pas !" },
        { "Vide 0", "liste.txt", "label=2", "Le nom de l'appart est obligatoire" },
        { "Vide 1", "liste.txt", "apartment=1,door3=2", "n'est pas proposé" },
        { "Vide 2", "liste.txt", "apartment=1,tel=2", "n'est pas proposé" },
        { "Vide 0", "liste.txt", "apartment=1,serial=0", "champ 'N° Serie'" },
        { "Vide 0", "liste.txt", "apartment=1,serial=x", "champ 'N° Serie'" },
        { "Vide 0", "liste.txt", "apartment=1,colour=2,flavour=3", "unknown field 'flavour'" },
        { "Nulle", "liste.txt", "apartment=1", "unknown unit: Nulle" },
    };
    for (const Cas &c : cas) {
        const CliRun s
            = importe(QString::fromUtf8(c.unite), QString::fromUtf8(c.entree), QString::fromUtf8(c.colonnes));
        EXPECT_EQ(s.status, 1) << c.colonnes;
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.message))) << qPrintable(s.err);
        EXPECT_TRUE(s.out.isEmpty());
    }
    // None of the failed imports touched the base or left a backup.
    EXPECT_EQ(env.read("Base.sgbd"), avant);
    EXPECT_FALSE(QFile::exists(env.file("Base.sgbd.bak")));
    // An unknown separator name gives status 2, set apart from the status 1 of the cases above.
    EXPECT_EQ(importe("Vide 0", "liste.txt", "apartment=1", { "--separator", "tabs" }).status, 2);
}

TEST_F(CommandesTransfert, ErreursDExport)
{
    // Pleine 1 is a code 1 unit, which installation never gives intercom records.
    CliRun s = exporte("Pleine 1", "records", "x.txt");
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(s.err.contains("has no intercom records")) << qPrintable(s.err);
    s = LanceCli(ExportCommand(),
        { "--db", env.file("Base.sgbd"), "--residence", "Ailleurs", "--unit", "Pleine 1", "--out", env.file("x.txt") });
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(s.err.contains("unknown residence: Ailleurs"));
    EXPECT_EQ(exporte("Pleine 1", "all", "x.txt").status, 2);
    // None of the three failed exports created the output file.
    EXPECT_FALSE(QFile::exists(env.file("x.txt")));
    // The keys view is the default; an empty unit gives an empty file.
    s = LanceCli(ExportCommand(),
        { "--db", env.file("Base.sgbd"), "--residence", "Résidence", "--unit", "Vide 4", "--out", env.file("x.txt") });
    EXPECT_EQ(s.status, 0);
    EXPECT_TRUE(QFile::exists(env.file("x.txt")));
    EXPECT_TRUE(env.read("x.txt").isEmpty());
}
} // namespace
