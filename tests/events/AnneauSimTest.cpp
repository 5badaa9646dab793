// The simulator's event rings: events added in place to a backup card and
// to the portable terminal read back through the program's decoding, in
// time order, wrapped; the demo scenario names a unit of the demo data.
#include "BackupCardImage.h"
#include "EventRing.h"
#include "Scenario.h"

#include "demo/DemoInstallation.h"
#include "events/Evenements.h"
#include "events/LectureEvenements.h"
#include "model/CResidence.h"
#include "programmer/Crc8.h"
#include "programmer/DeviceSecrets.h"
#include "transfer/LectureSauvegarde.h"

#include <gtest/gtest.h>

using namespace ZoneEvenements;

namespace {
void chronologique(const QList<Evenement> &liste)
{
    for (int i = 1; i < liste.size(); ++i)
        ASSERT_LT(liste[i - 1].tri, liste[i].tri) << i << " " << qPrintable(liste[i].date);
}
} // namespace

TEST(AnneauSim, CardEventsFollowTheRingAndItsHeader)
{
    QByteArray carte = BackupCardImage("71A1B2C2");
    ASSERT_EQ(LitEvenementsDump(carte).evenements.size(), 3);
    AddCardEvents(carte, 10, { "DF10116C", "5CA68335" });
    EXPECT_EQ(quint8(carte[31]), Crc8Range(carte, 0, 31));
    ReleveEvenements r = LitEvenementsDump(carte);
    ASSERT_EQ(r.issue, IssueLecture::Ok);
    EXPECT_EQ(r.serie, "71A1B2C2");
    ASSERT_EQ(r.evenements.size(), 13);
    chronologique(r.evenements);
    // The end mark lies in the newest record.
    EXPECT_EQ(BornesCarte(carte).fin / TailleRecord, 12);

    // Past the end of the ring: the oldest go, the first record follows the
    // newest.
    AddCardEvents(carte, 2100, { "DF10116C" }, 5);
    const BornesAnneau b = BornesCarte(carte);
    EXPECT_EQ(b.fin / TailleRecord, b.premier / TailleRecord - 1);
    r = LitEvenementsDump(carte);
    ASSERT_EQ(r.evenements.size(), 2000);
    chronologique(r.evenements);
    EXPECT_EQ(quint8(carte[31]), Crc8Range(carte, 0, 31));
}

// A header whose end mark falls on the first byte of a record names that
// record as the newest: new events go after it, and every event reads back.
TEST(AnneauSim, EventsGoAfterTheRecordThatHoldsTheEndMark)
{
    for (int octet : { 0, 4, 7 }) {
        SCOPED_TRACE(octet);
        QByteArray carte = BackupCardImage("00A1B2C2");
        const int finMarque = 2 * TailleRecord + octet; // in the third, newest record
        carte[16] = char((CarteBaseMarqueFin + finMarque) & 0xFF);
        carte[17] = char((CarteBaseMarqueFin + finMarque) >> 8);
        ASSERT_EQ(LitEvenementsDump(carte).evenements.size(), 3);
        AddCardEvents(carte, 4, { "DF10116C" });
        const ReleveEvenements r = LitEvenementsDump(carte);
        ASSERT_EQ(r.evenements.size(), 7);
        chronologique(r.evenements);
        EXPECT_EQ(BornesCarte(carte).fin / TailleRecord, 6);
    }
}

TEST(AnneauSim, TerminalEventsWrapOverItsSlots)
{
    QByteArray memoire = TerminalMemory("71A1B2C2");
    EXPECT_EQ(SerieTerminal(memoire), "71A1B2C2");
    AddTerminalEvents(memoire, 350, { "DF10116C" });
    QList<Evenement> liste
        = ListeEvenements(DecodeAnneau(memoire.mid(TerminalDebut, TerminalTaille), BornesTerminal()));
    ASSERT_EQ(liste.size(), 350);
    chronologique(liste);
    AddTerminalEvents(memoire, 100, { "DF10116C" });
    liste = ListeEvenements(DecodeAnneau(memoire.mid(TerminalDebut, TerminalTaille), BornesTerminal()));
    ASSERT_EQ(liste.size(), 400);
    // Slots 0 – 49 now hold the newest fifty.
    chronologique(liste.mid(50));
    chronologique(liste.mid(0, 50));
    EXPECT_GT(liste[0].tri, liste[399].tri);
}

TEST(AnneauSim, ScenarioLines)
{
    SimState state(DefaultSecrets());
    EXPECT_FALSE(ApplyScenarioLine("events 5", state).ok); // nothing to fill
    EXPECT_TRUE(ApplyScenarioLine("terminal 71A1B2C2", state).ok);
    EXPECT_TRUE(ApplyScenarioLine("events 5", state).ok);
    EXPECT_FALSE(ApplyScenarioLine("events 5 card", state).ok);
    EXPECT_FALSE(ApplyScenarioLine("events 5 keys XYZ", state).ok);
    EXPECT_TRUE(ApplyScenarioLine("card backup 5E6F7081 unit 71A1B2C2", state).ok);
    EXPECT_TRUE(ApplyScenarioLine("events 7 keys DF10116C,5CA68335", state).ok);
    EXPECT_EQ(LitEvenementsDump(state.programmer->card()->memory.left(CarteFin)).evenements.size(), 10);
    EXPECT_TRUE(ApplyScenarioLine("events 2 terminal", state).ok);
    EXPECT_EQ(
        ListeEvenements(DecodeAnneau(state.terminal->memory().mid(TerminalDebut, TerminalTaille), BornesTerminal()))
            .size(),
        7);
    EXPECT_TRUE(ApplyScenarioLine("noterminal", state).ok);
    EXPECT_FALSE(ApplyScenarioLine("events 2 terminal", state).ok);
}

TEST(AnneauSim, DemoScenarioCardServesEveryCardWindow)
{
    SimState state(DefaultSecrets());
    for (const QString &ligne : DemoScenario().split(u'\n'))
        ASSERT_TRUE(ApplyScenarioLine(ligne, state).ok) << qPrintable(ligne);
    const ReleveEvenements r = LitEvenementsDump(state.programmer->card()->memory.left(CarteFin));
    ASSERT_EQ(r.issue, IssueLecture::Ok);
    const Residences demo = InstallationDemo();
    const CentraleTrouvee unite = TrouveCentrale(demo, r.serie);
    ASSERT_TRUE(unite.centrale) << qPrintable(r.serie);
    int trouvees = 0;
    for (const Evenement &e : r.evenements)
        trouvees += TrouveCle(*unite.centrale, e.cle).cle ? 1 : 0;
    EXPECT_GT(trouvees, 100);
    EXPECT_EQ(SerieTerminal(state.terminal->memory()), r.serie);
    // The card import (P0016) takes the same card: a backup of a kind it reads.
    EXPECT_EQ(VerifieEnteteSauvegarde(state.programmer->card()->memory.left(132)), EtatEnteteSauvegarde::Valide);
}
