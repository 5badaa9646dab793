// Staging records: the setters' checks, the first error kept, the range
// test and the duplicate tests of intercom records.
#include "transfer/Staging.h"
#include "transfer/ImportTexte.h"

#include <gtest/gtest.h>

namespace {
// These are the error texts for each of the three time ranges.
const QString ErrPlage1 = QStringLiteral("Erreur Plage horaire 1");
const QString ErrPlage2 = QStringLiteral("Erreur Plage horaire 2");
const QString ErrPlage3 = QStringLiteral("Erreur Plage horaire 3");

TEST(StagingCles, ValeursInitiales)
{
    // A new key allows every day, covers the whole day in range 1 and has door 4 set to "X". It
    // has colour -1, Mestral true, and no error.
    CTVirdel cle;
    EXPECT_EQ(cle.GetSemaine(), "LMMJVSD");
    EXPECT_EQ(cle.GetPlage1(), "00:00-24:00");
    EXPECT_EQ(cle.GetPlage2(), "00:00-00:00");
    EXPECT_EQ(cle.GetPlage3(), "00:00-00:00");
    EXPECT_EQ(cle.GetPorte4(), "X");
    EXPECT_EQ(cle.Get_Couleur(), -1);
    EXPECT_TRUE(cle.Get_Mestral());
    EXPECT_TRUE(cle.GetDoublon().isEmpty());
    EXPECT_FALSE(cle.TestDoublon());
}

// TemoinsCles holds the serials already known. Each case sets its own serial against the one
// "ABCD1234".
TEST(StagingCles, SerieChiffresEtDoublons)
{
    TemoinsCles temoins;
    temoins.ajoute("ABCD1234");
    struct Cas {
        const char *serie;
        const char *erreur;
    } cas[] = {
        { "0000ABCD", "" },
        { "0000abcd", "" },
        { "", "" }, // not checked
        { "0000ABCG", "Erreur n° de série" },
        { "12 45678", "Erreur n° de série" },
        { "ABCD1234", "Doublon de clé" },
        // The same badge whatever the case of its digits.
        { "abcd1234", "Doublon de clé" },
    };
    for (const Cas &c : cas) {
        CTVirdelPro cle;
        // The serial is stored as given even when it is rejected. Non-hex characters such as G or
        // a space are errors, and an empty serial is not checked.
        cle.SetSerie(QString::fromUtf8(c.serie), temoins);
        EXPECT_EQ(cle.GetSerie(), QString::fromUtf8(c.serie));
        EXPECT_EQ(cle.GetDoublon(), QString::fromUtf8(c.erreur)) << c.serie;
    }
    // Before the database is read the serial is only stored.
    temoins.baseLue = false;
    CTVirdel cle;
    cle.SetSerie("ZZZ", temoins);
    EXPECT_TRUE(cle.GetDoublon().isEmpty());
}

TEST(StagingCles, Semaine)
{
    struct Cas {
        const char *semaine;
        bool bonne;
    } cas[] = {
        { "LMMJV--", true },
        { "lmmjvsd", true },
        { "LMMJV  ", true },
        { "L_M_V__", true },
        { "-------", true },
        { "LMMJVS", false },
        { "LMMJVSDL", false },
        { "LMMJVSX", false },
        { "1234567", false },
        { "", false },
    };
    // A week must be exactly 7 characters. Each is a day letter in either case or one of '-', ' '
    // or '_'. An X or a digit is rejected, and the value is stored either way.
    for (const Cas &c : cas) {
        CTVirdel cle;
        cle.SetSemaine(QString::fromUtf8(c.semaine));
        EXPECT_EQ(cle.GetDoublon().isEmpty(), c.bonne) << c.semaine;
        EXPECT_EQ(cle.GetSemaine(), QString::fromUtf8(c.semaine));
    }
    CTVirdel cle;
    cle.SetSemaine("lm_ j -");
    // Normalising turns letters to upper case and every placeholder into '-', so "lm_ j -" becomes
    // "LM--J--".
    EXPECT_EQ(cle.SemaineNormalisee(), "LM--J--");
}

TEST(StagingCles, PlagesHoraires)
{
    struct Cas {
        const char *p1, *p2, *p3;
        QString erreur;
    } cas[] = {
        { "00:00-24:00", "00:00-00:00", "00:00-00:00", {} },
        { "08:00-12:00", "00:00-00:00", "00:00-00:00", {} },
        { "08:00-08:00", "00:00-00:00", "00:00-00:00", ErrPlage1 },
        { "12:00-08:00", "00:00-00:00", "00:00-00:00", ErrPlage1 },
        { "8:00-12:00", "00:00-00:00", "00:00-00:00", ErrPlage1 },
        { "08:00-25:00", "00:00-00:00", "00:00-00:00", ErrPlage1 },
        { "08:70-12:00", "00:00-00:00", "00:00-00:00", ErrPlage1 },
        { "08:00-12:00", "12:00-14:00", "00:00-00:00", ErrPlage2 }, // must start after 12:00
        { "08:00-12:00", "12:01-14:00", "00:00-00:00", {} },
        { "08:00-12:00", "14:00-13:00", "00:00-00:00", ErrPlage2 },
        { "08:00-12:00", "ab:00-14:00", "00:00-00:00", ErrPlage2 },
        // Range 1 the whole day: range 2 must stay empty.
        { "00:00-24:00", "12:00-14:00", "00:00-00:00", ErrPlage2 },
        { "00:00-24:00", "00h00-00h00", "00:00-00:00", {} }, // four zeros
        { "08:00-12:00", "13:00-14:00", "14:30-18:00", {} },
        { "08:00-12:00", "13:00-14:00", "14:00-18:00", ErrPlage3 },
        { "08:00-12:00", "13:00-14:00", "18:00-15:00", ErrPlage3 },
        { "08:00-12:00", "00:00-00:00", "14:30-18:00", ErrPlage3 }, // range 2 not a real range
        { "08:00-12:00", "00:00-00:00", "00-00-00-00", {} },
        { "08:00-12:00", "13:00-14:00", "-", ErrPlage3 },
    };
    // The cases show the rules. Each range is HH:MM-HH:MM with two-digit fields, hours up to 24,
    // minutes below 60, and start before end. Range 2 must start after range 1 ends, and range 3
    // after range 2 ends. If range 1 spans the whole day, range 2 must be empty. If range 2 is
    // empty, range 3 must be empty too. Any form with four zeros, such as "00h00-00h00", counts as
    // empty.
    for (const Cas &c : cas) {
        CTVirdel cle;
        cle.SetPlage1(QString::fromUtf8(c.p1));
        cle.SetPlage2(QString::fromUtf8(c.p2));
        cle.SetPlage3(QString::fromUtf8(c.p3));
        // TestDoublon returns true exactly when an error text is set.
        EXPECT_EQ(cle.TestDoublon(), !c.erreur.isEmpty()) << c.p1 << " " << c.p2 << " " << c.p3;
        EXPECT_EQ(cle.GetDoublon(), c.erreur) << c.p1 << " " << c.p2 << " " << c.p3;
    }
}

TEST(StagingCles, PremiereErreurGardee)
{
    TemoinsCles temoins;
    CTVirdel cle;
    cle.SetSemaine("LMM");
    cle.SetSerie("XYZ", temoins);
    cle.SetPlage1("10:00-09:00");
    // The week error comes first, so neither the bad serial nor the reversed range replaces it,
    // not even when Test_Plage is run again.
    cle.Test_Plage();
    EXPECT_EQ(cle.GetDoublon(), "Mauvais format de Semaine");
    EXPECT_EQ(cle.GetSerie(), "XYZ"); // still stored
    EXPECT_EQ(cle.GetPlage1(), "10:00-09:00");
}

TEST(StagingCles, PortesSelonLaFamille)
{
    CTVirdel virdel;
    CTVirdelPro pro;
    CTBoite boite;
    // Clearing both doors goes through the common CTCle pointer, yet the result differs by family.
    // Only CTVirdel lets door 4 become empty, while CTVirdelPro and CTBoite keep "X" there.
    for (CTCle *cle : std::initializer_list<CTCle *> { &virdel, &pro, &boite }) {
        cle->SetPorte1("");
        cle->SetPorte4("");
    }
    EXPECT_EQ(virdel.GetPorte1(), "");
    EXPECT_EQ(virdel.GetPorte4(), "");
    EXPECT_EQ(pro.GetPorte1(), "");
    EXPECT_EQ(pro.GetPorte4(), "X");
    EXPECT_EQ(boite.GetPorte4(), "X");
}

TEST(StagingCles, NumeroDeBoite)
{
    struct Cas {
        const char *boite;
        bool bon;
    } cas[] = { { "0", true }, { "62", true }, { " 12 ", true }, { "63", false }, { "-1 ", false }, { "", false },
        { "1a", false }, { "0000000000000001", false } };
    // A valid box number runs from 0 to 62, and surrounding spaces are allowed. An empty value,
    // letters, a negative number, or a 16-digit string are rejected, even though that string's
    // value is 1.
    for (const Cas &c : cas) {
        CTBoite cle;
        cle.SetNumBoite(QString::fromUtf8(c.boite));
        EXPECT_EQ(cle.GetDoublon().isEmpty(), c.bon) << c.boite;
        if (!c.bon) {
            EXPECT_EQ(cle.GetDoublon(), "Erreur n° boite");
        }
    }
}

TEST(StagingFiches, AppelCombineTelephone)
{
    struct Cas {
        const char *appel, *combine, *tel;
        const char *erreur;
        const char *telGarde;
    } cas[] = {
        { "0007", "0012", "", "", "" },
        { "", "0012", "", "", "" },
        { "00A7", "0012", "", "N° d'appel non compatible", "" },
        { "0000", "0012", "", "N° d'appel négatif ou nul", "" },
        { "0007", "00x2", "", "N° de combine non compatible", "" },
        { "0007", "0000", "", "N° de combiné négatif ou nul", "" },
        { "0007", "0001", "01 02 03 04 05", "", "0102030405" },
        { "0007", "0001", "*31#-12", "", "*31#-12" },
        { "0007", "0001", "01.02", "Erreur n° Tél", "01.02" },
    };
    // An empty call number is accepted, and a zero call or handset number is its own error. Spaces
    // are removed from the telephone, while '*', '#' and '-' are kept. A dot is an error, but the
    // number is still stored with the dot.
    for (const Cas &c : cas) {
        CTPlatine f;
        f.SetAppel(QString::fromUtf8(c.appel));
        f.SetCombine(QString::fromUtf8(c.combine));
        f.SetTel(QString::fromUtf8(c.tel));
        EXPECT_EQ(f.GetDoublon(), QString::fromUtf8(c.erreur)) << c.appel << " " << c.combine << " " << c.tel;
        EXPECT_EQ(f.GetTel(), QString::fromUtf8(c.telGarde));
    }
}

CTPlatine fiche(
    const char *appart, const char *nom, const char *id, const char *appel, const char *combine, const char *tel = "")
{
    CTPlatine f;
    f.SetAppart(QString::fromUtf8(appart));
    f.SetNom(QString::fromUtf8(nom));
    f.SetId(QString::fromUtf8(id));
    f.SetAppel(QString::fromUtf8(appel));
    // SetCombine is skipped for an empty handset, so that record keeps no handset. The "handset
    // not read" case relies on this.
    if (*combine)
        f.SetCombine(QString::fromUtf8(combine));
    f.SetTel(QString::fromUtf8(tel));
    return f;
}

TEST(StagingFiches, DoublonsCombine)
{
    const std::vector<CTPlatine> existants { fiche("A1", "DUPONT", "D", "0001", "0011") };
    struct Cas {
        CTPlatine nouvelle;
        const char *erreur;
    } cas[] = {
        { fiche("A2", "MARTIN", "M", "0001", "0012"), "Doublon n° d'appel" },
        { fiche("A1", "DUPONT", "D", "0001", "0011"), "Doublon d'enregistrement" },
        { fiche("A1", "DURAND", "D", "0001", "0011"), "" }, // another name passes
        { fiche("A1", "DURAND", "D", "0002", "0019"), "N° de combiné différents" },
        { fiche("A2", "MARTIN", "M", "0002", "0011"), "Doublon n° de combiné" },
        { fiche("A2", "MARTIN", "M", "0000", "0012"), "N° d'appel négatif ou nul" },
        { fiche("A2", "MARTIN", "M", "", "0012"), "" }, // an empty call number never doubles
        { fiche("A2", "MARTIN", "M", "0003", ""), "" }, // handset not read: nothing to compare
    };
    // Against the existing record A1/DUPONT/D/0001/0011, the outcome depends on what matches. The
    // same call with another handset is a call duplicate. Everything identical is a record
    // duplicate. Only a different name passes. The same apartment with another call and handset is
    // "N° de combiné différents". Another apartment with the same handset is a handset duplicate.
    for (Cas &c : cas) {
        // The first argument lists records staged earlier and the second the existing ones. No
        // staged records are given here.
        c.nouvelle.TestDoublon({}, existants);
        EXPECT_EQ(c.nouvelle.GetDoublon(), QString::fromUtf8(c.erreur)) << qPrintable(c.nouvelle.GetNom());
    }
    // Records staged earlier are walked first.
    const std::vector<CTPlatine> stages { fiche("A3", "X", "X", "0005", "0030") };
    CTPlatine f = fiche("A4", "Y", "Y", "0001", "0030");
    // f clashes by handset 0030 with the staged record and by call 0001 with the existing one. The
    // staged clash is reported, because staged records are checked first.
    EXPECT_TRUE(f.TestDoublon(stages, existants));
    EXPECT_EQ(f.GetDoublon(), "Doublon n° de combiné");
}

TEST(StagingFiches, DoublonsTelephone)
{
    const std::vector<CTPlatine> existants { fiche("A1", "DUPONT", "D", "0001", "", "0102") };
    struct Cas {
        CTPlatine nouvelle;
        const char *erreur;
    } cas[] = {
        { fiche("A1", "DURAND", "D", "0001", "", "0102"), "" },
        { fiche("A1", "DURAND", "D", "0001", "", "0103"), "N° de téléphone différents" },
        { fiche("A2", "MARTIN", "M", "0002", "", "0102"), "Doublon n° de téléphone" },
        { fiche("A2", "MARTIN", "M", "0002", "", ""), "" },
        { fiche("A2", "MARTIN", "M", "0001", "", "0109"), "Doublon n° d'appel" },
    };
    for (Cas &c : cas) {
        // TestDoublonRTC compares telephone numbers in place of handsets. The same apartment and
        // call with another phone is "N° de téléphone différents", while an empty phone never
        // clashes.
        c.nouvelle.TestDoublonRTC({}, existants);
        EXPECT_EQ(c.nouvelle.GetDoublon(), QString::fromUtf8(c.erreur)) << qPrintable(c.nouvelle.GetNom());
    }
}

TEST(StagingFiches, ErreurDejaPresente)
{
    CTPlatine f = fiche("A1", "N", "I", "00A1", "0011");
    // An error already set by a setter makes TestDoublon return true with no records to compare,
    // and it keeps that message.
    EXPECT_TRUE(f.TestDoublon({}, {}));
    EXPECT_EQ(f.GetDoublon(), "N° d'appel non compatible");
}

TEST(ValeurNombre, CommeVal)
{
    // Surrounding spaces are skipped and leading digits are read, with the rest ignored. No digits
    // gives 0, and values beyond the 32-bit range stop at 2147483647 or -2147483648.
    EXPECT_EQ(ValeurNombre(" 12 "), 12);
    EXPECT_EQ(ValeurNombre("-1 "), -1);
    EXPECT_EQ(ValeurNombre("7abc"), 7);
    EXPECT_EQ(ValeurNombre("abc"), 0);
    EXPECT_EQ(ValeurNombre(""), 0);
    EXPECT_EQ(ValeurNombre("99999999999999999999"), 2147483647);
    EXPECT_EQ(ValeurNombre("-99999999999999999999"), -2147483648LL);
}
} // namespace
