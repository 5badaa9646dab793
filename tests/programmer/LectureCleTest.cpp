// Key reading P0008 against dorvane-sim: badges laid one after another
// fill a column of keys, duplicates are refused, a replacement is asked
// for and journaled on a telephone-line unit; and the badge content codes.
#include "SimulatorFixture.h"

#include "app/Fenetres.h"
#include "editing/ContenuGrille.h"
#include "editing/GrilleModele.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "programmer/InfoBadge.h"
#include "programmer/ui/ImagesCle.h"
#include "programmer/ui/LectureCleDialog.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "support/Attente.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The port table slot and the COM number written into Dorvane.ini both point at the simulator.
constexpr int Port = 4;

// Builds a badge info block of taille zero bytes, then sets each listed offset to its value. For
// example, info({{24, 0x12}}) is 40 bytes with only byte 24 set.
QByteArray info(std::initializer_list<std::pair<int, int>> octets, int taille = 40)
{
    QByteArray b(taille, '\0');
    for (auto [at, v] : octets)
        b[at] = char(v);
    return b;
}

TEST(programmer_keyreading_test, ContentCodes)
{
    struct Case {
        QByteArray info;
        int code;
    } cases[] = {
        { info({ { 24, 0x0F } }), 0 }, { info({ { 24, 0x12 } }), 4 }, { info({ { 24, 0x12 }, { 25, 0x20 } }), 5 },
        { info({ { 24, 0x12 }, { 25, 0x02 } }), 6 }, { info({ { 24, 0x12 }, { 26, 0x20 } }), 7 },
        { info({ { 24, 0x18 } }), 80 }, { info({ { 24, 0x10 } }), 1 },
        { info({ { 24, 0x10 }, { 7, 31 }, { 6, 255 }, { 5, 128 } }), 2 }, { info({ { 24, 0x10 }, { 5, 128 } }), 3 },
        { info({ { 24, 0x13 } }), -1 }, { QByteArray(26, char(0x12)), -1 }, // too short to tell
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyTypeFromInfo(c.info), c.code) << c.info.toHex().toStdString();

    // Three unit serials in an Ultralight: 0x12345678 (top bit of the last
    // byte cleared), a byte of 240 or more, a low nibble 15.
    const QByteArray ul
        = info({ { 0, 0x78 }, { 1, 0x56 }, { 2, 0x34 }, { 3, 0x92 }, { 4, 0xF5 }, { 5, 0x01 }, { 8, 0x1F } });
    // Ten slots are returned whatever the badge holds, and unused ones are empty strings.
    const QStringList canons = GetCanons(ul);
    ASSERT_EQ(canons.size(), 10);
    EXPECT_EQ(canons[0], "12345678");
    EXPECT_EQ(canons[1], "00000100");
    EXPECT_EQ(canons[2], "00000010");
    EXPECT_EQ(canons[3], "");
    // With type 5 the text names an Ultralight and counts its non-empty canons, three here.
    EXPECT_EQ(TexteContenuBadge(5, true, ul), "Ultra Light (3 canons)");
    EXPECT_EQ(TexteContenuBadge(5, true, QByteArray(40, '\0')), "Ultra Light vierge");
    // When the info read failed, the text reports the error whatever bytes are passed.
    EXPECT_EQ(TexteContenuBadge(2, false, {}), "GetGenInfo : Erreur");
    EXPECT_EQ(TexteContenuBadge(2, true, info({ { 24, 0x12 }, { 25, 0x20 } })), "Clé accès + interphonie (2 noms)");
    EXPECT_EQ(TexteContenuBadge(2, true, info({ { 24, 0x18 } })), "TYPE NON ENCORE TRAITE");

    // Every index has a picture; 11 – 15 a neutral one with the index.
    for (int i = 0; i <= 15; ++i)
        EXPECT_FALSE(DessinCouleur(i).isNull());
    // Index 6 has a name. 13 lies in the neutral range, so its name is just the index.
    EXPECT_EQ(NomCouleur(6), "Noire/Bleue");
    EXPECT_EQ(NomCouleur(13), "13");
}

