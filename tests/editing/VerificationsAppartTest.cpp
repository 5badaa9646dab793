// Checks and model changes of the apartment, key and intercom-record
// dialogs, and the door panel's walk through the records.
#include "editing/VerificationsAppart.h"
#include "editing/ContexteSelection.h"
#include "editing/EditionAppart.h"
#include "editing/PanneauPlatine.h"
#include "model/CCentrale.h"

#include <gtest/gtest.h>

namespace {
// Builds a range entry from texts that alternate begin and end: texts 0, 2 and 4 go to debut[0..2]
// and texts 1, 3 and 5 go to fin[0..2]. For example, { "08:00", "12:00", "14:00", "18:00" } fills
// range 1 with 08:00 to 12:00 and range 2 with 14:00 to 18:00, and range 3 keeps its default.
// Callers pass at most six texts.
SaisiePlages plages(std::initializer_list<const char *> textes)
{
    SaisiePlages p;
    int i = 0;
    for (const char *t : textes) {
        (i % 2 == 0 ? p.debut : p.fin)[size_t(i / 2)] = QString::fromUtf8(t);
        ++i;
    }
    return p;
}

// One row of the range table: the entry typed, the refusal key expected, the field the refusal
// points at, and the text that box is reset to.
struct CasPlages {
    SaisiePlages plages;
    const char *cle; // "" accepted
    const char *champ;
    const char *remetA; // nullptr: the box keeps its text
};

// VerifPlages reports only the first fault it finds. A range must end after it begins, and each
// range must begin after the previous one ends. Range 3 may not be filled while range 2 is
// 00:00-00:00. A format fault resets the box it names.
TEST(VerifPlages, TableDesCas)
{
    // Reset values from the rows: a bad begin box goes back to "00:00", a bad end of range 1 goes
    // back to "24:00", and a bad end of range 2 goes back to "00:00" (row with "1200"). An end
    // equal to the next begin counts as an overlap, as in 12:00 then 12:00.
    const CasPlages cas[] = {
        { plages({ "00:00", "24:00", "00:00", "00:00", "00:00", "00:00" }), "", "", nullptr },
        { plages({ "08:00", "12:00", "12:00", "18:00" }), "ChevochPlage12", "TxtPlageDeb(1)", nullptr },
        { plages({ "08:00", "12:00", "12:01", "18:00" }), "", "", nullptr },
        { plages({ "08h00", "12h00" }), "", "", nullptr }, // character 3 is not looked at
        { plages({ "08:00", "12:00", "00:00", "00:00", "14:00", "15:00" }), "ErrPlage3NonVide", "TxtPlageDeb(2)",
            nullptr },
        { plages({ "18:00", "08:00" }), "InfPlageHoraire1", "TxtPlageDeb(0)", nullptr },
        { plages({ "10:00", "10:00" }), "InfPlageHoraire1", "TxtPlageDeb(0)", nullptr },
        { plages({ "06:00", "08:00", "10:00", "09:00" }), "InfPlageHoraire2", "TxtPlageDeb(1)", nullptr },
        { plages({ "06:00", "08:00", "10:00", "12:00", "15:00", "14:00" }), "InfPlageHoraire3", "TxtPlageDeb(2)",
            nullptr },
        { plages({ "06:00", "08:00", "10:00", "12:00", "12:00", "14:00" }), "ChevochPlage23", "TxtPlageDeb(2)",
            nullptr },
        { plages({ "06:00", "08:00", "10:00", "12:00", "13:00", "14:00" }), "", "", nullptr },
        { plages({ "08:00", "" }), "PlageHoraireVide", "TxtPlageDeb(0)", nullptr },
        { plages({ "00:00", "24:00", "", "12:00" }), "PlageHoraireVide", "TxtPlageDeb(1)", nullptr },
        { plages({ "00:00", "24:00", "", "" }), "", "", nullptr }, // two empty boxes: no range
        { plages({ "8:00", "12:00" }), "FormatHoraire", "TxtPlageDeb(0)", "00:00" },
        { plages({ "08:00", "ab:cd" }), "FormatHoraire", "TxtPlageFin(0)", "24:00" },
        { plages({ "25:00", "26:00" }), "FormatHoraire", "TxtPlageDeb(0)", "00:00" },
        { plages({ "12:60", "13:00" }), "FormatHoraire", "TxtPlageDeb(0)", "00:00" },
        { plages({ "08:00", "24:01" }), "FormatHoraire", "TxtPlageFin(0)", "24:00" },
        { plages({ "06:00", "08:00", "10:00", "1200" }), "FormatHoraire", "TxtPlageFin(1)", "00:00" },
        { plages({ "06:00", "08:00", "10:00", "12:00", "x3:00", "14:00" }), "FormatHoraire", "TxtPlageDeb(2)",
            "00:00" },
    };
    // Each row's refusal key, field and reset text are checked. Accepted rows expect an empty key
    // and field.
    for (const CasPlages &c : cas) {
        const Refus r = VerifPlages(c.plages);
        // Ranges 1 to 3 as text, printed only when an expectation fails, to show which row broke.
        const QString quoi = c.plages.texte(1) + " " + c.plages.texte(2) + " " + c.plages.texte(3);
        EXPECT_EQ(r.cle, QString::fromLatin1(c.cle)) << qPrintable(quoi);
        EXPECT_EQ(r.champ, QString::fromLatin1(c.champ)) << qPrintable(quoi);
        // A null remetA means the box keeps what was typed. An empty but non-null text would still
        // count as a reset, so nullness is compared first.
        EXPECT_EQ(r.remetA.isNull(), c.remetA == nullptr) << qPrintable(quoi);
        if (c.remetA) {
            EXPECT_EQ(r.remetA, QString::fromLatin1(c.remetA)) << qPrintable(quoi);
        }
    }
    // The refusal text for InfPlageHoraire3 carries the range number, here 3.
    EXPECT_EQ(VerifPlages(plages({ "06:00", "08:00", "10:00", "12:00", "15:00", "14:00" })).texte(),
        QStringLiteral("L'heure de début doit être inférieur à l'heure de fin d'accès pour la plage n°3!"));
    // texte(n) joins range n's begin and end with a dash. A created key stores its ranges in the
    // same form (see "08:00-12:00" below).
    EXPECT_EQ(plages({ "08h00", "12h00" }).texte(1), "08h00-12h00"); // stored as typed
}

// One row of the key checks: a label, a change applied to an otherwise valid entry, the dialog
// kind, creation or modification, and the expected key and field.
struct CasCle {
    const char *quoi;
    void (*change)(SaisieCle &);
    GenreDialogue genre;
    bool creation;
    const char *cle;
    const char *champ;
};

// The order of checks shown by the rows is name, then key count (only in creation), then ranges,
// days and doors. Each of the last three is checked only when its touched flag is set, and doors
// are not checked in the Boite kind.
TEST(VerifieSaisieCle, OrdreEtGroupesTouches)
{
    const CasCle cas[] = {
        { "valid", [](SaisieCle &) {}, GenreDialogue::Standard, true, "", "" },
        { "no name", [](SaisieCle &s) { s.nom.clear(); }, GenreDialogue::Standard, true, "NomAppVide", "TxtAppart" },
        { "no name, modification",
            [](SaisieCle &s) {
                // With the name cleared in modification, the refusal points at the field named by
                // champNom (the combo), not the text box.
                s.nom.clear();
                s.champNom = "CboAppart";
            },
            GenreDialogue::RTC, false, "NomAppVide", "CboAppart" },
        { "letters", [](SaisieCle &s) { s.nbCles = "3a"; }, GenreDialogue::Standard, true, "ErrNbCle", "TxtNbCle" },
        { "negative", [](SaisieCle &s) { s.nbCles = "-1"; }, GenreDialogue::Boite, true, "ErrNbCle", "TxtNbCle" },
        { "count ignored in modification", [](SaisieCle &s) { s.nbCles = "x"; }, GenreDialogue::Standard, false, "",
            "" },
        { "ranges untouched are not tested", [](SaisieCle &s) { s.plages.debut[0] = "99"; }, GenreDialogue::Standard,
            true, "", "" },
        { "ranges touched",
            [](SaisieCle &s) {
                // The same bad begin box that passed while untouched is refused once
                // plagesTouchees is set.
                s.plages.debut[0] = "99";
                s.plagesTouchees = true;
            },
            GenreDialogue::Standard, true, "FormatHoraire", "TxtPlageDeb(0)" },
        { "no day",
            [](SaisieCle &s) {
                // A week with no day ticked is refused only because semaineTouchee is set. The
                // refusal points at the Monday box.
                s.jours.fill(false);
                s.semaineTouchee = true;
            },
            GenreDialogue::RTC, true, "MinUnJour", "Chklundi" },
        { "no door",
            [](SaisieCle &s) {
                // No door ticked is refused, and the refusal points at the first door box.
                s.portes.fill(false);
                s.portesTouchees = true;
            },
            GenreDialogue::Standard, true, "MinUnePorte", "Chkporte1" },
        { "door 1 unticked, disabled boxes still ticked",
            [](SaisieCle &s) {
                // One door left ticked is enough. Only door 1 is cleared here, so doors 2 to 4
                // keep their default ticks.
                s.portes[0] = false;
                s.portesTouchees = true;
            },
            GenreDialogue::Standard, true, "", "" },
        { "no door check on a letter-box unit",
            [](SaisieCle &s) {
                // The same empty doors pass in the Boite kind, which skips the door check.
                s.portes.fill(false);
                s.portesTouchees = true;
            },
            GenreDialogue::Boite, true, "", "" },
    };
    // Every row starts from a default entry named "Apt 1". The first row shows that this entry
    // passes as it is, so each row's change is the only fault.
    for (const CasCle &c : cas) {
        SaisieCle s;
        s.nom = "Apt 1";
        c.change(s);
        const Refus r = VerifieSaisieCle(s, c.genre, c.creation);
        EXPECT_EQ(r.cle, QString::fromLatin1(c.cle)) << c.quoi;
        EXPECT_EQ(r.champ, QString::fromLatin1(c.champ)) << c.quoi;
    }
    // A non-integer count gets a different text by dialog kind. The RTC wording also asks for a
    // positive number.
    SaisieCle s;
    s.nom = "A";
    s.nbCles = "x";
    EXPECT_EQ(VerifieSaisieCle(s, GenreDialogue::Standard, true).texte(),
        QStringLiteral("Le nombre de clé doit être un nombre entier !"));
    EXPECT_EQ(VerifieSaisieCle(s, GenreDialogue::RTC, true).texte(),
        QStringLiteral("Le nombre de clé à créer doit être un nombre entier positif!"));
}

// From the rows: code 0 allows 2000 keys, and codes 1 to 4 allow 1500. The refusal has three
// texts: none left, exactly one left, or n left. For example, 1490 keys plus 20 gives "plus que
// 10".
TEST(LimiteCles, TroisMessages)
{
    // cles is the unit's key count and nouvelles the count asked for. nouvelles is 64-bit, so
    // 9999999999 is still answered with the 500 left.
    struct Cas {
        GenreDialogue genre;
        int code;
        qint32 cles;
        qint64 nouvelles;
        const char *texte;
    } const cas[] = {
        { GenreDialogue::Standard, 0, 1999, 1, "" },
        { GenreDialogue::Standard, 0, 2000, 1, "Vous ne pouvez plus ajouter de clés dans cette centrale !" },
        { GenreDialogue::Standard, 1, 1499, 2, "Vous ne pouvez ajouter plus qu'une clé !" },
        { GenreDialogue::Standard, 2, 1490, 20, "Vous ne pouvez ajouter plus que 10 clés !" },
        { GenreDialogue::RTC, 3, 1500, 1, "Vous ne pouvez plus ajouter de clés dans cette centrale !" },
        { GenreDialogue::Boite, 4, 1000, 500, "" },
        { GenreDialogue::Boite, 4, 1000, 9999999999LL, "Vous ne pouvez ajouter plus que 500 clés !" },
    };
    // An accepted limit compares as an empty text, so one column covers both outcomes.
    for (const Cas &c : cas) {
        const Refus r = LimiteCles(c.genre, c.code, c.cles, c.nouvelles);
        EXPECT_EQ(r.accepte() ? QString() : r.texte(), QString::fromUtf8(c.texte)) << c.cles << "+" << c.nouvelles;
    }
    // The same overflow gets the key MaxNbCle in the Standard kind and MaxCle in the Boite kind.
    EXPECT_EQ(LimiteCles(GenreDialogue::Standard, 1, 1500, 1).cle, "MaxNbCle");
    EXPECT_EQ(LimiteCles(GenreDialogue::Boite, 4, 1500, 1).cle, "MaxCle");
}

// NormaliseNumTel drops spaces and keeps digits, '-', '*' and '#'. It refuses letters and '+', and
// it accepts empty input as an empty number.
TEST(NumerosSaisis, TelephoneAppelEtCombine)
{
    struct Cas {
        const char *saisie;
        bool ok;
        const char *numero;
    } const cas[] = {
        { "01 23 45 67 89", true, "0123456789" },
        { "0-*#12", true, "0-*#12" },
        { "01a2", false, "" },
        { "+33", false, "" },
        { "", true, "" },
    };
    for (const Cas &c : cas) {
        // ok starts as the opposite of the expected result, so the check proves the function
        // writes it.
        bool ok = !c.ok;
        EXPECT_EQ(NormaliseNumTel(QString::fromUtf8(c.saisie), &ok), QString::fromUtf8(c.numero)) << c.saisie;
        EXPECT_EQ(ok, c.ok) << c.saisie;
    }
    // A refused telephone number empties its box (vider).
    const Refus tel = VerifieNumTel("01 2x");
    EXPECT_EQ(tel.cle, "ErrNumTel");
    EXPECT_TRUE(tel.vider);
    EXPECT_FALSE(tel.texte().contains("*/*")); // line breaks shown as such

    // An empty call number is accepted. "0" passes only when the third argument is false.
    EXPECT_TRUE(VerifieNumAppel("", 1, false).accepte());
    EXPECT_TRUE(VerifieNumAppel("0", 1, false).accepte());
    EXPECT_EQ(VerifieNumAppel("0", 1, true).cle, "ErrNumAppel"); // P0020: above 0
    // The refusal names the line's box, TxtAppel(2). The box is emptied only when the third
    // argument is false.
    const Refus lettres = VerifieNumAppel("1a", 2, false);
    EXPECT_EQ(lettres.champ, "TxtAppel(2)");
    EXPECT_TRUE(lettres.vider);
    EXPECT_FALSE(VerifieNumAppel("1a", 2, true).vider);

    // Pads on the left with zeros up to four characters. Four digits stay as they are, and an
    // empty text stays empty.
    EXPECT_EQ(CompleteQuatre("7"), "0007");
    EXPECT_EQ(CompleteQuatre("123"), "0123");
    EXPECT_EQ(CompleteQuatre("1234"), "1234");
    EXPECT_EQ(CompleteQuatre(""), "");

    // In the shown cases, "en PREMIER" maps to group 0 and "Pas affiché" to group 3, and the other
    // text keeps the group passed in.
    EXPECT_EQ(GroupeDeTexte("en PREMIER", 1), 0);
    EXPECT_EQ(GroupeDeTexte(QStringLiteral("Pas affiché"), 1), 3);
    EXPECT_EQ(GroupeDeTexte("autre", 2), 2);
}

// From the rows: code 3 allows 400 records and code 2 allows 500. In modification, the apartment's
// own records are deducted first: 500 - 4 + 4 fits and 500 - 4 + 5 does not, leaving 4.
TEST(LimiteFiches, CreationEtModification)
{
    struct Cas {
        int code;
        // r is the unit's record count, a the records the apartment held, and l the lines filled
        // in the dialog.
        qint32 r, a, l;
        bool creation;
        const char *texte;
    } const cas[] = {
        { 3, 398, 0, 3, true, "Vous ne pouvez ajouter que 2 fiches Interphone dans cette centrale !" },
        { 3, 398, 0, 2, true, "" },
        { 3, 399, 0, 2, true, "Vous ne pouvez ajouter qu'une fiche Interphone dans cette centrale !" },
        { 2, 500, 0, 1, true, "Vous ne pouvez plus ajouter de fiches Interphone dans cette centrale !" },
        { 2, 500, 4, 4, false, "" }, // 500 - 4 + 4
        { 2, 500, 4, 5, false, "Vous ne pouvez ajouter que 4 fiches Interphone dans cette centrale !" },
        { 2, 500, 0, 1, false, "Vous ne pouvez plus ajouter de fiches Interphone dans cette centrale !" },
        { 2, 499, 0, 4, false, "Vous ne pouvez ajouter qu'une fiche Interphone dans cette centrale !" },
    };
    // As for the keys, an accepted row compares as an empty text.
    for (const Cas &c : cas) {
        const Refus r = LimiteFiches(c.code, c.r, c.a, c.l, c.creation);
        EXPECT_EQ(r.accepte() ? QString() : r.texte(), QString::fromUtf8(c.texte)) << c.r << " " << c.a << " " << c.l;
    }
}

// A code 2 unit with one apartment holding a record, for the record checks.
class Fiches : public ::testing::Test {
protected:
    // Sets up one stored apartment, "Apt 1", with handset 0001 and record MARTIN PAUL on call
    // number 0010. The context uses handset 0002, so the handset check passes unless a test
    // changes it.
    void SetUp() override
    {
        auto appart = std::make_unique<CAppartPlatine>();
        appart->SetNom("Apt 1");
        appart->SetNumCombine("0001");
        CPlatineCom f;
        f.SetNom("MARTIN");
        f.SetId("PAUL");
        f.SetNumAppel("0010");
        appart->AjoutePlatine(f);
        // The stored apartment is kept so a test can exclude it as the one being modified.
        apt1 = centrale.AjouteAppart(std::move(appart));
        c.code = CodeProPlatine;
        c.numCombine = "0002";
        c.centrale = &centrale;
    }

