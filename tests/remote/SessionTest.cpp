// The remote update session end to end: dorvane-sim plays the voice modem
// and the telephone-line units; each session ends with the updated unit's
// tables equal to those of a unit loaded from a card of the database.
#include "remote/LigneRTCSimulee.h"

#include "app/cli/RemoteCommand.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CPlatine.h"
#include "model/CResidence.h"
#include "programmer/SerialControl.h"
#include "remote/ControleTAPI.h"
#include "remote/MajRTC.h"
#include "startup/Parametres.h"
#include "startup/SingleInstance.h"
#include "support/LanceCli.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"
#include "update/MiseAJourCarte.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rtc_test;

namespace {
// The session's units: password 1234, two groups of rights.
std::unique_ptr<CCentrale> uniteSession(int cles)
{
    return uniteRTC(cles, QStringLiteral("Hall"), QStringLiteral("1234"), true);
}

class remote_session_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.started) << qPrintable(sim.error()); }

    QString carte(CCentrale &centrale, const QString &nom,
        const QDateTime &quand = QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20)))
    {
        return ligne.carte(centrale, nom, quand);
    }
    QString tables(const QString &tel) { return ligne.tables(tel); }
    QString attendu(const CCentrale &centrale) { return ligne.attendu(centrale); }

    void prepare(CMAJRTC &s, CCentrale &centrale)
    {
        s.Init(&centrale);
        s.SetTelephonie(&controle, "Bureau");
        s.pauses = { 0, 0, 0 };
    }

    TestEnvironment env;
    LigneSimulee ligne { env };
    Simulator &sim = ligne.sim;
    ControleTAPI controle;
};
} // namespace

TEST_F(remote_session_test, JournalUpdateSendsThePendingChanges)
{
    auto centrale = uniteSession(40);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte(*centrale, "carte.bin"))));
    const QString avant = tables(Tel);
    ASSERT_FALSE(avant.isEmpty());

    // Changes made in the program, recorded in the journal.
    CJournal *j = centrale->GetJournal();
    ASSERT_TRUE(j);
    CAppart *a = centrale->GetAppart(1);
    CCleVirdel nouvelle;
    nouvelle.SetSerie("0000ABCD");
    a->AjouteVirdel(std::move(nouvelle));
    j->Ajout(CAction(OpAjoutCle, "0000ABCD"));
    const QString supprimee = a->GetCle(1)->GetSerie();
    a->SupprimeVirdel(1);
    j->Ajout(CAction(OpSupprCle, supprimee));
    CPlatineCom p;
    p.SetNom("BERNARD");
    p.SetId("2");
    centrale->GetAppart(2)->AjoutePlatine(p);
    j->Ajout(CAction(OpModifFiche, centrale->GetAppart(2)->GetNumCombine()));
    centrale->GetAppart(3)->SupprimePlatine(1);
    j->Ajout(CAction(OpSupprFiche, centrale->GetAppart(3)->GetNumCombine()));

    CMAJRTC s(CMAJRTC::Role::Muet);
    prepare(s, *centrale);
    EXPECT_FALSE(s.RazTotale());
    ASSERT_EQ(s.GroupesCles().size(), 1u);
    EXPECT_EQ(s.GroupesCles()[0].GetNbCle(), 1);
    EXPECT_TRUE(s.LanceMAJ());
    EXPECT_NE(tables(Tel), avant);
    EXPECT_EQ(tables(Tel), attendu(*centrale));
}

