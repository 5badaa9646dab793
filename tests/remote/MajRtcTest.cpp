// What the remote update session decides to send: the lists built from the
// journal or from the whole unit, the key groups, the record order and the
// time estimate.
#include "remote/MajRTC.h"
#include "app/cli/RemoteCommand.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CPlatine.h"
#include "model/CResidence.h"
#include "remote/MajModem.h"
#include "startup/ProfileFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {
// Rights that Unite::cle gives a key. The defaults are the full week and door "X". An empty first
// range leaves the key's own range untouched.
struct Droits {
    QString semaine = QStringLiteral("LMMJVSD");
    QString plage1; // empty: the whole day
    QString porte1 = QStringLiteral("X");
};

// A telephone-line unit built apartment by apartment.
struct Unite {
    // Built with CodeProRTC. Every apartment, key and record that these tests create belongs to
    // this unit.
    CCenPro centrale { CodeProRTC };

    // Creates an apartment with the given handset number and telephone, hands it to the unit and
    // returns the pointer the unit now holds. The name is "Appart " followed by the handset, e.g.
    // "Appart 0101".
    CAppart *appart(const QString &combine, const QString &tel = QStringLiteral("0102030405"))
    {
        auto a = centrale.NouvelAppart();
        a->SetNom(QStringLiteral("Appart ") + combine);
        a->SetNumCombine(combine);
        a->SetNumtel(tel);
        return centrale.AjouteAppart(std::move(a));
    }
    // Adds one key with serial serie to apartment a. The range is set only when d.plage1 is
    // non-empty, so the default Droits leave the key with the range that the groups later report
    // as "00:00-24:00".
    static void cle(CAppart *a, const QString &serie, const Droits &d = {})
    {
        CCleVirdel c;
        c.SetSerie(serie);
        c.SetSemaine(d.semaine);
        if (!d.plage1.isEmpty())
            c.SetPlage(d.plage1, 1);
        c.SetPorte(d.porte1, 1);
        a->AjouteVirdel(std::move(c));
    }
    // Adds a record with the given name, identifier and group. Every record gets call number "12",
    // which the record test reads back through GetAppel.
    static void fiche(CAppart *a, const QString &nom, const QString &id, qint16 groupe = 1)
    {
        CPlatineRTC f;
        f.SetNom(nom);
        f.SetId(id);
        f.SetNumAppel(QStringLiteral("12"));
        f.SetGroupe(groupe);
        a->AjoutePlatine(f);
    }
    // Returns the unit's journal through InitJournal. A test that never calls it keeps a unit
    // without a journal, and Init then chooses a total reset.
    CJournal &journal() { return *centrale.InitJournal(); }
};

