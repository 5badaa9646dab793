/*
 * Checks the residence and unit entry validations against tables of cases. Each case builds an
 * input, calls the check, and compares the returned Refus with the expected one: its key, the
 * field it points at and whether that field is to be cleared. Unit cases start from one valid
 * entry and change it with a small function, so each row differs from a passing entry only in the
 * fields it changes. Rows with two faults show which check runs first. An empty key means the
 * input is accepted.
 */
#include "editing/Verifications.h"

#include <gtest/gtest.h>

namespace {
// One row of the residence-name table: the name typed, the name being edited (null when creating),
// and the refusal key expected.
struct CasResidence {
    const char *nom;
    const char *courant; // null: creation
    const char *cle; // expected refusal, "" accepted
};

// The duplicate test ignores letter case, yet a residence renamed to its own name in any case is
// accepted. An empty name is refused with NomResVide whether creating or renaming.
TEST(VerifieNomResidence, TableDesCas)
{
    // The names already taken. The rows show they are matched without regard to case, so "les
    // tilleuls" duplicates the first.
    const QStringList existantes { "Les Tilleuls", "Parc Est" };
    const CasResidence cas[] = {
        { "", nullptr, "NomResVide" },
        { "Neuve", nullptr, "" },
        { "les tilleuls", nullptr, "ErrNomRes" }, // other letter case is a duplicate
        { "LES TILLEULS", "Les Tilleuls", "" }, // renaming to its own name in capitals
        { "Les Tilleuls", "Les Tilleuls", "" },
        { "parc est", "Les Tilleuls", "ErrNomRes" }, // another residence's name
        { "", "Les Tilleuls", "NomResVide" },
    };
    for (const CasResidence &c : cas) {
        // A null pointer becomes a null QString, the form in which the check is told that no
        // residence is being edited.
        const QString courant = c.courant ? QString::fromUtf8(c.courant) : QString();
        const Refus r = VerifieNomResidence(QString::fromUtf8(c.nom), existantes, courant);
        // Streaming the name labels a failure with its row, since rows carry no other label.
        EXPECT_EQ(r.cle, QString::fromLatin1(c.cle)) << c.nom;
    }
}

// A duplicate refusal also names the field Txtresidence, asks for it to be cleared and carries the
// French message shown.
TEST(VerifieNomResidence, DoublonVideLeChamp)
{
    // The third argument is left to its default, as in the table's creation rows where the current
    // name is null.
    const Refus r = VerifieNomResidence("PARC EST", { "Parc Est" });
    EXPECT_TRUE(r.vider);
    EXPECT_EQ(r.champ, "Txtresidence");
    EXPECT_EQ(r.texte(), QStringLiteral("Ce nom de résidence existe déjà, veuillez en trouver un autre !"));
}

// Builds a unit entry that passes every check: named, residence chosen, 10 boxes and 2 panels.
// Address and password are left empty, which the table shows is accepted.
SaisieCentrale valide(int code)
{
    SaisieCentrale s;
    s.nom = "Hall A";
    s.residenceChoisie = true;
    s.code = code;
    s.nbBoites = "10";
    s.nbTableaux = "2";
    return s;
}

// One row of the unit table: a label for failure output, the altered entry, and the expected key,
// field and clear flag. An empty key and field mean acceptance.
struct CasCentrale {
    const char *quoi;
    SaisieCentrale saisie;
    const char *cle;
    const char *champ;
    bool vider;
};

// The entry is taken by value so the change applies to a copy. The captureless lambdas of the
// table convert to this function pointer.
SaisieCentrale avec(SaisieCentrale s, void (*change)(SaisieCentrale &))
{
    change(s);
    return s;
}

// Range ends are pinned: address 1 and 250 pass, while 0, 251 and non-digits fail. Passwords of 4
// to 8 digits pass. At code 4, boxes plus panels must stay below 60 (59 + 0 passes, 30 + 30
// fails), and a 26-digit panel count also yields ErrSomTabBoit. Counts are not checked under code
// 2. Code -1 is refused with no field named.
TEST(VerifieCentrale, TableDesCasDansLOrdre)
{
    const CasCentrale cas[] = {
        { "nom vide", avec(valide(0), [](SaisieCentrale &s) { s.nom.clear(); }), "NomCenVide", "Txtcentrale", false },
        // the name test comes before the residence test
        { "nom vide sans résidence",
            avec(valide(0), [](SaisieCentrale &s) { s.nom.clear(), s.residenceChoisie = false; }), "NomCenVide",
            "Txtcentrale", false },
        { "sans résidence", avec(valide(0), [](SaisieCentrale &s) { s.residenceChoisie = false; }), "ErrSelRes",
            "cboresidence", false },
        { "aucune famille", avec(valide(0), [](SaisieCentrale &s) { s.code = -1; }), "NonSelCen", "", false },
        { "adresse 0", avec(valide(0), [](SaisieCentrale &s) { s.canon = "0"; }), "InterAdresse", "Txtcanon", false },
        { "adresse 251", avec(valide(0), [](SaisieCentrale &s) { s.canon = "251"; }), "InterAdresse", "Txtcanon",
            false },
        { "adresse non numérique", avec(valide(0), [](SaisieCentrale &s) { s.canon = "1a"; }), "InterAdresse",
            "Txtcanon", false },
        { "adresse 1", avec(valide(0), [](SaisieCentrale &s) { s.canon = "1"; }), "", "", false },
        { "adresse 250", avec(valide(0), [](SaisieCentrale &s) { s.canon = "250"; }), "", "", false },
        { "adresse vide", valide(0), "", "", false },
        { "série d'une mini non testée", avec(valide(1), [](SaisieCentrale &s) { s.canon = "ZZ-0"; }), "", "", false },
        { "mot de passe de 3 chiffres", avec(valide(1), [](SaisieCentrale &s) { s.motDePasse = "123"; }), "ErrMDPCen",
            "Txtpasse", true },
        { "mot de passe de 4 chiffres", avec(valide(1), [](SaisieCentrale &s) { s.motDePasse = "1234"; }), "", "",
            false },
        { "mot de passe de 8 chiffres", avec(valide(1), [](SaisieCentrale &s) { s.motDePasse = "12345678"; }), "", "",
            false },
        { "mot de passe de 9 chiffres", avec(valide(1), [](SaisieCentrale &s) { s.motDePasse = "123456789"; }),
            "ErrMDPCen", "Txtpasse", true },
        { "mot de passe non numérique", avec(valide(1), [](SaisieCentrale &s) { s.motDePasse = "12a4"; }), "ErrMDPCen",
            "Txtpasse", true },
        { "boîtes vides", avec(valide(4), [](SaisieCentrale &s) { s.nbBoites.clear(); }), "NbBoiteVide", "TxtNbBoite",
            false },
        { "60 boîtes", avec(valide(4), [](SaisieCentrale &s) { s.nbBoites = "60"; }), "ErrNbBoite", "TxtNbBoite",
            true },
        { "boîtes non numériques", avec(valide(4), [](SaisieCentrale &s) { s.nbBoites = "-1"; }), "ErrNbBoite",
            "TxtNbBoite", true },
        { "tableaux vides", avec(valide(4), [](SaisieCentrale &s) { s.nbTableaux.clear(); }), "NbTableauVide",
            "TxtNbTableaux", false },
        { "tableaux négatifs", avec(valide(4), [](SaisieCentrale &s) { s.nbTableaux = "-2"; }), "ErrNbTableau",
            "TxtNbTableaux", true },
        { "30 + 30", avec(valide(4), [](SaisieCentrale &s) { s.nbBoites = "30", s.nbTableaux = "30"; }),
            "ErrSomTabBoit", "TxtNbTableaux", true },
        { "59 + 0", avec(valide(4), [](SaisieCentrale &s) { s.nbBoites = "59", s.nbTableaux = "0"; }), "", "", false },
        { "tableaux démesurés", avec(valide(4), [](SaisieCentrale &s) { s.nbTableaux = "99999999999999999999999999"; }),
            "ErrSomTabBoit", "TxtNbTableaux", true },
        { "comptes ignorés hors code 4", avec(valide(2), [](SaisieCentrale &s) { s.nbBoites = "x"; }), "", "", false },
        { "nom déjà pris", avec(valide(1), [](SaisieCentrale &s) { s.autresNoms = { "Hall A" }; }), "ErrNomCen",
            "Txtcentrale", true },
        // unit names are compared exactly
        { "nom en autre casse", avec(valide(1), [](SaisieCentrale &s) { s.autresNoms = { "HALL A" }; }), "", "",
            false },
        // the password test comes before the duplicate-name test
        { "deux fautes", avec(valide(1), [](SaisieCentrale &s) { s.motDePasse = "1", s.autresNoms = { "Hall A" }; }),
            "ErrMDPCen", "Txtpasse", true },
    };
    // All three parts of each refusal are compared, each tagged with the row's label.
    for (const CasCentrale &c : cas) {
        const Refus r = VerifieCentrale(c.saisie);
        EXPECT_EQ(r.cle, QString::fromLatin1(c.cle)) << c.quoi;
        EXPECT_EQ(r.champ, QString::fromLatin1(c.champ)) << c.quoi;
        EXPECT_EQ(r.vider, c.vider) << c.quoi;
    }
}
} // namespace
