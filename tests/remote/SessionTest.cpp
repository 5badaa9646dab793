// The remote update session end to end: dorvane-sim plays the voice modem
// and the telephone-line units; each session ends with the updated unit's
// tables equal to those of a unit loaded from a card of the database.
#include "programmer/SimulatorFixture.h"

#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CPlatine.h"
#include "remote/ControleTAPI.h"
#include "remote/MajRTC.h"
#include "startup/Parametres.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
const char Tel[] = "0123456789";
const char TelReference[] = "0987654321";

std::unique_ptr<CCentrale> uniteRTC(int cles)
{
    auto centrale = CreeCentrale(CodeProRTC);
    centrale->SetNom("Hall");
    centrale->SetMotdepasse("1234");
    centrale->SetNumTel(Tel);
    for (int a = 0; a < 3; ++a) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(QStringLiteral("A%1").arg(a));
        appart->SetNumCombine(QStringLiteral("00%1").arg(10 + a));
        appart->SetNumtel(QStringLiteral("04123456%1").arg(10 + a));
        CAppart *aj = centrale->AjouteAppart(std::move(appart));
        for (int k = a; k < cles; k += 3) {
            CCleVirdel cle;
            cle.SetSerie(QStringLiteral("%1").arg(0x1000 + k, 8, 16, QLatin1Char('0')).toUpper());
            if (k % 5 == 4)
                cle.SetSemaine("LMMJV--");
            aj->AjouteVirdel(std::move(cle));
        }
        CPlatineCom p;
        p.SetNom(QStringLiteral("NOM%1").arg(a));
        p.SetId("1");
        p.SetNumAppel("12");
        aj->AjoutePlatine(p);
    }
    return centrale;
}

class remote_session_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        env.write("Dorvane.ini",
                  QStringLiteral("[System]\nUseTimeOutFacteur=0.05\nUseApiWindows=NON\n[Ports]\nCOM5=%1\n"
                                 "Detection=NON\n[Modems]\nBureau=COM5\n")
                      .arg(sim.path())
                      .toUtf8());
        Parametres().facteurTimeOut = 0.05f;
    }

    // The card of the unit as the programmer writes it (stamps the journal).
    QString carte(CCentrale &centrale, const QString &nom)
    {
        QByteArray image(ImageCarte::TailleImage, '\0');
        const ImageConstruite c = GenereImageRTC(centrale, image, QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20)));
        EXPECT_EQ(c.resultat, ResultatImage::Ok);
        QByteArray entete(ImageCarte::TailleEntete, '\0');
        PrepareEntete(entete);
        QByteArray octets = entete + QByteArray(2112 - entete.size(), '\0') + image.left(45936);
        octets.resize(64152, char(0xFF));
        env.write(nom, octets);
        return env.file(nom);
    }

    // The unit's tables without its identifier line.
    QString tables(const QString &tel)
    {
        const QString file = env.file("unit.txt");
        if (!sim("dump " + file + " tel " + tel))
            return {};
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lignes = QString::fromUtf8(f.readAll()).split('\n');
        lignes.removeFirst();
        return lignes.join('\n');
    }

    // What the database says: a unit at another number loaded from its card.
    QString attendu(const CCentrale &centrale)
    {
        auto copie = centrale.Clone();
        EXPECT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(TelReference, carte(*copie, "reference.bin"))));
        return tables(TelReference);
    }

    void prepare(CMAJRTC &s, CCentrale &centrale)
    {
        s.Init(&centrale);
        s.SetTelephonie(&controle, "Bureau");
        s.pauses = {0, 0, 0};
    }

    TestEnvironment env;
    IsolatedPortTable table;
    Simulator sim{env.path(), {"--modem"}};
    ControleTAPI controle;
};
} // namespace

TEST_F(remote_session_test, JournalUpdateSendsThePendingChanges)
{
    auto centrale = uniteRTC(40);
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

TEST_F(remote_session_test, UnitWithoutJournalGetsATotalUpdate)
{
    auto centrale = uniteRTC(31 * 3);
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
    auto centrale = uniteRTC(3);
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
    auto centrale = uniteRTC(6);
    ASSERT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte(*centrale, "carte.bin"))));
    // Three key groups pending (three kinds of rights).
    CJournal *j = centrale->GetJournal();
    const char *semaines[] = {"LMMJVSD", "L------", "-M-----"};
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
    auto autre = uniteRTC(6);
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
    t.pauses = {0, 0, 0};
    ASSERT_EQ(t.GroupesCles().size(), 3u);
    EXPECT_FALSE(t.LanceMAJ());
    EXPECT_EQ(t.EtatGroupes().index, 2);
    EXPECT_FALSE(t.EtatGroupes().fini);
    EXPECT_TRUE(t.LanceMAJ());
    EXPECT_TRUE(t.EtatGroupes().fini);
    EXPECT_EQ(tables(tel2), attendu(*autre));
}
