// dorvane-cli prog info against the simulator.
#include "SimulatorFixture.h"

#include "app/cli/ProgCommand.h"

#include "support/LanceCli.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Runs the info subcommand through LanceCli with only a data folder, so everything the command
// knows about ports comes from the Dorvane.ini written into that folder.
CliRun progInfo(const QString &dataDir)
{
    return LanceCli(ProgCommand(), { "info", "--data-dir", dataDir });
}
} // namespace

TEST(ProgInfo, TellsPortVersionBadgeAndCard)
{
    TestEnvironment env;
    IsolatedPortTable table;
    Simulator sim(env.path());
    ASSERT_TRUE(sim.started) << qPrintable(sim.error());
    // Both values of UseApiWindows must give the same output, so the expected text below is
    // checked once for each mode.
    for (const char *mode : { "NON", "OUI" }) {
        SCOPED_TRACE(mode);
        // The only port entry is COM3, pointing at the simulator's pseudo-terminal, and detection
        // is off here as well as in the isolated table. As a result, the port line must read COM3.
        env.write("Dorvane.ini",
            QStringLiteral("[System]\nUseApiWindows=%1\n[Ports]\nCOM3=%2\nDetection=NON\n")
                .arg(mode, sim.path())
                .toUtf8());
        // Each scenario line must be accepted before the query; a refused line already fails the
        // test inside Simulator::operator().
        ASSERT_TRUE(sim("badge 4 11223344 colour 67"));
        ASSERT_TRUE(sim("card backup 5E6F7081"));
        CliRun run = progInfo(env.path());
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        // The backup line appears only after the backup card was inserted; the second expectation
        // below has no such line.
        EXPECT_EQ(run.out,
            "port: COM3\nversion: 81.07\nbadge: 4 11223344 T-11223344 0\ncard: 13 5E6F7081\n"
            "backup: present\n");

        // The same simulator and ini are reused for a second state: no badge, and the card turned
        // over. The output then loses its badge details and its backup line.
        ASSERT_TRUE(sim("nobadge"));
        ASSERT_TRUE(sim("card upsidedown"));
        run = progInfo(env.path());
        EXPECT_EQ(run.out, "port: COM3\nversion: 81.07\nbadge: none\ncard: upside down\n");
    }
}

TEST(ProgInfo, NoProgrammerGivesStatusOneAndTheReason)
{
    TestEnvironment env;
    IsolatedPortTable table;
    SilentPty silent;
    // The only port is a pseudo-terminal on which nothing answers, and UseTimeOutFacteur=0.25
    // shortens the waits so the failure arrives quickly.
    env.write("Dorvane.ini",
        QStringLiteral("[System]\nUseTimeOutFacteur=0.25\n[Ports]\nCOM2=%1\nDetection=NON\n")
            .arg(silent.path())
            .toUtf8());
    const CliRun run = progInfo(env.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // The reason lists each port tried as its name followed by its device path in parentheses;
    // only a substring is checked, so other text may surround it.
    EXPECT_TRUE(run.err.contains("no programmer answered; ports tried: COM2 (" + silent.path() + ")"))
        << qPrintable(run.err);
}

TEST(ProgInfo, RefusesUnknownArguments)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    // Exit status 2 covers both an unknown subcommand and an unknown option after info; the
    // streams' content is not checked.
    EXPECT_EQ(ProgCommand().run({ "frob" }, o, e), 2);
    EXPECT_EQ(ProgCommand().run({ "info", "--bogus" }, o, e), 2);
}

TEST(ProgImageVersion, ReadsOnlyARegularFileOfAFirmwareImagesSize)
{
    TestEnvironment env;
    // The image is exactly 114688 bytes of 0xFF, with the version in the bytes at 114684 and
    // 114685: 81 and 7 are printed as "V81.07".
    QByteArray image(114688, char(0xFF));
    image[114684] = char(81);
    image[114685] = char(7);
    env.write("prog.prg", image);
    // One byte over the image size, so it must be refused by size, not by content.
    env.write("long.prg", image + "x");
    const QString tube = env.file("tube");
    // A named pipe made with mkfifo 0600: a file that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    struct Cas {
        QString chemin;
        int statut;
        const char *sortie;
        const char *erreur;
    } cas[] = {
        { env.file("prog.prg"), 0, "V81.07\n", "" },
        { "/dev/zero", 1, "", "/dev/zero is not a regular file" },
        { tube, 1, "", "tube is not a regular file" }, // opened without waiting for a writer
        { env.path(), 1, "", "is not a regular file" },
        { env.file("long.prg"), 1, "", "long.prg is larger than 114688 bytes" },
        { env.file("absent.prg"), 1, "", "cannot read" },
    };
    // Each case gets fresh streams, which are flushed before comparing so their buffered text
    // reaches run.out and run.err. The error check is a substring test, so an empty expected error
    // matches any output.
    for (const Cas &c : cas) {
        CliRun run;
        QTextStream out(&run.out);
        QTextStream err(&run.err);
        run.status = ProgCommand().run({ "image-version", c.chemin }, out, err);
        out.flush();
        err.flush();
        EXPECT_EQ(run.status, c.statut) << qPrintable(c.chemin);
        EXPECT_EQ(run.out, c.sortie) << qPrintable(c.chemin);
        EXPECT_TRUE(run.err.contains(c.erreur)) << qPrintable(run.err);
    }
}