    // The lines are passed by reference because the check completes call numbers in place ("7"
    // becomes "0007").
    Refus verifie(LignesFiche &l) { return VerifFichesPlatine(l, c); }

    CCenPro centrale { CodeProPlatine };
    CAppart *apt1 = nullptr;
    // Context of the checks: unit code, handset number, telephone number, unit, and the apartment
    // to exclude.
    ContexteFiches c;
};

TEST_F(Fiches, DoublonsEtNumerosDAppel)
{
    LignesFiche l;
    // Name and identifier are compared without case. The duplicate is reported on the second line
    // of the pair, Txtnom(1).
    l[0] = { "Durand", "Anne", "", "Normal", "" };
    l[1] = { "DURAND", "anne", "", "Normal", "" };
    EXPECT_EQ(verifie(l).cle, "ErrDblPlatine");
    EXPECT_EQ(verifie(l).champ, "Txtnom(1)");

    // the same once stored: commas, accents and case
    LignesFiche stockees;
    // A comma is stored as a space, so "Élodie, Roy" and "élodie  roy" meet, as do "B1" and "b1".
    stockees[0] = { QStringLiteral("Élodie, Roy"), "B1", "50", "Normal", "" };
    stockees[1] = { QStringLiteral("élodie  roy"), "b1", "", "Normal", "" };
    EXPECT_EQ(verifie(stockees).cle, "ErrDblPlatine");

    l[1] = { "Durand", "Marc", "", "Normal", "" }; // same name, other identifier
    EXPECT_TRUE(verifie(l).accepte());

    // Call numbers are completed to four digits before comparing, so "7" and "0007" clash.
    l[0].appel = "7";
    l[1].appel = "0007"; // equal once completed
    EXPECT_EQ(verifie(l).cle, "ErrDblPlatine");
    EXPECT_EQ(l[0].appel, "0007");

    l[1].appel = "8";
    EXPECT_TRUE(verifie(l).accepte());
    EXPECT_EQ(l[1].appel, "0008");

    // Call number 0 is refused in this dialog, on the line's own box.
    l[1].appel = "0";
    EXPECT_EQ(verifie(l).cle, "ErrNumAppel");
    EXPECT_EQ(verifie(l).champ, "TxtAppel(1)");

    // 0010 already belongs to MARTIN PAUL in Apt 1. The message names that record and apartment.
    l[1].appel = "10"; // Martin's in Apt 1
    const Refus existe = verifie(l);
    EXPECT_EQ(existe.cle, "NumAppelExiste");
    EXPECT_EQ(existe.texte(),
        QStringLiteral("Ce numéro d'appel existe déjà pour MARTIN PAUL*/* de l'appartement "
                       "Apt 1,*/*vérifier la plausibilité !")
            .replace("*/*", "\r\n"));
    // The excluded apartment's call numbers are not counted, so the same number passes.
    c.exclu = apt1; // Apt 1 itself being changed
    EXPECT_TRUE(verifie(l).accepte());

    l[2] = { "", "Id", "", "Normal", "" };
    c.exclu = nullptr;
    l[1].appel.clear();
    EXPECT_EQ(verifie(l).cle, "NomAppVide");
    EXPECT_EQ(NomFicheVide(l).cle, "NomFicheVide");
    EXPECT_EQ(NomFicheVide(l).champ, "Txtnom(2)");
    EXPECT_EQ(NbLignesRemplies(l), 3);
}

// The handset number must be present, numeric and not 0000. It also must not be taken by another
// apartment, and 0001 is Apt 1's. Every refusal points at TxtNum.
TEST_F(Fiches, NumeroDeCombineEtTelephone)
{
    LignesFiche l;
    struct Cas {
        const char *combine;
        const char *cle;
    } const cas[] = { { "", "NumCombineVide" }, { "12a", "ErrNumCombine" }, { "0000", "ErrNumCombine" },
        { "0001", "NumCombineExiste" }, { "0003", "" } };
    for (const Cas &k : cas) {
        c.numCombine = k.combine;
        const Refus r = verifie(l);
        EXPECT_EQ(r.cle, QString::fromLatin1(k.cle)) << k.combine;
        if (!r.accepte()) {
            EXPECT_EQ(r.champ, "TxtNum");
        }
    }
    c.numCombine = "0001";
    // In modification the excluded apartment's own handset number is allowed.
    c.exclu = apt1; // modification: its own number is not a duplicate
    EXPECT_TRUE(verifie(l).accepte());

    // A telephone-line unit needs the apartment's telephone number.
    c.code = CodeProRTC;
    c.numTel.clear();
    EXPECT_EQ(verifie(l).cle, "NumTelVide");
    c.numTel = "0102";
    // On a telephone-line unit the duplicate gets its own key and is reported on the first line,
    // Txtnom(0), not the second.
    l[0] = { "A", "B", "", "Normal", "" };
    l[1] = { "a", "b", "", "Normal", "" };
    EXPECT_EQ(verifie(l).cle, "ErrDblPlatineRTC");
    EXPECT_EQ(verifie(l).champ, "Txtnom(0)");
    // CodeProSeul does not refuse the same pair.
    c.code = CodeProSeul;
    EXPECT_TRUE(verifie(l).accepte());
}

// A telephone-line unit with a journal, edited as the dialogs do it.
class EditionRTC : public ::testing::Test {
protected:
    // The journal must exist before edits, since record and key changes are logged into it.
    void SetUp() override
    {
        ctx.centraleCourante = &centrale;
        centrale.InitJournal();
    }

