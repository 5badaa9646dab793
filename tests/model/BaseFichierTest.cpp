/*
 * Checks the database file format end to end: residences are built in memory, written to bytes
 * with OctetsBase, then read back with LitBaseOctets or LitBase and compared item by item or byte
 * for byte. Older format versions are read from fixture files, and legacy journals kept in
 * separate .jrl files are attached on read and dropped once BaseDonnees saves the current layout.
 * Damaged files must fail at a reported line, keep what was read so far, and leave a byte-exact
 * copy aside before any save may replace them. Other tests cover the read memory budget, per-unit
 * caps, .bak rotation on write, and the shared week table. Each fixture test gets its own
 * TestEnvironment, whose folder holds every file the test writes.
 */
#include "model/BaseFichier.h"
#include "model/SemainesPartagees.h"

#include "startup/CodePage.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// The path ends with a slash, so the tests append fixture file names directly.
const QString Fixtures = QStringLiteral(DORVANE_SOURCE_DIR "/tests/model/fixtures/");

// Joins the items, ending each with CRLF, which is the line layout the writer produces: {"v1.2.1",
// " 0 "} gives "v1.2.1\r\n 0 \r\n". An empty list gives an empty array.
QByteArray lignes(std::initializer_list<const char *> items)
{
    QByteArray out;
    for (const char *item : items)
        out += QByteArray(item) + "\r\n";
    return out;
}

// Every family, journal, ranges, doors, records and texts that need quoting.
Residences installationExemple()
{
    Residences residences;
    // An empty first residence shifts the full one to index 2, so the round trip also covers a
    // residence with no units ahead of a populated one.
    residences.Ajoute(CResidence("Vide"));
    // The comma and the accented letters make the name need quoting and code-page handling when
    // written.
    CResidence *r = residences.Ajoute(CResidence("Les Érables, bât. 2"));

    // The ninth argument is door name 4, which reads back as "Garage". The last two arguments stay
    // 0 for every family except the box unit.
    CCentrale *virdel = r->AjouteCentrale("Autonome", 1, CodeVirdel, "pw", "12", "Hall", "Cave", "", "Garage", 0, 0);
    CAppart *a = virdel->AjouteAppart(CreeAppart(CodeVirdel));
    a->SetNom("A1");
    // The leading blank must survive the round trip, and the test checks that it does.
    a->SetLabel(" retrait");
    a->SetNumCombine("0101");
    CCleVirdel cle;
    cle.SetSerie("0A1B2C3D");
    cle.SetCouleur(2);
    cle.SetTypecle(1);
    // Only range 2 and door 2 are set. Door 2 set to "" reads back as false.
    cle.SetPlage("08:00-12:00", 2);
    cle.SetPorte("", 2);
    // A five-letter week is padded with blanks to seven characters, so "  MJV" reads back as "
    // MJV  ".
    cle.SetSemaine("  MJV");
    a->AjouteVirdel(cle);
    // A default key is added as well, so an untouched key is also written and read back.
    a->AjouteVirdel(CCleVirdel());

    CCentrale *rtc = r->AjouteCentrale("Tour", 2, CodeProRTC, "pw", "CAFE", "Porte", "", "", "", 0, 0);
    rtc->SetNumTel("0102030405");
    rtc->SetNumMAJ("MAJ-7");
    // The journal exists only after InitJournal. The records' checksum is never set here and reads
    // back as 255.
    CJournal *journal = rtc->InitJournal();
    journal->SetIDDorvane("ID-1");
    journal->SetNbCle(3);
    journal->SetCRCCle(0);
    journal->Ajout(CAction(OpAjoutCle, "0A1B2C3D"));
    // Second operation, whose ident "0000" the round trip checks through GetOperation(2).
    journal->Ajout(CAction(OpSupprFiche, "0000"));
    CAppart *b = rtc->AjouteAppart(CreeAppart(CodeProRTC));
    b->SetNom("B1");
    b->SetNumtel("0611");
    CPlatineRTC fiche;
    fiche.SetNom("DUPONT, Jean");
    // The value starts with a double quote, which the writer cannot leave at the start of an item.
    // It reads back with that first character changed.
    fiche.SetId("\"1\"");
    fiche.SetNumAppel("12");
    fiche.SetNumtel("0612");
    fiche.SetGroupe(3);
    b->AjoutePlatine(fiche);
    // The same key also goes into the telephone-line apartment, so one apartment holds both a
    // record and a key.
    b->AjouteVirdel(cle);

    // A telephone-line unit with no InitJournal call must read back with a null journal.
    r->AjouteCentrale("Sans journal", 3, CodeProRTC, "", "", "", "", "", "", 0, 0);
    CCentrale *platine = r->AjouteCentrale("Platine", 4, CodeProPlatine, "", "1", "", "", "", "", 0, 0);
    CAppart *c = platine->AjouteAppart(CreeAppart(CodeProPlatine));
    c->AjoutePlatine(CPlatineCom());
    // The box unit is the only one given non-zero last arguments. GetNbBoite reads back 30.
    CCentrale *boite = r->AjouteCentrale("Boites", 5, CodeBoite, "x", "9", "P", "", "", "", 30, 2);
    CAppart *d = boite->AjouteAppart(CreeAppart(CodeBoite));
    d->SetNumBoite(62);
    d->AjouteVirdel(cle);
    // A one-apartment unit built and filled in a single expression, giving the residence six units
    // in all.
    r->AjouteCentrale("Mini", 6, CodeProSeul, "", "", "", "", "", "", 0, 0)->AjouteAppart(CreeAppart(CodeProSeul));
    return residences;
}

// Each test gets a fresh TestEnvironment, whose folder backs env.file, env.write, env.read and
// env.path.
class Base : public ::testing::Test {
protected:
    TestEnvironment env;
};