class LectureCle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        PortTable::setEntry(Port, sim.path());
        // Dorvane.ini maps COM4 to the simulator and turns detection off, so the dialog goes
        // straight to that port.
        env.write(
            "Dorvane.ini", QStringLiteral("[Ports]\nCOM%1=%2\nDetection=NON\n").arg(Port).arg(sim.path()).toUtf8());

        Residences residences;
        residences.Ajoute(CResidence("R"));
        auto centrale = CreeCentrale(3);
        centrale->SetNom("U3");
        // The unit's journal is started before saving, so the replacement in the main test has
        // somewhere to be recorded.
        centrale->InitJournal();
        auto a = centrale->NouvelAppart();
        a->SetNom("A");
        // A gets three keys without a serial. B gets one key holding 0A0B0C0D, which serves as a
        // duplicate and as the key to replace.
        for (int k = 0; k < 3; ++k)
            a->AjouteVirdel(CCleVirdel());
        auto b = centrale->NouvelAppart();
        b->SetNom("B");
        CCleVirdel existante;
        existante.SetSerie("0A0B0C0D");
        b->AjouteVirdel(std::move(existante));
        A = centrale->AjouteAppart(std::move(a));
        B = centrale->AjouteAppart(std::move(b));
        residences.Item(1)->AjouteCentrale(std::move(centrale));
        // The database is written to disk, and the main window loads it from there.
        ASSERT_TRUE(EcritBase(DataFolder::databaseFile(), residences).ok);

        w = std::make_unique<MainWindow>();
        EnregistreFenetres(*w);
        w->show();
        ATTEND_QUE(!w->contexte().premiereActivation, 5000);
        ASSERT_TRUE(w->contexte().choisitResidence("R"));
        ASSERT_TRUE(w->contexte().choisitCentrale("U3"));
        w->contexte().vueGrille = VueCles;
        w->remplitGrille();
        // Four rows: A's three keys followed by B's one.
        ASSERT_EQ(w->grille().nombreLignes(), 4);
        // A and B are fetched again from the unit the window loaded. The earlier pointers belong
        // to the local Residences, which ends with SetUp.
        A = w->contexte().centraleCourante->GetAppart(1);
        B = w->contexte().centraleCourante->GetAppart(2);
    }
    void TearDown() override
    {
        // An open dialog is closed before its main window.
        if (w && w->dialogueOuvert())
            w->dialogueOuvert()->close();
        if (w)
            w->close();
    }

    // The installer's click on a grid row.
    void clique(int ligne)
    {
        // The previous row is kept before the new one is set, as the grid's own selection change
        // needs both.
        ContexteSelection &c = w->contexte();
        c.lignePrec = c.ligneSel;
        c.ligneSel = ligne;
        w->grille().selectionneLigne(c.ligneSel, c.lignePrec);
        // The selection context then follows the clicked row's contents.
        ChoisitDepuisLigne(c, w->grille().ligne(ligne));
    }
    // Opens P0008; its own timer is stopped so that the test polls.
    LectureCleDialog *ouvre()
    {
        w->ouvre("P0008");
        auto *d = qobject_cast<LectureCleDialog *>(w->dialogueOuvert());
        EXPECT_TRUE(d);
        if (!d)
            return nullptr;
        auto *timer = d->findChild<QTimer *>("Timer1");
        // Waits up to ten seconds for the dialog's timer to start, or for the dialog to close. The
        // timer is then stopped so each read happens only on d->tick().
        QDeadlineTimer limite(10000);
        while (w->dialogueOuvert() && !timer->isActive() && !limite.hasExpired())
            QTest::qWait(5);
        timer->stop();
        return d;
    }
    QString message(QWidget *d) { return d->findChild<QLineEdit *>("TxtMessage")->text(); }

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    Simulator sim { env.path() };
    std::unique_ptr<MainWindow> w;
    CAppart *A = nullptr;
    CAppart *B = nullptr;
};

