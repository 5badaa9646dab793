// Column reader, field shaping, import of text lines into units of every
// family, and the export of what was imported.
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/CodePage.h"
#include "support/TestEnvironment.h"
#include "transfer/ExportTexte.h"
#include "transfer/ImportTexte.h"
#include "transfer/LecteurLignes.h"
#include "update/ImageCarte.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {
// Checks how DecoupeColonnes splits a line. It returns at most nb columns, and fewer when the line
// has fewer, so "a;;c" with 5 gives three. Quotes are dropped wherever they stand: a"b"c gives
// abc. A comma inside a quoted ';' field becomes a space: "Dupont, Jean" gives "Dupont  Jean". An
// empty line gives one empty column, while nb 0 gives none.
TEST(LecteurColonnes, Decoupe)
{
    // One case: the raw line, its separator, the column limit and the expected columns.
    struct Cas {
        const char *ligne;
        char sep;
        int nb;
        QStringList attendu;
    } cas[] = {
        { "a\tb\tc", '\t', 3, { "a", "b", "c" } }, { "a\tb\tc", '\t', 2, { "a", "b" } },
        { "a;;c", ';', 5, { "a", "", "c" } }, { "\"Dupont, Jean\";\"12\"", ';', 2, { "Dupont  Jean", "12" } },
        { "a\"b\"c", ';', 1, { "abc" } }, { "", ';', 3, { "" } }, { "a;b", ';', 0, {} },
        { "x,y,z", ',', 3, { "x", "y", "z" } }, // a comma separator still separates
    };
    // Streaming the line into the failure message names the case that failed.
    for (const Cas &c : cas)
        EXPECT_EQ(DecoupeColonnes(QString::fromUtf8(c.ligne), QLatin1Char(c.sep), c.nb), c.attendu) << c.ligne;
}

// Checks FaconneChamp, which shapes one field's text for the field it goes to. A serial is
// zero-padded on the left to 8 characters, and longer serials keep their first 8. A call number
// becomes 4 digits the same way, but an empty call number stays empty, while an empty handset
// number becomes "0000". The apartment keeps 20 characters, the week 7 and a range 11. A door
// keeps its first letter. A name is upper-cased, loses its accents and keeps 12 characters
// ("HELENE DUPON"). A telephone number is left as written, spaces included.
TEST(LecteurColonnes, Faconnage)
{
    // One case: the field index, the raw text and the shaped text expected.
    struct Cas {
        int champ;
        const char *texte;
        const char *attendu;
    } cas[] = {
        { ChampSerie, "ABCD", "0000ABCD" },
        { ChampSerie, "0123456789", "01234567" },
        { ChampSerie, "12345678", "12345678" },
        { ChampSerie, "", "" },
        { ChampAppel, "7", "0007" },
        { ChampAppel, "123456", "1234" },
        { ChampAppel, "", "" },
        { ChampCombine, "", "0000" },
        { ChampCombine, "12", "0012" },
        { ChampAppart, "Appartement numéro 1234567890", "Appartement numéro 1" },
        { ChampSemaine, "LMMJVSDxx", "LMMJVSD" },
        { ChampPlage1, "08:00-12:00 extra", "08:00-12:00" },
        { ChampPorte1, "Oui", "O" },
        { ChampNom, "Hélène Dupont-Martin", "HELENE DUPON" },
        { ChampTel, "01 02", "01 02" },
    };
    // The raw text is streamed into the message so a failing case can be found.
    for (const Cas &c : cas)
        EXPECT_EQ(FaconneChamp(c.champ, QString::fromUtf8(c.texte)), QString::fromUtf8(c.attendu)) << c.texte;
}

// ChampOffert tells whether a unit family (0 to 4, the same codes that centrale() passes) accepts
// a field. Door 4 goes with family 0, handset numbers with 2 but not 3, telephone with 3, and the
// box with 4 but not 0.
TEST(ConfigImport, ChampsOffertsParFamille)
{
    EXPECT_TRUE(ChampOffert(ChampPorte4, 0));
    EXPECT_FALSE(ChampOffert(ChampPorte2, 1));
    EXPECT_TRUE(ChampOffert(ChampCombine, 2));
    EXPECT_FALSE(ChampOffert(ChampCombine, 3));
    EXPECT_TRUE(ChampOffert(ChampTel, 3));
    EXPECT_FALSE(ChampOffert(ChampNom, 4));
    EXPECT_TRUE(ChampOffert(ChampBoite, 4));
    EXPECT_FALSE(ChampOffert(ChampBoite, 0));
    // ChampParNomCli maps a command-line field name to its index, and gives -1 for a name it does
    // not know.
    EXPECT_EQ(ChampParNomCli("keytype"), ChampTypeCle);
    EXPECT_EQ(ChampParNomCli("nothing"), -1);
}

// Fixture that builds units in a fresh model and writes the file the import will read. Each test
// sets the fields to read through config().
class Import : public ::testing::Test {
protected:
    // Gives the temporary directory that holds import.txt and the other files the tests make.
    TestEnvironment env;