// Writing, reading and writing again must give the same bytes, so nothing is lost or reshaped. The
// spot checks below then confirm that the values, not just the bytes, came back. All indexes are
// 1-based.
TEST_F(Base, AllerRetourALOctetPres)
{
    const QByteArray premier = OctetsBase(installationExemple());
    Residences relues;
    const ResultatLecture lu = LitBaseOctets(premier, relues);
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString() << " line " << lu.ligne;
    // The reader reports the version text found as the file's first item. Here it is the version
    // the writer emits.
    EXPECT_EQ(lu.version, "v1.2.1");
    EXPECT_EQ(OctetsBase(relues), premier);

    // Index 2, because index 1 is the empty "Vide" residence.
    const CResidence *r = relues.Item(2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetNom(), "Les Érables, bât. 2");
    EXPECT_EQ(r->Get_NbCentrale(), 6);
    const CCentrale *tour = r->GetCentrale(2);
    EXPECT_EQ(tour->GetNumTel(), "0102030405");
    EXPECT_EQ(tour->GetNumMAJ(), "MAJ-7");
    ASSERT_NE(tour->GetJournal(), nullptr);
    EXPECT_EQ(tour->GetJournal()->GetNBOperations(), 2);
    EXPECT_EQ(tour->GetJournal()->GetOperation(2)->GetIdent(), "0000");
    EXPECT_EQ(tour->GetJournal()->GetCRCCle(), 0);
    EXPECT_EQ(tour->GetJournal()->GetCRCFiche(), 255);
    EXPECT_EQ(r->GetCentrale(3)->GetJournal(), nullptr);
    const CPlatine *fiche = tour->GetAppart(1)->GetPlatine(1);
    EXPECT_EQ(fiche->GetNom(), "DUPONT, Jean");
    EXPECT_EQ(fiche->GetId(), "'1\""); // a leading double quote would start a quoted item
    EXPECT_EQ(fiche->GetNumTel(), "0612");
    EXPECT_EQ(fiche->GetGroupe(), 3);
    const CCle *cle = r->GetCentrale(1)->GetAppart(1)->GetCle(1);
    EXPECT_EQ(r->GetCentrale(1)->GetAppart(1)->GetLabel(), " retrait");
    // The padding added on write is kept: seven characters, trailing blanks included.
    EXPECT_EQ(cle->GetSemaine(), "  MJV  ");
    EXPECT_EQ(cle->GetPlageHoraire(2), "08:00-12:00");
    EXPECT_FALSE(cle->GetBoolporte(2));
    EXPECT_EQ(r->GetCentrale(1)->GetNomPorte(4), "Garage");
    EXPECT_EQ(r->GetCentrale(5)->GetNbBoite(), 30);
    EXPECT_EQ(r->GetCentrale(5)->GetAppart(1)->GetNumBoite(), 62);
}

// Pins the exact item order, so any reordering of the writer shows up. Numbers are written with a
// blank on each side (" 1 "), negative ones as "-1 ", Booleans as "True", one item per CRLF line.
// A telephone-line unit without a journal writes the single item JOURNALNULL, while unit "J",
// whose journal was created, writes its journal values.
TEST_F(Base, DispositionDesElements)
{
    Residences residences;
    residences.Ajoute(CResidence("Vide"));
    CResidence *r = residences.Ajoute(CResidence("R"));
    CCentrale *c = r->AjouteCentrale("C", 1, CodeProRTC, "pw", "S", "P", "", "", "", 0, 0);
    CAppart *a = c->AjouteAppart(CreeAppart(CodeProRTC));
    CCleVirdel cle;
    cle.SetSerie("K");
    cle.SetPorte("", 2);
    cle.SetPlage("08:00-12:00", 2);
    a->AjouteVirdel(cle);
    r->AjouteCentrale("J", 2, CodeProRTC, "", "", "", "", "", "", 0, 0)->InitJournal();

    const QByteArray attendu
        = lignes({ "v1.2.1", " 0 ", "Vide", " 2 ", "R", " 3 ", " 1 ", "C", "pw", "S", "", "", "JOURNALNULL", "P", " 1 ",
            " 0 ", "", "", "", "", "K", "-1 ", "-1 ", "True", "LMMJVSD", " 1 ", " 1 ", "08:00-12:00", " 2 ", "", " 2 ",
            " 3 ", " 0 ", "J", "", "", "", "", "", " 0 ", " 255 ", " 0 ", " 255 ", " 0 ", "" });
    EXPECT_EQ(OctetsBase(residences), attendu);
}

// Each journal operation is a single line holding the operation code, a blank and the ident: " 3
// 0A1B2C3D" gives code 3 and ident "0A1B2C3D". Rewriting the file reproduces it exactly.
TEST_F(Base, LigneDOperationDuJournal)
{
    const QByteArray fichier = lignes({ "v1.2.1", " 1 ", "R", " 3 ", " 0 ", "C", "", "", "", "", "ID", " 1 ", " 7 ",
        " 0 ", " 255 ", " 2 ", " 3 0A1B2C3D", " 6 0101", "P" });
    Residences residences;
    const ResultatLecture lu = LitBaseOctets(fichier, residences);
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString();
    const CJournal *journal = residences.Item(1)->GetCentrale(1)->GetJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->GetOperation(1)->GetNumOp(), 3);
    EXPECT_EQ(journal->GetOperation(1)->GetIdent(), "0A1B2C3D");
    EXPECT_EQ(journal->GetOperation(2)->GetIdent(), "0101");
    EXPECT_EQ(residences.Item(1)->GetCentrale(1)->GetNomPorte(1), "P");
    EXPECT_EQ(OctetsBase(residences), fichier);
}