    // A valid entry: a name, telephone "01 02 03", and one record line Dupont Jean with call
    // number 12.
    SaisieAppart saisie(const QString &nom)
    {
        SaisieAppart s;
        s.cle.nom = nom;
        s.numTel = "01 02 03";
        s.lignes[0] = { "Dupont", "Jean", "12", "Normal", "" };
        return s;
    }

    // Journal operations are numbered from 1. Each becomes a pair of operation code and
    // identifier.
    QList<std::pair<int, QString>> journal() const
    {
        QList<std::pair<int, QString>> ops;
        const CJournal *j = centrale.GetJournal();
        for (int i = 1; i <= j->GetNBOperations(); ++i)
            ops.append({ j->GetOperation(i)->GetNumOp(), j->GetOperation(i)->GetIdent() });
        return ops;
    }

    CCenPro centrale { CodeProRTC };
    ContexteSelection ctx;
};

TEST_F(EditionRTC, NumerosInternesEtJournalDesFiches)
{
    // On a unit with no apartment, internal numbers start at 0001.
    EXPECT_EQ(ProchainNumeroInterne(centrale), "0001");
    SaisieAppart s = saisie("Apt 1");
    ASSERT_TRUE(VerifieCreation(ctx, GenreDialogue::RTC, s).accepte());
    // Creation assigns the internal number, strips the telephone spaces, uppercases the record
    // name and completes its call number. The record takes the apartment's telephone, and one key
    // is created.
    CreeAppartement(ctx, GenreDialogue::RTC, s);
    CAppart *apt1 = ctx.appartCourant;
    EXPECT_EQ(apt1->GetNumCombine(), "0001");
    EXPECT_EQ(apt1->GetNumTel(), "010203");
    ASSERT_EQ(apt1->GetNbPlatine(), 1);
    EXPECT_EQ(apt1->GetPlatine(1)->GetNom(), "DUPONT");
    EXPECT_EQ(apt1->GetPlatine(1)->GetNumAppel(), "0012");
    EXPECT_EQ(apt1->GetPlatine(1)->GetNumTel(), "010203");
    EXPECT_EQ(apt1->GetNbCle(), 1);
    // The added record is logged under the apartment's internal number.
    EXPECT_EQ(journal(), (QList<std::pair<int, QString>> { { OpAjoutFiche, "0001" } }));
    EXPECT_EQ(ProchainNumeroInterne(centrale), "0002");

    // the same name again is refused, whatever the case
    SaisieAppart bis = saisie("APT 1");
    // Apartment names are compared without case, so "APT 1" clashes with "Apt 1".
    EXPECT_EQ(VerifieCreation(ctx, GenreDialogue::RTC, bis).cle, "ErrMemeAppart");
    // The next number follows the highest in use: 0007 leads to 0008.
    apt1->SetNumCombine("0007");
    EXPECT_EQ(ProchainNumeroInterne(centrale), "0008");
    // 255 is the unit's free-slot handset: the number after 254 is 256
    apt1->SetNumCombine("0254");
    EXPECT_EQ(ProchainNumeroInterne(centrale), "0256");
    // 0001 is put back for the journal checks that follow.
    apt1->SetNumCombine("0001");

    // add then delete the record: nothing left in the journal
    ctx.platineCourante = apt1->GetPlatine(1);
    SupprimeFicheCourante(ctx);
    EXPECT_TRUE(journal().isEmpty());
    // The apartment stays because it still holds its key.
    EXPECT_EQ(ctx.appartCourant, apt1); // it still holds its key

    // change twice: one change
    ctx.appartCourant = apt1;
    // Two modifications of the same record merge into one journal entry.
    SaisieAppart m = saisie("Apt 1");
    ASSERT_TRUE(VerifieFichesAppart(ctx, m).accepte());
    ModifieFichesAppart(ctx, m);
    m.lignes[0].nom = "Dupond";
    ModifieFichesAppart(ctx, m);
    EXPECT_EQ(journal(), (QList<std::pair<int, QString>> { { OpModifFiche, "0001" } }));
    EXPECT_EQ(apt1->GetPlatine(1)->GetNom(), "DUPOND");

    // a key with a serial: change then delete leaves one deletion
    ctx.appartCourant = apt1;
    // Key operations are logged under the key's serial, so this key is given one.
    ctx.cleCourante = apt1->GetCle(1);
    ctx.cleCourante->SetSerie("0A0B0C0D");
    SaisieAppart k = saisie("Apt 1");
    k.lignes[0].nom = "DUPOND";
    k.lignes[0].id = "JEAN";
    k.lignes[0].appel = "0012";
    k.numTel = "010203";
    k.cadreFiches = true;
    // Unticking day 7 with semaineTouchee set gives "LMMJVS-".
    k.cle.semaineTouchee = true;
    k.cle.jours[6] = false;
    k.cle.champNom = "CboAppart";
    ASSERT_TRUE(VerifieModification(ctx, GenreDialogue::RTC, k).accepte());
    ModifieFiches(ctx, GenreDialogue::RTC, k);
    CAppart *autre = nullptr;
    // The name is unchanged, so the key stays in its apartment.
    ASSERT_EQ(CibleDeCle(ctx, k, &autre), CibleCle::Reste);
    ModifieCle(ctx, GenreDialogue::RTC, k, CibleCle::Reste, nullptr);
    EXPECT_EQ(ctx.cleCourante->GetSemaine(), "LMMJVS-");
    EXPECT_EQ(journal().size(), 2);
    EXPECT_EQ(journal().last(), std::make_pair(int(OpModifCle), QString("0A0B0C0D")));
    // Deleting a key whose change is logged replaces that entry, so the journal still holds two
    // operations.
    ASSERT_TRUE(SupprimeCleCourante(ctx, GenreDialogue::RTC).accepte());
    EXPECT_EQ(journal().last(), std::make_pair(int(OpSupprCle), QString("0A0B0C0D")));
    EXPECT_EQ(journal().size(), 2);
    EXPECT_EQ(ctx.appartCourant, apt1); // records left
    EXPECT_EQ(centrale.GetNbAppart(), 1);
}

// The apartment's telephone number changed in the record dialog (P0021) or
// the key dialog (P0020): the records that rang it ring the new one, new
// records too; a record with a number of its own keeps it.
TEST_F(EditionRTC, NouveauNumeroDeLAppartementSuiviParSesFiches)
{
    // Both dialogs that edit an apartment's telephone number are run on a fresh apartment each.
    for (const bool dialogueFiches : { true, false }) {
        SCOPED_TRACE(dialogueFiches ? "P0021" : "P0020");
        // Call numbers of its own in each apartment: 12 - 14, then 22 - 24.
        const QString dizaine = dialogueFiches ? "1" : "2";
        ctx.modeOperation = ModeCreation;
        SaisieAppart s = saisie(dialogueFiches ? "Apt 1" : "Apt 2");
        s.lignes[0].appel = dizaine + "2";
        s.lignes[1] = { "Mercier", "", dizaine + "3", "Normal", "" };
        ASSERT_TRUE(VerifieCreation(ctx, GenreDialogue::RTC, s).accepte());
        CreeAppartement(ctx, GenreDialogue::RTC, s);
        CAppart *appart = ctx.appartCourant;
        ASSERT_EQ(appart->GetNbPlatine(), 2);
        // Record 2 gets a number unlike the apartment's, to show it is kept.
        appart->GetPlatine(2)->SetNumtel("0699"); // a number of its own

        // What the dialog's lines hold after loading, a third line typed.
        SaisieAppart m = saisie(appart->GetNom());
        for (int i = 0; i < 2; ++i) {
            const CPlatine *f = appart->GetPlatine(i + 1);
            m.lignes[size_t(i)] = { f->GetNom(), f->GetId(), f->GetNumAppel(), "Normal", f->GetNumTel() };
        }
        m.lignes[2] = { "Gardien", "", dizaine + "4", "Normal", "" };
        m.numTel = "06 11";
        m.cadreFiches = true;
        m.cle.champNom = "CboAppart";
        ctx.modeOperation = ModeModification;
        ctx.cleCourante = appart->GetCle(1);
        // P0021 goes through the record dialog's check and change, and P0020 through the key
        // dialog's.
        if (dialogueFiches) {
            ASSERT_TRUE(VerifieFichesAppart(ctx, m).accepte());
            ModifieFichesAppart(ctx, m);
        } else {
            ASSERT_TRUE(VerifieModification(ctx, GenreDialogue::RTC, m).accepte());
            ModifieFiches(ctx, GenreDialogue::RTC, m);
        }
        // The spaces are stripped. Records 1 and 3 follow the new number, and record 2 keeps 0699.
        EXPECT_EQ(appart->GetNumTel(), "0611");
        ASSERT_EQ(appart->GetNbPlatine(), 3);
        EXPECT_EQ(appart->GetPlatine(1)->GetNumTel(), "0611");
        EXPECT_EQ(appart->GetPlatine(2)->GetNumTel(), "0699");
        EXPECT_EQ(appart->GetPlatine(3)->GetNumTel(), "0611");
    }
}

TEST(EditionCles, DroitsCreationDeplacementSuppression)
{
    CCenVirdel centrale;
    ContexteSelection ctx;
    ctx.centraleCourante = &centrale;
    SaisieAppart s;
    // The comma is stored as a space, hence "Apt  1" with two spaces.
    s.cle.nom = "Apt, 1";
    s.cle.nbCles = "3";
    ASSERT_TRUE(VerifieCreation(ctx, GenreDialogue::Standard, s).accepte());
    CreeAppartement(ctx, GenreDialogue::Standard, s);
    CAppart *apt1 = ctx.appartCourant;
    EXPECT_EQ(apt1->GetNom(), "Apt  1");
    ASSERT_EQ(apt1->GetNbCle(), 3);
    // Keys created without touching days, doors or ranges get the full week and no doors or
    // ranges.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(apt1->GetCle(i)->GetSemaine(), "LMMJVSD");
        EXPECT_EQ(apt1->GetCle(i)->GetNbPorte(), 0);
        EXPECT_EQ(apt1->GetCle(i)->GetNbPlage(), 0);
    }