// Formats i as eight upper-case hexadecimal digits, zero-padded: serie(26) is "0000001A" and
// serie(1000) is "000003E8".
QString serie(int i)
{
    return QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// Each case builds one unit and compares the estimate in seconds. The cases sit on both sides of
// the points where the estimate changes shape. Going from 9 to 10 keys to delete adds 42 seconds,
// while 10 to 11 adds 9. Going from 4 to 5 deleted apartments adds 42, and 5 to 6 adds 9. A key
// group of 29, 30 or 31 keys gives 278, 288 or 290.
TEST(remote_majrtc_test, EstimateFollowsEachListShape)
{
    TestEnvironment env;
    struct Case {
        const char *nom;
        int supprCles, supprFiches, clesGroupe;
        std::vector<int> fichesParAppart;
        bool totale;
        int attendu;
    };
    // The empty case gives the baseline of 165 seconds, and every other case adds to it. For
    // example, 9 keys to delete give 246, which is 81 more, or 9 per key.
    const Case cases[] = {
        { "nothing pending", 0, 0, 0, {}, false, 165 },
        { "total reset of an empty unit", 0, 0, 0, {}, true, 206 },
        { "9 keys to delete", 9, 0, 0, {}, false, 246 },
        { "10 keys to delete", 10, 0, 0, {}, false, 288 },
        { "11 keys to delete", 11, 0, 0, {}, false, 297 },
        { "4 apartments deleted", 0, 4, 0, {}, false, 201 },
        { "5 apartments deleted", 0, 5, 0, {}, false, 243 },
        { "6 apartments deleted", 0, 6, 0, {}, false, 252 },
        { "group of 29 keys", 0, 0, 29, {}, false, 278 },
        { "group of 30 keys", 0, 0, 30, {}, false, 288 },
        { "group of 31 keys", 0, 0, 31, {}, false, 290 },
        { "apartments with 0 to 3 records", 0, 0, 0, { 0, 1, 2, 3 }, false, 275 },
        { "5 apartments of one record", 0, 0, 0, { 1, 1, 1, 1, 1 }, false, 303 },
        { "total: 31 keys and 2 records", 0, 0, 31, { 2 }, true, 365 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nom);
        Unite u;
        CJournal &j = u.journal();
        // One apartment, "9999", carries all the grouped keys. It is created in every case, so the
        // baseline already includes it.
        CAppart *porteur = u.appart(QStringLiteral("9999"));
        // Each key is both in the unit and journaled as added, so it is sent in a key group. All
        // of them share the default rights and land in one group.
        for (int i = 0; i < c.clesGroupe; ++i) {
            Unite::cle(porteur, serie(i + 1));
            j.Ajout(CAction(OpAjoutCle, serie(i + 1)));
        }
        // Deleted serials start at serie(1000) and deleted records at "2000". No key or apartment
        // of the unit uses these values.
        for (int i = 0; i < c.supprCles; ++i)
            j.Ajout(CAction(OpSupprCle, serie(1000 + i)));
        for (int i = 0; i < c.supprFiches; ++i)
            j.Ajout(CAction(OpSupprFiche, QString::number(2000 + i)));
        // Apartments are numbered "100", "101" and so on. Each gets its count of records and one
        // journal entry, so an apartment with no record is still journaled.
        for (size_t i = 0; i < c.fichesParAppart.size(); ++i) {
            const QString combine = QString::number(100 + int(i));
            CAppart *a = u.appart(combine);
            for (int r = 0; r < c.fichesParAppart[i]; ++r)
                Unite::fiche(a, QStringLiteral("NOM%1").arg(r), QString::number(r));
            j.Ajout(CAction(OpAjoutFiche, combine));
        }
        // With Role::Muet and no prompter, GenereMAJTotale still returns true.
        CMAJRTC s(CMAJRTC::Role::Muet);
        s.Init(&u.centrale);
        if (c.totale) {
            EXPECT_TRUE(s.GenereMAJTotale());
        }
        // Before any countdown, the remaining time equals the estimate.
        EXPECT_EQ(s.GetTpsMAJ(), c.attendu);
        EXPECT_EQ(s.TempsRestant(), c.attendu);
    }
}

TEST(remote_majrtc_test, KeysAreGroupedByTheirRightsSerialsAscending)
{
    TestEnvironment env;
    Unite u;
    CAppart *a = u.appart(QStringLiteral("0101"));
    CAppart *b = u.appart(QStringLiteral("0102"));
    // Each of these three rights differs from the default in one place (the week, the first range
    // or the door), so each forms a group of its own.
    const Droits semaine { QStringLiteral("LMMJV  "), {}, QStringLiteral("X") };
    const Droits plage { QStringLiteral("LMMJVSD"), QStringLiteral("08:00-18:00"), QStringLiteral("X") };
    const Droits sansPorte { QStringLiteral("LMMJVSD"), {}, QString() };
    Unite::cle(a, QStringLiteral("000000C3"));
    Unite::cle(a, QStringLiteral("000000A1"), semaine);
    Unite::cle(b, QStringLiteral("000000B2"));
    Unite::cle(b, QStringLiteral("000000A0"), plage);
    Unite::cle(b, QStringLiteral("000000A2"), semaine);
    Unite::cle(a, QStringLiteral("000000D4"), sansPorte);
    Unite::cle(b, QStringLiteral("000000A5"));
    Unite::cle(b, QString()); // no serial: never sent

    CMAJRTC s(CMAJRTC::Role::Muet);
    s.Init(&u.centrale); // no journal: everything is sent after a total reset
    EXPECT_TRUE(s.RazTotale());
    // Four groups come out. Serials within a group ascend whatever their apartment or insertion
    // order: "000000A5", added last, leads the first group.
    const auto &g = s.GroupesCles();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].Cles(), QStringList({ "000000A5", "000000B2", "000000C3" }));
    EXPECT_EQ(g[0].GetSemaine(), "LMMJVSD");
    // Keys added without a range report the whole day. Ranges that were never set read
    // "00:00-00:00", as g[3]'s second range shows.
    EXPECT_EQ(g[0].GetPlage1(), "00:00-24:00");
    EXPECT_EQ(g[0].GetPorte1(), "X");
    EXPECT_EQ(g[1].Cles(), QStringList({ "000000A1", "000000A2" }));
    EXPECT_EQ(g[1].GetSemaine(), "LMMJV  ");
    EXPECT_EQ(g[2].Cles(), QStringList({ "000000D4" }));
    // A key whose door was set to an empty string keeps it empty in its group rather than taking
    // the default "X".
    EXPECT_EQ(g[2].GetPorte1(), "");
    EXPECT_EQ(g[3].Cles(), QStringList({ "000000A0" }));
    EXPECT_EQ(g[3].GetPlage1(), "08:00-18:00");
    EXPECT_EQ(g[3].GetPlage2(), "00:00-00:00");

    // A default group carries the whole-week, whole-day, door-open rights.
    const CDCleRTC defaut;
    EXPECT_EQ(defaut.GetSemaine(), "LMMJVSD");
    EXPECT_EQ(defaut.GetPlage1(), "00:00-24:00");
    EXPECT_EQ(defaut.GetPlage3(), "00:00-00:00");
    EXPECT_EQ(defaut.GetPorte1(), "X");
}

