/*
 * Exercises the residence → unit → apartment → key/record tree through its public calls. Positions
 * are 1-based: out-of-range lookups give null, and removals at such positions change nothing.
 * Pointers returned by the Ajoute calls must stay valid while siblings are added. Each unit family
 * and apartment kind keeps only its own fields and compares by its own rules. A copied Residences
 * is independent of its source. Each test builds its own objects while the fixture's
 * TestEnvironment lives for that test.
 */
#include "model/CResidence.h"

#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
class Arbre : public ::testing::Test {
protected:
    TestEnvironment env;
};

// Builds an apartment of the given kind through CreeAppart, then sets its name and label. The
// unit's AjouteAppart receives the unique_ptr, and the test keeps only the raw pointer that call
// returns.
std::unique_ptr<CAppart> appart(qint32 code, const QString &nom, const QString &label = {})
{
    auto a = CreeAppart(code);
    a->SetNom(nom);
    a->SetLabel(label);
    return a;
}

// With two apartments, positions 0 and 3 give null and position 2 gives "A2". The units follow the
// same 1-based rule, and removing at 3 or 0 leaves the count at 2. A new apartment has no key 1
// and no record 0, and removing absent entries must not disturb anything.
TEST_F(Arbre, PositionsHorsBornes)
{
    CResidence residence("Les Tilleuls");
    // The fifth argument is read per family: it is the address for a Virdel unit and the serial
    // (NumCanon) for the mini units. The last two arguments are the box and board counts that the
    // box family keeps.
    CCentrale *centrale = residence.AjouteCentrale("C1", 1, CodeProPlatine, "pw", "1234", "Hall", "", "", "", 0, 0);
    ASSERT_NE(centrale, nullptr);
    centrale->AjouteAppart(appart(CodeProPlatine, "A1"));
    centrale->AjouteAppart(appart(CodeProPlatine, "A2"));
    EXPECT_EQ(centrale->GetAppart(0), nullptr);
    EXPECT_EQ(centrale->GetAppart(3), nullptr);
    EXPECT_EQ(centrale->GetAppart(2)->GetNom(), "A2");
    EXPECT_EQ(residence.GetCentrale(0), nullptr);
    EXPECT_EQ(residence.GetCentrale(2), nullptr);
    EXPECT_EQ(residence.GetCentrale(1), centrale);
    centrale->SupprimeAppart(3);
    centrale->SupprimeAppart(0);
    EXPECT_EQ(centrale->GetNbAppart(), 2);
    CAppart *a1 = centrale->GetAppart(1);
    EXPECT_EQ(a1->GetCle(1), nullptr);
    EXPECT_EQ(a1->GetPlatine(0), nullptr);
    a1->SupprimeVirdel(1);
    a1->SupprimePlatine(1);
}

// After 100 more units, apartments and keys are added at each level, the pointers taken first must
// still equal fresh lookups. Growing any of the lists must therefore never relocate the elements
// already handed out.
TEST_F(Arbre, LesPointeursRestentValidesQuandOnAjoute)
{
    CResidence residence("R");
    CCentrale *premiere = residence.AjouteCentrale("C1", 1, CodeVirdel, "", "12", "", "", "", "", 0, 0);
    CAppart *a = premiere->AjouteAppart(appart(CodeVirdel, "A"));
    CCle *cle = a->AjouteVirdel(CCleVirdel());
    for (int i = 0; i < 100; ++i) {
        // Numbers run from 2 to 101, so none collides with the first unit's number 1.
        residence.AjouteCentrale(QString("C%1").arg(i + 2), i + 2, CodeProSeul, "", "", "", "", "", "", 0, 0);
        premiere->AjouteAppart(appart(CodeVirdel, QString::number(i)));
        a->AjouteVirdel(CCleVirdel());
    }
    EXPECT_EQ(residence.GetCentrale(1), premiere);
    EXPECT_EQ(premiere->GetAppart(1), a);
    EXPECT_EQ(a->GetCle(1), cle);
}