    SaisieAppart b;
    b.cle.nom = "Apt 2";
    // Doors are numbered from 1 on the key, so portes[1] is door 2.
    b.cle.portes = { true, false, true, false };
    b.cle.portesTouchees = true;
    b.cle.plages = plages({ "08:00", "12:00", "14:00", "18:00" });
    b.cle.plagesTouchees = true;
    ASSERT_TRUE(VerifieCreation(ctx, GenreDialogue::Standard, b).accepte());
    CreeAppartement(ctx, GenreDialogue::Standard, b);
    const CCle *cle2 = ctx.appartCourant->GetCle(1);
    EXPECT_FALSE(cle2->GetBoolporte(2));
    EXPECT_FALSE(cle2->GetBoolporte(4));
    EXPECT_TRUE(cle2->GetBoolporte(3));
    EXPECT_EQ(cle2->GetPlageHoraire(1), "08:00-12:00");
    EXPECT_EQ(cle2->GetPlageHoraire(2), "14:00-18:00");
    EXPECT_EQ(cle2->GetNbPlage(), 2);

    // the only key of Apt 2 moves to "apt  1": Apt 2 goes
    ctx.appartCourant = centrale.GetAppart(2);
    ctx.cleCourante = ctx.appartCourant->GetCle(1);
    ctx.cleCourante->SetCouleur(3);
    SaisieAppart m = b;
    // "apt, 1" becomes "apt  1", which matches Apt 1 without case, so the key is moved there.
    m.cle.nom = "apt, 1";
    m.cle.portesTouchees = false;
    CAppart *autre = nullptr;
    ASSERT_TRUE(VerifieModification(ctx, GenreDialogue::Standard, m).accepte());
    ASSERT_EQ(CibleDeCle(ctx, m, &autre), CibleCle::Deplace);
    EXPECT_EQ(autre, apt1);
    ModifieCle(ctx, GenreDialogue::Standard, m, CibleCle::Deplace, autre);
    // Apt 2 lost its only key and is removed. The moved key becomes Apt 1's fourth, and the
    // selection follows it.
    EXPECT_EQ(centrale.GetNbAppart(), 1);
    EXPECT_EQ(ctx.appartCourant, apt1);
    ASSERT_EQ(apt1->GetNbCle(), 4);
    EXPECT_EQ(ctx.cleCourante, apt1->GetCle(4));
    EXPECT_EQ(ctx.cleCourante->GetCouleur(), 3); // the same badge
    EXPECT_FALSE(ctx.cleCourante->GetBoolporte(2)); // the doors as shown