TEST(remote_majrtc_test, RecordsAreSortedByGroupNameIdentifier)
{
    TestEnvironment env;
    // Records go straight into a CDAppartRTC. SetFiche keeps them ordered by group number first,
    // then name, then identifier, and keeps duplicates.
    CDAppartRTC a;
    struct F {
        const char *nom, *id;
        int groupe;
    };
    const F entrees[] = { { "MARTIN", "2", 2 }, { "DURAND", "9", 1 }, { "MARTIN", "1", 2 }, { "ALBERT", "5", 2 },
        { "DURAND", "3", 1 }, { "ZOE", "0", 1 }, { "DURAND", "3", 1 } };
    for (const F &f : entrees)
        a.SetFiche(f.nom, f.id, QStringLiteral("7"), f.groupe);
    // Group 1 comes first even though its names sort later: DURAND 3 twice, DURAND 9 and ZOE 0,
    // then group 2's ALBERT, MARTIN 1 and MARTIN 2.
    const std::vector<std::pair<QString, QString>> attendu = { { "DURAND", "3" }, { "DURAND", "3" }, { "DURAND", "9" },
        { "ZOE", "0" }, { "ALBERT", "5" }, { "MARTIN", "1" }, { "MARTIN", "2" } };
    ASSERT_EQ(a.GetNbFiche(), qint32(attendu.size()));
    // GetFiche counts from 1 up to GetNbFiche.
    for (qint32 i = 1; i <= a.GetNbFiche(); ++i) {
        EXPECT_EQ(a.GetFiche(i).GetNom(), attendu[size_t(i - 1)].first) << i;
        EXPECT_EQ(a.GetFiche(i).GetId(), attendu[size_t(i - 1)].second) << i;
    }

    // Built from an apartment of the unit, with its handset and telephone.
    Unite u;
    CAppart *ap = u.appart(QStringLiteral("0304"), QStringLiteral("0611223344"));
    Unite::fiche(ap, QStringLiteral("B"), QStringLiteral("1"), 3);
    Unite::fiche(ap, QStringLiteral("A"), QStringLiteral("2"), 3);
    Unite::fiche(ap, QStringLiteral("C"), QStringLiteral("3"), 1);
    // A journaled record change for "0304" is what puts this apartment in the list to send.
    u.journal().Ajout(CAction(OpModifFiche, QStringLiteral("0304")));
    CMAJRTC s(CMAJRTC::Role::Muet);
    s.Init(&u.centrale);
    ASSERT_EQ(s.AppartsAEnvoyer().size(), 1u);
    const CDAppartRTC &r = s.AppartsAEnvoyer()[0];
    EXPECT_EQ(r.GetAppart(), "0304");
    EXPECT_EQ(r.GetTel(), "0611223344");
    ASSERT_EQ(r.GetNbFiche(), 3);
    // "C" is in group 1, so it precedes "A" and "B" of group 3, which then follow by name.
    EXPECT_EQ(r.GetFiche(1).GetNom(), "C");
    EXPECT_EQ(r.GetFiche(2).GetNom(), "A");
    EXPECT_EQ(r.GetFiche(3).GetNom(), "B");
    EXPECT_EQ(r.GetFiche(3).GetAppel(), "12");
}