    // Each call adds a new residence holding one unit whose family is code. Calling it several
    // times in one test therefore gives separate units, each starting with no apartments.
    CCentrale &centrale(qint32 code)
    {
        CResidence *r = residences.Ajoute(CResidence(QStringLiteral("R")));
        return *r->AjouteCentrale(QStringLiteral("C%1").arg(code), 1, code, "7394", "", "Entrée", "", "", "", 59, 0);
    }

    // Maps each field to the column it is read from and points the config at import.txt. The file
    // is written in the current code page only when text is given. Without text the file may not
    // exist, which the page-1 test relies on.
    ConfigImport config(std::initializer_list<std::pair<int, int>> champs, const QString &texte = {})
    {
        ConfigImport c;
        c.fichier = env.file("import.txt");
        if (!texte.isNull())
            env.write("import.txt", CurrentCodePage().encode(texte));
        for (auto [champ, position] : champs)
            c.positions[size_t(champ)] = position;
        return c;
    }

    Residences residences;
};

// The page-1 checks refuse for one reason at a time. A missing file comes first, then a missing
// apartment column. Once the apartment has a column the config is accepted, until a field is given
// position -1 or the unit's family does not offer a field.
TEST_F(Import, VerificationsDeLaPage1)
{
    ConfigImport c = config({ { ChampLabel, 2 } });
    EXPECT_EQ(VerifieConfigImport(c, 0).cle, "FichierInvalide");
    // Once the file exists, the next refusal is the missing apartment column, because only the
    // label has a position so far.
    env.write("import.txt", "a\r\n");
    EXPECT_EQ(VerifieConfigImport(c, 0).cle, "NomAppOblig");
    c.positions[ChampAppart] = 1;
    EXPECT_TRUE(VerifieConfigImport(c, 0).accepte());
    c.positions[ChampSerie] = -1;
    const Refus r = VerifieConfigImport(c, 0);
    EXPECT_EQ(r.cle, "PosSerie");
    // The refusal's key also gives the message shown to the user, with the field's display name.
    EXPECT_EQ(r.texte(), "Veuillez préciser la position dans le fichier du champ 'N° Serie' !");
    c.positions[ChampSerie] = 3;
    c.positions[ChampTel] = 4;
    // A telephone column is refused for family 2 but accepted for family 3, as ChampOffert above
    // shows.
    EXPECT_EQ(VerifieConfigImport(c, 2).cle, "ChampNonOffert");
    EXPECT_TRUE(VerifieConfigImport(c, 3).accepte());
}

// Family 0 (keys only). The fourth line repeats the first line's serial once it is shaped: ABCD
// becomes 0000ABCD. The first line's door 4 column holds "N".
TEST_F(Import, CleDeCentraleVirdel)
{
    CCentrale &u = centrale(0);
    ImportTexte import(u);
    import.litOctets("A1\tDupont\tABCD\tLMMJV--\t08:00-12:00\t13:00-18:00\t\tX\t\tX\tN\r\n"
                     "A1\tDupont\t0123456789\tLMMJVSD\t00:00-24:00\t12:00-13:00\t\t\t\t\t\r\n"
                     "\r\n"
                     "A2\t\t0000ABCD\tLMMJVSD\r\n",
        config({ { ChampAppart, 1 }, { ChampLabel, 2 }, { ChampSerie, 3 }, { ChampSemaine, 4 }, { ChampPlage1, 5 },
            { ChampPlage2, 6 }, { ChampPlage3, 7 }, { ChampPorte1, 8 }, { ChampPorte2, 9 }, { ChampPorte3, 10 },
            { ChampPorte4,
                11 } }));
    // The blank third line of the file gives no entry, so four file lines give three entries.
    ASSERT_EQ(import.lignes().size(), 3u);
    EXPECT_TRUE(import.lignes()[0].erreur.isEmpty());
    // Range 1 the whole day leaves no room for range 2. An empty range
    // column (range 3 of the first line) keeps the default.
    EXPECT_EQ(import.lignes()[1].erreur, "Erreur Plage horaire 2");
    // The duplicate is found after shaping, because the raw texts ABCD and 0000ABCD differ.
    EXPECT_EQ(import.lignes()[2].erreur, "Doublon de clé");
    // ligneFichier counts from 1 and includes the blank line, so it points at the right line of
    // the source file.
    EXPECT_EQ(import.lignes()[2].ligneFichier, 4);
    // Two lines are refused, so cree() below creates only the line that passed.
    EXPECT_EQ(import.nombreRefuses(), 2);
    EXPECT_EQ(import.cree(u), 1);
    ASSERT_EQ(u.GetNbAppart(), 1);
    // Apartments and keys are numbered from 1.
    const CCle *cle = u.GetAppart(1)->GetCle(1);
    EXPECT_EQ(cle->GetSerie(), "0000ABCD");
    EXPECT_EQ(cle->GetSemaine(), "LMMJV--");
    EXPECT_EQ(cle->GetPlageHoraire(2), "13:00-18:00");
    EXPECT_EQ(cle->GetOuvreporte(1), "X");
    EXPECT_EQ(cle->GetOuvreporte(2), "");
    EXPECT_EQ(cle->GetOuvreporte(4), "");
    // The export writes the shaped serial and the default "00:00-00:00" for the empty range 3.
    // Door 4, read as "N", comes out empty.
    EXPECT_EQ(OctetsExport(u, 0),
        QByteArray("A1\tDupont\t0000ABCD\tLMMJV--\t08:00-12:00\t13:00-18:00\t00:00-00:00\tX\t\tX\t\r\n"));
}