// A search skips the journals instead of making them: it must still read
// them as far as a whole read does, and fail or pass where it does.
TEST_F(Base, UneRechercheLitLesJournauxCommeUneLectureEntiere)
{
    // Positions used by the cases below: 10 journal ident, 11 key count, 12 keys' checksum, 14
    // records' checksum, 15 operation count, 16 first operation line.
    const std::vector<const char *> entier { "v1.2.1", " 1 ", "R", " 3 ", " 0 ", "C", "", "", "", "", "ID", " 1 ",
        " 7 ", " 0 ", " 255 ", " 2 ", " 3 0A1B2C3D", " 6 0101", "P" };
    // Copies the valid file with the item at one position replaced. Position 0 with the same
    // version text gives the valid file unchanged, which is the "whole" case.
    const auto avec = [&entier](std::size_t place, const char *item) {
        QByteArray octets;
        for (std::size_t i = 0; i < entier.size(); ++i)
            octets += QByteArray(i == place ? item : entier[i]) + "\r\n";
        return octets;
    };
    // The journal announces 2000000 operations.
    QByteArray inonde = lignes(
        { "v1.2.1", " 1 ", "R", " 3 ", " 0 ", "C", "", "", "", "", "ID", " 1 ", " 7 ", " 0 ", " 255 ", " 2000000 " });
    // Nine-byte operation lines are appended up to 8 MiB, about 930000 of them, fewer than the
    // count announced.
    while (inonde.size() < 8 * 1024 * 1024)
        inonde += " 3 0A1B\r\n";
    const struct {
        const char *nom;
        QByteArray octets;
    } cas[] = {
        { "whole", avec(0, "v1.2.1") },
        { "count unreadable", avec(15, "deux") },
        { "keys' checksum above a byte", avec(12, " 256 ") },
        { "records' checksum above a byte", avec(14, " 256 ") },
        { "keys above 32 bits", avec(11, " 9999999999 ") },
        { "operation without a code", avec(16, "0A1B2C3D") },
        { "one operation more than the lines", avec(15, " 3 ") },
        { "no journal", avec(10, "JOURNALNULL") },
        { "cut inside the journal", lignes({ "v1.2.1", " 1 ", "R", " 3 ", " 0 ", "C", "", "", "", "", "ID", " 1 " }) },
        { "more operations than memory allows", inonde },
    };
    // Each case is read twice, once whole and once as a search, and the two results are compared
    // field by field.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Residences complet, cherche;
        const ResultatLecture tout = LitBaseOctets(c.octets, complet);
        OptionsLecture recherche;
        // Setting seulementSeries turns the read into a search, which skips building the journals.
        recherche.seulementSeries = QStringLiteral("0a");
        const ResultatLecture partiel = LitBaseOctets(c.octets, cherche, recherche);
        // All three fields must match. A search may neither pass a file that the whole read
        // rejects nor report another line or message.
        EXPECT_EQ(partiel.ok, tout.ok);
        EXPECT_EQ(partiel.ligne, tout.ligne);
        EXPECT_EQ(partiel.erreur, tout.erreur);
    }
}

// Code page 1252 is selected first, so "â" is written as the single byte E2 and "€" as 80. Reading
// the bytes back under the same page restores the text.
TEST_F(Base, PageDeCodeDuFichier)
{
    SetCurrentCodePage(1252);
    Residences residences;
    residences.Ajoute(CResidence("Bâtiment €"));
    const QByteArray octets = OctetsBase(residences);
    EXPECT_TRUE(octets.contains("B\xe2timent \x80"));
    Residences relues;
    ASSERT_TRUE(LitBaseOctets(octets, relues).ok);
    EXPECT_EQ(relues.Item(1)->GetNom(), "Bâtiment €");
}

// The fixture is in the oldest format shown. The reader reports its own version text, and fields
// that format lacks come back empty, as the address does.
TEST_F(Base, VersionV101)
{
    Residences residences;
    const ResultatLecture lu = LitBase(Fixtures + "v101.sgbd", residences, { QString(), false });
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString() << " line " << lu.ligne;
    EXPECT_EQ(lu.version, "v1.0.1");
    ASSERT_EQ(residences.Count(), 1);
    const CResidence *r = residences.Item(1);
    EXPECT_EQ(r->GetNom(), "Résidence Ancienne");
    ASSERT_EQ(r->Get_QteCentrales(), 2);
    const CCentrale *a = r->GetCentrale(1);
    EXPECT_EQ(a->GetCentrale(), CodeVirdel);
    EXPECT_EQ(a->GetNom(), "Centrale A");
    EXPECT_EQ(a->GetMotdepasse(), "mdp1");
    EXPECT_EQ(a->GetAdresse(), "");
    EXPECT_EQ(a->GetNomPorte(4), "Porte 4");
    ASSERT_EQ(a->GetNbAppart(), 1);
    const CAppart *appart = a->GetAppart(1);
    EXPECT_EQ(appart->GetNom(), "Appt 1");
    EXPECT_EQ(appart->GetNumCombine(), "0101");
    const CCle *cle = appart->GetCle(1);
    ASSERT_NE(cle, nullptr);
    EXPECT_EQ(cle->GetSerie(), "0A1B2C3D");
    EXPECT_EQ(cle->GetCouleur(), 2);
    // The old seven-character week text is kept as it was, dashes included.
    EXPECT_EQ(cle->GetSemaine(), "LMMJV--");
    EXPECT_EQ(cle->GetPlageHoraire(1), "08:00-18:00");
    EXPECT_FALSE(cle->GetBoolporte(3));
    const CCentrale *b = r->GetCentrale(2);
    EXPECT_EQ(b->GetCentrale(), CodeProSeul);
    EXPECT_EQ(b->GetNom(), "Mini B");
    EXPECT_EQ(b->GetNumCanon(), "00112233");
    EXPECT_EQ(b->GetNomPorte(1), "Entrée");
}

// In v1.0.2 the unit address and door names exist, the key's Mestral flag reads false, and a unit
// can hold two records.
TEST_F(Base, VersionV102)
{
    Residences residences;
    const ResultatLecture lu = LitBase(Fixtures + "v102.sgbd", residences, { QString(), false });
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString() << " line " << lu.ligne;
    const CResidence *r = residences.Item(1);
    EXPECT_EQ(r->GetCentrale(1)->GetAdresse(), "12");
    EXPECT_EQ(r->GetCentrale(1)->GetNomPorte(2), "Cave");
    EXPECT_FALSE(r->GetCentrale(1)->GetAppart(1)->GetCle(1)->GetMestral());
    const CCentrale *platine = r->GetCentrale(2);
    EXPECT_EQ(platine->GetCentrale(), CodeProPlatine);
    EXPECT_EQ(platine->GetNumCanon(), "CAFE0001");
    const CAppart *b2 = platine->GetAppart(1);
    EXPECT_EQ(b2->GetLabel(), "Bât B");
    EXPECT_EQ(b2->GetNumCombine(), "0202");
    ASSERT_EQ(b2->GetNbPlatine(), 2);
    EXPECT_EQ(b2->GetPlatine(2)->GetNom(), "MARTIN");
    EXPECT_EQ(b2->GetPlatine(2)->GetGroupe(), 3);
    EXPECT_EQ(b2->GetPlatine(1)->GetNumAppel(), "12");
}

