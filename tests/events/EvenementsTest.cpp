// Event records: key and date texts, ring reading, unit identification,
// the list file and the destination checks of printing.
#include "events/Evenements.h"
#include "demo/DemoInstallation.h"
#include "events/LectureEvenements.h"
#include "events/ListeImpression.h"
#include "model/CResidence.h"
#include "model/EcritureAtomique.h"
#include "startup/Textes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ZoneEvenements;

namespace {
// Writes record bytes as plain numbers. The char conversion keeps only the low byte of each value.
QByteArray octets(std::initializer_list<int> valeurs)
{
    QByteArray b;
    for (int v : valeurs)
        b.append(char(v));
    return b;
}

// A record for the given unit serial and date. The defaults give July 2021 at 10:00 with event
// type 1.
RecordEvenement record(quint32 serie, int jour, int mois = 7, int annee = 21, int type = 1, int h = 10, int m = 0)
{
    return { serie, MotEvenement(jour, mois, annee, h, m, type) };
}

// An area of n records of FF, with the given records from slot 'depuis'
// (wrapping).
QByteArray zone(int places, int depuis, const QList<RecordEvenement> &records)
{
    // Slots not written stay 0xFF. The ring cases rely on such a record ending the list.
    QByteArray z(places * TailleRecord, char(0xFF));
    // Slot (depuis + i) mod places: with 10 places, depuis 7 and five records, the records land in
    // slots 7, 8, 9, 0 and 1.
    for (int i = 0; i < records.size(); ++i)
        z.replace(((depuis + i) % places) * TailleRecord, TailleRecord, EcritRecord(records[i]));
    return z;
}

// Takes the day from bits 11 to 15 of each word, the layout pinned by TexteDate's test, so a ring
// read compares as a list of days.
QList<int> jours(const QList<RecordEvenement> &records)
{
    QList<int> j;
    for (const RecordEvenement &r : records)
        j.append(int((r.mot >> 11) & 0x1F));
    return j;
}
} // namespace

// The key text comes from the first four record bytes read low byte first. Values below 0x10000
// show as "Vigik 0x" and four hex digits, zero shows " <Aucun>", and anything else shows eight hex
// digits, so 0x00010000 already takes the long form.
TEST(TexteCle, FromRecordBytes)
{
    struct Cas {
        QByteArray bytes;
        const char *texte;
    };
    const Cas cas[] = {
        { octets({ 0xAB, 0x12, 0x00, 0x00 }), "Vigik 0x12AB" },
        { octets({ 0x0F, 0x00, 0x00, 0x01 }), "0100000F" },
        { octets({ 0x3D, 0x2C, 0x1B, 0x0A }), "0A1B2C3D" },
        { octets({ 0x00, 0x00, 0x00, 0x00 }), " <Aucun>" },
        { octets({ 0x00, 0x00, 0x01, 0x00 }), "00010000" },
    };
    for (const Cas &c : cas) {
        // Four zero bytes pad the serial to a full record, so the word part is zero.
        const RecordEvenement r = LitRecord(c.bytes + QByteArray(4, '\0'));
        EXPECT_EQ(TexteCle(TexteSerie(r.serie)), QString::fromLatin1(c.texte)) << c.texte;
    }
}

// The word packs minute from bit 0, hour from 6, day from 11, month from 16, year from 20 and type
// from 27. TexteDate returns an empty text for dates that cannot exist (29 Feb 2023, day 0, 31
// April, month 0 or 13, hour 24, minute 60, year 100) and for an all-ones word. 29 Feb 2024 and
// type 31 read back.
TEST(TexteDate, FieldsOfTheWordAndImpossibleDates)
{
    const quint32 mot = MotEvenement(3, 7, 21, 14, 5, 2);
    EXPECT_EQ(mot, 5u | 14u << 6 | 3u << 11 | 7u << 16 | 21u << 20 | 2u << 27);
    EXPECT_EQ(TexteDate(mot), "03/07/21 14:05");
    EXPECT_EQ(TypeEvenement(mot), 2);
    EXPECT_EQ(TexteDate(MotEvenement(29, 2, 24, 0, 0, 31)), "29/02/24 00:00");
    EXPECT_EQ(TypeEvenement(MotEvenement(29, 2, 24, 0, 0, 31)), 31);
    struct Cas {
        int j, mo, a, h, mi;
    };
    for (const Cas c :
        { Cas { 29, 2, 23, 0, 0 }, Cas { 0, 1, 21, 0, 0 }, Cas { 31, 4, 21, 0, 0 }, Cas { 1, 0, 21, 0, 0 },
            Cas { 1, 13, 21, 0, 0 }, Cas { 1, 1, 21, 24, 0 }, Cas { 1, 1, 21, 0, 60 }, Cas { 1, 1, 100, 0, 0 } })
        EXPECT_TRUE(TexteDate(MotEvenement(c.j, c.mo, c.a, c.h, c.mi, 0)).isEmpty())
            << c.j << '/' << c.mo << '/' << c.a;
    EXPECT_TRUE(TexteDate(0xFFFFFFFFu).isEmpty());
}