// Family 1, with a ';' separator. The last line has no line end and is still read, so four keys
// result.
TEST_F(Import, MestralCouleurEtColonnesManquantes)
{
    CCentrale &u = centrale(1);
    ImportTexte import(u);
    import.litOctets("A;Faux;3;\r\nB;Non;x\r\nC;\r\nD",
        [&] {
            // The lambda builds the config in place so the separator can be set before litOctets.
            ConfigImport c = config({ { ChampAppart, 1 }, { ChampMestral, 2 }, { ChampCouleur, 3 }, { ChampSerie, 9 } });
    c.separateur = QLatin1Char(';');
    return c;
}());
ASSERT_EQ(import.cles().size(), 4u);
// Only "Faux" gives false here: "Non" and a missing column both give true.
EXPECT_FALSE(import.cles()[0]->Get_Mestral());
EXPECT_TRUE(import.cles()[1]->Get_Mestral());
EXPECT_TRUE(import.cles()[2]->Get_Mestral());
EXPECT_EQ(import.cles()[0]->Get_Couleur(), 3);
// A colour that is not a number gives 0, like an empty column.
EXPECT_EQ(import.cles()[1]->Get_Couleur(), 0);
EXPECT_EQ(import.cles()[2]->Get_Couleur(), 0); // empty column
EXPECT_EQ(import.cles()[3]->GetSerie(), ""); // fewer columns than position 9: empty
EXPECT_EQ(import.nombreRefuses(), 0);
// Two lines of one apartment give one apartment with both keys.
ImportTexte deux(u);
deux.litOctets("A\r\nA\r\n", config({ { ChampAppart, 1 } }));
// Both lines name apartment A, so cree() gives one apartment holding two keys.
EXPECT_EQ(deux.cree(u), 2);
ASSERT_EQ(u.GetNbAppart(), 1);
EXPECT_EQ(u.GetAppart(1)->GetNbCle(), 2);
}

// A week's blanks and "_" are days off and small letters count as capitals:
// the card's week byte is that of the week written with "-" and capitals
// (a blank kept as read would open the door that day).
TEST_F(Import, SemaineNormaliseeJusquALaCarte)
{
    // One case: the week as written, the week as stored, and the card's week byte.
    struct Cas {
        const char *semaine;
        const char *stockee;
        int octet; // week byte of the key slot
    } cas[] = {
        { "LMMJV  ", "LMMJV--", 0x1F },
        { "lmmjv__", "LMMJV--", 0x1F },
        { "L_M J-D", "L-M-J-D", 0x55 },
        { "LMMJVSD", "LMMJVSD", 0x7F },
    };
    // residences is reset for each case, so every case starts from a unit whose first apartment is
    // number 1.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.semaine);
        residences = Residences();
        CCentrale &u = centrale(1);
        ImportTexte import(u);
        import.litOctets(QByteArray("A1;0000ABCD;") + c.semaine + ";Fin\r\n",
            [&] {
                ConfigImport conf = config({ { ChampAppart, 1 }, { ChampSerie, 2 }, { ChampSemaine, 3 } });
        conf.separateur = QLatin1Char(';');
        return conf;
    }());
    ASSERT_EQ(import.cree(u), 1);
    EXPECT_EQ(u.GetAppart(1)->GetCle(1)->GetSemaine(), c.stockee);
    // GenereImageMini fills a buffer of the card image's full size, which starts zeroed.
    QByteArray image(ImageCarte::TailleImage, '\0');
    ASSERT_EQ(GenereImageMini(u, image).resultat, ResultatImage::Ok);
    // In all four cases the byte has bit i set for each day letter at position i of the stored
    // week. For example, L-M-J-D sets bits 0, 2, 4 and 6, which gives 0x55.
    EXPECT_EQ(quint8(image[ImageCarte::OffsetCles + 5]), c.octet);
}
}

