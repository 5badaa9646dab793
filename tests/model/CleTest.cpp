/*
 * Exercises one key's stored state: a new key opens every door at every time, and door and
 * time-range entries are stored only when they differ from that default. It also covers week text
 * normalised to seven characters, the fields equality looks at and ignores, the box number of box
 * keys, Import merging into an existing key, and copies that share nothing with their source.
 */
#include "model/CCle.h"

#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
class Cle : public ::testing::Test {
protected:
    TestEnvironment env;
};

// A new key reads door 1–4 as open ("X"), range 1 as the whole day and the other ranges as empty
// windows. It stores no entries, so both counts are 0 and GetPorte and GetPlage give null.
TEST_F(Cle, UneCleNeuveOuvreToutEtToujours)
{
    CCleVirdel cle;
    for (int porte = 1; porte <= 4; ++porte)
        EXPECT_TRUE(cle.GetBoolporte(porte));
    EXPECT_EQ(cle.GetOuvreporte(3), "X");
    EXPECT_EQ(cle.GetPlageHoraire(1), "00:00-24:00");
    EXPECT_EQ(cle.GetPlageHoraire(2), "00:00-00:00");
    EXPECT_EQ(cle.GetNbPlage(), 0);
    EXPECT_EQ(cle.GetNbPorte(), 0);
    EXPECT_EQ(cle.GetSemaine(), "LMMJVSD");
    EXPECT_EQ(cle.GetCouleur(), -1);
    EXPECT_EQ(cle.GetTypeCle(), -1);
    EXPECT_TRUE(cle.GetMestral());
    EXPECT_EQ(cle.GetNumBoite(), 0);
    EXPECT_EQ(cle.GetPorte(0), nullptr);
    EXPECT_EQ(cle.GetPorte(1), nullptr);
    EXPECT_EQ(cle.GetPlage(1), nullptr);
}

TEST_F(Cle, Portes)
{
    CCleVirdel cle;
    // Closing door 2 twice stores a single entry, whose number reads "2". Setting "X" reopens the
    // door, which removes the entry because open is the default.
    cle.SetPorte("", 2);
    cle.SetPorte("", 2);
    EXPECT_EQ(cle.GetNbPorte(), 1);
    EXPECT_FALSE(cle.GetBoolporte(2));
    EXPECT_EQ(cle.GetOuvreporte(2), "");
    ASSERT_NE(cle.GetPorte(1), nullptr);
    EXPECT_EQ(cle.GetPorte(1)->Get_Num(), "2");
    EXPECT_EQ(cle.GetPorteNum(2), cle.GetPorte(1));
    cle.SetPorte("X", 2);
    EXPECT_EQ(cle.GetNbPorte(), 0);
    EXPECT_TRUE(cle.GetBoolporte(2));

    // A door text other than "" or "X" is stored as given.
    cle.SetPorte("non", 3);
    cle.SetPorte("", 3); // an existing entry keeps its text
    EXPECT_EQ(cle.GetPorteNum(3)->Get_Ouvre(), "non");
}

TEST_F(Cle, Plages)
{
    CCleVirdel cle;
    // Setting an existing range again updates its entry in place, so the count stays 2.
    cle.SetPlage("08:00-12:00", 2);
    cle.SetPlage("13:00-14:00", 3);
    EXPECT_EQ(cle.GetNbPlage(), 2);
    cle.SetPlage("09:00-12:00", 2);
    EXPECT_EQ(cle.GetNbPlage(), 2);
    EXPECT_EQ(cle.GetPlageHoraire(2), "09:00-12:00");
    cle.SetPlage("", 2); // empty text: no change
    cle.SetPlage("10:00-11:00", 4);
    EXPECT_EQ(cle.GetPlageHoraire(2), "09:00-12:00");
    // Giving range 3 its own default removes its entry.
    cle.SetPlage("00:00-00:00", 3);
    EXPECT_EQ(cle.GetPlage(3), nullptr);
    cle.SetPlage("06:00-20:00", 1);
    EXPECT_EQ(cle.GetNbPlage(), 2);
    cle.SetPlage("00:00-24:00", 1); // the whole day clears the timetable
    EXPECT_EQ(cle.GetNbPlage(), 0);

    cle.SetPlage("-", 2); // a lone "-" is stored as no window
    ASSERT_NE(cle.GetPlage(2), nullptr);
    EXPECT_EQ(cle.GetPlageHoraire(2), "00:00-00:00");
}

