// Demo mode: the sample installation's telephone-line unit answers behind
// the demo's simulated modem, holding what the sample's journal says it
// received, so the modem update sends only the pending changes.
#include "programmer/SimulatorFixture.h"

#include "demo/DemoInstallation.h"
#include "demo/DemoModem.h"
#include "model/CCentrale.h"
#include "model/CJournal.h"
#include "model/CResidence.h"
#include "remote/ControleTAPI.h"
#include "remote/MajRTC.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"

#include <gtest/gtest.h>

namespace {
CCentrale *uniteRTC(Residences &installation)
{
    for (const auto &residence : installation)
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i)
            if (residence->GetCentrale(i)->GetCentrale() == CodeProRTC)
                return residence->GetCentrale(i);
    return nullptr;
}
} // namespace

TEST(remote_demo_test, SampleJournalCarriesTheStampOfTheUnitsLastUpdate)
{
    TestEnvironment env;
    Residences installation = InstallationDemo();
    CCentrale *rue = uniteRTC(installation);
    ASSERT_TRUE(rue && rue->GetJournal());
    const auto avant = CentraleRTCDemoAvant();
    ASSERT_TRUE(avant);
    const auto tampon = TamponCentrale(*avant, GenereIDDorvane(MomentDerniereMajDemo()));
    ASSERT_TRUE(tampon);
    const CJournal &j = *rue->GetJournal();
    EXPECT_EQ(j.GetIDDorvane(), QString::number(tampon->id));
    EXPECT_EQ(j.GetNbCle(), tampon->nbCles);
    EXPECT_EQ(j.GetCRCCle(), tampon->crcCles);
    EXPECT_EQ(j.GetNbFiche(), tampon->nbFiches);
    EXPECT_EQ(j.GetCRCFiche(), tampon->crcFiches);
    EXPECT_GT(j.GetNBOperations(), 0);
}

TEST(remote_demo_test, DemoModemReachesTheUnitAndTheJournalUpdateGoesThrough)
{
    TestEnvironment env;
    IsolatedPortTable table;
    Parametres().facteurTimeOut = 0.05f;
    DemoModem demo;
    ASSERT_TRUE(demo.start(DORVANE_BINARY_DIR "/bin", 0)) << qPrintable(demo.error());
    EXPECT_EQ(demo.port(), 1);
    EXPECT_TRUE(ListeModems().contains(demo.modem())) << qPrintable(ListeModems().join(", "));

    Residences installation = InstallationDemo();
    CCentrale *rue = uniteRTC(installation);
    ASSERT_TRUE(rue);
    ControleTAPI controle;
    ScriptedPrompter prompter;
    CMAJRTC s;
    s.Init(rue);
    s.SetTelephonie(&controle, demo.modem());
    s.pauses = { 0, 0, 0 };
    EXPECT_FALSE(s.RazTotale());
    ASSERT_TRUE(s.LanceMAJ());
    // The unit was recognised (no question, nothing resent but the
    // journal's changes) and now holds as many keys and records as the
    // database.
    EXPECT_TRUE(prompter.affiches().isEmpty()) << qPrintable(prompter.dernier());
    qint32 cles = 0, fiches = 0;
    for (qint32 a = 1; a <= rue->GetNbAppart(); ++a) {
        cles += rue->GetAppart(a)->GetNbCle();
        fiches += rue->GetAppart(a)->GetNbPlatine();
    }
    EXPECT_EQ(s.GetNbCle(), cles);
    EXPECT_EQ(s.GetNbFiche(), fiches);
}