// In v1.0.3 a telephone-line unit carries no journal, and box units carry box and panel counts.
TEST_F(Base, VersionV103)
{
    Residences residences;
    const ResultatLecture lu = LitBase(Fixtures + "v103.sgbd", residences, { QString(), false });
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString() << " line " << lu.ligne;
    const CResidence *r = residences.Item(1);
    const CCentrale *tel = r->GetCentrale(1);
    EXPECT_EQ(tel->GetCentrale(), CodeProRTC);
    EXPECT_EQ(tel->GetNumTel(), "");
    EXPECT_EQ(tel->GetJournal(), nullptr);
    const CAppart *c3 = tel->GetAppart(1);
    EXPECT_EQ(c3->GetNumCombine(), ""); // the old text in its place is not kept
    EXPECT_EQ(c3->GetNumTel(), "0611223344");
    EXPECT_EQ(c3->GetPlatine(1)->GetNumTel(), "0612345678");
    const CCentrale *boites = r->GetCentrale(2);
    EXPECT_EQ(boites->GetNbBoite(), 40);
    EXPECT_EQ(boites->GetNbTableaux(), 3);
    EXPECT_EQ(boites->GetNumCanon(), "7777");
    EXPECT_EQ(boites->GetAppart(1)->AfficheBoite(), "Les tableaux");
    const CCentrale *simple = r->GetCentrale(3);
    EXPECT_EQ(simple->GetAppart(1)->GetNumCombine(), "0303");
    EXPECT_EQ(simple->GetAppart(1)->GetCle(1)->GetSerie(), "0A1B2C3D");
}

// The v1.0.7 layout keeps journals in separate files named after their unit. The fixture has one
// under base/RTC and one in base itself, which the unit whose name leads out of RTC must not pick
// up.
TEST_F(Base, VersionV107EtSesJournauxSepares)
{
    // QFile::copy does not create folders, so base/RTC must exist before the copies.
    QDir(env.path()).mkpath("base/RTC");
    for (const char *nom : { "Base.sgbd", "RTC/Tour A.jrl", "Tour C.jrl" })
        QFile::copy(Fixtures + "v107/" + nom, env.file(QString("base/") + nom));
    Residences residences;
    const ResultatLecture lu = LitBase(env.file("base/Base.sgbd"), residences);
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString() << " line " << lu.ligne;
    const CCentrale *a = residences.Item(1)->GetCentrale(1);
    ASSERT_NE(a->GetJournal(), nullptr);
    EXPECT_EQ(a->GetJournal()->GetIDDorvane(), "MAJ-0042");
    EXPECT_EQ(a->GetJournal()->GetNbCle(), 12);
    EXPECT_EQ(a->GetJournal()->GetCRCCle(), 171);
    EXPECT_EQ(a->GetJournal()->GetNBOperations(), 2);
    EXPECT_EQ(a->GetJournal()->GetOperation(2)->GetNumOp(), 6);
    EXPECT_EQ(residences.Item(1)->GetCentrale(2)->GetJournal(), nullptr);
    EXPECT_EQ(residences.Item(1)->GetCentrale(3)->GetJournal(), nullptr); // "../Tour C" stays outside
    // Only the RTC/Tour A.jrl file was used, so exactly one legacy journal is listed.
    ASSERT_EQ(lu.journauxHerites.size(), 1);

    // The legacy file goes only once the current layout holds the journal.
    BaseDonnees base(env.file("base/Base.sgbd"));
    // Charge alone must leave the legacy file in place, because until a save the journal lives
    // only in memory.
    Residences chargees;
    ASSERT_TRUE(base.Charge(chargees).ok);
    EXPECT_TRUE(QFile::exists(env.file("base/RTC/Tour A.jrl")));
    // Sauve writes the journal inline, and only after that is the legacy file removed. The unused
    // Tour C.jrl is left alone.
    ASSERT_TRUE(base.Sauve(chargees).ok);
    EXPECT_FALSE(QFile::exists(env.file("base/RTC/Tour A.jrl")));
    EXPECT_TRUE(QFile::exists(env.file("base/Tour C.jrl")));
    Residences relues;
    // A fresh read finds the journal inside Base.sgbd itself, since the .jrl file is gone.
    ASSERT_TRUE(LitBase(env.file("base/Base.sgbd"), relues).ok);
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetJournal()->GetIDDorvane(), "MAJ-0042");
}

TEST_F(Base, UnJournalSepareResteEnPlaceApresLaVersionV107)
{
    // A current file holds its journals inline; a leftover legacy file is
    // older and is ignored, so the rest of the file stays in step.
    Residences residences;
    CCentrale *c
        = residences.Ajoute(CResidence("R"))->AjouteCentrale("Tour A", 1, CodeProRTC, "", "", "", "", "", "", 0, 0);
    c->InitJournal()->SetIDDorvane("EN-LIGNE");
    c->AjouteAppart(CreeAppart(CodeProRTC))->SetNom("Apt");
    // Written in the current layout, so the journal is stored inline.
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), residences).ok);
    // A stray legacy file with a different ident sits where a v1.0.7 read would look for it.
    env.write("RTC/Tour A.jrl", lignes({ "a", "b", "ANCIEN", " 0 ", " 0 ", " 0 ", " 0 ", " 0 " }));
    Residences relues;
    const ResultatLecture lu = LitBase(env.file("Base.sgbd"), relues);
    ASSERT_TRUE(lu.ok);
    // The inline journal wins, and the apartment after it still reads correctly, which shows the
    // read stayed in step.
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetJournal()->GetIDDorvane(), "EN-LIGNE");
    EXPECT_EQ(relues.Item(1)->GetCentrale(1)->GetAppart(1)->GetNom(), "Apt");
    EXPECT_TRUE(lu.journauxHerites.isEmpty());
}