// A family-0 unit holds 2000 keys at most: 5 apartments of 399 keys make 1995, so only 5 of the 20
// lines fit.
TEST_F(Import, CapaciteRestante)
{
    CCentrale &u = centrale(0);
    for (int a = 0; a < 5; ++a) {
        CAppart *appart = u.AjouteAppart(u.NouvelAppart());
        appart->SetNom(QStringLiteral("E%1").arg(a));
        for (int k = 0; k < 399; ++k)
            appart->AjouteVirdel(CCleVirdel());
    }
    ASSERT_EQ(u.GetNbCle(), 1995);
    QByteArray texte;
    for (int i = 0; i < 20; ++i)
        texte += "N" + QByteArray::number(i) + "\r\n";
    ImportTexte import(u);
    import.litOctets(texte, config({ { ChampAppart, 1 } }));
    // Lines past the capacity are not read at all: they give no entry rather than a refused one.
    EXPECT_EQ(import.lignes().size(), 5u);
    EXPECT_EQ(import.cree(u), 5);
    EXPECT_EQ(u.GetNbCle(), 2000);
}

// Family 2, handsets. B1 already exists with handset number 0011 and the record DUPONT/D/0001.
TEST_F(Import, InterphoneCode2CleEtFiche)
{
    CCentrale &u = centrale(2);
    CAppart *existant = u.AjouteAppart(u.NouvelAppart());
    existant->SetNom("B1");
    existant->SetNumCombine("0011");
    CPlatineCom f;
    f.SetNom("DUPONT");
    f.SetId("D");
    f.SetNumAppel("0001");
    existant->AjoutePlatine(f);

    ImportTexte import(u);
    import.litOctets("A1\t0000AAAA\tMARTIN\tM\t2\t12\t0\r\n"
                     "A1\t0000BBBB\tMARTINE\tM2\t3\t12\t2\r\n"
                     "B1\t0000DDDD\tDUPONT\tD\t1\t11\t1\r\n" // same record again
                     "A2\t0000CCCC\tDURAND\tD\t5\t11\t1\r\n" // B1's handset
                     "B1\t0000EEEE\tDUPONT2\tD\t4\t19\t1\r\n", // B1 rings 0011
        config({ { ChampAppart, 1 }, { ChampSerie, 2 }, { ChampNom, 3 }, { ChampId, 4 }, { ChampAppel, 5 },
            { ChampCombine, 6 },
            { ChampGroupe,
                7 } }));
    ASSERT_TRUE(import.clesLues());
    ASSERT_TRUE(import.fichesLues());
    std::vector<QString> erreurs;
    for (const LigneImport &l : import.lignes())
        erreurs.push_back(l.erreur);
    EXPECT_EQ(erreurs,
        (std::vector<QString> {
            "", "", "Doublon d'enregistrement", "Doublon n° de combiné", "N° de combiné différents" }));
    // The preview puts an "Erreur" column first when some line is refused, so the shaped call
    // number 3 ("0003") sits at index 5.
    const Apercu a = import.apercu();
    EXPECT_TRUE(a.colonneErreur);
    EXPECT_EQ(a.titres.first(), "Erreur");
    // The first line's group column holds 0, and the preview shows that as "En premier".
    EXPECT_EQ(a.lignes[0].last(), "En premier");
    EXPECT_EQ(a.lignes[1][5], "0003");
    EXPECT_EQ(a.enErreur, (QList<bool> { false, false, true, true, true }));
    EXPECT_EQ(import.cree(u), 2);
    ASSERT_EQ(u.GetNbAppart(), 2);
    // Apartment 2 is A1 because B1 was there first. Its handset number "12" is shaped to 0012.
    const CAppart *a1 = u.GetAppart(2);
    EXPECT_EQ(a1->GetNom(), "A1");
    EXPECT_EQ(a1->GetNumCombine(), "0012");
    EXPECT_EQ(a1->GetNbCle(), 2);
    EXPECT_EQ(a1->GetNbPlatine(), 2);
    // The export lists B1's existing record before the imported ones, and writes each group padded
    // with spaces.
    EXPECT_EQ(OctetsExport(u, 2),
        QByteArray("B1\tDUPONT\tD\t0001\t0011\t 1 \r\n"
                   "A1\tMARTIN\tM\t0002\t0012\t 0 \r\n"
                   "A1\tMARTINE\tM2\t0003\t0012\t 2 \r\n"));
}