TEST_F(Arbre, ChampsParFamille)
{
    CResidence residence;
    // A Virdel unit keeps all four door names and its address. A mini unit keeps only door 1, and
    // a box unit keeps the box and board counts.
    CCentrale *virdel = residence.AjouteCentrale("V", 1, CodeVirdel, "pw", "17", "P1", "P2", "P3", "P4", 5, 6);
    CCentrale *pro = residence.AjouteCentrale("P", 2, CodeProRTC, "pw", "CANON", "Hall", "X2", "", "", 5, 6);
    CCentrale *boite = residence.AjouteCentrale("B", 3, CodeBoite, "pw", "SER", "Hall", "", "", "", 40, 9);
    // The residence rejects a family code it does not recognise, returns null and leaves both
    // counters at 3.
    EXPECT_EQ(residence.AjouteCentrale("?", 4, 5, "", "", "", "", "", "", 0, 0), nullptr);
    EXPECT_EQ(residence.Get_QteCentrales(), 3);
    EXPECT_EQ(residence.Get_NbCentrale(), 3);

    EXPECT_EQ(virdel->GetAdresse(), "17");
    EXPECT_EQ(virdel->GetNumCanon(), "");
    EXPECT_EQ(virdel->GetNomPorte(4), "P4");
    // A Virdel unit carries no journal, and InitJournal gives it none.
    EXPECT_EQ(virdel->GetJournal(), nullptr);
    EXPECT_EQ(virdel->InitJournal(), nullptr);
    EXPECT_EQ(pro->GetCentrale(), 3);
    EXPECT_EQ(pro->GetNumCanon(), "CANON");
    EXPECT_EQ(pro->GetAdresse(), "");
    EXPECT_EQ(pro->GetNomPorte(2), ""); // a mini unit has one door
    // Door 2 does not exist on a mini unit, so the name is dropped.
    pro->SetNomPorte("Garage", 2);
    EXPECT_EQ(pro->GetNomPorte(2), "");
    EXPECT_EQ(pro->GetNbBoite(), 0);
    // The box counts read 0 on a pro unit. A default-constructed box unit reports 59 boxes.
    EXPECT_EQ(boite->GetNbBoite(), 40);
    EXPECT_EQ(boite->GetNbTableaux(), 9);
    EXPECT_EQ(CCenBoite().GetNbBoite(), 59);

    EXPECT_EQ(pro->GetJournal(), nullptr);
    CJournal *journal = pro->InitJournal();
    ASSERT_NE(journal, nullptr);
    journal->Ajout(CAction(OpAjoutCle, "K"));
    EXPECT_EQ(pro->GetJournal()->GetNBOperations(), 1);
    // A second InitJournal replaces the journal: the new one starts with no operations, even
    // though the old one held one.
    EXPECT_EQ(pro->InitJournal()->GetNBOperations(), 0);
}

TEST_F(Arbre, LeNombreDeCentralesSuitLaListe)
{
    CResidence residence;
    residence.AjouteCentrale("A", 1, CodeProSeul, "", "", "", "", "", "", 0, 0);
    residence.AjouteCentrale("B", 2, CodeProSeul, "", "", "", "", "", "", 0, 0);
    // After removing position 1, "B" moves down to position 1 and the count drops to 1.
    residence.SupprimeCentrale(3); // nothing to remove: the count stays true
    EXPECT_EQ(residence.Get_NbCentrale(), 2);
    residence.SupprimeCentrale(1);
    EXPECT_EQ(residence.Get_NbCentrale(), 1);
    EXPECT_EQ(residence.GetCentrale(1)->GetNom(), "B");
}

// Only mini units count records: the Virdel unit reports 0 even with a key. The Virdel unit also
// refuses a ProPlatine apartment and returns null for it.
TEST_F(Arbre, NbPlatineNeCompteQueLesMiniCentrales)
{
    CCenVirdel virdel;
    EXPECT_EQ(virdel.AjouteAppart(appart(CodeProPlatine, "A")), nullptr); // not this family's kind
    virdel.AjouteAppart(appart(CodeVirdel, "A"))->AjouteVirdel(CCleVirdel());
    EXPECT_EQ(virdel.GetNbPlatine(), 0);
    EXPECT_EQ(virdel.GetNbCle(), 1);

    CCenPro pro(CodeProPlatine);
    CAppart *a = pro.AjouteAppart(appart(CodeProPlatine, "A"));
    a->AjoutePlatine(CPlatineRTC());
    a->AjoutePlatine(CPlatineCom());
    pro.AjouteAppart(appart(CodeProPlatine, "B"))->AjoutePlatine(CPlatineCom());
    // Records are summed over every apartment of the unit: 2 in "A" plus 1 in "B" gives 3.
    EXPECT_EQ(pro.GetNbPlatine(), 3);
    // A default CPlatineRTC, the first record of "A", reads group 1.
    EXPECT_EQ(a->GetPlatine(1)->GetGroupe(), 1);
    pro.SetCentrale(CodeProRTC); // the family cannot change under its apartments
    EXPECT_EQ(pro.GetCentrale(), CodeProPlatine);
}

