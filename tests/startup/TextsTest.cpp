// Language lookups, placeholder filling and the text helpers.
#include "startup/Textes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(LitTexte, DefaultsWhenFileSectionOrKeyIsMissing)
{
    TestEnvironment env;
    EXPECT_EQ(LitTexte("MsgBox", "Absent", "Ligne 1*/*Ligne 2"), "Ligne 1\r\nLigne 2");
    DefinitFichierLangue(env.file("Lang/Nowhere.lng"));
    EXPECT_EQ(LitTexte("MsgBox", "Absent", "défaut"), QString::fromUtf8("défaut"));
    env.write("Lang/English.lng", "[P0001]\r\ncmdQuite.Caption=Quit\r\n");
    DefinitFichierLangue(env.file("Lang/English.lng"));
    EXPECT_EQ(LitTexte("MsgBox", "cmdQuite.Caption", "Quitter"), "Quitter");
    EXPECT_EQ(LitTexte("p0001", "CMDQUITE.caption", "Quitter"), "Quit");
}

TEST(LitTexte, Windows1252FileWithLineBreakMarks)
{
    TestEnvironment env;
    env.write("Lang/French.lng", QByteArray("[MsgBox]\r\nExecution=D\xE9j\xE0 lanc\xE9*/*Fran\xE7\x61is\r\n"));
    DefinitFichierLangue(env.file("Lang/French.lng"));
    EXPECT_EQ(LitTexte("MsgBox", "Execution", "x"), QString::fromUtf8("Déjà lancé\r\nFrançais"));
}

struct MessageCase {
    const char *name;
    const char *text;
    QVariantList values;
    const char *expected;
};

class FillTable : public ::testing::TestWithParam<MessageCase> { };

TEST_P(FillTable, FillsPlaceholdersInOrder)
{
    const MessageCase &c = GetParam();
    EXPECT_EQ(RemplitMarques(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.expected));
}

// Each value replaces the first occurrence of its placeholder found after the previous
// replacement, so in "X2 then X1" filling X1 moves past X2, which stays; an absent placeholder
// leaves the position unchanged, so X2 in "a X2 b" is still found. In the last case X1 matches
// first at the start, so X10 is reached intact.
INSTANTIATE_TEST_SUITE_P(Cases, FillTable,
    ::testing::Values(MessageCase { "ErrorNumber", "Erreur n°X1, X2", { 53, "Fichier introuvable" },
                          "Erreur n°53, Fichier introuvable" },
        MessageCase { "ThreeValues",
            "Ce numéro d'appel existe déjà pour X1 X2\r\n de l'appartement X3,\r\nvérifier la plausibilité !",
            { "DUPONT", "Jean", "A12" },
            "Ce numéro d'appel existe déjà pour DUPONT Jean\r\n de l'appartement A12,\r\nvérifier la plausibilité !" },
        MessageCase { "SkippedPlaceholderKeepsPosition", "a X2 b", { "one", "two" }, "a two b" },
        MessageCase { "OutOfOrderFillsOnlyTheFirst", "X2 then X1", { "one", "two" }, "X2 then one" },
        MessageCase { "EachOnlyOnce", "X1 X1", { "v" }, "v X1" }, MessageCase { "NoValues", "keep X1", {}, "keep X1" },
        MessageCase {
            "TwoDigitPlaceholder", "X1X2X3X4X5X6X7X8X9X10", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, "12345678910" }),
    [](const auto &info) { return std::string(info.param.name); });

// The translated pattern from the file, not the French default, receives the values; the number 12
// is written as text.
TEST(LitMessage, LooksUpThenFills)
{
    TestEnvironment env;
    env.write("Lang/English.lng", "[MsgBox]\r\nDup=Duplicate key 'X1' of flat X2?\r\n");
    DefinitFichierLangue(env.file("Lang/English.lng"));
    EXPECT_EQ(
        LitMessage("MsgBox", "Dup", "Voulez-vous dupliquer la clé 'X1' de l'appartement X2 ?", { "0A0B0C0D", 12 }),
        "Duplicate key '0A0B0C0D' of flat 12?");
}

struct HelperCase {
    const char *input;
    const char *expected;
};

class OteAccentsTable : public ::testing::TestWithParam<HelperCase> { };
// Lower-case accented letters become plain capitals, while characters with no mapping are dropped:
// Ç, É, ñ and the braces vanish but _ ^ [ ] and digits stay.
TEST_P(OteAccentsTable, DoorPanelForm)
{
    EXPECT_EQ(OteAccents(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, OteAccentsTable,
    ::testing::Values(HelperCase { "éàç dupont", "EAC DUPONT" }, HelperCase { "Çava", "AVA" },
        HelperCase { "{x}", "X" }, HelperCase { "èêëâäùüûöôò", "EEEAAUUUOOO" }, HelperCase { "a_b^c[1]", "A_B^C[1]" },
        HelperCase { "ÉCOLE ñ", "COLE " }));

class ReduitBlancsTable : public ::testing::TestWithParam<HelperCase> { };
// Each run of spaces becomes one space and a trailing one is dropped, so "  A   B  " gives " A B"
// and a lone space gives an empty string.
TEST_P(ReduitBlancsTable, FoldsBlanks)
{
    EXPECT_EQ(ReduitBlancs(GetParam().input), QString(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, ReduitBlancsTable,
    ::testing::Values(HelperCase { "  A   B  ", " A B" }, HelperCase { " ", "" }, HelperCase { "x", "x" },
        HelperCase { "", "" }, HelperCase { "AB", "AB" }, HelperCase { "A ", "A" }));

// Each comma becomes a space, so the two commas in "b,,c" give two spaces.
TEST(TextHelpers, CommasAndQuotes)
{
    EXPECT_EQ(OteVirgules("a,b,,c"), "a b  c");
    EXPECT_TRUE(ContientGuillemet("say \"hi\""));
    EXPECT_FALSE(ContientGuillemet("plain"));
}