TEST(remote_majrtc_test, JournalAndResetsFillTheRightLists)
{
    TestEnvironment env;
    Unite u;
    CAppart *a = u.appart(QStringLiteral("0101"));
    CAppart *b = u.appart(QStringLiteral("0102"));
    Unite::cle(a, QStringLiteral("000000A1"));
    Unite::cle(a, QStringLiteral("000000A2"));
    Unite::cle(b, QStringLiteral("000000B1"));
    Unite::fiche(a, QStringLiteral("A"), QStringLiteral("1"));
    Unite::fiche(b, QStringLiteral("B"), QStringLiteral("1"));
    CJournal &j = u.journal();
    // Reference values stamped in the journal. Init hands them back unchanged through the Ref
    // accessors.
    j.SetIDDorvane(QStringLiteral("4242"));
    j.SetNbCle(3);
    j.SetCRCCle(17);
    j.SetNbFiche(2);
    j.SetCRCFiche(99);
    j.Ajout(CAction(OpModifCle, QStringLiteral("000000A2")));
    j.Ajout(CAction(OpSupprCle, QStringLiteral("000000FF")));
    j.Ajout(CAction(OpAjoutCle, QStringLiteral("0000DEAD"))); // no longer in the unit
    j.Ajout(CAction(OpModifFiche, QStringLiteral("0102")));
    j.Ajout(CAction(OpSupprFiche, QStringLiteral("0777")));

    QStringList panneau;
    ScriptedPrompter prompter;
    // In the default role, reset confirmations go through the scripted prompter, while Init itself
    // only reports to the callback.
    CMAJRTC s;
    // The callback receives the estimate text once: 261 seconds, shown as 4 min 21 s.
    s.Init(&u.centrale, [&](const QString &t) { panneau.append(t); });
    EXPECT_EQ(s.RefID(), "4242");
    EXPECT_EQ(s.RefNbCle(), 3);
    EXPECT_EQ(s.RefCRCCle(), 17);
    EXPECT_EQ(s.RefNbFiche(), 2);
    EXPECT_EQ(s.RefCRCFiche(), 99);
    EXPECT_FALSE(s.RazTotale() || s.RazCles() || s.RazFiches());
    // With operations in the journal and no reset, the lists come from the journal alone: one
    // deleted key, one deleted apartment, one group holding only the modified key A2, and one
    // apartment to send.
    EXPECT_EQ(s.ClesASupprimer(), QStringList({ "000000FF" }));
    EXPECT_EQ(s.FichesASupprimer(), QStringList({ "0777" }));
    ASSERT_EQ(s.GroupesCles().size(), 1u);
    EXPECT_EQ(s.GroupesCles()[0].Cles(), QStringList({ "000000A2" }));
    ASSERT_EQ(s.AppartsAEnvoyer().size(), 1u);
    EXPECT_EQ(s.AppartsAEnvoyer()[0].GetAppart(), "0102");
    // 33 + 42 + 42 + (31 + 8 + 2 + 16) + 33 + 21 + 33
    EXPECT_EQ(s.GetTpsMAJ(), 261);
    EXPECT_EQ(panneau, QStringList({ "Temps estimé : 4 min 21 s" }));
    EXPECT_TRUE(prompter.affiches().isEmpty()); // Init asks nothing

    // Keys reset: every key, plus the journal's record operations.
    prompter.repondra(Prompter::Reponse::Non);
    // Even though the answer is No and GenereMAJCle returns false, the keys reset is in place
    // afterwards. The key deletion list is empty and the single group holds all three keys of the
    // unit, while the record lists still follow the journal.
    EXPECT_FALSE(s.GenereMAJCle());
    EXPECT_TRUE(s.RazCles());
    EXPECT_TRUE(s.ClesASupprimer().isEmpty());
    ASSERT_EQ(s.GroupesCles().size(), 1u);
    EXPECT_EQ(s.GroupesCles()[0].GetNbCle(), 3);
    EXPECT_EQ(s.FichesASupprimer(), QStringList({ "0777" }));
    ASSERT_EQ(s.AppartsAEnvoyer().size(), 1u);
    ASSERT_EQ(prompter.affiches().size(), 1);
    EXPECT_TRUE(prompter.dernier().startsWith("La mise à jour des clés de la centrale durerait :"));
    // The confirmation quotes the estimate of the keys reset in minutes and seconds.
    EXPECT_TRUE(
        prompter.dernier().contains(QStringLiteral("%1 min %2 s").arg(s.GetTpsMAJ() / 60).arg(s.GetTpsMAJ() % 60)));

    // Records reset: every apartment with records, plus the journal's key operations.
    prompter.repondra(Prompter::Reponse::Oui);
    // Choosing the records reset drops the keys reset. The key lists come back from the journal
    // (one group with only A2), while the record lists come from the whole unit, with both
    // apartments.
    EXPECT_TRUE(s.GenereMAJFiche());
    EXPECT_TRUE(s.RazFiches());
    EXPECT_FALSE(s.RazCles());
    EXPECT_EQ(s.ClesASupprimer(), QStringList({ "000000FF" }));
    EXPECT_TRUE(s.FichesASupprimer().isEmpty());
    ASSERT_EQ(s.GroupesCles().size(), 1u);
    EXPECT_EQ(s.GroupesCles()[0].GetNbCle(), 1);
    EXPECT_EQ(s.AppartsAEnvoyer().size(), 2u);

    // Total: everything, nothing to delete.
    prompter.repondra(Prompter::Reponse::Oui);
    // The total reset clears both deletion lists and sends every key and apartment.
    EXPECT_TRUE(s.GenereMAJTotale());
    EXPECT_TRUE(s.RazTotale());
    EXPECT_TRUE(s.ClesASupprimer().isEmpty() && s.FichesASupprimer().isEmpty());
    EXPECT_EQ(s.GroupesCles()[0].GetNbCle(), 3);
    EXPECT_EQ(s.AppartsAEnvoyer().size(), 2u);
    EXPECT_TRUE(prompter.dernier().startsWith("La mise à jour totale de la centrale durerait :"));
    // One prompt per reset asked, three in all; Init added none.
    EXPECT_EQ(prompter.affiches().size(), 3);
}