// The legacy path is the folder, the unit name and ".jrl". A name holding either slash, or
// starting with one, gives an empty path, as does an empty folder. A bare ".." holds no separator,
// so it stays a file name inside the folder: "...jrl".
TEST_F(Base, CheminDuJournalSepare)
{
    const QString rtc = env.file("RTC");
    QDir().mkpath(rtc);
    EXPECT_EQ(CheminJournalHerite(rtc, "Tour A"), rtc + "/Tour A.jrl");
    EXPECT_EQ(CheminJournalHerite(rtc, ".."), rtc + "/...jrl");
    EXPECT_EQ(CheminJournalHerite(rtc, "../x"), "");
    EXPECT_EQ(CheminJournalHerite(rtc, "..\\x"), "");
    EXPECT_EQ(CheminJournalHerite(rtc, "/etc/passwd"), "");
    EXPECT_EQ(CheminJournalHerite({}, "Tour A"), "");
}

// One damaged file: its label, its bytes, the line the error must report, and how many residences
// the read must keep before failing.
struct CasEndommage {
    const char *nom;
    QByteArray octets;
    qint64 ligne;
    int residencesLues;
};

TEST_F(Base, FichiersEndommages)
{
    // A valid two-residence file, read after the damaged ones to show a good read reports nothing.
    const QByteArray entier = lignes({ "v1.2.1", " 0 ", "R1", " 0 ", "R2" });
    const CasEndommage cas[] = {
        { "empty", "", 1, 0 },
        { "cut short", lignes({ "v1.2.1", " 1 ", "R1", " 0 ", " 1 " }), 6, 1 },
        { "cut inside a unit", lignes({ "v1.2.1", " 0 ", "R0", " 1 ", "R1", " 1 ", " 2 ", "C" }), 9, 2 },
        { "unknown family", lignes({ "v1.2.1", " 1 ", "R", " 9 ", " 0 " }), 4, 1 },
        { "unknown old family", lignes({ "v1.0.2", " 1 ", "R", " 0 ", "C", " 4 " }), 6, 1 },
        { "not a number", lignes({ "v1.2.1", " 1 ", "R", " 1 ", "x1", "C" }), 5, 1 },
        { "negative count", lignes({ "v1.2.1", "-3 ", "R" }), 2, 0 },
        { "number too large", lignes({ "v1.2.1", " 4294967296 ", "R" }), 2, 0 },
        { "not a Boolean",
            lignes(
                { "v1.2.1", " 1 ", "R", " 1 ", " 1 ", "C", "", "", "", " 1 ", "", "", "", "K", " 1 ", " 1 ", "Oui" }),
            17, 1 },
        { "byte out of range",
            lignes({ "v1.2.1", " 1 ", "R", " 3 ", " 0 ", "C", "", "", "", "", "ID", " 0 ", " 256 " }), 13, 1 },
        { "quote never closed", lignes({ "v1.2.1", " 1 ", "\"R" }), 3, 0 },
        { "two billion keys",
            lignes({ "v1.2.1", " 1 ", "R", " 1 ", " 1 ", "C", "", "", "", " 2000000000 ", "A", "", "" }), 14, 1 },
        // Not a database at all: the first item is no version text.
        { "zeros", QByteArray(65536, '\0'), 1, 0 },
        { "one item", "v", 1, 0 },
        { "one letter line", lignes({ "v" }), 1, 0 },
        { "version without numbers", lignes({ "vieux", " 0 ", "R" }), 1, 0 },
        { "four numbers", lignes({ "v1.2.1.4", " 0 ", "R" }), 1, 0 },
        { "one long line", QByteArray(4 << 20, 'x'), 1, 0 },
        // Cut inside the last item: every writer ends it with a line end.
        { "cut inside the last item", lignes({ "v1.2.1", " 0 " }) + "R\xe9sidence vid", 3, 1 },
        { "cut between CR and LF", lignes({ "v1.2.1", " 0 " }) + "R\r", 3, 1 },
        { "version alone, cut", "v1.2.1", 1, 0 },
    };
    // Every damaged case must fail with a message and the expected line, keep the residences read
    // so far, and leave a copy holding exactly the file's bytes.
    for (const CasEndommage &c : cas) {
        env.write("Base.sgbd", c.octets);
        Residences residences;
        const ResultatLecture lu = LitBase(env.file("Base.sgbd"), residences);
        EXPECT_FALSE(lu.ok) << c.nom;
        EXPECT_FALSE(lu.erreur.isEmpty()) << c.nom;
        EXPECT_EQ(lu.ligne, c.ligne) << c.nom << ": " << lu.erreur.toStdString();
        EXPECT_EQ(residences.Count(), c.residencesLues) << c.nom;
        ASSERT_FALSE(lu.copieEndommagee.isEmpty()) << c.nom;
        QFile copie(lu.copieEndommagee);
        ASSERT_TRUE(copie.open(QIODevice::ReadOnly)) << c.nom;
        EXPECT_EQ(copie.readAll(), c.octets) << c.nom;
        EXPECT_FALSE(MessageLecture(lu).isEmpty());
        // The copy is removed so that each case checks only the copy it made.
        QFile::remove(lu.copieEndommagee);
    }
    env.write("Base.sgbd", entier);
    Residences residences;
    const ResultatLecture lu = LitBase(env.file("Base.sgbd"), residences);
    // A good read makes no copy and gives an empty message.
    EXPECT_TRUE(lu.ok);
    EXPECT_TRUE(lu.copieEndommagee.isEmpty());
    EXPECT_TRUE(MessageLecture(lu).isEmpty());
}

TEST_F(Base, UnFichierQuiNEstPasUneBaseNeChassePasLaBonneCopie)
{
    // The next save after a damaged read does not push the last good
    // backup out of .bak: the damaged file is already kept aside.
    const QByteArray bonne = lignes({ "v1.2.1", " 0 ", "Bonne" });
    // A good backup is already in place before the damaged read.
    env.write("Base.sgbd.bak", bonne);
    // Sixty-four KiB of zero bytes is not a database at all, so the read fails on its first item.
    env.write("Base.sgbd", QByteArray(65536, '\0'));
    BaseDonnees base(env.file("Base.sgbd"));
    Residences residences;
    const ResultatLecture lu = base.Charge(residences);
    EXPECT_FALSE(lu.ok);
    EXPECT_EQ(residences.Count(), 0);
    // The error names the version, because the first item is not a version text.
    EXPECT_TRUE(lu.erreur.contains("version")) << lu.erreur.toStdString();
    ASSERT_FALSE(lu.copieEndommagee.isEmpty());
    residences.Ajoute(CResidence("Nouvelle"));
    // The first save after the damaged read leaves the good backup in .bak and writes only the new
    // base, since the damaged bytes are already kept aside.
    ASSERT_TRUE(base.Sauve(residences).ok);
    EXPECT_EQ(env.read("Base.sgbd.bak"), bonne);
    EXPECT_EQ(env.read("Base.sgbd"), OctetsBase(residences));
    // From then on, saves rotate as usual.
    ASSERT_TRUE(base.Sauve(residences).ok);
    // The second save moves the previous base into .bak as usual.
    EXPECT_EQ(env.read("Base.sgbd.bak"), OctetsBase(residences));
}