// Family 3, telephone. No serial column is given, so no keys are read. A third line that reuses
// A2's telephone number is refused. A second record for A1 is accepted and joins A1.
TEST_F(Import, TelephoneCode3NumerosInternesEtJournal)
{
    CCentrale &u = centrale(3);
    u.InitJournal();
    ImportTexte import(u);
    import.litOctets("A1;DUPONT;D;1;01 02 03;1\r\n"
                     "A2;MARTIN;M;2;0104;1\r\n"
                     "A3;DURAND;R;3;0104;1\r\n" // A2's telephone number
                     "A1;DUPONT;X;4;0102999;1\r\n", // a second record of A1
        [&] {
            ConfigImport c = config({ { ChampAppart, 1 }, { ChampNom, 2 }, { ChampId, 3 }, { ChampAppel, 4 },
                { ChampTel, 5 }, { ChampGroupe, 6 } });
    c.separateur = QLatin1Char(';');
    return c;
}());
EXPECT_FALSE(import.clesLues());
ASSERT_EQ(import.lignes().size(), 4u);
EXPECT_EQ(import.lignes()[2].erreur, "Doublon n° de téléphone");
EXPECT_EQ(import.lignes()[3].erreur, "");
// Three records but two apartments. Handset numbers 0001 and 0002 are given in the order the
// apartments appear.
EXPECT_EQ(import.cree(u), 3);
ASSERT_EQ(u.GetNbAppart(), 2);
EXPECT_EQ(u.GetAppart(1)->GetNumCombine(), "0001");
// The apartment's number loses its spaces ("01 02 03" gives 010203), while the second record keeps
// its own number.
EXPECT_EQ(u.GetAppart(1)->GetNumTel(), "010203");
EXPECT_EQ(u.GetAppart(2)->GetNumCombine(), "0002");
EXPECT_EQ(u.GetAppart(1)->GetNbCle(), 0);
EXPECT_EQ(u.GetAppart(1)->GetPlatine(2)->GetNumTel(), "0102999");
const CJournal *j = u.GetJournal();
ASSERT_NE(j, nullptr);
// Record additions, merged per apartment.
ASSERT_EQ(j->GetNBOperations(), 2);
// The operation at index 1 carries A2's number 0002.
EXPECT_EQ(j->GetOperation(1)->GetIdent(), "0002");
}

TEST_F(Import, TelephoneCode3NumeroInterneSaute255)
{
    // 255 is the unit's free-slot handset: the apartment after 0254 is 0256.
    CCentrale &u = centrale(3);
    u.InitJournal();
    CAppart *existant = u.AjouteAppart(u.NouvelAppart());
    existant->SetNom("B1");
    // The apartment after 0254 would be 0255, so the import must step over it.
    existant->SetNumCombine("0254");
    ImportTexte import(u);
    ConfigImport c
        = config({ { ChampAppart, 1 }, { ChampNom, 2 }, { ChampId, 3 }, { ChampAppel, 4 }, { ChampTel, 5 } });
    c.separateur = QLatin1Char(';');
    import.litOctets("A1;DUPONT;D;1;0102;\r\n", c);
    EXPECT_EQ(import.cree(u), 1);
    ASSERT_EQ(u.GetNbAppart(), 2);
    EXPECT_EQ(u.GetAppart(2)->GetNumCombine(), "0256");
}

// Family 4, letter boxes. " 12 " is accepted as 12, while 63 is refused.
TEST_F(Import, BoiteAuxLettres)
{
    CCentrale &u = centrale(4);
    ImportTexte import(u);
    import.litOctets("A1\tL1\t0000AAAA\t 12 \r\nA2\tL2\t0000BBBB\t63\r\n",
        config({ { ChampAppart, 1 }, { ChampLabel, 2 }, { ChampSerie, 3 },
            { ChampBoite,
                4 } }));
    EXPECT_EQ(import.lignes()[1].erreur, "Erreur n° boite");
    EXPECT_EQ(import.cree(u), 1);
    EXPECT_EQ(u.GetAppart(1)->GetNumBoite(), 12);
    // The export fills the key columns the file did not give with their defaults, and writes the
    // box padded with spaces.
    EXPECT_EQ(OctetsExport(u, 4),
        QByteArray("A1\tL1\t0000AAAA\tLMMJVSD\t00:00-24:00\t00:00-00:00\t00:00-00:00\tX\t 12 \r\n"));
}

// Every input here must pass reading, preview and creation without failing. The call number is
// read from column 40, which no line reaches.
TEST_F(Import, EntreesHostiles)
{
    CCentrale &u = centrale(2);
    const ConfigImport c = config({ { ChampAppart, 1 }, { ChampSerie, 2 }, { ChampNom, 3 }, { ChampAppel, 40 },
        { ChampCombine, 5 }, { ChampGroupe, 6 } });
    QByteArray binaire;
    // 37 is odd, so each run of 256 values of i gives every byte value once.
    for (int i = 0; i < 4096; ++i)
        binaire.append(char((i * 37) & 0xFF));
    // 50 MiB of one character with a single tab: one very long line.
    QByteArray longue(50 * 1024 * 1024, 'A');
    longue[10] = '\t';
    const QByteArray entrees[] = {
        binaire,
        longue,
        QByteArray("\"\"\"\t\"\"\t\"\r\n\"\r\n"),
        QByteArray("A1;B;C;D;E;F\r\n"), // wrong separator: one column
        QByteArray("\xC3\xA9l\xC3\xA8ve\tABC\r\n"), // UTF-8 without its mark
        QByteArray("\xEF\xBB\xBF\xC3\xA9l\xC3\xA8ve\tABC\r\n"),
        QByteArray("\r\r\r\n\n\n"),
    };
    for (const QByteArray &entree : entrees) {
        ImportTexte import(u);
        import.litOctets(entree, c);
        (void)import.apercu();
        // Creation goes into a clone, so u is the same for every input.
        const std::unique_ptr<CCentrale> copie = u.Clone();
        import.cree(*copie);
    }
    // With its byte-order mark the text is read as UTF-8, giving "élève".
    ImportTexte utf8(u);
    utf8.litOctets(entrees[5], c);
    ASSERT_EQ(utf8.lignes().size(), 1u);
    EXPECT_EQ(utf8.fiches()[0].GetAppart(), "élève");
}

