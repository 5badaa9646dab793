/*
 * Checks the text helpers of the model. Serials become eight uppercase hex digits, most
 * significant first, and week bits become day letters taken from the language file. The table also
 * covers the default time range of each slot and how a range splits into start and end, plus the
 * labels for groups and box numbers.
 */
#include "model/FormesTexte.h"

#include "startup/Textes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// Pairs a box number with the label TexteBoite must give for it.
struct CasBoite {
    qint16 numero;
    const char *texte;
};

class FormesTexte : public ::testing::Test {
protected:
    TestEnvironment env;
};

TEST_F(FormesTexte, SerieEnHuitChiffresPoidsFortEnTete)
{
    EXPECT_EQ(TexteSerie(quint32(0x0A1B2C3D)), "0A1B2C3D");
    EXPECT_EQ(TexteSerie(quint32(0)), "00000000");
    // The byte form reads the bytes in order, so 0x0A,0x1B,0x2C,0xFF gives "0A1B2CFF".
    EXPECT_EQ(TexteSerie(QByteArrayView("\x0a\x1b\x2c\xff", 4)), "0A1B2CFF");
    EXPECT_TRUE(SerieValide(u"0a1B2c3D"));
    EXPECT_FALSE(SerieValide(u"0A1B2C3"));
    EXPECT_FALSE(SerieValide(u"0A1B2C3G"));
    EXPECT_TRUE(MemeSerie(u"0a1b2c3d", u"0A1B2C3D"));
}

TEST_F(FormesTexte, SemaineEtSesBits)
{
    EXPECT_EQ(TexteToutesSemaine(), "LMMJVSD");
    EXPECT_EQ(TexteSemaine(std::array<bool, 7> { true, false, true, false, true, false, false }), "L-M-V--");
    // Bit 0 is Monday: "L-M-V--" sets bits 0, 2 and 4, and 1+4+16 = 0x15.
    EXPECT_EQ(BitsSemaine(u"L-M-V--"), 0x15);
    EXPECT_EQ(TexteSemaine(quint8(0x15)), "L-M-V--");
    EXPECT_EQ(TexteSemaine(quint8(0x7F)), "LMMJVSD");
    // Days are numbered from 1, so 0 has no letter and day 4 is "J".
    EXPECT_EQ(LettreJour(0), "");
    EXPECT_EQ(LettreJour(4), "J");
}

TEST_F(FormesTexte, SemaineSuitLeFichierDeLangue)
{
    env.write("Lang/English.lng", "[Dynamique]\nLundi=M\nMardi=T\nTteLaSem=MTWTFSS\n");
    DefinitFichierLangue(env.file("Lang/English.lng"));
    EXPECT_EQ(TexteSemaine(std::array<bool, 7> { true, true, false, false, false, false, false }), "MT-----");
    // With the language file loaded, 0x41 sets bits 0 and 6, so Monday and Sunday give "M-----S".
    EXPECT_EQ(TexteSemaine(quint8(0x41)), "M-----S");
}

TEST_F(FormesTexte, Plages)
{
    // Range 1 defaults to the whole day and ranges 2 and 3 to an empty window. Beyond 3 there is
    // no default.
    EXPECT_EQ(PlageParDefaut(1), "00:00-24:00");
    EXPECT_EQ(PlageParDefaut(3), "00:00-00:00");
    EXPECT_EQ(PlageParDefaut(4), "");
    EXPECT_EQ(TextePlage(8, 5, 12, 0), "08:05-12:00");
    EXPECT_EQ(TextePlage(u"08:00", u"12:30"), "08:00-12:30");
    EXPECT_EQ(DebutPlage(u"08:00-12:30"), u"08:00");
    EXPECT_EQ(FinPlage(u"08:00-12:30"), u"12:30");
    EXPECT_EQ(FinPlage(u"-"), u"");
}

TEST_F(FormesTexte, Groupes)
{
    // Only groups 0 to 3 have a label; anything else gives empty text.
    EXPECT_EQ(TexteGroupe(0), "En premier");
    EXPECT_EQ(TexteGroupe(1), "Normal");
    EXPECT_EQ(TexteGroupe(2), "En dernier");
    EXPECT_EQ(TexteGroupe(3), "Pas affiché");
    EXPECT_EQ(TexteGroupe(4), "");
    EXPECT_EQ(TexteGroupe(-1), "");
}

TEST_F(FormesTexte, TexteDesBoites)
{
    // Number 0 and numbers 61 and 62 have fixed labels, and 1 to 60 read "Boite" plus the number.
    // Anything outside 0–62 gives empty text.
    const CasBoite cas[] = { { 0, "Local Technique" }, { 1, "Boite1" }, { 7, "Boite7" }, { 60, "Boite60" },
        { 61, "Les tableaux" }, { 62, "Les boites" }, { 63, "" }, { -1, "" } };
    for (const CasBoite &c : cas)
        EXPECT_EQ(TexteBoite(c.numero), QString::fromUtf8(c.texte)) << c.numero;
}
} // namespace