// NumeroTri yields a number that orders by date, so "31/12/20" sorts before "01/01/21" although
// its text is greater. The last four digits are hour and minute (14:05 gives 1405); impossible
// dates and non-dates give 0.
TEST(NumeroTri, OrdersDatesNotTexts)
{
    const QStringList ordre = { "31/12/20 23:59", "01/01/21 00:00", "02/01/21 08:30", "15/01/21 07:00",
        "03/02/21 00:01", "28/02/21 23:00", "01/03/21 00:00", "01/01/22 00:00" };
    for (int i = 1; i < ordre.size(); ++i)
        EXPECT_LT(NumeroTri(ordre[i - 1]), NumeroTri(ordre[i])) << ordre[i].toStdString();
    EXPECT_EQ(NumeroTri("03/07/21 14:05") % 10000, 1405);
    EXPECT_EQ(NumeroTri("31/02/21 14:05"), 0);
    EXPECT_EQ(NumeroTri("pas une date"), 0);
}

// Texts come from the [Evt] section, keyed Evt plus a three-digit type. A missing type gets the
// unknown-event text with its number. The file is Latin-1 (0xE9) and reads back as é.
// ListeEvenements builds each row as key text, date text, event text and sort number.
TEST(TexteEvenement, LanguageFileThenUnknownText)
{
    TestEnvironment env;
    env.write("Lang/French.lng", QByteArray("[Evt]\r\nEvt002=Porte ouverte par cl\xE9\r\nEvt100=Cent\r\n"));
    DefinitFichierLangue(env.file("Lang/French.lng"));
    EXPECT_EQ(TexteEvenement(2), QString::fromUtf8("Porte ouverte par clé"));
    EXPECT_EQ(TexteEvenement(7), QString::fromUtf8("Evènement n°7 inconnu du logiciel"));
    const QList<Evenement> liste = ListeEvenements({ { 0x0A1B2C3D, MotEvenement(3, 7, 21, 14, 5, 2) },
        { 0, MotEvenement(4, 7, 21, 9, 0, 9) }, { 0x12AB, MotEvenement(5, 7, 21, 9, 0, 2) } });
    ASSERT_EQ(liste.size(), 3);
    EXPECT_EQ(liste[0].cle, "0A1B2C3D");
    EXPECT_EQ(liste[0].date, "03/07/21 14:05");
    EXPECT_EQ(liste[0].texte, QString::fromUtf8("Porte ouverte par clé"));
    EXPECT_EQ(liste[0].tri, NumeroTri("03/07/21 14:05"));
    EXPECT_EQ(liste[1].cle, " <Aucun>");
    EXPECT_EQ(liste[1].texte, QString::fromUtf8("Evènement n°9 inconnu du logiciel"));
    EXPECT_EQ(liste[2].cle, "Vigik 0x12AB");
    EXPECT_EQ(liste[2].texte, liste[0].texte);
    // Resets the language file name so the texts loaded here do not reach later tests.
    DefinitFichierLangue({});
}

// One ring case. The bounds are byte offsets within the area of the first record and of the end
// mark; records are 8 bytes, so slot 3 starts at 24.
struct CasAnneau {
    const char *nom;
    int places;
    int depuis; // slot of the first record written
    int nombre; // records written (days 1, 2, …; day 31 + k wraps to k)
    BornesAnneau bornes;
    QList<int> attendus; // days read, in order
};

class Anneau : public ::testing::TestWithParam<CasAnneau> { };

// Record i gets serial 0x1000 + i and day i mod 28 + 1.
TEST_P(Anneau, ReadsFromFirstRecordToEndMark)
{
    const CasAnneau &c = GetParam();
    QList<RecordEvenement> records;
    for (int i = 0; i < c.nombre; ++i)
        records.append(record(0x1000 + i, i % 28 + 1));
    EXPECT_EQ(jours(DecodeAnneau(zone(c.places, c.depuis, records), c.bornes)), c.attendus);
}

