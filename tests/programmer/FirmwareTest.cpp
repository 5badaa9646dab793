// The start-up check's firmware rewrite from prog.prg, against dorvane-sim.
#include "SimulatorFixture.h"

#include "programmer/SerialControl.h"
#include "programmer/VerifieProgrammateur.h"

#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "startup/UserSettings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// The simulator's serial path is put in this slot of the port table, and the slot number is saved
// as "ProgPort", so the start-up check opens the simulator.
constexpr int Port = 4;

// Builds a firmware image of the given size where every byte is 0x3C. The two bytes at offsets
// 114684 and 114685 carry the major and minor version. A size below 114686 has no room for them
// and keeps only filler. For example, image(114688, 81, 10) is read back as version "81.10".
QByteArray image(qsizetype size, quint8 major, quint8 minor)
{
    QByteArray bytes(size, char(0x3C));
    if (size >= 114686) {
        bytes[114684] = char(major);
        bytes[114685] = char(minor);
    }
    return bytes;
}

TEST(FirmwareDecision, NewerImagesAtLeastV8108OrAProgrammerWithoutFirmware)
{
    struct Case {
        const char *image, *programmer;
        bool update;
    };
    // Read across the cases: an image of V81.07 does not replace 81.06, while V81.08 replaces
    // 81.07, so only images from V81.08 upward are offered. A programmer reporting 255.255 gets
    // any image, and an empty or "(non disponible)" image still updates it.
    const Case cases[] = {
        { "V81.10", "81.08", true }, { "V81.10", "81.10", false }, { "V81.08", "81.07", true },
        { "V81.07", "81.06", false }, { "V81.10", "", true }, { "", "81.00", false }, { "", "255.255", true },
        { "(non disponible)", "81.00", false }, { "(non disponible)", "255.255", true },
        { "V82.00", "9.00", false }, // plain text: "V9.00" sorts above
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirmwareAMettreAJour(c.image, c.programmer), c.update) << c.image << " / " << c.programmer;
}

class StartupFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test needs a running simulator. The error string says why it failed to start.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        Parametres().modeLiaison = 1;
        Parametres().facteurTimeOut = 0.25f;
        PortTable::setEntry(Port, sim.path());
        UserSettings::set("ProgPort", QString::number(Port));
        // Resets the shared exchange state so byte counters left by an earlier test do not leak
        // into the checks of octetsFaits.
        EtatCom() = EtatCommunication {};
    }
    void TearDown() override { EtatCom() = EtatCommunication {}; }

    // Runs one start-up check on a fresh SerialControl. The port is closed afterwards whatever the
    // result, so the next check in the same test can open it again.
    bool check()
    {
        SerialControl control;
        const bool found = VerifieProgrammateurControle(control);
        ClosePort(control);
        return found;
    }
    // Asks the simulator for its status and returns the word after "version". The result is empty
    // when that word is missing or comes last.
    QString simVersion()
    {
        QString answer;
        sim.process.command("status", &answer);
        const QStringList words = answer.split(u' ');
        const qsizetype at = words.indexOf("version");
        return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
    }

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    Simulator sim { env.path() };
};

TEST_F(StartupFirmwareTest, WithoutAnImageOnlyAnOldProgrammerIsWarnedAbout)
{
    struct Case {
        const char *scenario;
        const char *version;
        bool warned;
    };
    const Case cases[] = {
        { "version 81.06", "81.06", true },
        { "fault drop 15 cmd 1", "", true }, // no answer to any version request
        { "version 81.07", "81.07", false },
        { "version 81.10", "81.10", false },
    };
    // Every case clears the faults and sets 81.07 before its own scenario. A drop fault or version
    // left by the previous case therefore cannot carry over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        prompter.efface();
        ASSERT_TRUE(sim("fault clear"));
        ASSERT_TRUE(sim("version 81.07"));
        ASSERT_TRUE(sim(c.scenario));
        EXPECT_TRUE(check());
        EXPECT_EQ(Parametres().versionProg, c.version);
        // With no prog.prg the threshold shows plainly: 81.06 and a programmer that never answers
        // are warned about, while 81.07 and 81.10 are not.
        ASSERT_EQ(prompter.affiches().size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(prompter.dernier(),
                "Votre programmateur n'a pas pu être mis à jour.\r\n"
                "Certaines fonctions du logiciel ne pourront pas être utilisées !\r\n"
                "Veuillez contacter votre revendeur !");
            EXPECT_EQ(prompter.affiches().first().icone, Prompter::Icone::Avertissement);
        }
        EXPECT_FALSE(FinProgrammeDemandee());
    }
}