    // a new apartment
    m.cle.nom = "Apt 3";
    // A name matching no apartment creates one, of the Seul kind, for the key.
    ASSERT_EQ(CibleDeCle(ctx, m, &autre), CibleCle::Nouvel);
    ModifieCle(ctx, GenreDialogue::Standard, m, CibleCle::Nouvel, nullptr);
    EXPECT_EQ(centrale.GetNbAppart(), 2);
    EXPECT_EQ(ctx.appartCourant->GetNom(), "Apt 3");
    EXPECT_EQ(ctx.appartCourant->Genre(), GenreAppart::Seul);

    // deleting its only key deletes it
    ASSERT_TRUE(SupprimeCleCourante(ctx, GenreDialogue::Standard).accepte());
    EXPECT_EQ(ctx.appartCourant, nullptr);
    EXPECT_EQ(centrale.GetNbAppart(), 1);
    EXPECT_EQ(SupprimeCleCourante(ctx, GenreDialogue::Standard).cle, "SelCleSup");
}

// A unit with one apartment, "A", holding a record per tuple. Each record's call number is its
// name followed by its identifier.
CCenPro uniteAFiches(const QList<std::tuple<const char *, const char *, qint16>> &fiches)
{
    CCenPro centrale(CodeProPlatine);
    auto appart = std::make_unique<CAppartPlatine>();
    appart->SetNom("A");
    for (const auto &[nom, id, groupe] : fiches) {
        CPlatineCom f;
        f.SetNom(nom);
        f.SetId(id);
        f.SetNumAppel(QString(nom) + id);
        f.SetGroupe(groupe);
        appart->AjoutePlatine(f);
    }
    centrale.AjouteAppart(std::move(appart));
    return centrale;
}