TEST_F(Base, UnJournalSepareVaALaPremiereCentraleDeCeNom)
{
    // Two residences each with a telephone-line unit "Quai", and a second
    // "Quai" in the first: only the first in file order takes RTC/Quai.jrl.
    auto centrale = [](const char *nom) { return lignes({ " 3 ", " 0 ", nom, "pw", "1111", "Porte" }); };
    // The file holds two residences: the first has two units called "Quai" and the second has one.
    QByteArray base = lignes({ "v1.0.7", " 2 ", "R1" });
    base += centrale("Quai") + centrale("Quai");
    base += lignes({ " 1 ", "R2" }) + centrale("Quai");
    env.write("Base.sgbd", base);
    // The single legacy file RTC/Quai.jrl holds ident MAJ-9 and one operation line.
    env.write(
        "RTC/Quai.jrl", lignes({ "Quai", "1111", "MAJ-9", " 1 ", " 2 ", " 3 ", " 4 ", " 1 " }) + " 1 0A1B2C3D\r\n");
    Residences residences;
    const ResultatLecture lu = LitBase(env.file("Base.sgbd"), residences);
    ASSERT_TRUE(lu.ok) << lu.erreur.toStdString() << " line " << lu.ligne;
    const CJournal *premier = residences.Item(1)->GetCentrale(1)->GetJournal();
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(premier->GetIDDorvane(), "MAJ-9");
    EXPECT_EQ(premier->GetNBOperations(), 1);
    EXPECT_EQ(residences.Item(1)->GetCentrale(2)->GetJournal(), nullptr);
    EXPECT_EQ(residences.Item(2)->GetCentrale(1)->GetJournal(), nullptr);
    // Only one unit took the file, so the list of legacy journals used holds one entry.
    EXPECT_EQ(lu.journauxHerites.size(), 1);
}

TEST_F(Base, DesMillionsDElementsVidesSontRefuses)
{
    // Items parted by commas: an empty apartment in five bytes, a hundred
    // times that in memory. Such a file is refused once the objects read
    // pass the budget, long before memory runs out.
    struct Cas {
        const char *nom;
        QByteArray tete;
        QByteArray element;
    };
    const Cas cas[] = {
        { "apartments", "v1.2.1\r\n 1 \r\nR\r\n 1 \r\n 900000 \r\nC\r\n\r\n\r\n\r\n", "0,,,," },
        { "residences", "v1.2.1\r\n", "0,," },
        { "units", "v1.2.1\r\n 500000,R,", "1,0,,,,," },
    };
    for (const Cas &c : cas) {
        QByteArray octets = c.tete;
        // Each file is filled to about 4 MiB of repeated elements and then closed with a line end.
        while (octets.size() < 4 * 1024 * 1024)
            octets += c.element;
        octets += "\r\n";
        Residences residences;
        const ResultatLecture lu = LitBaseOctets(octets, residences);
        EXPECT_FALSE(lu.ok) << c.nom;
        // The refusal must come from the element budget, which the French message text identifies.
        EXPECT_TRUE(lu.erreur.contains("bien plus d'éléments")) << c.nom << ": " << lu.erreur.toStdString();
    }
    // A 40 MiB argument gives a 240 MiB budget, six times as much. A tiny argument such as 1000
    // gets the floor constant instead.
    EXPECT_EQ(BudgetMemoireLecture(40 << 20), qint64(240) << 20);
    EXPECT_EQ(BudgetMemoireLecture(1000), PlancherMemoireLecture);
}

TEST_F(Base, UnFichierEndommageNeSePerdPasALaSauvegarde)
{
    // Two residences are announced, but the file ends inside the first, so the read fails.
    const QByteArray endommage = lignes({ "v1.2.1", " 2 ", "R", " 1 ", " 0 ", "C", "", "", "", "", "", "", "", " 7 " });
    env.write("Base.sgbd", endommage);
    BaseDonnees base(env.file("Base.sgbd"));
    Residences residences;
    const ResultatLecture lu = base.Charge(residences);
    ASSERT_FALSE(lu.ok);
    ASSERT_FALSE(lu.copieEndommagee.isEmpty());
    // Writing stays allowed because a copy of the damaged file was made.
    EXPECT_TRUE(base.EcritureAutorisee());
    for (int i = 0; i < 3; ++i) // several saves: the copy stays as it was
        ASSERT_TRUE(base.Sauve(residences).ok);
    QFile copie(lu.copieEndommagee);
    ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
    EXPECT_EQ(copie.readAll(), endommage);
    // Repeated saves neither alter the copy nor add new ones: exactly one Base.sgbd.damaged-* file
    // exists.
    EXPECT_EQ(QDir(env.path()).entryList({ "Base.sgbd.damaged-*" }).size(), 1);
}