// Apartments whose handset number is empty or not a number: their records
// reach the unit with the card, and a record added over the telephone line
// replaces that apartment's records on the unit, never doubles them.
TEST_F(remote_session_test, RecordsOfApartmentsWithoutANumericHandsetReachTheUnit)
{
    auto centrale = uniteSession(6);
    centrale->GetAppart(1)->SetNumCombine("");
    centrale->GetAppart(2)->SetNumCombine("7b");
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte(*centrale, "carte.bin"))));
    const auto fiches = [this] { return tables(Tel).split(u'\n').filter(QStringLiteral("record: ")); };
    EXPECT_EQ(fiches().size(), 3) << qPrintable(tables(Tel));

    CJournal *j = centrale->GetJournal();
    ASSERT_TRUE(j);
    CPlatineCom p;
    p.SetNom("BERNARD");
    p.SetId("2");
    p.SetNumAppel("31");
    centrale->GetAppart(2)->AjoutePlatine(p);
    j->Ajout(CAction(OpAjoutFiche, IdentOperationFiche(centrale->GetAppart(2)->GetNumCombine())));
    CCleVirdel cle;
    cle.SetSerie("0000ABCD");
    centrale->GetAppart(1)->AjouteVirdel(std::move(cle));
    j->Ajout(CAction(OpAjoutCle, "0000ABCD"));

    CMAJRTC s(CMAJRTC::Role::Muet);
    prepare(s, *centrale);
    EXPECT_FALSE(s.RazTotale() || s.RazFiches());
    EXPECT_TRUE(s.LanceMAJ());
    // Handsets 0 (empty) and 7 ("7b"), and apartment 3's own.
    const QStringList apres = fiches();
    ASSERT_EQ(apres.size(), 4) << qPrintable(tables(Tel));
    EXPECT_EQ(apres.filter(QRegularExpression("^record: 0 ")).size(), 1);
    EXPECT_EQ(apres.filter(QRegularExpression("^record: 7 ")).size(), 2);
    EXPECT_EQ(s.GetNbFiche(), 4);
    EXPECT_EQ(tables(Tel), attendu(*centrale));
}

TEST_F(remote_session_test, UnitWithoutJournalGetsATotalUpdate)
{
    auto centrale = uniteSession(31 * 3);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234").arg(Tel)));
    centrale->OteJournal();
    CMAJRTC s(CMAJRTC::Role::Muet);
    prepare(s, *centrale);
    EXPECT_TRUE(s.RazTotale());
    EXPECT_TRUE(s.LanceMAJ());
    EXPECT_EQ(tables(Tel), attendu(*centrale));
}

TEST_F(remote_session_test, WrongPasswordEndsAtOnceAndTheBoundStopsUnreachableSessions)
{
    auto centrale = uniteSession(3);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 4321").arg(Tel)));
    {
        ScriptedPrompter prompter;
        CMAJRTC s;
        prepare(s, *centrale);
        EXPECT_FALSE(s.LanceMAJ());
        ASSERT_FALSE(prompter.affiches().isEmpty());
        EXPECT_EQ(prompter.dernier(), "Mot de passe incorrect !");
    }
    {
        // Nobody answers: the session gives up after the bound.
        ScriptedPrompter prompter;
        CMAJRTC s;
        prepare(s, *centrale);
        s.SetNumtel("0555555555");
        s.maxEchecs = 2;
        EXPECT_FALSE(s.LanceMAJ());
        ASSERT_FALSE(prompter.affiches().isEmpty());
    }
}

