// dorvane-cli events: a backup-card dump, and the programmer's card or the
// portable terminal through the simulator.
#include "SimulatorFixture.h"

#include "BackupCardImage.h"
#include "EventRing.h"

#include "app/cli/EventsCommand.h"
#include "demo/DemoInstallation.h"
#include "programmer/SerialControl.h"
#include "support/LanceCli.h"
#include "support/TestEnvironment.h"
#include "update/LiaisonCarte.h"

#include <gtest/gtest.h>

namespace {
// The command's lines, without the empty ones.
struct Lignes {
    int status = -1;
    QStringList out;
    QString err;
};

Lignes events(const QStringList &args)
{
    const CliRun run = LanceCli(EventsCommand(), args);
    // Splitting with SkipEmptyParts drops blank lines, so the line counts asserted below count
    // only non-empty output lines. The error text is kept whole so that it can be printed on
    // failure and matched by its start.
    return { run.status, run.out.split(u'\n', Qt::SkipEmptyParts), run.err };
}
} // namespace

TEST(EventsCommand, DumpWithAndWithoutTheUnit)
{
    TestEnvironment env;
    QString erreur;
    ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur));
    // The image carries unit 71A1B2C2, which the demo installation prepared above knows as Les
    // Tilleuls, Hall B, as the first line checked below shows.
    QByteArray carte = BackupCardImage("71A1B2C2");
    AddCardEvents(carte, 5, { "DF10116C" });
    env.write("carte.bin", carte);

    Lignes run = events({ "--dump", env.file("carte.bin"), "--data-dir", env.path() });
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    ASSERT_EQ(run.out.size(), 9);
    EXPECT_EQ(run.out[0], "unit: 71A1B2C2\tLes Tilleuls\tHall B");
    EXPECT_EQ(run.out[1], QString::fromUtf8("0A1B2C3D\t03/07/21 14:05\tEvènement n°2 inconnu du logiciel\t2"));
    // An event without a key shows " <Aucun>" in the key column. An event number the program does
    // not know is named by its number.
    EXPECT_EQ(run.out[3], " <Aucun>\t04/07/21 09:00\tEvènement n°10 inconnu du logiciel\t10");
    EXPECT_TRUE(
        run.out[4].startsWith("DF10116C\t") || run.out[4].startsWith(" <Aucun>") || run.out[4].startsWith("Vigik 0x"));

    // A --db path that does not exist still gives status 0, but the residence and unit name both
    // fall back to "Inconnue du logiciel".
    run = events({ "--dump", env.file("carte.bin"), "--db", env.file("absent.sgbd"), "--data-dir", env.path() });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.value(0), "unit: 71A1B2C2\tInconnue du logiciel\tInconnue du logiciel");

    // Three refused images: a blank one filled with 0xFF, a valid backup of another unit, and a
    // short run of 0x55 bytes. Each is expected to give its own message.
    const struct {
        QByteArray carte;
        const char *message;
    } refus[] = {
        { QByteArray(64152, char(0xFF)), "Les données lues proviennent d'une centrale neuve !" },
        { BackupCardImage("71000011"), "Les données lues ne proviennent pas d'une centrale Virdel Pro !" },
        { QByteArray(100, char(0x55)), "Erreur au cours de la lecture de la carte flash !" },
    };
    for (const auto &r : refus) {
        env.write("refus.bin", r.carte);
        run = events({ "--dump", env.file("refus.bin"), "--data-dir", env.path() });
        // A refused card gives status 1, nothing on stdout, and an error that starts with the
        // case's message.
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(r.message))) << qPrintable(run.err);
    }
    // Status 2 is a usage error: --dump without its file, or --dump together with --port.
    EXPECT_EQ(events({ "--dump" }).status, 2);
    EXPECT_EQ(events({ "--dump", "a", "--port", "COM1" }).status, 2);
}