// The record holding the end mark is listed: from {0, 24} five records give days 1 to 4, and an
// end of 28, inside the fourth record, lists it too. With records starting at slot 7, an end of 0
// reads slots 7, 8, 9 and 0, while -4 stops at slot 9. A 0xFF record ends the list before the end
// mark. First equal to end at 32 reads every slot once, and an end beyond the area stops after one
// round. A first pointer past the area or negative reads nothing.
INSTANTIATE_TEST_SUITE_P(Cas, Anneau,
    ::testing::Values(CasAnneau { "Empty", 10, 0, 0, { 0, 0 }, {} },
        CasAnneau { "FromStartToEndMark", 10, 0, 3, { 0, 24 }, { 1, 2, 3 } },
        CasAnneau { "EndMarkOnARecordListsIt", 10, 0, 5, { 0, 24 }, { 1, 2, 3, 4 } },
        CasAnneau { "EndMarkOnTheSecondRecord", 10, 0, 3, { 0, 8 }, { 1, 2 } },
        CasAnneau { "EndMarkInsideARecordListsIt", 10, 0, 5, { 0, 28 }, { 1, 2, 3, 4 } },
        CasAnneau { "EndMarkOnTheLastSlot", 10, 0, 10, { 0, 72 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        CasAnneau { "EndMarkOnTheFirstSlotAfterTheWrap", 10, 7, 5, { 56, 0 }, { 1, 2, 3, 4 } },
        CasAnneau { "EndMarkBeforeTheAreaEndsAtTheWrap", 10, 7, 5, { 56, -4 }, { 1, 2, 3 } },
        CasAnneau { "FFFFFFFFEndsBeforeEndMark", 10, 0, 2, { 0, 40 }, { 1, 2 } },
        CasAnneau { "FirstAfterEndMarkWraps", 10, 7, 6, { 56, 16 }, { 1, 2, 3, 4, 5, 6 } },
        CasAnneau { "FullRing", 10, 4, 10, { 32, 32 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        CasAnneau { "FullRingEndingAtAreaEnd", 10, 0, 10, { 0, 80 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        CasAnneau {
            "FullRingWithoutEndMarkStopsAfterOneRound", 10, 3, 10, { 24, 4000 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        CasAnneau { "FirstOutsideTheArea", 10, 0, 3, { 80, 24 }, {} },
        CasAnneau { "FirstBeforeTheArea", 10, 0, 3, { -8, 24 }, {} }),
    [](const auto &info) { return std::string(info.param.nom); });

// Tries every first offset that is not a multiple of 8 against end marks before, inside and beyond
// the area. It only requires that no more than the ten slots come back.
TEST(Anneau, FirstPointerOffTheRecordGridStaysInTheArea)
{
    QList<RecordEvenement> records;
    for (int i = 0; i < 10; ++i)
        records.append(record(0x1000 + i, i + 1));
    const QByteArray octets = zone(10, 0, records);
    for (int premier = 1; premier < 80; ++premier)
        for (const int fin : { -4, 0, 20, 37, 80, 4000 })
            EXPECT_LE(DecodeAnneau(octets, { premier, fin }).size(), 10) << premier << " " << fin;
}

// The 31 February record is skipped. The record with serial FinRecords ends the list, so the fifth
// is never read even though the end mark at 40 lies after it.
TEST(Anneau, ImpossibleDateSkippedAndFFFFFFFFEnd)
{
    QList<RecordEvenement> records = { record(1, 1), { 2, MotEvenement(31, 2, 21, 1, 1, 1) }, record(3, 3),
        { FinRecords, MotEvenement(4, 7, 21, 1, 1, 1) }, record(5, 5) };
    EXPECT_EQ(jours(DecodeAnneau(zone(10, 0, records), { 0, 40 })), (QList<int> { 1, 3 }));
    // A record with a zero word (no valid date) does not end the list.
    records[1].mot = 0;
    EXPECT_EQ(jours(DecodeAnneau(zone(10, 0, records), { 0, 40 })), (QList<int> { 1, 3 }));
}

// The newest record is listed whichever way the ring is read: a card dump
// whose end mark falls on a record's first byte, and the terminal's area,
// whose end mark is the end of the area.
TEST(Anneau, NewestRecordOfCardAndTerminal)
{
    // A card dump: bytes 0 and 1 hold 0x55 0xAA and bytes 8 to 11 a serial the Pro check accepts.
    // Three records sit in slots 2 to 4 of a six-slot area, with the end mark at offset 32, the
    // first byte of the newest record.
    QByteArray carte(CarteFin, char(0xFF));
    carte.replace(0, 12, octets({ 0x55, 0xAA, 0, 0, 0, 0, 0, 2, 0x12, 0xC2, 0xB2, 0x00 }));
    // Stores an address low byte first, the order in which the header pointers are read.
    const auto pointeur = [&carte](int at, int adresse) {
        carte[at] = char(adresse & 0xFF);
        carte[at + 1] = char(adresse >> 8);
    };
    pointeur(CartePremier, CarteDebut + 16);
    pointeur(CarteMarqueFin, CarteBaseMarqueFin + 32);
    carte.replace(CarteDebut, 6 * TailleRecord, zone(6, 2, { record(1, 1), record(2, 2), record(3, 3) }));
    const ReleveEvenements releve = LitEvenementsDump(carte);
    ASSERT_EQ(releve.issue, IssueLecture::Ok);
    ASSERT_EQ(releve.evenements.size(), 3);
    // The day-3 record is last, so the record whose first byte holds the end mark is listed.
    EXPECT_EQ(releve.evenements.last().date, "03/07/21 10:00");

    // Fills every slot of the terminal area. Its bounds run from 0 to the area end, so every
    // record, the last included, must come back.
    QList<RecordEvenement> records;
    for (int i = 0; i < TerminalTaille / TailleRecord; ++i)
        records.append(record(0x1000 + i, i % 28 + 1));
    const QByteArray terminal = zone(TerminalTaille / TailleRecord, 0, records);
    const QList<RecordEvenement> lus = DecodeAnneau(terminal, BornesTerminal());
    ASSERT_EQ(lus.size(), records.size());
    EXPECT_EQ(lus.last().serie, records.last().serie);
}

// Pointers are 16-bit, low byte first, at bytes 12 and 16. BornesCarte subtracts 48048 from the
// first and 48052 from the end mark, so 48104 gives 56 and 48068 gives 16. {0, 0} counts as empty,
// {0, 8} does not, and the terminal's bounds are fixed at 0 and 3200.
TEST(Anneau, CardHeaderPointers)
{
    QByteArray entete(132, '\0');
    entete[12] = char((48048 + 56) & 0xFF);
    entete[13] = char((48048 + 56) >> 8);
    entete[16] = char((48052 + 16) & 0xFF);
    entete[17] = char((48052 + 16) >> 8);
    const BornesAnneau b = BornesCarte(entete);
    EXPECT_EQ(b.premier, 56);
    EXPECT_EQ(b.fin, 16);
    EXPECT_FALSE(AnneauVide(b));
    EXPECT_TRUE(AnneauVide({ 0, 0 }));
    EXPECT_FALSE(AnneauVide({ 0, 8 }));
    EXPECT_EQ(BornesTerminal().premier, 0);
    EXPECT_EQ(BornesTerminal().fin, 3200);
}

// The serial is bytes 8 to 11 read low byte first. A card counts as a new unit when the 0x55 0xAA
// signature is broken or the serial is zero. EstCentralePro accepts 00B2C212 and refuses 71000011.
// The terminal serial is read the same way at TerminalSerie, and 100 zero bytes give no serial.
TEST(Identification, SerialNewUnitAndPro)
{
    QByteArray entete(264, '\0');
    entete[0] = char(0x55);
    entete[1] = char(0xAA);
    entete.replace(8, 4, octets({ 0x12, 0xC2, 0xB2, 0x00 }));
    EXPECT_EQ(SerieCarte(entete), "00B2C212");
    EXPECT_FALSE(CentraleNeuveCarte(entete));
    EXPECT_TRUE(EstCentralePro(SerieCarte(entete)));
    EXPECT_FALSE(EstCentralePro("71000011"));
    QByteArray sansSignature = entete;
    sansSignature[1] = char(0xAB);
    EXPECT_TRUE(CentraleNeuveCarte(sansSignature));
    QByteArray zeros = entete;
    zeros.replace(8, 4, QByteArray(4, '\0'));
    EXPECT_TRUE(CentraleNeuveCarte(zeros));

    QByteArray memoire(TerminalMemoire, char(0xFF));
    memoire.replace(TerminalSerie, 4, octets({ 0x12, 0x00, 0x00, 0x71 }));
    EXPECT_EQ(SerieTerminal(memoire), "71000012");
    EXPECT_TRUE(CentraleNeuve("00000000"));
    EXPECT_FALSE(CentraleNeuve("71000012"));
    EXPECT_TRUE(SerieTerminal(QByteArray(100, '\0')).isEmpty());
}

// A card with first pointer 0, end mark 16 and two records; each variant changes one thing. An end
// mark at its base gives {0, 0}, so no events. Byte 8 set to 0x11 gives 71000011, not a Pro unit.
// A broken signature means a new unit, and a dump cut to 1000 bytes is a read error.
TEST(LectureDump, RefusalsAndEvents)
{
    QByteArray carte(CarteFin, char(0xFF));
    QByteArray entete(132, '\0');
    entete[0] = char(0x55);
    entete[1] = char(0xAA);
    entete.replace(8, 4, octets({ 0x12, 0x00, 0x00, 0x71 }));
    entete[12] = char(48048 & 0xFF);
    entete[13] = char(48048 >> 8);
    entete[16] = char((48052 + 16) & 0xFF);
    entete[17] = char((48052 + 16) >> 8);
    carte.replace(0, 132, entete);
    carte.replace(CarteDebut, 16, EcritRecord(record(0x0A1B2C3D, 3)) + EcritRecord(record(0, 4)));

    ReleveEvenements r = LitEvenementsDump(carte);
    EXPECT_EQ(r.issue, IssueLecture::Ok);
    EXPECT_EQ(r.serie, "71000012");
    ASSERT_EQ(r.evenements.size(), 2);
    EXPECT_EQ(r.evenements[0].cle, "0A1B2C3D");

    QByteArray vide = carte;
    vide[16] = char(48052 & 0xFF);
    vide[17] = char(48052 >> 8);
    EXPECT_EQ(LitEvenementsDump(vide).issue, IssueLecture::AucunEvenement);
    QByteArray pasPro = carte;
    pasPro[8] = 0x11;
    EXPECT_EQ(LitEvenementsDump(pasPro).issue, IssueLecture::PasPro);
    QByteArray neuve = carte;
    neuve[0] = 0;
    EXPECT_EQ(LitEvenementsDump(neuve).issue, IssueLecture::CentraleNeuve);
    EXPECT_EQ(LitEvenementsDump(carte.left(1000)).issue, IssueLecture::ErreurLecture);
    // The message depends on both the outcome and the source, card or terminal.
    EXPECT_EQ(MessageEvenements(IssueLecture::PasPro, SourceEvenements::Carte),
        QString::fromUtf8("Les données lues ne proviennent pas d'une centrale Virdel Pro !"));
    EXPECT_EQ(MessageEvenements(IssueLecture::ErreurLecture, SourceEvenements::Terminal),
        QString::fromUtf8("Erreur au cours de la lecture de la mémoire du Terminal Portable !"));
}

// In the demo installation, a unit is found by its serial together with its residence, and a key
// within that unit together with its flat. Unknown serials give null pointers.
TEST(Recherche, UnitAndKeyOfTheDemoInstallation)
{
    const Residences demo = InstallationDemo();
    const CCentrale *hallB = demo.Item(1)->GetCentrale(2);
    ASSERT_TRUE(hallB);
    const CentraleTrouvee trouvee = TrouveCentrale(demo, hallB->GetNumCanon());
    EXPECT_EQ(trouvee.centrale, hallB);
    EXPECT_EQ(trouvee.residence, demo.Item(1));
    EXPECT_EQ(TrouveCentrale(demo, "99999992").centrale, nullptr);
    const CCle *cle = hallB->GetAppart(3)->GetCle(2);
    const CleTrouvee k = TrouveCle(*hallB, cle->GetSerie());
    EXPECT_EQ(k.cle, cle);
    EXPECT_EQ(k.appart, hallB->GetAppart(3));
    EXPECT_EQ(TrouveCle(*hallB, "00000001").cle, nullptr);
}

// The list file is Latin-1 with tab-separated columns and CR LF line ends, so °, é and è become
// 0xB0, 0xE9 and 0xE8. No lines give no bytes. The 9 after 0xB0 is written \x39 because a plain
// digit would extend the hex escape.
TEST(ListeImpression, BytesOfTheListFile)
{
    const QList<QStringList> lignes
        = { { "N° de clé", "   Dates", "Evènements", "Types" }, { "0A1B2C3D", "03/07/21 14:05", "Porte ouverte", "2" },
              { " <Aucun>", "04/07/21 09:00", "Evènement n°9", "9" } };
    EXPECT_EQ(TexteListe(lignes),
        QByteArray("N\xB0 de cl\xE9\t   Dates\tEv\xE8nements\tTypes\r\n"
                   "0A1B2C3D\t03/07/21 14:05\tPorte ouverte\t2\r\n"
                   " <Aucun>\t04/07/21 09:00\tEv\xE8nement n\xB0\x39\t9\r\n"));
    EXPECT_EQ(TexteListe({}), QByteArray());

    // The temporary file, named Evts_ plus the serial with .txt, sits in the system temporary
    // folder. PlaceListe replaces the chosen file's content with it and leaves no temporary
    // behind.
    const QString temporaire = EcritListeTemporaire("71000012", lignes);
    ASSERT_FALSE(temporaire.isEmpty());
    EXPECT_TRUE(QFileInfo(temporaire).fileName().startsWith("Evts_71000012"));
    EXPECT_TRUE(temporaire.endsWith(".txt"));
    EXPECT_EQ(QFileInfo(temporaire).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());

    TestEnvironment env;
    env.write("sortie.txt", "ancien");
    ASSERT_TRUE(PlaceListe(temporaire, env.file("sortie.txt")));
    EXPECT_FALSE(QFileInfo::exists(temporaire));
    EXPECT_EQ(env.read("sortie.txt"), TexteListe(lignes));
    // Nothing read yet: the name still has no serial.
    const QString sansSerie = EcritListeTemporaire({}, { lignes[0] });
    EXPECT_TRUE(QFileInfo(sansSerie).fileName().startsWith("Evts__"));
    QFile::remove(sansSerie);
}

// One destination case; the message field holds how the shown message starts, and an empty one
// means nothing is shown.
struct CasChemin {
    const char *nom;
    const char *relatif; // under the test folder, "@" stands for it; empty: absolute as given
    bool accepte;
    const char *message; // start of the message shown
};

class Chemin : public ::testing::TestWithParam<CasChemin> { };

// Prepares a plain file, an existing file, a read-only file and a read-only folder, then checks
// the result and the last message the scripted prompter received.
TEST_P(Chemin, AcceptsOrShowsWhy)
{
    const CasChemin &c = GetParam();
    TestEnvironment env;
    env.write("fichier", "x");
    env.write("existant.txt", "x");
    env.write("protege.txt", "x");
    QFile::setPermissions(env.file("protege.txt"), QFile::ReadOwner | QFile::ReadUser);
    QDir(env.path()).mkdir("lecture");
    QFile::setPermissions(env.file("lecture"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    ScriptedPrompter boite;
    const QString chemin = QString::fromUtf8(c.relatif).replace("@", env.path());
    EXPECT_EQ(TestChemin(chemin), c.accepte);
    if (c.message[0] == 0)
        EXPECT_TRUE(boite.affiches().isEmpty());
    else
        EXPECT_TRUE(boite.dernier().startsWith(QString::fromUtf8(c.message).replace("@", env.path())))
            << boite.dernier().toStdString();
    // Gives the folder back its write permission once the case is checked.
    QFile::setPermissions(env.file("lecture"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A missing folder, a file standing where the folder should be and a read-only folder are refused
// with the folder named. A read-only file, a bare name and a folder without a file name get "Nom
// de fichier incorrect".
INSTANTIATE_TEST_SUITE_P(Cas, Chemin,
    ::testing::Values(CasChemin { "NewFile", "@/liste.txt", true, "" },
        CasChemin { "ExistingWritableFile", "@/existant.txt", true, "" },
        CasChemin { "MissingFolder", "@/absent/liste.txt", false, "'@/absent/' n'est pas accessible" },
        CasChemin { "FileWhereTheFolderShouldBe", "@/fichier/liste.txt", false, "'@/fichier/' n'est pas accessible" },
        CasChemin { "ReadOnlyFolder", "@/lecture/liste.txt", false, "'@/lecture/' n'est pas accessible" },
        CasChemin { "ReadOnlyFile", "@/protege.txt", false, "Nom de fichier incorrect" },
        CasChemin { "BareName", "liste.txt", false, "Nom de fichier incorrect" },
        CasChemin { "FolderWithoutName", "@/", false, "Nom de fichier incorrect" }),
    [](const auto &info) { return std::string(info.param.nom); });

// Text faults return 1 in this order: blank, quotes, then an extension other than .txt (a trailing
// space fails, letter case does not). A bare name returns 2. For an existing file the user is
// asked: No returns 3 and adds a second message, Yes returns 0.
TEST(VerifieFichierImpression, ChecksInOrder)
{
    TestEnvironment env;
    env.write("existant.txt", "x");
    struct Cas {
        QString texte;
        int issue;
        const char *message;
    };
    const Cas cas[] = {
        { "   ", 1, "Vous n'avez pas saisi de nom de fichier" },
        { env.file("a\"b.txt"), 1, "Vous ne pouvez pas saisir de guillemets" },
        { env.file("liste.csv"), 1, "L'extension de votre fichier doit être '.txt'" },
        { env.file("liste.txt "), 1, "L'extension de votre fichier doit être '.txt'" },
        { "liste.txt", 2, "Nom de fichier incorrect" },
        { env.file("Liste.TxT"), 0, "" },
    };
    for (const Cas &c : cas) {
        ScriptedPrompter boite;
        EXPECT_EQ(VerifieFichierImpression(c.texte), c.issue) << c.texte.toStdString();
        if (c.message[0])
            EXPECT_TRUE(boite.dernier().startsWith(QString::fromUtf8(c.message))) << boite.dernier().toStdString();
        else
            EXPECT_TRUE(boite.affiches().isEmpty());
    }
    ScriptedPrompter boite;
    boite.repondra(Prompter::Reponse::Non);
    EXPECT_EQ(VerifieFichierImpression(env.file("existant.txt")), 3);
    ASSERT_EQ(boite.affiches().size(), 2);
    EXPECT_EQ(boite.affiches()[0].texte, QString::fromUtf8("Ce fichier existe déjà, voulez-vous l'écraser ?"));
    EXPECT_EQ(boite.affiches()[1].texte, "Impression Interrompue !!!");
    boite.repondra(Prompter::Reponse::Oui);
    EXPECT_EQ(VerifieFichierImpression(env.file("existant.txt")), 0);
}

// Each seed stands in the header as on a card: its first two bytes at byte 12 as the first
// pointer, the next two at byte 16 as the end mark, and the rest is the ring. No more records may
// come back than the ring holds, and every event has a sort number above 0, so no impossible date
// reaches the list.
TEST(Anneau, FuzzSeedsReadWithinTheRing)
{
    // The seeds of fuzz_events: two header pointers, then ring bytes.
    const QDir graines(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_events"));
    const QStringList fichiers = graines.entryList(QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    for (const QString &nom : fichiers) {
        QFile f(graines.filePath(nom));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        ASSERT_GE(data.size(), 4);
        const BornesAnneau bornes
            = BornesCarte(QByteArray(12, '\0') + data.left(2) + QByteArray(2, '\0') + data.mid(2, 2));
        const QByteArray zone = data.mid(4);
        const QList<RecordEvenement> records = DecodeAnneau(zone, bornes);
        EXPECT_LE(records.size(), zone.size() / TailleRecord) << qPrintable(nom);
        for (const Evenement &e : ListeEvenements(records))
            EXPECT_GT(e.tri, 0) << qPrintable(nom);
    }
}

namespace {
// The list saved to a file gets the permissions of every file the program
// writes for the installer (an export: QSaveFile), not those of the private
// temporary file it was written to; a file it replaces keeps its own.
TEST(ListeImpression, PermissionsDuFichierPlaceCommeUnExport)
{
    // A new file gets 0666 less the umask (022 gives 0644, 027 gives 0640, 002 gives 0664). A
    // replaced file keeps its mode, 0600 or 0664.
    struct Cas {
        mode_t umask;
        int existant; // mode of the file replaced, -1: none
        int attendu;
    };
    const Cas cas[]
        = { { 022, -1, 0644 }, { 027, -1, 0640 }, { 002, -1, 0664 }, { 022, 0600, 0600 }, { 022, 0664, 0664 } };
    TestEnvironment env;
    // Keeps only the permission bits, dropping the file-type bits.
    const auto mode = [](const QString &chemin) {
        struct stat st { };
        EXPECT_EQ(::stat(QFile::encodeName(chemin).constData(), &st), 0);
        return int(st.st_mode & 07777);
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.umask);
        // The umask is process-wide, so it is set for each row and restored after it.
        const mode_t avant = ::umask(c.umask);
        const QString sortie = env.file("sortie.txt");
        QFile::remove(sortie);
        if (c.existant >= 0) {
            env.write("sortie.txt", "ancien");
            ::chmod(QFile::encodeName(sortie).constData(), mode_t(c.existant));
        }
        const QString temporaire = EcritListeTemporaire("71000012", { { "N° de clé" } });
        EXPECT_EQ(mode(temporaire), 0600); // private while in the temporary folder
        EXPECT_TRUE(PlaceListe(temporaire, sortie));
        EXPECT_EQ(mode(sortie), c.attendu);
        // For new files the mode must also equal ModeNouveauFichier and that of a QSaveFile
        // export, so printed lists and exports agree.
        if (c.existant < 0) {
            EXPECT_EQ(int(ModeNouveauFichier()), c.attendu);
            QSaveFile export_(env.file("export.txt"));
            QFile::remove(export_.fileName());
            ASSERT_TRUE(export_.open(QIODevice::WriteOnly));
            export_.write("x");
            ASSERT_TRUE(export_.commit());
            EXPECT_EQ(mode(export_.fileName()), c.attendu);
        }
        ::umask(avant);
    }
}

// The head of every printed page: where the events come from, the filters
// in force, the date; the column titles on top of every page.
TEST(ListeImpression, EnTeteEtPages)
{
    // Header lines: residence, unit with serial, source, filter text, and the print time as
    // dd/MM/yyyy HH:mm.
    EnTeteImpression e;
    e.residence = QStringLiteral("Les Tilleuls");
    e.centrale = QStringLiteral("Hall B");
    e.serie = QStringLiteral("00A1B2C2");
    e.source = QStringLiteral("Terminal de Programmation (bleu)");
    e.filtre = TexteFiltre({});
    e.imprime = QDateTime(QDate(2026, 12, 13), QTime(18, 5));
    EXPECT_EQ(LignesEnTete(e),
        (QStringList { QStringLiteral("Résidence : Les Tilleuls"),
            QStringLiteral("Centrale : Hall B   N° de série : 00A1B2C2"),
            QStringLiteral("Source : Terminal de Programmation (bleu)"),
            QStringLiteral("Filtre : aucun, tous les évènements lus"),
            QStringLiteral("Imprimé le 13/12/2026 18:05") }));
    EXPECT_EQ(TextePage(2, 5), "page 2 / 5");

    // Columns with an empty criterion are left out, and leading spaces of a title are dropped, so
    // "   Dates" becomes "Dates". Criteria are joined with " ; ", and none gives the all-events
    // text.
    struct CasFiltre {
        QList<CritereFiltre> criteres;
        QString texte;
    };
    const CasFiltre filtres[] = {
        { { { "N° de clé", "" }, { "   Dates", "" } }, QStringLiteral("aucun, tous les évènements lus") },
        { { { "N° de clé", "0A1B" } }, QStringLiteral("N° de clé commence par « 0A1B »") },
        { { { "N° de clé", "" }, { "   Dates", "03/07" }, { "Evènements", "Porte ouverte" } },
            QStringLiteral("Dates commence par « 03/07 » ; Evènements commence par « Porte ouverte »") },
    };
    for (const CasFiltre &f : filtres)
        EXPECT_EQ(TexteFiltre(f.criteres), f.texte);

    // Every page repeats the title line. At 3 per page, five events fill pages of 3, 3 and 2
    // lines. At 1 per page each page still takes one event, so two events give two pages of 2, and
    // a list of titles alone is one page.
    struct CasPages {
        int lignes; // the titles and the events
        int parPage;
        QList<int> tailles; // lines of each page, titles included
    };
    const CasPages pages[]
        = { { 1, 10, { 1 } }, { 6, 3, { 3, 3, 2 } }, { 5, 3, { 3, 3 } }, { 4, 10, { 4 } }, { 3, 1, { 2, 2 } } };
    for (const CasPages &p : pages) {
        QStringList lignes { "titres" };
        for (int i = 1; i < p.lignes; ++i)
            lignes << QString::number(i);
        const QList<QStringList> l = PagesListe(lignes, p.parPage);
        QList<int> tailles;
        QStringList suite;
        for (const QStringList &page : l) {
            tailles << int(page.size());
            EXPECT_EQ(page.first(), "titres");
            suite << page.mid(1);
        }
        EXPECT_EQ(tailles, p.tailles) << p.lignes << " " << p.parPage;
        EXPECT_EQ(suite, lignes.mid(1)); // every event once, in order
    }
}
} // namespace