TEST_F(remote_session_test, InterruptedAndStoppedSessionsResume)
{
    auto centrale = uniteSession(6);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte(*centrale, "carte.bin"))));
    // Three key groups pending (three kinds of rights).
    CJournal *j = centrale->GetJournal();
    const char *semaines[] = { "LMMJVSD", "L------", "-M-----" };
    for (int g = 0; g < 3; ++g) {
        for (int k = 0; k < 31; ++k) {
            CCleVirdel cle;
            const QString serie = QStringLiteral("%1").arg(0x20000 + g * 100 + k, 8, 16, QLatin1Char('0')).toUpper();
            cle.SetSerie(serie);
            cle.SetSemaine(semaines[g]);
            centrale->GetAppart(1 + g)->AjouteVirdel(std::move(cle));
            j->Ajout(CAction(OpAjoutCle, serie));
        }
    }
    QStringList panneau;
    CMAJRTC s(CMAJRTC::Role::Muet);
    prepare(s, *centrale);
    ASSERT_EQ(s.GroupesCles().size(), 3u);
    // 31 keys of equal rights: one parameter command and two key commands.
    // The line drops as the first group's identifier is being written
    // (identification, parameters, 30 keys, 1 key, then the identifier).
    ASSERT_TRUE(sim("hangup after 4 frames"));
    EXPECT_TRUE(s.LanceMAJ());
    EXPECT_EQ(tables(Tel), attendu(*centrale));

    // The stop command: the session ends at its next wait, the lists stay,
    // and the next LanceMAJ resumes where it stopped.
    auto autre = uniteSession(6);
    const QString tel2 = "0444444444";
    autre->SetNumTel(tel2);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(tel2, carte(*autre, "carte2.bin"))));
    for (int g = 0; g < 3; ++g) {
        CCleVirdel cle;
        const QString serie = QStringLiteral("%1").arg(0x30000 + g, 8, 16, QLatin1Char('0')).toUpper();
        cle.SetSerie(serie);
        cle.SetSemaine(semaines[g]);
        autre->GetAppart(1)->AjouteVirdel(std::move(cle));
        autre->GetJournal()->Ajout(CAction(OpAjoutCle, serie));
    }
    ScriptedPrompter prompter;
    CMAJRTC t;
    int connexions = 0;
    t.Init(autre.get(), [&](const QString &texte) {
        if (texte == QStringLiteral("Connecté") && ++connexions == 2)
            t.Arrete();
    });
    t.SetTelephonie(&controle, "Bureau");
    t.pauses = { 0, 0, 0 };
    ASSERT_EQ(t.GroupesCles().size(), 3u);
    EXPECT_FALSE(t.LanceMAJ());
    EXPECT_EQ(t.EtatGroupes().index, 2);
    EXPECT_FALSE(t.EtatGroupes().fini);
    EXPECT_TRUE(t.LanceMAJ());
    EXPECT_TRUE(t.EtatGroupes().fini);
    EXPECT_EQ(tables(tel2), attendu(*autre));
}

namespace {
// Counts the calls a session places (the panel's "Numérotation").
struct Appels {
    int n = 0;
    std::function<void(const QString &)> panneau()
    {
        return [this](const QString &texte) {
            if (texte == QStringLiteral("Numérotation"))
                ++n;
        };
    }
};

bool montre(const ScriptedPrompter &prompter, const QString &debut)
{
    for (const auto &m : prompter.affiches())
        if (m.texte.startsWith(debut))
            return true;
    return false;
}
} // namespace

TEST_F(remote_session_test, UnitChangedElsewhereGetsWhatDiffers)
{
    struct Case {
        const char *nom;
        bool clesAilleurs, fichesAilleurs;
        const char *question;
    };
    const Case cases[] = {
        { "keys still match: the records are resent", false, true, "La mise à jour fiches de la centrale" },
        { "records still match: the keys are resent", true, false, "La mise à jour des clés de la centrale" },
        { "neither matches: everything is resent", true, true, "La mise à jour totale de la centrale" },
    };
    int numero = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nom);
        const QString tel = QStringLiteral("01000000%1").arg(++numero);
        auto centrale = uniteSession(12);
        centrale->SetNumTel(tel);
        carte(*centrale, "carte.bin"); // the journal's stamp: what the program sent last
        // Meanwhile the unit was changed by other means.
        auto ailleurs = centrale->Clone();
        if (c.clesAilleurs) {
            CCleVirdel cle;
            cle.SetSerie("0000EEEE");
            ailleurs->GetAppart(1)->AjouteVirdel(std::move(cle));
        }
        if (c.fichesAilleurs) {
            CPlatineCom p;
            p.SetNom("AUTRE");
            p.SetId("9");
            ailleurs->GetAppart(2)->AjoutePlatine(p);
        }
        ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2")
                            .arg(tel, carte(*ailleurs, "ailleurs.bin", QDateTime(QDate(2025, 7, 1), QTime(9, 0, 0))))));
        // And a key was added in the program since.
        CCleVirdel cle;
        cle.SetSerie("0000ABCD");
        centrale->GetAppart(3)->AjouteVirdel(std::move(cle));
        centrale->GetJournal()->Ajout(CAction(OpAjoutCle, "0000ABCD"));

        ScriptedPrompter prompter; // answers Yes
        CMAJRTC s;
        prepare(s, *centrale);
        EXPECT_FALSE(s.RazTotale() || s.RazCles() || s.RazFiches());
        EXPECT_TRUE(s.LanceMAJ());
        EXPECT_TRUE(montre(prompter, "La centrale a été mise à jour par un autre moyen !"));
        EXPECT_TRUE(montre(prompter, c.question));
        EXPECT_EQ(tables(tel), attendu(*centrale));
    }
}