// A source of n bytes of one character, then a tail, made as it is read:
// nothing of it is ever held whole.
class SourceGeneree : public QIODevice {
public:
    // The device opens itself read-only, so it can be handed straight to a reader.
    SourceGeneree(qint64 n, char c, QByteArray fin)
        : m_n(n)
        , m_c(c)
        , m_fin(std::move(fin))
    {
        open(QIODevice::ReadOnly);
    }
    // Sequential, so a reader cannot ask for its size or seek in it, and has to read in order.
    bool isSequential() const override { return true; }

protected:
    // Serves up to max bytes per call, first from the n repeated characters and then from the
    // tail. It returns -1 once the tail is spent, which ends the stream.
    qint64 readData(char *data, qint64 max) override
    {
        qint64 fait = 0;
        if (m_pos < m_n) {
            // A single call never crosses from the repeated run into the tail, so the boundary
            // falls between two reads.
            fait = std::min(max, m_n - m_pos);
            std::memset(data, m_c, size_t(fait));
        } else {
            const qint64 i = m_pos - m_n;
            fait = std::min(max, qint64(m_fin.size()) - i);
            if (fait <= 0)
                return -1;
            std::memcpy(data, m_fin.constData() + i, size_t(fait));
        }
        m_pos += fait;
        return fait;
    }
    // Writing is refused: the source is read-only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_n;
    char m_c;
    QByteArray m_fin;
    // Count of bytes served so far, over the run and the tail together.
    qint64 m_pos = 0;
};

// CR, LF and CR LF each end a line, and any mix of them works. CR followed by CR LF gives an empty
// line, and so does LF followed by CR. A line of exactly max bytes is kept. A longer line is
// reported as TropLongue, and reading goes on with the next line.
TEST(LecteurDeLignes, FinsDeLigneEtLignesTropLongues)
{
    struct Cas {
        QByteArray texte;
        qsizetype max;
        QStringList attendu; // "!" stands for a line refused as too long
    } cas[] = {
        { "a\r\nb\r\nc", 10, { "a", "b", "c" } },
        { "a\nb\nc\n", 10, { "a", "b", "c" } },
        { "a\rb\rc\r", 10, { "a", "b", "c" } },
        { "a\r\nb\rc\nd", 10, { "a", "b", "c", "d" } },
        { "a\r\r\nb\n\rc", 10, { "a", "", "b", "", "c" } }, // CR then CR LF: an empty line between
        { "", 10, {} },
        { "\r\n", 10, { "" } },
        { "abcdef\r\nab\nabcdefghijkl\rx", 5, { "!", "ab", "!", "x" } },
        { "abcde", 5, { "abcde" } },
        { "abcdef", 5, { "!" } },
    };
    for (const Cas &c : cas) {
        QByteArray texte = c.texte;
        QBuffer tampon(&texte);
        tampon.open(QIODevice::ReadOnly);
        LecteurLignes lecteur(tampon, c.max);
        QStringList lues;
        // Reads until Fin, writing "!" for each line refused as too long.
        for (LecteurLignes::Lu lu; (lu = lecteur.suivante()) != LecteurLignes::Lu::Fin;)
            lues << (lu == LecteurLignes::Lu::TropLongue ? QStringLiteral("!") : QString::fromLatin1(lecteur.ligne()));
        EXPECT_EQ(lues, c.attendu) << c.texte.toStdString();
        // The reader counts every byte it took, line ends and refused lines included.
        EXPECT_EQ(lecteur.consommes(), c.texte.size());
    }
    // A CR LF cut between two pieces of the source is still one line end.
    for (const qint64 avant : { 65535, 65536, 65534 }) {
        // The CR falls just before, at, or just after the 65536-byte mark, so one case splits CR
        // and LF across that mark.
        SourceGeneree source(avant, 'x', "\r\nsuite\r\n");
        // A 1 MiB limit lets the long first line through.
        LecteurLignes lecteur(source, 1 << 20);
        ASSERT_EQ(lecteur.suivante(), LecteurLignes::Lu::Ligne);
        EXPECT_EQ(lecteur.ligne().size(), avant);
        ASSERT_EQ(lecteur.suivante(), LecteurLignes::Lu::Ligne) << avant;
        EXPECT_EQ(lecteur.ligne(), "suite") << avant;
        EXPECT_EQ(lecteur.suivante(), LecteurLignes::Lu::Fin);
    }
}