TEST_F(LectureCle, BadgesFillTheColumnDuplicatesAreRefusedAReplacementIsJournaled)
{
    // Row 1 is A's first key, the slot the first badge fills.
    clique(1);
    LectureCleDialog *d = ouvre();
    ASSERT_TRUE(d);
    ContexteSelection &c = w->contexte();

    ASSERT_TRUE(sim("nobadge"));
    d->tick();
    EXPECT_EQ(message(d), "En attente...");

    ASSERT_TRUE(sim("badge 2 11111111 colour 46"));
    d->tick();
    EXPECT_EQ(A->GetCle(1)->GetSerie(), "11111111");
    // Colour 46 and badge type 2 are stored as colour 0 and key type 0.
    EXPECT_EQ(A->GetCle(1)->GetCouleur(), 0);
    EXPECT_EQ(A->GetCle(1)->GetTypeCle(), 0);
    EXPECT_EQ(d->findChild<QLineEdit *>("txtserie")->text(), "11111111");
    EXPECT_TRUE(w->grille().ligne(1).contains("11111111"));
    // After a key is read, the selection moves to the next row, and that row turns yellow.
    EXPECT_EQ(c.ligneSel, 2);
    EXPECT_EQ(w->grille().couleur(2), GrilleModele::Couleur::Jaune);

    // Left on the programmer, then a badge of another key of the unit.
    d->tick();
    EXPECT_EQ(message(d), "Cette clé est déjà enrégistrée");
    ASSERT_TRUE(sim("badge 2 0A0B0C0D"));
    d->tick();
    EXPECT_EQ(message(d), "Cette clé est déjà enrégistrée");
    EXPECT_EQ(c.ligneSel, 2);
    // The refused badge is not stored, and the selection does not advance.
    EXPECT_TRUE(A->GetCle(2)->GetSerie().isEmpty());

    ASSERT_TRUE(sim("badge 4 22222222 colour 67")); // a remote control, black
    d->tick();
    EXPECT_EQ(A->GetCle(2)->GetSerie(), "22222222");
    EXPECT_EQ(A->GetCle(2)->GetCouleur(), 0);
    // Badge type 4 is stored with key type 1.
    EXPECT_EQ(A->GetCle(2)->GetTypeCle(), 1);

    ASSERT_TRUE(sim("badge 5 44444444"));
    d->tick();
    EXPECT_EQ(message(d), "Ultra Light vierge");
    // The badge is stored even though its message reports an empty Ultralight, and the selection
    // reaches row 4, B's key.
    EXPECT_EQ(A->GetCle(3)->GetSerie(), "44444444");
    EXPECT_EQ(c.ligneSel, 4);

    // The last row's key has a serial: No leaves it and stays open, Yes
    // replaces it, journals the change and closes after the last row.
    ASSERT_TRUE(sim("badge 2 33333333"));
    prompter.repondra(Prompter::Reponse::Non);
    d->tick();
    EXPECT_EQ(prompter.dernier(), "Voulez-vous remplacer la clé existante par la nouvelle clé !");
    EXPECT_EQ(B->GetCle(1)->GetSerie(), "0A0B0C0D");
    ASSERT_TRUE(w->dialogueOuvert());
    EXPECT_EQ(c.ligneSel, 4);
    prompter.repondra(Prompter::Reponse::Oui);
    d->tick();
    EXPECT_EQ(B->GetCle(1)->GetSerie(), "33333333");
    ATTEND_QUE(!w->dialogueOuvert() && w->isEnabled(), 5000);

    const CJournal *journal = w->contexte().centraleCourante->GetJournal();
    ASSERT_TRUE(journal);
    QStringList ops;
    for (const CAction &op : journal->Operations())
        ops << QString("%1 %2").arg(op.GetNumOp()).arg(op.GetIdent());
    // Each new key is journaled with operation 1. The accepted replacement adds operation 3 with
    // the old serial, then operation 1 with the new one. The refused answer left no entry.
    EXPECT_EQ(ops, QStringList({ "1 11111111", "1 22222222", "1 44444444", "3 0A0B0C0D", "1 33333333" }));
}

TEST_F(LectureCle, NoProgrammerClosesTheDialog)
{
    // With the programmer switched off, the dialog closes on its own, and the window is enabled
    // again within twenty seconds.
    ASSERT_TRUE(sim("programmer off"));
    clique(1);
    w->ouvre("P0008");
    ATTEND_QUE(!w->dialogueOuvert() && w->isEnabled(), 20000);
    EXPECT_TRUE(prompter.dernier().startsWith("Le programmateur n'a pas été trouvé !!!"));
}
} // namespace