TEST_F(Cle, SemaineDeSeptCaracteres)
{
    CCleVirdel cle;
    cle.SetSemaine("LMMJV");
    // A week that is too short is padded with spaces to seven characters, and a longer one is cut
    // to seven.
    EXPECT_EQ(cle.GetSemaine(), "LMMJV  ");
    cle.SetSemaine("LMMJVSDX");
    EXPECT_EQ(cle.GetSemaine(), "LMMJVSD");
}

// Each case copies a key with a fixed serial, changes the copy, and checks equality in both
// directions for symmetry. Colour, type, the Mestral flag and the case of the serial are ignored.
// Doors 1–4, the week and non-default ranges are compared, while door 5 is not.
TEST_F(Cle, Egalite)
{
    struct Cas {
        const char *nom;
        std::function<void(CCle &)> change;
        bool egales;
    };
    const Cas cas[] = {
        { "colour only", [](CCle &c) { c.SetCouleur(7); }, true },
        { "type and Mestral flag", [](CCle &c) { c.SetTypecle(3), c.SetMestral(false); }, true },
        { "serial in small letters", [](CCle &c) { c.SetSerie("0a1b2c3d"); }, true },
        { "other serial", [](CCle &c) { c.SetSerie("0A1B2C3E"); }, false },
        { "door 4 closed", [](CCle &c) { c.SetPorte("", 4); }, false },
        { "door 5 closed (not compared)", [](CCle &c) { c.SetPorte("", 5); }, true },
        { "week", [](CCle &c) { c.SetSemaine("LMMJV--"); }, false },
        { "range 3", [](CCle &c) { c.SetPlage("08:00-09:00", 3); }, false },
        { "range 2 stored as its default", [](CCle &c) { c.SetPlage("-", 2); }, true },
    };
    for (const Cas &c : cas) {
        CCleVirdel a;
        a.SetSerie("0A1B2C3D");
        CCleVirdel b(a);
        c.change(b);
        EXPECT_EQ(a.EstEgal(b), c.egales) << c.nom;
        EXPECT_EQ(b.EstEgal(a), c.egales) << c.nom;
    }
}

TEST_F(Cle, BoiteComparesLeNumeroDeBoite)
{
    CCleBoite a;
    a.setBoite(5);
    CCleBoite b(a);
    EXPECT_TRUE(a.EstEgal(b));
    b.SetBoite(6);
    EXPECT_FALSE(a.EstEgal(b));
    CCleVirdel v;
    // On a Virdel key the box number stays 0, whatever is set.
    v.setBoite(5); // ignored
    EXPECT_EQ(v.GetNumBoite(), 0);
    EXPECT_EQ(a.GetNumBoite(), 5);
}

// Import copies the serial, colour, flag, week and ranges. It adds the source's doors to those
// already present, so door 1 plus door 3 gives 2 entries.
TEST_F(Cle, ImportAjouteLesEntrees)
{
    CCleVirdel source;
    source.SetSerie("11223344");
    source.SetCouleur(2);
    source.SetMestral(false);
    source.SetSemaine("L------");
    source.SetPlage("08:00-09:00", 2);
    source.SetPorte("", 3);
    CCleBoite copie;
    copie.SetPorte("", 1);
    copie.Import(source);
    EXPECT_EQ(copie.GetSerie(), "11223344");
    EXPECT_EQ(copie.GetCouleur(), 2);
    EXPECT_FALSE(copie.GetMestral());
    EXPECT_EQ(copie.GetSemaine(), "L------");
    EXPECT_EQ(copie.GetNbPorte(), 2);
    EXPECT_EQ(copie.GetPlageHoraire(2), "08:00-09:00");
}

// Copy construction and Clone both duplicate the door entries. Reopening door 2 on the copy leaves
// the original closed.
TEST_F(Cle, CopieIndependante)
{
    CCleVirdel a;
    a.SetPorte("", 2);
    CCleVirdel b(a);
    b.SetPorte("X", 2);
    EXPECT_FALSE(a.GetBoolporte(2));
    EXPECT_TRUE(b.GetBoolporte(2));
    std::unique_ptr<CCle> c = a.Clone();
    EXPECT_TRUE(c->EstEgal(a));
}
} // namespace