TEST_F(remote_session_test, NothingPendingStillCallsTwice)
{
    auto centrale = uniteSession(6);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte(*centrale, "carte.bin"))));
    ASSERT_EQ(centrale->GetJournal()->GetNBOperations(), 0);
    const QString avant = tables(Tel);
    ScriptedPrompter prompter;
    Appels appels;
    CMAJRTC s;
    s.Init(centrale.get(), appels.panneau());
    s.SetTelephonie(&controle, "Bureau");
    s.pauses = { 0, 0, 0 };
    EXPECT_TRUE(s.LanceMAJ());
    EXPECT_EQ(appels.n, 2); // the identification, then the identifier written back
    EXPECT_TRUE(prompter.affiches().isEmpty());
    EXPECT_EQ(s.GetIDDorvane(), centrale->GetJournal()->GetIDDorvane());
    EXPECT_EQ(tables(Tel), avant);
}

// The whole chain: the backup card of a telephone-line unit updated through
// the programmer, the unit loaded from that card, changes made in the
// program, then the remote update sends those changes and nothing else.
TEST_F(remote_session_test, CardUpdateThenRemoteUpdateSendsOnlyTheChanges)
{
    Simulator programmateur { env.path() };
    ASSERT_TRUE(programmateur.started) << qPrintable(programmateur.error());
    const QString dump = env.file("sauvegarde.bin");
    ASSERT_TRUE(programmateur("card backup 5E6F7081 dump " + dump));
    constexpr int PortProg = 6;
    PortTable::setEntry(PortProg, programmateur.path());
    Parametres().portProg = PortProg; // not asked whether it is a modem
    Parametres().facteurTimeOut = 1.0f;

    auto centrale = uniteSession(40);
    centrale->OteJournal();
    {
        SerialControl control;
        ASSERT_EQ(OpenPort(Parametres().modeLiaison, PortProg, control), 0);
        QByteArray entete, secteur;
        ASSERT_EQ(LitSauvegarde(control, entete, secteur, true), IssueCarte::Ok);
        const ImageConstruite image = PrepareMiseAJour(*centrale, entete, secteur, QDateTime::currentDateTime(), true);
        ASSERT_EQ(image.resultat, ResultatImage::Ok);
        ASSERT_EQ(EcritSauvegarde(control, entete, secteur), IssueCarte::Ok);
        ClosePort(control);
    }
    Parametres().facteurTimeOut = 0.05f;
    ASSERT_TRUE(centrale->GetJournal());
    EXPECT_EQ(centrale->GetJournal()->GetNBOperations(), 0);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, dump)));
    EXPECT_EQ(tables(Tel), attendu(*centrale));

    // Changes in the program: a key added, a key deleted, a record changed.
    CJournal *j = centrale->GetJournal();
    CCleVirdel nouvelle;
    nouvelle.SetSerie("0000ABCD");
    nouvelle.SetSemaine("L------");
    centrale->GetAppart(2)->AjouteVirdel(std::move(nouvelle));
    j->Ajout(CAction(OpAjoutCle, "0000ABCD"));
    const QString supprimee = centrale->GetAppart(1)->GetCle(2)->GetSerie();
    centrale->GetAppart(1)->SupprimeVirdel(2);
    j->Ajout(CAction(OpSupprCle, supprimee));
    CPlatineCom p;
    p.SetNom("BERNARD");
    p.SetId("2");
    centrale->GetAppart(3)->AjoutePlatine(p);
    j->Ajout(CAction(OpModifFiche, centrale->GetAppart(3)->GetNumCombine()));

    ScriptedPrompter prompter;
    Appels appels;
    CMAJRTC s;
    s.Init(centrale.get(), appels.panneau());
    s.SetTelephonie(&controle, "Bureau");
    s.pauses = { 0, 0, 0 };
    EXPECT_FALSE(s.RazTotale() || s.RazCles() || s.RazFiches());
    EXPECT_EQ(s.ClesASupprimer(), QStringList { supprimee });
    ASSERT_EQ(s.GroupesCles().size(), 1u);
    EXPECT_EQ(s.GroupesCles()[0].Cles(), QStringList { "0000ABCD" });
    ASSERT_EQ(s.AppartsAEnvoyer().size(), 1u);
    EXPECT_TRUE(s.LanceMAJ());
    // Identification, one call per batch (deletion, key group, records),
    // and the last one; the unit was recognised: no question.
    EXPECT_EQ(appels.n, 5);
    EXPECT_TRUE(prompter.affiches().isEmpty());
    EXPECT_EQ(tables(Tel), attendu(*centrale));
}