TEST_F(Base, SansCopiePossibleLaSauvegardeEstRefusee)
{
    // A file that cannot be read cannot be kept aside either: it must not
    // be replaced by what little was read.
    QDir().mkpath(env.file("Base.sgbd"));
    BaseDonnees base(env.file("Base.sgbd"));
    Residences residences;
    const ResultatLecture lu = base.Charge(residences);
    EXPECT_FALSE(lu.ok);
    EXPECT_TRUE(lu.copieEndommagee.isEmpty());
    // With no copy made, BaseDonnees forbids writing, and Sauve refuses with a message saying the
    // file is not replaced.
    EXPECT_FALSE(base.EcritureAutorisee());
    EXPECT_FALSE(MessageLecture(lu).isEmpty());
    const ResultatEcriture refus = base.Sauve(residences);
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.erreur.contains("n'est pas remplacé")) << refus.erreur.toStdString();

    // The same when the folder refuses the copy (not testable with rights
    // that ignore permissions).
    const QByteArray endommage = lignes({ "v1.2.1", " 5 ", "R" });
    env.write("ro/Base.sgbd", endommage);
    // The folder is made read-only, so the copy aside cannot be created.
    QFile::setPermissions(env.file("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Under rights that ignore permissions the folder stays writable, and this part is skipped.
    if (!QFileInfo(env.file("ro")).isWritable()) {
        BaseDonnees lectureSeule(env.file("ro/Base.sgbd"));
        EXPECT_FALSE(lectureSeule.Charge(residences).ok);
        EXPECT_FALSE(lectureSeule.Sauve(residences).ok);
    }
    // Write permission is restored so the file can be read back and the environment cleaned up.
    // The damaged bytes must still be intact.
    QFile::setPermissions(env.file("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(env.read("ro/Base.sgbd"), endommage);
}

TEST_F(Base, EcritureAtomiqueAvecCopiePrecedente)
{
    Residences une;
    une.Ajoute(CResidence("Un"));
    Residences deux;
    deux.Ajoute(CResidence("Deux"));
    const QString chemin = env.file("Base.sgbd");
    ASSERT_TRUE(EcritBase(chemin, une).ok);
    // The first write has no earlier file, so no .bak is made.
    EXPECT_FALSE(QFile::exists(chemin + ".bak"));
    ASSERT_TRUE(EcritBase(chemin, deux).ok);
    EXPECT_EQ(env.read("Base.sgbd"), OctetsBase(deux));
    // The second write keeps the earlier contents in .bak.
    EXPECT_EQ(env.read("Base.sgbd.bak"), OctetsBase(une));

    // The previous file cannot be kept: nothing is replaced, the failure is told.
    QFile::remove(chemin + ".bak");
    // A non-empty folder named like the .bak blocks keeping the previous file.
    QDir().mkpath(chemin + ".bak/plein");
    const ResultatEcriture echec = EcritBase(chemin, une);
    EXPECT_FALSE(echec.ok);
    EXPECT_FALSE(echec.erreur.isEmpty());
    EXPECT_EQ(env.read("Base.sgbd"), OctetsBase(deux));
    // The old base is untouched and no other file named after it is left in the folder. The .bak
    // is a folder, so it is not counted among the files.
    EXPECT_EQ(QDir(env.path()).entryList(QDir::Files).filter("Base.sgbd").size(), 1);

    const ResultatEcriture sansDossier = EcritBase(env.file("absent/Base.sgbd"), une);
    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(sansDossier.ok);
}

TEST_F(Base, FichierAbsent)
{
    Residences residences;
    residences.Ajoute(CResidence("ancienne"));
    // Reading an absent file succeeds, reports it as absent, and empties the residences passed in,
    // even though they held one.
    const ResultatLecture lu = LitBase(env.file("Base.sgbd"), residences);
    EXPECT_TRUE(lu.ok);
    EXPECT_TRUE(lu.absent);
    EXPECT_TRUE(residences.isEmpty());
}

TEST_F(Base, PlafondsALaLecture)
{
    // Keys above the unit's limit are read to stay in step, but not kept;
    // a code 0 unit keeps its 2000 keys.
    auto fichier = [](int code, int nbCles, int nbFiches) {
        Residences residences;
        CCentrale *c = residences.Ajoute(CResidence("R"))->AjouteCentrale("C", 1, code, "", "", "", "", "", "", 0, 0);
        CAppart *a = c->AjouteAppart(CreeAppart(code));
        for (int i = 0; i < nbCles; ++i)
            a->AjouteVirdel(CCleVirdel());
        for (int i = 0; i < nbFiches; ++i)
            a->AjoutePlatine(CPlatineCom());
        c->AjouteAppart(CreeAppart(code))->SetNom("suivant");
        return OctetsBase(residences);
    };
    struct Cas {
        int code, nbCles, nbFiches, clesGardees, fichesGardees;
        bool avertissement;
    };
    // In the over-limit cases shown, all items of that kind are dropped: 1501 keys on a
    // CodeProSeul unit keep none, 401 records on CodeProRTC keep none, while 1500 and 400 are kept
    // in full.
    const Cas cas[] = {
        { CodeVirdel, 1800, 0, 1800, 0, false },
        { CodeProSeul, 1500, 0, 1500, 0, false },
        { CodeProSeul, 1501, 0, 0, 0, true },
        { CodeProPlatine, 1, 501, 1, 0, true },
        { CodeProRTC, 0, 400, 0, 400, false },
        { CodeProRTC, 0, 401, 0, 0, true },
    };
    for (const Cas &c : cas) {
        env.write("Base.sgbd", fichier(c.code, c.nbCles, c.nbFiches));
        BaseDonnees base(env.file("Base.sgbd"));
        Residences residences;
        const ResultatLecture lu = base.Charge(residences);
        ASSERT_TRUE(lu.ok) << lu.erreur.toStdString();
        const CCentrale *centrale = residences.Item(1)->GetCentrale(1);
        EXPECT_EQ(centrale->GetAppart(1)->GetNbCle(), c.clesGardees) << c.code << " " << c.nbCles;
        EXPECT_EQ(centrale->GetAppart(1)->GetNbPlatine(), c.fichesGardees) << c.code << " " << c.nbFiches;
        EXPECT_EQ(centrale->GetAppart(2)->GetNom(), "suivant");
        // A warning comes exactly when items were dropped, and in that case the file is also
        // copied aside.
        EXPECT_EQ(lu.avertissements.isEmpty(), !c.avertissement);
        EXPECT_EQ(lu.copieEndommagee.isEmpty(), !c.avertissement);
        // Dropping items never forbids writing.
        EXPECT_TRUE(base.EcritureAutorisee());
        if (!lu.copieEndommagee.isEmpty())
            QFile::remove(lu.copieEndommagee);
    }
}

TEST_F(Base, LectureToleranteDesFormes)
{
    // Booleans in any case or as numbers, LF line ends, trailing blank lines.
    const QByteArray fichier = "v1.2.1\n 1 \nR\n 1 \n 1 \nC\n\n\n\n 1 \n\n\n\nK\n 1 \n 1 \nTRUE\nLMMJVSD\n 0 \n 0 \n"
                               "K2\n 1 \n 1 \n 0 \nLMMJVSD\n 0 \n 0 \n\r\n  \n";
    Residences residences;
    // the apartment announces one key; a second one would be out of step
    const ResultatLecture lu = LitBaseOctets(fichier, residences);
    EXPECT_FALSE(lu.ok);
    // The same file with one key. The Boolean "-1" reads as true, and LF line ends and trailing
    // blank lines are accepted.
    const QByteArray juste = "v1.2.1\n 1 \nR\n 1 \n 1 \nC\n\n\n\n 1 \n\n\n\nK\n 1 \n 1 \n-1\nLMMJV\n 0 \n 0 \n\r\n  \n";
    Residences bonnes;
    const ResultatLecture lu2 = LitBaseOctets(juste, bonnes);
    ASSERT_TRUE(lu2.ok) << lu2.erreur.toStdString() << " line " << lu2.ligne;
    const CCle *cle = bonnes.Item(1)->GetCentrale(1)->GetAppart(1)->GetCle(1);
    EXPECT_TRUE(cle->GetMestral());
    // The five-letter week is padded with blanks to seven characters.
    EXPECT_EQ(cle->GetSemaine(), "LMMJV  ");
}
} // namespace

// Keys hold the number of a week text shared by the whole program; once
// that table is full, a key keeps its own text. Either way the text, the
// comparisons and the file stay exact. (Fills the program's table: each
// test runs in its own process.)
TEST_F(Base, SemainesAuDelaDeLaTablePartagee)
{
    // Set before the table fills, so this key holds a shared number.
    CCleVirdel partagee;
    partagee.SetSemaine("LMMJV--");
    // Registers "T000000", "T000001" and so on until numero returns Aucun, meaning the table is
    // full. The assertion stops the test if the table accepts more than 0x10000 texts.
    for (int i = 0;
         semaines_partagees::numero(QStringLiteral("T%1").arg(i, 6, 10, QChar(u'0'))) != semaines_partagees::Aucun; ++i)
        ASSERT_LT(i, 0x10000);

    CCleVirdel aPart;
    aPart.SetSerie("0A1B2C3D");
    // Set after the table is full, so this key keeps its own text, padded to seven characters.
    aPart.SetSemaine("x-Y-z");
    aPart.SetPlage("08:00-12:00", 2);
    EXPECT_EQ(aPart.GetSemaine(), "x-Y-z  ");
    // The copy constructor and CCleBoite::Import must both carry the key's own text.
    CCleVirdel copie(aPart);
    CCleBoite importee;
    importee.Import(aPart);
    CCleVirdel majuscules;
    majuscules.SetSerie("0A1B2C3D");
    majuscules.SetSemaine("X-y-Z");
    majuscules.SetPlage("08:00-12:00", 2);
    for (const CCle *cle : std::initializer_list<const CCle *> { &copie, &importee })
        EXPECT_EQ(cle->GetSemaine(), "x-Y-z  ");
    EXPECT_TRUE(majuscules.EstEgal(aPart)); // ignoring case, as before
    majuscules.SetSemaine("x-Y-q"); // both kept apart, texts that differ
    EXPECT_FALSE(majuscules.EstEgal(aPart));
    aPart.SetPlage("00:00-24:00", 1); // its ranges cleared: the week stays
    EXPECT_EQ(aPart.GetSemaine(), "x-Y-z  ");
    // A text already in the table goes back to being shared.
    copie.SetSemaine("LMMJV--"); // back to a shared text
    EXPECT_EQ(copie.GetSemaine(), "LMMJV--");
    // Both rare texts on one key, each given up in turn.
    CCleVirdel rare;
    rare.SetSerie("badge 7");
    rare.SetSemaine("x-Y-z");
    // The serial is set to another value while the rare week is held, and the week must survive
    // that change.
    rare.SetSerie("0A1B2C3D");
    EXPECT_EQ(rare.GetSemaine(), "x-Y-z  ");
    rare.SetSerie("badge 8");
    // The week goes back to a shared text while the serial stays rare, and both the key and a copy
    // of it keep that serial.
    rare.SetSemaine("LMMJV--");
    EXPECT_EQ(rare.GetSerie(), "badge 8");
    EXPECT_EQ(CCleVirdel(rare).GetSerie(), "badge 8");

    Residences residences;
    CCentrale *c = residences.Ajoute(CResidence("R"))->AjouteCentrale("C", 1, CodeVirdel, "", "", "", "", "", "", 0, 0);
    CAppart *a = c->AjouteAppart(CreeAppart(CodeVirdel));
    for (const CCle *cle : std::initializer_list<const CCle *> { &partagee, &aPart, &copie, &importee })
        a->AjouteVirdel(*cle);
    const QByteArray octets = OctetsBase(residences);
    // Read back, and a file whose weeks are new to the full table.
    QByteArray inconnues = octets;
    inconnues.replace("x-Y-z  ", "q-Q-q-Q");
    // Both files must read back and rewrite byte for byte. Keys 1 and 3 hold the shared week (key
    // 3 was reset to it), and key 2 keeps whichever rare week the file had.
    for (const QByteArray &fichier : { octets, inconnues }) {
        Residences relues;
        const ResultatLecture lu = LitBaseOctets(fichier, relues);
        ASSERT_TRUE(lu.ok) << lu.erreur.toStdString();
        EXPECT_EQ(OctetsBase(relues), fichier);
        const CAppart *relu = relues.Item(1)->GetCentrale(1)->GetAppart(1);
        EXPECT_EQ(relu->GetCle(1)->GetSemaine(), "LMMJV--");
        EXPECT_EQ(relu->GetCle(2)->GetSemaine(), fichier == octets ? "x-Y-z  " : "q-Q-q-Q");
        EXPECT_EQ(relu->GetCle(3)->GetSemaine(), "LMMJV--");
    }
}
