// The server role of the remote update session: what it logs, the statuses
// it writes, the mails and what becomes of the work folder, recorded by a
// fake, with dorvane-sim's voice modem and unit at the other end.
#include "remote/LigneRTCSimulee.h"

#include "model/CJournal.h"
#include "remote/ControleTAPI.h"
#include "remote/FichiersMaj.h"
#include "remote/MajRTC.h"

#include <gtest/gtest.h>

using namespace rtc_test;

namespace {
// Records every output of the session, in order.
class SortiesEnregistrees final : public SortiesServeur {
public:
    QDateTime maintenant;
    QStringList evenements; // "suivi: …", "etat: …", "mail: …", "attente", "supprime"
    std::vector<Etat> etats;

    QDateTime Maintenant() const override { return maintenant; }
    void Suivi(const QString &texte) override { evenements << "suivi: " + texte; }
    void EcritEtat(const Etat &e) override
    {
        etats.push_back(e);
        evenements << "etat: " + e.etat;
    }
    void Mail(const QString &corps) override { evenements << "mail: " + corps; }
    void MetEnAttente() override { evenements << "attente"; }
    void SupprimeDossier() override { evenements << "supprime"; }
};

QDateTime jour(int h, int m)
{
    return QDateTime(QDate(2026, 3, 3), QTime(h, m));
}
} // namespace

TEST(server_role_test, NightRuleTable)
{
    struct Cas {
        int h, m, secondes;
        bool reporte;
    };
    const Cas cas[] = {
        { 0, 59, 900, true },
        { 1, 0, 900, false },
        { 5, 59, 900, false },
        { 6, 0, 900, true },
        { 14, 0, 899, false },
        { 0, 59, 899, false },
        { 3, 0, 5000, false },
        { 23, 30, 5000, true },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(QStringLiteral("%1:%2 %3 s").arg(c.h).arg(c.m).arg(c.secondes).toStdString());
        EXPECT_EQ(ReporteALaNuit(c.secondes, QTime(c.h, c.m)), c.reporte);
    }
}

class server_role_test_f : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ligne.sim.started) << qPrintable(ligne.sim.error()); }

    // The unit loaded into the simulator from its card (journal stamped),
    // then the database written into the work folder.
    std::unique_ptr<CCentrale> unitePrete(int cles, const QString &motDePasseSim = MotDePasse)
    {
        auto centrale = uniteRTC(cles);
        EXPECT_TRUE(ligne.sim(
            QStringLiteral("pstn %1 %2 card %3").arg(Tel, motDePasseSim, ligne.carte(*centrale, "carte.bin"))));
        return centrale;
    }

    bool init(CMAJRTC &s, const QString &nom = QStringLiteral("Hall"))
    {
        s.SetTelephonie(&controle, "Bureau");
        s.pauses = { 0, 0, 0 };
        return s.Init(dossier, nom, Tel, sorties);
    }

    TestEnvironment env;
    LigneSimulee ligne { env };
    ControleTAPI controle;
    SortiesEnregistrees sorties;
    QString dossier = env.file("Travail/" + Tel);
};