// The same three lines with each set of line ends must give the same three apartments. This holds
// even when the last line has no end.
TEST_F(Import, FinsDeLigneDeChaqueSysteme)
{
    const QByteArray lignes[] = { "A1;0000000A", "A2;0000000B", "A3;0000000C" };
    struct Cas {
        const char *nom;
        QByteArray fins[3];
    } cas[] = {
        { "CR LF", { "\r\n", "\r\n", "\r\n" } },
        { "LF", { "\n", "\n", "\n" } },
        { "CR", { "\r", "\r", "\r" } },
        { "mixed", { "\r", "\n", "\r\n" } },
        { "mixed, no end at the last line", { "\n", "\r", "" } },
    };
    for (const Cas &c : cas) {
        // A new unit for each case, so its apartments are numbered from 1.
        CCentrale &u = centrale(1);
        QByteArray texte;
        for (int i = 0; i < 3; ++i)
            texte += lignes[i] + c.fins[i];
        ConfigImport conf = config({ { ChampAppart, 1 }, { ChampSerie, 2 } });
        conf.separateur = QLatin1Char(';');
        ImportTexte import(u);
        import.litOctets(texte, conf);
        EXPECT_EQ(import.nombreRefuses(), 0) << c.nom;
        ASSERT_EQ(import.cree(u), 3) << c.nom;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(u.GetAppart(i + 1)->GetNom(), QStringLiteral("A%1").arg(i + 1)) << c.nom;
            EXPECT_EQ(u.GetAppart(i + 1)->GetCle(1)->GetSerie(), QStringLiteral("0000000%1").arg(QChar(u'A' + i)))
                << c.nom;
        }
    }
}

TEST_F(Import, UneLigneEstLueEntiereOuPasDuTout)
{
    // A telephone-line unit already holding 6 records: 394 more fit, and
    // keys would fit far beyond. Lines 395 to 500 give nothing, not even
    // their apartment or their key.
    CCentrale &u = centrale(3);
    CAppart *existant = u.AjouteAppart(u.NouvelAppart());
    existant->SetNom("EXISTANT");
    for (int f = 0; f < 6; ++f) {
        CPlatineRTC fiche;
        fiche.SetNom(QStringLiteral("ANCIEN %1").arg(f));
        fiche.SetNumAppel(QStringLiteral("%1").arg(9000 + f));
        existant->AjoutePlatine(fiche);
    }
    QByteArray texte;
    // Line i gives apartment Ai, serial i in 8 hex digits, call number i and telephone "01"
    // followed by i in 8 decimal digits.
    for (int i = 1; i <= 500; ++i)
        texte += QStringLiteral("A%1;%2;NOM %1;%1;01%3\r\n")
                     .arg(i)
                     .arg(i, 8, 16, QLatin1Char('0'))
                     .arg(i, 8, 10, QLatin1Char('0'))
                     .toLatin1();
    ConfigImport conf
        = config({ { ChampAppart, 1 }, { ChampSerie, 2 }, { ChampNom, 3 }, { ChampAppel, 4 }, { ChampTel, 5 } });
    conf.separateur = QLatin1Char(';');
    ImportTexte import(u);
    import.litOctets(texte, conf);
    // 6 existing records plus 394 make 400. The other 106 lines are not read, so their apartments
    // and keys are not made either.
    EXPECT_EQ(import.lignes().size(), 394u);
    EXPECT_EQ(import.nonLues(), 106);
    EXPECT_EQ(import.limite(), ImportTexte::Limite::Fiches);
    EXPECT_EQ(import.capacite(), 400);
    EXPECT_EQ(import.texteNonLues(), "106 lignes non lues : la centrale contient au plus 400 fiches d'interphonie.");
    EXPECT_EQ(import.cree(u), 394);
    EXPECT_EQ(u.GetNbAppart(), 1 + 394);
    EXPECT_EQ(u.GetNbCle(), 394);
    // The unit ends up full: 6 old records plus 394 new ones.
    EXPECT_EQ(u.GetNbPlatine(), 400);
    for (qint32 a = 2; a <= u.GetNbAppart(); ++a) {
        EXPECT_EQ(u.GetAppart(a)->GetNbCle(), 1) << a;
        EXPECT_EQ(u.GetAppart(a)->GetNbPlatine(), 1) << a;
    }
    EXPECT_EQ(u.GetAppart(u.GetNbAppart())->GetNom(), "A394");

    // Keys alone: the key capacity decides, and says so.
    CCentrale &mini = centrale(1);
    ImportTexte cles(mini);
    QByteArray noms;
    for (int i = 0; i < 1600; ++i)
        noms += "N\n";
    cles.litOctets(noms, config({ { ChampAppart, 1 } }));
    EXPECT_EQ(cles.nonLues(), 100);
    EXPECT_EQ(cles.texteNonLues(), "100 lignes non lues : la centrale contient au plus 1500 clés.");
    ImportTexte tout(mini);
    // When every line fits there is nothing unread and the message is empty.
    tout.litOctets("N\nN\n", config({ { ChampAppart, 1 } }));
    EXPECT_EQ(tout.nonLues(), 0);
    EXPECT_EQ(tout.texteNonLues(), "");
}