// Each case adds a unit, clones it and changes one field on the clone. It then checks both EstEgal
// and Get_PosCentrale, which gives 1 when equal and -1 when not. The cases show which fields take
// part: the name and password case, the telephone and the board count do not, while the serial,
// the doors, the address and the box count do.
TEST_F(Arbre, EgaliteDesCentrales)
{
    struct Cas {
        const char *nom;
        qint32 code;
        std::function<void(CCentrale &)> change;
        bool egales;
    };
    const Cas cas[] = {
        { "pro: name in other case", CodeProSeul, [](CCentrale &c) { c.SetNom("CENTRALE"); }, true },
        { "pro: other serial", CodeProSeul, [](CCentrale &c) { c.SetNumCanon("9"); }, false },
        { "pro: other door 1", CodeProSeul, [](CCentrale &c) { c.SetNomPorte("Cave", 1); }, false },
        { "pro: other telephone", CodeProRTC, [](CCentrale &c) { c.SetNumTel("0102"); }, true },
        { "box: board count only", CodeBoite, [](CCentrale &c) { c.SetNbTableaux(3); }, true },
        { "box: box count only", CodeBoite, [](CCentrale &c) { c.SetNbBoite(12); }, false },
        { "virdel: door 3", CodeVirdel, [](CCentrale &c) { c.SetNomPorte("Cave", 3); }, false },
        { "virdel: address", CodeVirdel, [](CCentrale &c) { c.SetAdresse("18"); }, false },
        { "virdel: password case", CodeVirdel, [](CCentrale &c) { c.SetMotdepasse("PW"); }, true },
    };
    for (const Cas &c : cas) {
        CResidence residence;
        // The box count of 40 makes SetNbBoite(12) a real change for the box case.
        CCentrale *a = residence.AjouteCentrale("Centrale", 1, c.code, "pw", "17", "Hall", "", "", "", 40, 0);
        std::unique_ptr<CCentrale> b = a->Clone();
        c.change(*b);
        EXPECT_EQ(a->EstEgal(*b), c.egales) << c.nom;
        EXPECT_EQ(residence.Get_PosCentrale(*b), c.egales ? 1 : -1) << c.nom;
    }
}

TEST_F(Arbre, EgaliteDesAppartements)
{
    // Apartment names compare regardless of case. The label counts for the ProSeul and Boite kinds
    // but not for ProPlatine or ProRTC.
    EXPECT_TRUE(appart(CodeProSeul, "a1", "x")->EstEgal(*appart(CodeProSeul, "A1", "X")));
    EXPECT_FALSE(appart(CodeProSeul, "A1", "x")->EstEgal(*appart(CodeProSeul, "A1", "y")));
    EXPECT_FALSE(appart(CodeBoite, "A1", "x")->EstEgal(*appart(CodeBoite, "A1", "y")));
    EXPECT_TRUE(appart(CodeProPlatine, "A1", "x")->EstEgal(*appart(CodeProPlatine, "a1", "y")));
    EXPECT_TRUE(appart(CodeProRTC, "A1", "x")->EstEgal(*appart(CodeProRTC, "A1", "y")));

    CCenPro pro;
    pro.AjouteAppart(appart(CodeProSeul, "Apt"));
    // GetPosAppart finds the exact name at 1 and gives -1 for a miss. Unlike EstEgal, it does not
    // fold case.
    EXPECT_EQ(pro.GetPosAppart(*appart(CodeProSeul, "Apt")), 1);
    EXPECT_EQ(pro.GetPosAppart(*appart(CodeProSeul, "APT")), -1); // case-sensitive
}