TEST_F(server_role_test_f, FinishedSessionLogsItsStatusesAndDeletesTheFolder)
{
    auto centrale = unitePrete(6);
    CCleVirdel nouvelle;
    nouvelle.SetSerie("0000ABCD");
    centrale->GetAppart(1)->AjouteVirdel(std::move(nouvelle));
    centrale->GetJournal()->Ajout(CAction(OpAjoutCle, "0000ABCD"));
    ecritDossier(dossier, *centrale);
    sorties.maintenant = jour(14, 0);

    CMAJRTC s(CMAJRTC::Role::Serveur);
    ASSERT_TRUE(init(s));
    const qint32 estimation = s.GetTpsMAJ();
    ASSERT_LT(estimation, SeuilMAJNuit);
    EXPECT_TRUE(s.LanceMAJ());
    EXPECT_EQ(s.Resultat(), CMAJRTC::Issue::Fini);
    EXPECT_EQ(sorties.evenements,
        QStringList({ "suivi: Début de la mise à jour du " + Tel, "etat: EnCours", "etat: Fini",
            "suivi: Fin de la mise à jour du " + Tel, "supprime" }));
    ASSERT_EQ(sorties.etats.size(), 2u);
    EXPECT_EQ(sorties.etats[0].fin, jour(14, 0).addSecs(estimation + 300));
    // "Fini" carries the unit's stamp, as the status dialog writes it into
    // the journal.
    const SortiesServeur::Etat &fini = sorties.etats[1];
    EXPECT_EQ(fini.id, s.GetIDDorvane());
    EXPECT_FALSE(fini.id.isEmpty());
    EXPECT_EQ(fini.nbCle, 7);
    EXPECT_EQ(fini.nbCle, s.GetNbCle());
    EXPECT_EQ(fini.crcCle, s.GetCRCCle());
    EXPECT_EQ(fini.nbFiche, s.GetNbFiche());
    EXPECT_EQ(fini.crcFiche, s.GetCRCFiche());
    EXPECT_EQ(ligne.tables(Tel), ligne.attendu(*centrale));
    // No credential anywhere.
    EXPECT_FALSE(sorties.evenements.join('\n').contains(MotDePasse));
}

TEST_F(server_role_test_f, LongUpdatesWaitForTheNight)
{
    // No journal: a total update of 400 keys, well over 15 minutes.
    auto centrale = uniteRTC(400);
    centrale->OteJournal();
    ecritDossier(dossier, *centrale);
    struct Cas {
        int h, m;
        bool attend;
    };
    for (const Cas c : { Cas { 0, 59, true }, Cas { 1, 0, false }, Cas { 5, 59, false }, Cas { 6, 0, true } }) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.h).arg(c.m).toStdString());
        SortiesEnregistrees o;
        o.maintenant = jour(c.h, c.m);
        CMAJRTC s(CMAJRTC::Role::Serveur);
        s.SetTelephonie(&controle, "Bureau");
        EXPECT_EQ(s.Init(dossier, "Hall", Tel, o), !c.attend);
        EXPECT_GE(s.GetTpsMAJ(), SeuilMAJNuit);
        if (c.attend) {
            EXPECT_EQ(s.Resultat(), CMAJRTC::Issue::EnAttente);
            EXPECT_EQ(
                o.evenements, QStringList({ "attente", "etat: EnAttente", "suivi: Mise à jour de nuit du " + Tel }));
        } else {
            EXPECT_EQ(s.Resultat(), CMAJRTC::Issue::Aucune);
            EXPECT_EQ(
                o.evenements, QStringList({ "suivi: Début de la mise à jour totale du " + Tel, "etat: EnCours" }));
        }
    }
}

TEST_F(server_role_test_f, UnitNotFoundIsInvalidDataMailedAndDeleted)
{
    auto centrale = uniteRTC(3);
    ecritDossier(dossier, *centrale);
    sorties.maintenant = jour(14, 0);
    CMAJRTC s(CMAJRTC::Role::Serveur);
    EXPECT_FALSE(init(s, "Portail"));
    EXPECT_EQ(s.Resultat(), CMAJRTC::Issue::DonneeInvalide);
    const QString l = "La centrale n'a pas été trouvée dans la base pour le " + Tel;
    EXPECT_EQ(sorties.evenements, QStringList({ "suivi: " + l, "etat: DonneeInvalide", "mail: " + l, "supprime" }));

    // A unit name that would name a journal outside the folder reads no
    // file there: the database's own journal rules (none here, v1.2.1).
    SortiesEnregistrees o;
    o.maintenant = jour(14, 0);
    CMAJRTC t(CMAJRTC::Role::Serveur);
    EXPECT_FALSE(t.Init(dossier, "../Hall", Tel, o));
    EXPECT_EQ(t.Resultat(), CMAJRTC::Issue::DonneeInvalide);
}