TEST_F(Import, CaracteresDeControleRefusentLaLigne)
{
    // One case: the raw line, and whether it must be refused.
    struct Cas {
        QByteArray ligne;
        bool refusee;
    } cas[] = {
        { QByteArray("A1;Dupont;0000000A;DUPONT", 25), false },
        { QByteArray("A1\0;Dupont;0000000B;DUPONT", 26), true }, // NUL in the apartment
        { "A1;Du\x1B[31mpont;0000000C;DUPONT", true }, // escape sequence in the label
        { "A1;Dupont;0000000D;DU\tPONT", true }, // a tab inside a field of a ';' file
        { "A1;Dupont\x7F;0000000E;DUPONT", true }, // DEL
        { "A1;Dupont;0000000F;DUPONT;\x1B[2J", false }, // in a column that is not read
    };
    // The same reason is expected for every refused line.
    const QString raison = "Caractère de contrôle dans un champ";
    for (const Cas &c : cas) {
        CCentrale &u = centrale(2);
        ConfigImport conf = config({ { ChampAppart, 1 }, { ChampLabel, 2 }, { ChampSerie, 3 }, { ChampNom, 4 } });
        conf.separateur = QLatin1Char(';');
        ImportTexte import(u);
        import.litOctets(c.ligne + "\r\n", conf);
        // A refused line still gives one entry, with its reason.
        ASSERT_EQ(import.lignes().size(), 1u);
        EXPECT_EQ(import.lignes()[0].erreur, c.refusee ? raison : QString()) << c.ligne.toStdString();
        EXPECT_EQ(import.cree(u), c.refusee ? 0 : 1);
    }
    // C1 controls count too, while accented letters and the euro sign do not.
    EXPECT_TRUE(ContientControle(QString::fromUtf8("\xC2\x85"))); // C1 control
    EXPECT_FALSE(ContientControle(QStringLiteral("Hélène €")));
}

// Peak resident memory since the last reset (VmHWM), and the resident
// memory now, in KiB; -1 when the system does not tell.
qint64 memoireKio(const char *champ)
{
    // Finds the line that begins with champ and parses the number after it. stoll skips the blanks
    // and stops at the unit, so the result is in KiB.
    std::ifstream status("/proc/self/status");
    for (std::string ligne; std::getline(status, ligne);)
        if (ligne.rfind(champ, 0) == 0)
            return std::stoll(ligne.substr(std::strlen(champ)));
    return -1;
}

// One line of 512 MiB, streamed from SourceGeneree, must be refused without ever being held. The
// line after it must still be read.
TEST_F(Import, LigneDe512MoRefuseeSansLaGarder)
{
    // The peak is brought back to what the process holds now, so what the
    // import adds shows alone.
    std::ofstream raz("/proc/self/clear_refs");
    // Writing 5 to clear_refs resets the peak resident memory. Where that is not allowed, the test
    // is skipped.
    if (!(raz << "5" << std::flush))
        GTEST_SKIP() << "the peak resident memory cannot be reset here";
    raz.close();
    // Taken right after the reset, so VmHWM minus this value is what the import added.
    const qint64 avant = memoireKio("VmRSS:");
    CCentrale &u = centrale(1);
    // The source is made as it is read, so the test itself holds no 512 MiB buffer.
    SourceGeneree source(qint64(512) << 20, 'A', "\r\nB1\r\n");
    ImportTexte import(u);
    import.litFlux(source, config({ { ChampAppart, 1 } }));
    const qint64 pic = memoireKio("VmHWM:");
    ASSERT_EQ(import.lignes().size(), 2u);
    // The first line is refused as too long, and the reader goes on to B1.
    EXPECT_EQ(import.lignes()[0].erreur, "Ligne trop longue");
    EXPECT_EQ(import.lignes()[1].erreur, "");
    EXPECT_EQ(import.cree(u), 1);
    EXPECT_EQ(u.GetAppart(1)->GetNom(), "B1");
    ASSERT_GT(avant, 0);
    // The import must add less than 32 MiB at its peak for a line sixteen times that size.
    EXPECT_LT(pic - avant, 32 * 1024) << "KiB taken by the import of one 512 MB line";
}

// A device, a directory and a named pipe must each be refused before any read, with the same
// message.
TEST_F(Import, FichierQuiNEstPasUnFichierOrdinaire)
{
    CCentrale &u = centrale(1);
    ConfigImport conf = config({ { ChampAppart, 1 } });
    ImportTexte import(u);
    QString erreur;
    const QString tube = env.file("tube");
    // Makes a named pipe that only the owner can read and write. Opening it for reading would wait
    // for a writer, so lit() has to refuse it first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    for (const QString &chemin : { QStringLiteral("/dev/zero"), env.path(), tube }) {
        conf.fichier = chemin;
        // The same ImportTexte is used for every path, and each refusal replaces the error text.
        EXPECT_FALSE(import.lit(conf, &erreur)) << qPrintable(chemin);
        EXPECT_EQ(erreur, "ce n'est pas un fichier ordinaire (dossier, tube ou périphérique)");
    }
}
} // namespace