// Takes n steps forward or back and notes each record as "name/id", or "-" when nothing is shown.
QStringList pas(PanneauPlatine &p, int n, bool avant)
{
    QStringList vus;
    for (int i = 0; i < n; ++i) {
        const PanneauPlatine::Nom *nom = avant ? p.suivant() : p.precedent();
        vus << (nom ? nom->nom + "/" + nom->id : QString("-"));
    }
    return vus;
}

// Records are grouped by their group number. Group 3 is never listed. The duplicate ANN/3 is
// listed twice, so group 1 has 4 records.
TEST(PanneauPlatine, MarcheDansLesDeuxSens)
{
    const CCenPro centrale = uniteAFiches({ { "ZOE", "1", 0 }, { "BOB", "2", 1 }, { "ANN", "9", 1 }, { "ANN", "3", 1 },
        { "CAT", "", 2 }, { "HID", "", 3 }, { "ANN", "3", 1 } });
    PanneauPlatine p(&centrale);
    EXPECT_EQ(p.liste(0).size(), 1);
    EXPECT_EQ(p.liste(1).size(), 4);
    EXPECT_EQ(p.liste(2).size(), 1);
    // Nothing is current before the first step.
    EXPECT_EQ(p.courant(), nullptr);
    // Forward walks group 0, then group 1 sorted by name and then identifier, then group 2, and
    // wraps to the first record.
    EXPECT_EQ(pas(p, 7, true), (QStringList { "ZOE/1", "ANN/3", "ANN/3", "ANN/9", "BOB/2", "CAT/", "ZOE/1" }));
    PanneauPlatine q(&centrale);
    // Backward starts at the last record of the last group and wraps the same way.
    EXPECT_EQ(pas(q, 7, false), (QStringList { "CAT/", "BOB/2", "ANN/9", "ANN/3", "ANN/3", "ZOE/1", "CAT/" }));
    // After seven steps back q is on CAT. The next step forward wraps to ZOE/1.
    EXPECT_EQ(pas(q, 2, true), (QStringList { "ZOE/1", "ANN/3" }));

    // empty lists are skipped
    const CCenPro dernier = uniteAFiches({ { "X", "", 2 } });
    PanneauPlatine r(&dernier);
    EXPECT_EQ(pas(r, 2, true), (QStringList { "X/", "X/" }));
    EXPECT_EQ(pas(r, 2, false), (QStringList { "X/", "X/" }));

    // nothing to show
    const CCenPro caches = uniteAFiches({ { "H", "", 3 } });
    PanneauPlatine v(&caches);
    EXPECT_TRUE(v.vide());
    EXPECT_EQ(pas(v, 1, true), QStringList { "-" });
    EXPECT_EQ(pas(v, 1, false), QStringList { "-" });
}
} // namespace