TEST_F(server_role_test_f, InitFromTheWorkFolderReadsItsDescriptor)
{
    auto centrale = uniteRTC(3);
    struct Cas {
        const char *nom;
        QByteArray descripteur;
        bool trouvee;
    };
    const Cas cas[] = {
        { "good", EcritDescripteur({ "Hall", Tel, "1" }), true },
        { "other unit", EcritDescripteur({ "Portail", Tel, "1" }), false },
        { "number that is a path", EcritDescripteur({ "Hall", "../" + Tel, "1" }), false },
        { "not a descriptor", "Hall\r\n", false },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ecritDossier(dossier, *centrale, c.descripteur);
        SortiesEnregistrees o;
        o.maintenant = jour(14, 0);
        CMAJRTC s(CMAJRTC::Role::Serveur);
        EXPECT_EQ(s.Init(dossier, o), c.trouvee);
        EXPECT_EQ(s.Resultat(), c.trouvee ? CMAJRTC::Issue::Aucune : CMAJRTC::Issue::DonneeInvalide);
        EXPECT_EQ(o.evenements.last(), c.trouvee ? "etat: EnCours" : "supprime");
    }
}

TEST_F(server_role_test_f, WrongPasswordEndsWithItsStatus)
{
    auto centrale = unitePrete(3, "4321");
    ecritDossier(dossier, *centrale);
    sorties.maintenant = jour(14, 0);
    CMAJRTC s(CMAJRTC::Role::Serveur);
    ASSERT_TRUE(init(s));
    EXPECT_FALSE(s.LanceMAJ());
    EXPECT_EQ(s.Resultat(), CMAJRTC::Issue::MDPIncorrect);
    ASSERT_GE(sorties.evenements.size(), 3);
    EXPECT_EQ(sorties.evenements.mid(sorties.evenements.size() - 3),
        QStringList({ "etat: MDPIncorrect", "suivi: Mot de passe incorrect pour le " + Tel, "supprime" }));
    EXPECT_FALSE(sorties.evenements.join('\n').contains("mail:"));
    EXPECT_FALSE(sorties.evenements.join('\n').contains(MotDePasse));
}

TEST_F(server_role_test_f, FailedStepIsLoggedAndMailedWithItsText)
{
    auto centrale = unitePrete(6);
    const QString supprimee = centrale->GetAppart(1)->GetCle(1)->GetSerie();
    centrale->GetAppart(1)->SupprimeVirdel(1);
    centrale->GetJournal()->Ajout(CAction(OpSupprCle, supprimee));
    ecritDossier(dossier, *centrale);
    sorties.maintenant = jour(14, 0);
    CMAJRTC s(CMAJRTC::Role::Serveur);
    ASSERT_TRUE(init(s));
    // The identification call carries two frames; the deletion call drops
    // as its identifier is written (identification, deletion, identifier).
    ASSERT_TRUE(ligne.sim("hangup after 2 frames"));
    EXPECT_TRUE(s.LanceMAJ());
    const QString l = "Erreur mise à jour du " + Tel;
    EXPECT_TRUE(sorties.evenements.contains("suivi: " + l)) << qPrintable(sorties.evenements.join('\n'));
    EXPECT_TRUE(sorties.evenements.contains("mail: " + l + "\nSuppression de la clé n°" + supprimee))
        << qPrintable(sorties.evenements.join('\n'));
    EXPECT_EQ(sorties.evenements.last(), "supprime");
    EXPECT_EQ(ligne.tables(Tel), ligne.attendu(*centrale));
}