TEST(EventsCommand, ThroughTheProgrammer)
{
    TestEnvironment env;
    IsolatedPortTable table;
    Simulator sim(env.path());
    ASSERT_TRUE(sim.started) << qPrintable(sim.error());
    // The settings are written once the simulator runs, since they need its path to map COM3 to
    // it. No demo installation is prepared here, so the unit stays unknown to the software.
    env.write("Dorvane.ini", QStringLiteral("[Ports]\nCOM3=%1\nDetection=NON\n").arg(sim.path()).toUtf8());
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    ASSERT_TRUE(sim("events 20 keys DF10116C"));
    Lignes run = events({ "--port", "COM3", "--data-dir", env.path() });
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.size(), 24);
    EXPECT_EQ(run.out.value(0), "unit: 71A1B2C2\tInconnue du logiciel\tInconnue du logiciel");

    // No terminal: the viewer's question is answered No.
    run = events({ "--port", "COM3", "--terminal", "--data-dir", env.path() });
    // Before the simulator announces a terminal, --terminal fails with status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("Le Terminal Portatif n'a pas été détecté !")));

    ASSERT_TRUE(sim("terminal 71A1B2C2"));
    ASSERT_TRUE(sim("events 12 terminal"));
    run = events({ "--port", "COM3", "--terminal", "--data-dir", env.path() });
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.size(), 13);
}

TEST(TerminalSimule, AnswersOnlyAt115200Bauds)
{
    TestEnvironment env;
    IsolatedPortTable table;
    Simulator sim(env.path());
    ASSERT_TRUE(sim.started) << qPrintable(sim.error());
    ASSERT_TRUE(sim("terminal 71A1B2C2"));
    // Puts the simulator at port entry 3, so that OpenPort(0, 3, ...) below opens it.
    PortTable::setEntry(3, sim.path());
    for (const char *reglage : { "19200,N,8,1", "115200,N,8,1" }) {
        SerialControl control;
        control.settings = QString::fromLatin1(reglage);
        ASSERT_EQ(OpenPort(0, 3, control), 0);
        QString code = QStringLiteral("7394");
        // The link must come up (0) exactly when the port runs at 115200. So the 19200 setting
        // must fail and the 115200 one must succeed.
        EXPECT_EQ(InitLiaison(control, 1.0, 4, 251, code) == 0, control.baudRate() == 115200) << reglage;
        ClosePort(control);
    }
}

// With another access code in the settings (the simulated programmer, its
// cards and the terminal answer to that one only), both event readers send
// it.
TEST(EventsCommand, ThroughTheProgrammerWithAnotherAccessCode)
{
    TestEnvironment env;
    IsolatedPortTable table;
    // Written before the simulator starts, so that it takes access code 4815. It is then rewritten
    // with the port mapping, keeping the same code.
    env.write("Dorvane.ini", "[Device]\nAccessCode=4815\n");
    Simulator sim(env.path());
    ASSERT_TRUE(sim.started) << qPrintable(sim.error());
    env.write("Dorvane.ini",
        QStringLiteral("[Ports]\nCOM3=%1\nDetection=NON\n[Device]\nAccessCode=4815\n").arg(sim.path()).toUtf8());
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 00A1B2C2"));
    ASSERT_TRUE(sim("events 20 keys DF10116C"));
    ASSERT_TRUE(sim("terminal 00A1B2C2"));
    ASSERT_TRUE(sim("events 12 terminal"));
    const struct {
        QStringList args;
        int lignes;
    } cas[] = {
        { {}, 24 },
        { { "--terminal" }, 13 },
    };
    // Both the card reader and the terminal reader must reach the same line counts as with the
    // default code.
    for (const auto &c : cas) {
        // Names the case's extra arguments in any failure message inside the loop.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Lignes run = events(QStringList { "--port", "COM3", "--data-dir", env.path() } + c.args);
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_EQ(run.out.size(), c.lignes);
    }
}