TEST_F(StartupFirmwareTest, ANewerImageIsWrittenAndItsVersionTakesEffect)
{
    // The 114688-byte image is the whole size the counters below expect. Its version bytes say
    // 81.10.
    env.write("prog.prg", image(114688, 81, 10));
    struct Case {
        const char *programmer;
        bool update;
    };
    const Case cases[] = { { "81.08", true }, { "81.10", false }, { "255.255", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.programmer);
        prompter.efface();
        // Cleared per case, so octetsFaits counts only this case's write.
        EtatCom() = EtatCommunication {};
        ASSERT_TRUE(sim(QStringLiteral("version %1").arg(c.programmer)));
        EXPECT_TRUE(check());
        EXPECT_FALSE(FinProgrammeDemandee());
        if (!c.update) {
            EXPECT_TRUE(prompter.affiches().isEmpty());
            EXPECT_EQ(Parametres().versionProg, c.programmer);
            continue;
        }
        ASSERT_EQ(prompter.affiches().size(), 1);
        EXPECT_EQ(prompter.dernier(),
            "Votre programmateur va être mis à jour.\r\n"
            "Cette opération peut prendre quelques minutes.");
        EXPECT_EQ(prompter.affiches().first().icone, Prompter::Icone::Information);
        EXPECT_EQ(Parametres().versionProg, "81.10");
        EXPECT_EQ(simVersion(), "81.10");
        // All 114688 bytes were sent, equal to the image size, and the state is left on writing.
        EXPECT_EQ(EtatCom().octetsFaits, 114688);
        EXPECT_EQ(EtatCom().octetsTotal, 114688);
        EXPECT_EQ(EtatCom().etat, EtatEchange::Ecriture);
    }
}

TEST_F(StartupFirmwareTest, ACutImageIsNeverWritten)
{
    // Both sizes are shorter than 114688. At 114686 the version bytes 81.20 are readable and
    // newer, yet the image is still refused and the warning is shown instead.
    for (qsizetype size : { 1000, 114686 }) {
        SCOPED_TRACE(size);
        prompter.efface();
        env.write("prog.prg", image(size, 81, 20));
        ASSERT_TRUE(sim("version 255.255"));
        EXPECT_TRUE(check());
        EXPECT_EQ(Parametres().versionProg, "255.255");
        EXPECT_EQ(simVersion(), "255.255");
        EXPECT_EQ(EtatCom().octetsFaits, 0);
        ASSERT_EQ(prompter.affiches().size(), 1);
        EXPECT_TRUE(prompter.dernier().startsWith("Votre programmateur n'a pas pu être mis à jour."));
    }
    // Not newer and cut: nothing at all.
    prompter.efface();
    // At 1000 bytes no version bytes are written. Unlike the case with no image at all, 81.06 then
    // draws no warning.
    env.write("prog.prg", image(1000, 0, 0));
    ASSERT_TRUE(sim("version 81.06"));
    EXPECT_TRUE(check());
    EXPECT_TRUE(prompter.affiches().isEmpty());
}

TEST_F(StartupFirmwareTest, AWriteFailingMidwayEndsTheProgram)
{
    env.write("prog.prg", image(114688, 81, 10));
    ASSERT_TRUE(sim("version 81.08"));
    ASSERT_TRUE(sim("fault drop cmd 4")); // no answer to the end of area 1
    EXPECT_TRUE(check());
    EXPECT_TRUE(FinProgrammeDemandee());
    // Two prompts are shown: the update notice first, then the communication error.
    ASSERT_EQ(prompter.affiches().size(), 2);
    EXPECT_EQ(prompter.dernier(), "Erreur de communication !");
    EXPECT_EQ(prompter.affiches().last().icone, Prompter::Icone::Erreur);
    // The reported version stays the one read before the failed write.
    EXPECT_EQ(Parametres().versionProg, "81.08");
    // The programmer is left without firmware; the next start tries again.
    EXPECT_EQ(simVersion(), "255.255");
    prompter.efface();
    // The next check sees 255.255, takes the image again and completes without ending the program.
    EXPECT_TRUE(check());
    EXPECT_FALSE(FinProgrammeDemandee());
    EXPECT_EQ(Parametres().versionProg, "81.10");
    EXPECT_EQ(simVersion(), "81.10");
}
} // namespace