// A unit that cannot be reached says nothing of the data: the session ends
// without a final status, the folder stays for the server's next pass.
// Only a unit that answers and is never identified is invalid data.
TEST(server_role_test, UnreachableUnitIsTriedAgainUnidentifiedUnitIsInvalidData)
{
    struct Cas {
        const char *nom;
        QStringList scenario; // simulator lines; no unit line: nobody at the number
        CMAJRTC::Issue issue;
        bool supprime;
    };
    const Cas cas[] = {
        { "no answer", {}, CMAJRTC::Issue::Echec, false },
        { "busy", { QStringLiteral("pstn %1 %2").arg(Tel, MotDePasse), "busy 100" }, CMAJRTC::Issue::Echec, false },
        { "answers, never identified", { QStringLiteral("pstn %1 %2").arg(Tel, MotDePasse), "dtmf lose 1000000" },
            CMAJRTC::Issue::DonneeInvalide, true },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TestEnvironment env;
        LigneSimulee ligne { env };
        ASSERT_TRUE(ligne.sim.started) << qPrintable(ligne.sim.error());
        for (const QString &l : c.scenario)
            ASSERT_TRUE(ligne.sim(l));
        const QString dossier = env.file("Travail/" + Tel);
        auto centrale = uniteRTC(3);
        ecritDossier(dossier, *centrale);
        SortiesEnregistrees sorties;
        sorties.maintenant = jour(14, 0);
        ControleTAPI controle;
        CMAJRTC s(CMAJRTC::Role::Serveur);
        EXPECT_EQ(s.maxIdentifications, 10);
        s.SetTelephonie(&controle, "Bureau");
        s.pauses = { 0, 0, 0 };
        ASSERT_TRUE(s.Init(dossier, "Hall", Tel, sorties));
        s.maxIdentifications = 2; // keeps the test short; the bound's use is what counts
        EXPECT_FALSE(s.LanceMAJ());
        EXPECT_EQ(s.Resultat(), c.issue);
        EXPECT_EQ(sorties.evenements.contains("supprime"), c.supprime) << qPrintable(sorties.evenements.join('\n'));
        EXPECT_EQ(sorties.evenements.contains("etat: DonneeInvalide"), c.supprime);
        EXPECT_EQ(sorties.evenements.last(),
            c.supprime ? QStringLiteral("supprime")
                       : QStringLiteral("suivi: Le %1 est occupé ou ne répond pas").arg(Tel));
    }
}

TEST(server_role_test, InteractiveRolesAreUnchanged)
{
    // The interactive roles never reach the server's outputs: a total
    // update of a large unit is simply estimated.
    TestEnvironment env;
    auto centrale = uniteRTC(400);
    centrale->OteJournal();
    CMAJRTC s(CMAJRTC::Role::Muet);
    s.Init(centrale.get());
    EXPECT_TRUE(s.RazTotale());
    EXPECT_TRUE(s.GenereMAJTotale());
    EXPECT_EQ(s.Resultat(), CMAJRTC::Issue::Aucune);
    EXPECT_EQ(s.maxIdentifications, 3);
}

TEST(server_role_test, OldDatabaseTakesTheJournalOfTheWorkFolderOnly)
{
    // A v1.0.7 database keeps each unit's journal in "<unit name>.jrl":
    // the server reads it from the work folder, never from a path a unit
    // name could make.
    TestEnvironment env;
    auto lignes = [](std::initializer_list<const char *> l) {
        QByteArray b;
        for (const char *x : l)
            b += QByteArray(x) + "\r\n";
        return b;
    };
    const QByteArray journal
        = lignes({ "Quai", "1111", "MAJ-9", " 1 ", " 2 ", " 3 ", " 4 ", " 1 " }) + " 3 0A1B2C3D\r\n";
    struct Cas {
        const char *nom;
        bool journal;
    };
    for (const Cas c : { Cas { "Quai", true }, Cas { "../Quai", false } }) {
        SCOPED_TRACE(c.nom);
        const QString dossier = env.file(QStringLiteral("Travail/%1").arg(c.journal ? "1" : "2"));
        env.write(QDir(env.path()).relativeFilePath(dossier) + "/Base.sgbd",
            lignes({ "v1.0.7", " 1 ", "R1", " 3 ", " 0 ", c.nom, "pw", "1111", "Porte" }));
        env.write(QDir(env.path()).relativeFilePath(dossier) + "/Quai.jrl", journal);
        env.write("Travail/Quai.jrl", journal);
        SortiesEnregistrees o;
        o.maintenant = jour(14, 0);
        CMAJRTC s(CMAJRTC::Role::Serveur);
        ASSERT_TRUE(s.Init(dossier, c.nom, Tel, o)) << qPrintable(o.evenements.join('\n'));
        EXPECT_EQ(s.RefID(), c.journal ? "MAJ-9" : "");
        EXPECT_EQ(s.RazTotale(), !c.journal);
        EXPECT_EQ(s.ClesASupprimer(), c.journal ? QStringList({ "0A1B2C3D" }) : QStringList());
    }
}