// Each apartment kind accepts only its own fields. Setters for fields a kind lacks leave them
// empty, and adding a record or key of a foreign sort is refused.
TEST_F(Arbre, ChampsDesAppartements)
{
    auto boite = appart(CodeBoite, "B");
    // A box apartment has box number -1 and shows no text until a number is set. After that,
    // AfficheBoite gives "Boite" followed by the number.
    EXPECT_EQ(boite->GetNumBoite(), -1);
    EXPECT_EQ(boite->AfficheBoite(), "");
    boite->SetNumBoite(7);
    EXPECT_EQ(boite->AfficheBoite(), "Boite7");
    boite->SetNumCombine("0101");
    EXPECT_EQ(boite->GetNumCombine(), "");
    EXPECT_EQ(boite->AjoutePlatine(CPlatineCom()), nullptr);
    // For a kind that holds no records, the position lookup gives 0 rather than the -1 used for a
    // miss.
    EXPECT_EQ(boite->GetPosPlatine(CPlatineCom()), 0);

    auto rtc = appart(CodeProRTC, "R");
    rtc->SetNumtel("0102030405");
    rtc->SetNumCombine("0101");
    EXPECT_EQ(rtc->GetNumTel(), "0102030405");
    EXPECT_EQ(rtc->AfficheBoite(), "");
    CPlatineRTC fiche;
    fiche.SetNom("DUPONT");
    fiche.SetNumtel("0611");
    // The pointer returned refers to the stored copy, which keeps the record's telephone.
    CPlatine *copie = rtc->AjoutePlatine(fiche);
    EXPECT_EQ(copie->GetNumTel(), "0611");
    EXPECT_EQ(rtc->GetPosPlatine(fiche), 1);
    CPlatineCom autre;
    autre.SetNom("dupont");
    // Records are matched by name regardless of case and of record class while the ids agree. Once
    // the id differs, the lookup misses.
    EXPECT_EQ(rtc->GetPosPlatine(autre), 1);
    autre.SetId("2");
    EXPECT_EQ(rtc->GetPosPlatine(autre), -1);

    auto seul = appart(CodeProSeul, "S");
    seul->SetNumtel("01");
    EXPECT_EQ(seul->GetNumTel(), "");
    CCleVirdel cle;
    cle.SetSerie("00000001");
    seul->AjouteVirdel(cle);
    // The first stored key keeps serial "00000001". Searching for the changed key therefore finds
    // only the second one, at position 2.
    cle.SetSerie("00000002");
    seul->AjouteVirdel(cle);
    EXPECT_EQ(seul->GetPosCle(cle), 2);
    CCleBoite boiteCle;
    boiteCle.SetSerie("00000002");
    // Key lookup matches on serial alone, so a box key with the same serial finds the Virdel key.
    EXPECT_EQ(seul->GetPosCle(boiteCle), 2);
    boiteCle.SetSerie("00000003");
    EXPECT_EQ(seul->GetPosCle(boiteCle), -1);
}

// Copying a Residences copies journals and records too. Clearing or removing in the copy leaves
// the original's journal at 1 operation and its record count at 1.
TEST_F(Arbre, CopieProfondeDesResidences)
{
    Residences residences;
    // Ajoute takes the residence by value and returns a pointer to the element held by the
    // container.
    CResidence *r = residences.Ajoute(CResidence("R"));
    CCentrale *c = r->AjouteCentrale("C", 1, CodeProRTC, "", "", "", "", "", "", 0, 0);
    c->InitJournal()->Ajout(CAction(OpAjoutCle, "K"));
    c->AjouteAppart(appart(CodeProRTC, "A"))->AjoutePlatine(CPlatineRTC());
    Residences copie = residences;
    copie.Item(1)->GetCentrale(1)->GetJournal()->ClearAction();
    copie.Item(1)->GetCentrale(1)->GetAppart(1)->SupprimePlatine(1);
    EXPECT_EQ(c->GetJournal()->GetNBOperations(), 1);
    EXPECT_EQ(c->GetNbPlatine(), 1);
    EXPECT_EQ(residences.Position("R"), 1);
    // Position matches names case-sensitively and reports a miss as 0. Item returns null past the
    // last residence.
    EXPECT_EQ(residences.Position("r"), 0);
    EXPECT_EQ(residences.Item(2), nullptr);
}

TEST_F(Arbre, Limites)
{
    EXPECT_EQ(MaxClesCentrale(CodeVirdel), 2000);
    EXPECT_EQ(MaxClesCentrale(CodeBoite), 1500);
    EXPECT_EQ(MaxFichesCentrale(CodeProPlatine), 500);
    EXPECT_EQ(MaxFichesCentrale(CodeProRTC), 400);
    EXPECT_EQ(MaxFichesCentrale(CodeProSeul), 0);
    // The message wording depends on the count: 0 means no room is left, 1 uses the singular, and
    // any other count is written into the sentence.
    EXPECT_EQ(MessageLimiteCles(0), "Vous ne pouvez plus ajouter de clés dans cette centrale !");
    EXPECT_EQ(MessageLimiteCles(1), "Vous ne pouvez ajouter plus qu'une clé !");
    EXPECT_EQ(MessageLimiteCles(12), "Vous ne pouvez ajouter plus que 12 clés !");
    EXPECT_EQ(MessageLimiteFiches(3), "Vous ne pouvez ajouter que 3 fiches Interphone dans cette centrale !");
}
} // namespace