TEST(remote_majrtc_test, WithoutJournalTheReferenceIsEmpty)
{
    TestEnvironment env;
    Unite u;
    CMAJRTC s(CMAJRTC::Role::Muet);
    s.Init(&u.centrale);
    EXPECT_EQ(s.RefID(), "");
    EXPECT_EQ(s.RefNbCle(), 0);
    // Without a journal, both counts read 0 and both CRCs read 255, and Init chooses a total
    // reset.
    EXPECT_EQ(s.RefCRCCle(), 255);
    EXPECT_EQ(s.RefNbFiche(), 0);
    EXPECT_EQ(s.RefCRCFiche(), 255);
    EXPECT_TRUE(s.RazTotale());
}

TEST(remote_majrtc_test, CliEstimatePrintsTheSessionsEstimate)
{
    TestEnvironment env;
    Residences residences;
    CResidence *r = residences.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    // The unit is built as in the other tests, then cloned into the residence under the name "Hall
    // A". The clone carries the 31 keys, the two records and the journaled key deletion.
    auto unite = std::make_unique<Unite>();
    CAppart *a = unite->appart(QStringLiteral("0101"));
    for (int i = 0; i < 31; ++i)
        Unite::cle(a, serie(i + 1));
    Unite::fiche(a, QStringLiteral("DUPONT"), QStringLiteral("1"));
    Unite::fiche(a, QStringLiteral("DURAND"), QStringLiteral("2"));
    unite->journal().Ajout(CAction(OpSupprCle, QStringLiteral("000000FF")));
    auto centrale = unite->centrale.Clone();
    centrale->SetNom(QStringLiteral("Hall A"));
    r->AjouteCentrale(std::move(centrale));
    // "Parking" uses CodeProSeul, and the estimate command answers it with status 1.
    auto autre = CreeCentrale(CodeProSeul);
    autre->SetNom(QStringLiteral("Parking"));
    r->AjouteCentrale(std::move(autre));
    const QString db = env.path() + QStringLiteral("/Base.sgbd");
    // The command reads the residences back from this database file.
    ASSERT_TRUE(EcritBase(db, residences).ok);

    struct Case {
        QStringList extra;
        QString unite;
        int status;
        QString out;
    };
    // With no option, the estimate follows the journal. "--total" gives 365, the same as the total
    // case of the first test with 31 keys and 2 records. An unknown unit gives status 1, and two
    // reset options together give status 2; neither prints anything.
    const Case cases[] = {
        { {}, QStringLiteral("Hall A"), 0, QStringLiteral("seconds: 174\n") }, // 165 + 9
        { { "--total" }, QStringLiteral("Hall A"), 0, QStringLiteral("seconds: 365\n") },
        { { "--keys" }, QStringLiteral("Hall A"), 0, QStringLiteral("seconds: 331\n") },
        { { "--records" }, QStringLiteral("Hall A"), 0, QStringLiteral("seconds: 249\n") },
        { {}, QStringLiteral("Parking"), 1, {} },
        { {}, QStringLiteral("Cave"), 1, {} },
        { { "--total", "--keys" }, QStringLiteral("Hall A"), 2, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.extra + QStringList { c.unite }).join(' ').toStdString());
        QString out, err;
        QTextStream o(&out), e(&err);
        const QStringList args = QStringList {
            "estimate", "--db", db, "--residence", "Les Tilleuls", "--unit", c.unite, "--data-dir", env.path()
        } + c.extra;
        // run returns the status. In these cases, output is written to o only when the status is
        // 0.
        EXPECT_EQ(RemoteCommand().run(args, o, e), c.status);
        o.flush();
        EXPECT_EQ(out, c.out);
    }
}