namespace {
CliRun remote(const QStringList &args)
{
    return LanceCli(RemoteCommand(), args);
}
} // namespace

// dorvane-cli remote update: the same session on a database file; the
// journal stamped and the file saved only when the unit is up to date.
TEST_F(remote_session_test, CliUpdateStampsTheJournalAndSavesTheDatabase)
{
    auto centrale = uniteSession(9);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte(*centrale, "carte.bin"))));
    CCleVirdel cle;
    cle.SetSerie("0000ABCD");
    centrale->GetAppart(2)->AjouteVirdel(std::move(cle));
    centrale->GetJournal()->Ajout(CAction(OpAjoutCle, "0000ABCD"));
    const QString attenduUnite = attendu(*centrale);
    Residences residences;
    CResidence residence;
    residence.SetNom("R");
    residence.AjouteCentrale(centrale->Clone());
    residences.Ajoute(std::move(residence));
    const QString db = env.file("Base.sgbd");
    ASSERT_TRUE(EcritBase(db, residences).ok);
    const QStringList args { "update", "--db", db, "--residence", "R", "--unit", "Hall", "--modem", "Bureau",
        "--pause-ms", "0", "--data-dir", env.path() };

    // Refusals: nothing is called, nothing written.
    {
        // The program (or another command) holds the data folder.
        SingleInstance programme(env.path());
        ASSERT_TRUE(programme.acquire());
        const QByteArray octets = env.read("Base.sgbd");
        const CliRun r = remote(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.err.contains("progress:")) << qPrintable(r.err);
        EXPECT_EQ(env.read("Base.sgbd"), octets);
    }
    const struct {
        QStringList args;
        int status;
        const char *err;
    } refus[] = {
        { { "update", "--db", db, "--residence", "R", "--unit", "Hall" }, 2, "Usage" },
        { { "update", "--db", db, "--residence", "R", "--unit", "Rien", "--modem", "Bureau" }, 1,
            "no unit named 'Rien'" },
        { { "update", "--db", db, "--residence", "R", "--unit", "Hall", "--modem", "Fax" }, 1, "no modem named 'Fax'" },
        { args + QStringList { "--password", "9999" }, 1, "wrong password" },
    };
    for (const auto &c : refus) {
        SCOPED_TRACE(c.err);
        const QByteArray octets = env.read("Base.sgbd");
        const CliRun r = remote(c.args + QStringList { "--data-dir", env.path() });
        EXPECT_EQ(r.status, c.status);
        if (QByteArray(c.err) == "wrong password")
            EXPECT_TRUE(r.err.contains("Mot de passe incorrect !")) << qPrintable(r.err);
        else
            EXPECT_TRUE(r.err.contains(c.err)) << qPrintable(r.err);
        EXPECT_EQ(env.read("Base.sgbd"), octets);
    }

    const CliRun r = remote(args);
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("progress: Numérotation")) << qPrintable(r.err);
    EXPECT_EQ(tables(Tel), attenduUnite);
    Residences relue;
    ASSERT_TRUE(LitBase(db, relue, { QString(), false }).ok);
    const CJournal *j = relue.ParNom("R")->GetCentrale(1)->GetJournal();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->GetNBOperations(), 0);
    EXPECT_TRUE(r.out.startsWith("id: " + j->GetIDDorvane() + "\n")) << qPrintable(r.out);
    EXPECT_EQ(j->GetNbCle(), 10);
    EXPECT_TRUE(QFile::exists(db + ".bak"));
}