TEST(remote_majrtc_test, CountdownLosesTwoSecondsOrGainsTwentyNearTheEnd)
{
    TestEnvironment env;
    const struct {
        qint32 avant, apres;
    } cases[] = { { 222, 220 }, { 4, 2 }, { 3, 1 }, { 2, 22 }, { 1, 21 }, { 0, 20 }, { -1, 19 } };
    // Above 2 seconds the countdown loses 2; at 2 or less it gains 20. So 2 becomes 22 and -1
    // becomes 19.
    for (const auto &c : cases)
        EXPECT_EQ(DecompteSuivant(c.avant), c.apres) << c.avant;
    // Both texts split the seconds into minutes and seconds: 125 gives 2 min 5 s.
    EXPECT_EQ(TexteTempsRestant(125), "Temps restant : 2 min 5 s");
    EXPECT_EQ(TexteTempsEstime(59), "Temps estimé : 0 min 59 s");
}

TEST(remote_majrtc_test, RetryBoundComesFromTheSettings)
{
    TestEnvironment env;
    const struct {
        QByteArray ligne;
        int attendu;
    } cases[] = {
        { "", 20 },
        { "EchecsModem=5", 5 },
        { "EchecsModem=1", 1 },
        { "EchecsModem=1000", 1000 },
        { "EchecsModem=0", 20 },
        { "EchecsModem=-3", 20 },
        { "EchecsModem=1001", 20 },
        { "EchecsModem=abc", 20 },
        { "echecsmodem=7", 7 },
    };
    // A missing or non-numeric value, 0, negatives and anything above 1000 fall back to 20. Both 1
    // and 1000 are accepted, and the key name matches in any letter case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ligne.constData());
        // Each case rewrites the [System] section of Dorvane.ini in the test folder.
        env.write("Dorvane.ini", "[System]\r\n" + c.ligne + "\r\n");
        // Clears the cached profile so EchecsModem reads the file just written rather than the
        // previous case's.
        ClearProfileCache();
        EXPECT_EQ(EchecsModem(), c.attendu);
    }
}
