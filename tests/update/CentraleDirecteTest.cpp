// An autonomous unit on the direct cable: what the installer types, the
// key table to text and from the database, and the read / update / read
// again road through dorvane-sim; the unit and prog commands of dorvane-cli.
#include "programmer/SimulatorFixture.h"

#include "app/cli/ProgCommand.h"
#include "app/cli/UnitCommand.h"
#include "demo/DemoCentrale.h"
#include "demo/DemoInstallation.h"
#include "model/BaseFichier.h"
#include "model/CAppart.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CResidence.h"
#include "programmer/SerialControl.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "support/LanceCli.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "update/CentraleDirecte.h"
#include "update/ImageMemoire.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// The port mapped to the simulator here differs from the one in CableDialogTest.
constexpr int Port = 6;
constexpr int Unit = 12;

TEST(CentraleDirecte, TypedPortAddressAndCode)
{
    struct PortCase {
        const char *typed;
        int port; // 0: refused
        const char *saved;
    };
    const PortCase ports[] = {
        { "com4", 4, "com4" },
        { "Com4", 4, "Com4" },
        { "COM12", 12, "COM12" },
        { "4", 4, "Com4" },
        { "x4", 0, "" },
        { "COM", 0, "" },
        { "", 0, "" },
        { "COMx", 0, "" },
        { "4a", 0, "" },
        { " 4", 0, "" },
    };
    // A bare number is saved as "Com" plus the digits, and a typed prefix is saved as typed. A
    // leading space, a trailing letter or a missing number is refused.
    for (const PortCase &c : ports) {
        int port = 0;
        QString saved;
        EXPECT_EQ(LitPortSaisi(c.typed, port, saved), c.port != 0) << c.typed;
        if (c.port) {
            EXPECT_EQ(port, c.port) << c.typed;
            EXPECT_EQ(saved, c.saved) << c.typed;
        }
    }
    // Addresses must be whole numbers from 1 to 250.
    for (const char *refused : { "0", "251", "", "abc", "-1", "1.5" }) {
        int address = 0;
        EXPECT_FALSE(AdresseCentraleValide(refused, address)) << refused;
    }
    for (int good : { 1, 250 }) {
        int address = 0;
        EXPECT_TRUE(AdresseCentraleValide(QString::number(good), address));
        EXPECT_EQ(address, good);
    }
    // Codes must be 4 to 8 digits and nothing else.
    for (const char *code : { "123", "123456789", "", "12a4", "12 34" })
        EXPECT_FALSE(CodeCentraleValide(code)) << code;
    for (const char *code : { "1234", "12345678", "0000" })
        EXPECT_TRUE(CodeCentraleValide(code)) << code;
}

TEST(CentraleDirecte, KeyTableToTextLines)
{
    TestEnvironment env;
    QByteArray image(65536, char(255));
    CleVirdel cle;
    cle.serie = "0A1B2C3D";
    cle.portes = { 1, 0, 1, 0 };
    cle.semaine = "L-M-V--";
    // The range bytes are hour, minute pairs: 8:00-12:30, 14:05-18:45 and 0:00-24:00.
    cle.plages = { 8, 0, 12, 30, 14, 5, 18, 45, 0, 0, 24, 0 };
    ASSERT_TRUE(EcritCleVirdel(image, 1, cle));
    cle.serie = "00000001";
    cle.portes = { 0, 0, 0, 1 };
    ASSERT_TRUE(EcritCleVirdel(image, 2, cle));
    // Key 4 is behind the free slot 3: not read.
    ASSERT_TRUE(EcritCleVirdel(image, 4, cle));
    // Doors {1,0,1,0} give "X", "", "X", "". The lines carry no line ending of their own.
    EXPECT_EQ(LignesClesVirdel(image),
        QStringList({ "0A1B2C3D\tL-M-V--\t08:00-12:30\t14:05-18:45\t00:00-24:00\tX\t\tX\t",
            "00000001\tL-M-V--\t08:00-12:30\t14:05-18:45\t00:00-24:00\t\t\t\tX" }));
    // The text form ends each line with CRLF.
    EXPECT_TRUE(TexteClesVirdel(image).endsWith("\t\t\t\tX\r\n"));
    EXPECT_TRUE(LignesClesVirdel(QByteArray(65536, char(255))).isEmpty());
}

// A code 0 unit with the keys given (serial, week, range 1, doors closed).
std::unique_ptr<CCentrale> uniteAvecCles(const QList<QString> &serials)
{
    // The unit is cloned out of a local residence, so the returned copy outlives it.
    CResidence residence;
    CCentrale *unit
        = residence.AjouteCentrale("Hall", 1, CodeVirdel, "4321", QString::number(Unit), "P1", "P2", "P3", "P4", 0, 0);
    std::unique_ptr<CCentrale> copy = unit->Clone();
    CAppart *appart = copy->AjouteAppart(CreeAppart(CodeVirdel));
    appart->SetNom("A1");
    for (const QString &serial : serials) {
        CCleVirdel cle;
        cle.SetSerie(serial);
        cle.SetSemaine("LMMJV--");
        cle.SetPlage("07:30-19:00", 1);
        // With door 2 closed, the key reads back with doors {1,0,1,1} in
        // AtMost2000KeysAreWrittenInSerialOrder.
        cle.SetPorte("", 2); // door 2 closed
        appart->AjouteVirdel(std::move(cle));
    }
    return copy;
}

TEST(CentraleDirecte, AtMost2000KeysAreWrittenInSerialOrder)
{
    TestEnvironment env;
    QList<QString> serials;
    // The serials are i*7 in hex, added in descending order, so the write has to sort them.
    for (int i = 2001; i >= 1; --i)
        serials.append(QStringLiteral("%1").arg(i * 7, 8, 16, QChar(u'0')).toUpper());
    // A key with an empty serial is not written and does not count toward the 2000.
    serials.append(QString()); // a key not read yet: left out
    const auto unit = uniteAvecCles(serials);
    QByteArray image(65536, char(255));
    // Of 2001 real keys, 2000 are written.
    EXPECT_EQ(RempliClesVirdel(image, *unit), 2000);
    CleVirdel cle;
    ASSERT_TRUE(LitCleVirdel(image, 1, cle));
    // Slot 1 holds the smallest serial, 7.
    EXPECT_EQ(cle.serie, "00000007");
    EXPECT_EQ(cle.portes, (std::array<int, 4> { 1, 0, 1, 1 }));
    EXPECT_EQ(cle.semaine, "LMMJV--");
    // Range 1 is 07:30-19:00 and the other two ranges are zeros.
    EXPECT_EQ(cle.plages, (std::array<quint8, 12> { 7, 30, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    QString previous;
    for (int k = 1; k <= 2000; ++k) {
        ASSERT_TRUE(LitCleVirdel(image, k, cle));
        ASSERT_GT(cle.serie, previous) << k;
        previous = cle.serie;
    }
    // The last one written is 2000*7 = 14000 = 0x36B0, so the 2001st key in sort order is the one
    // dropped.
    EXPECT_EQ(previous, QStringLiteral("%1").arg(2000 * 7, 8, 16, QChar(u'0')).toUpper());
    // The image from this offset to 65536 must still be 0xFF, so nothing was written there.
    EXPECT_EQ(image.mid(18254 + 18 * 2001), QByteArray(65536 - 18254 - 18 * 2001, char(255)));
}

class CableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        ASSERT_TRUE(sim("programmer off"));
        PortTable::setEntry(Port, sim.path());
        EtatCom() = EtatCommunication {};
        // The unit holds two keys the database no longer has, and records.
        QByteArray memory(65536, char(255));
        // The header bytes and the "Entree" text check that an update keeps the parts of memory it
        // does not rewrite.
        memory.replace(0, 16, "UNIT HEADER 0001");
        memory.replace(76 + 180 + 6, 6, "Entree");
        CleVirdel old;
        old.serie = "DEAD0001";
        old.semaine = "LMMJVSD";
        EcritCleVirdel(memory, 1, old);
        old.serie = "DEAD0002";
        EcritCleVirdel(memory, 2, old);
        env.write("unit.bin", memory);
        ASSERT_TRUE(sim(QStringLiteral("unit %1 4321 memory %2").arg(Unit).arg(env.file("unit.bin"))));
    }
    void TearDown() override { EtatCom() = EtatCommunication {}; }

    // EXPECT is used rather than ASSERT so the helper can still return the lines it read.
    QStringList readKeys()
    {
        SerialControl control;
        EXPECT_EQ(OuvreCableDirect(control, Port), 0);
        QByteArray image;
        EXPECT_EQ(LitCentraleDirecte(control, Unit, "4321", image), 0);
        ClosePort(control);
        return LignesClesVirdel(image);
    }

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    Simulator sim { env.path() };
};

TEST_F(CableTest, ReadUpdateAndReadAgainGivesTheDatabasesKeysBack)
{
    // Before the update, the two old DEAD keys are the only ones present.
    EXPECT_EQ(readKeys().size(), 2);
    const auto unit = uniteAvecCles({ "3000000C", "1000000A", "2000000B" });
    SerialControl control;
    ASSERT_EQ(OuvreCableDirect(control, Port), 0);
    int written = 0;
    ASSERT_EQ(MetAJourCentraleDirecte(control, Unit, "4321", *unit, &written), 0);
    ClosePort(control);
    EXPECT_EQ(written, 3);

    const QStringList keys = readKeys();
    ASSERT_EQ(keys.size(), 3);
    // The keys come back sorted, and door 2 closed shows as the empty third door field.
    EXPECT_EQ(keys[0], "1000000A\tLMMJV--\t07:30-19:00\t00:00-00:00\t00:00-00:00\tX\t\tX\tX");
    EXPECT_TRUE(keys[1].startsWith("2000000B\t"));
    EXPECT_TRUE(keys[2].startsWith("3000000C\t"));
    // The header and the records in use came back as they were read.
    const QByteArray memory = env.read("unit.bin");
    EXPECT_EQ(memory.left(16), "UNIT HEADER 0001");
    EXPECT_EQ(memory.mid(76 + 180 + 6, 6), "Entree");
    EXPECT_TRUE(prompter.affiches().isEmpty());
}

TEST_F(CableTest, AWrongCodeOrAnOldUnitFails)
{
    SerialControl control;
    ASSERT_EQ(OuvreCableDirect(control, Port), 0);
    QByteArray image;
    // A wrong code returns 1 for both the read and the update, and the unit's keys stay as they
    // were.
    EXPECT_EQ(LitCentraleDirecte(control, Unit, "9999", image), 1);
    const auto unit = uniteAvecCles({ "1000000A" });
    EXPECT_EQ(MetAJourCentraleDirecte(control, Unit, "9999", *unit), 1);
    ClosePort(control);
    EXPECT_EQ(readKeys().size(), 2); // untouched

    ASSERT_TRUE(sim(QStringLiteral("unit %1 4321 old").arg(Unit)));
    ASSERT_EQ(OuvreCableDirect(control, Port), 0);
    // An old unit returns -1, and one message was shown through the prompter.
    EXPECT_EQ(MetAJourCentraleDirecte(control, Unit, "4321", *unit), -1);
    EXPECT_EQ(prompter.affiches().size(), 1);
}

TEST_F(CableTest, UnitReadAndWriteCommands)
{
    // The ini maps COM6 to the simulator for commands that are given only --data-dir.
    env.write("Dorvane.ini", QStringLiteral("[Ports]\nCOM%1=%2\nDetection=NON\n").arg(Port).arg(sim.path()).toUtf8());
    const QString out = env.file("keys.txt");
    CliRun run = LanceCli(UnitCommand(),
        { "read", "--port", QStringLiteral("COM%1").arg(Port), "--address", QString::number(Unit), "--code", "4321",
            "--out", out, "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // Progress goes to stderr and the summary to stdout.
    EXPECT_EQ(run.out, "2 keys written to " + out + "\n");
    EXPECT_TRUE(run.err.contains("reading: 100%"));
    EXPECT_EQ(env.read("keys.txt"),
        "DEAD0001\tLMMJVSD\t00:00-00:00\t00:00-00:00\t00:00-00:00\t\t\t\t\r\n"
        "DEAD0002\tLMMJVSD\t00:00-00:00\t00:00-00:00\t00:00-00:00\t\t\t\t\r\n");

    // The database's unit "Hall" of residence "Les Tilleuls".
    Residences residences;
    CResidence residence;
    residence.SetNom("Les Tilleuls");
    residence.AjouteCentrale(uniteAvecCles({ "2000000B", "1000000A" }));
    residences.Ajoute(std::move(residence));
    ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), residences).ok);
    // The port is given as a bare number here, and as COM6 for the read.
    run = LanceCli(UnitCommand(),
        { "write", "--port", QString::number(Port), "--db", env.file("Base.sgbd"), "--residence", "Les Tilleuls",
            "--unit", "Hall", "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, QStringLiteral("2 keys written into unit 'Hall' (address %1)\n").arg(Unit));
    EXPECT_EQ(readKeys().size(), 2);
    // 1000000A was given second but is written first, because the keys are sorted by serial.
    EXPECT_TRUE(readKeys().first().startsWith("1000000A"));

    struct Failure {
        QStringList args;
        const char *reason;
    };
    const Failure failures[] = {
        { { "read", "--port", "x4", "--address", "12", "--code", "4321", "--out", out }, "the port must be" },
        { { "read", "--port", "4", "--address", "251", "--code", "4321", "--out", out }, "address must be" },
        { { "read", "--port", "4", "--address", "12", "--code", "123", "--out", out }, "code must be" },
        { { "read", "--port", QString::number(Port), "--address", "13", "--code", "4321", "--out", out },
            "communication error" },
        { { "write", "--port", "4", "--db", env.file("Base.sgbd"), "--residence", "Les Tilleuls", "--unit", "Nope" },
            "no unit 'Nope'" },
    };
    for (const Failure &f : failures) {
        run = LanceCli(UnitCommand(), f.args + QStringList { "--data-dir", env.path() });
        EXPECT_EQ(run.status, 1) << qPrintable(f.args.join(' '));
        EXPECT_TRUE(run.err.contains(f.reason)) << qPrintable(run.err);
    }
    // A read without its required options gives status 2, apart from the status 1 failures above.
    EXPECT_EQ(LanceCli(UnitCommand(), { "read", "--port", "4" }).status, 2);
}

TEST(DemoUnit, ASecondPortLeadsToTheDemoInstallationsAutonomousUnit)
{
    TestEnvironment env;
    IsolatedPortTable table;
    int adresse = 0;
    QString code;
    // The demo image supplies the address and code the demo unit answers to.
    const QByteArray image = ImageDemoCentrale(&adresse, &code);
    EXPECT_EQ(adresse, 12);
    EXPECT_EQ(code, "4711");
    const QStringList attendues = LignesClesVirdel(image);
    ASSERT_FALSE(attendues.isEmpty());

    DemoCentrale demo;
    ASSERT_TRUE(demo.start(DORVANE_BINARY_DIR "/bin", 1)) << qPrintable(demo.error());
    // Started with 1, the demo unit is expected on port 2.
    EXPECT_EQ(demo.port(), 2);
    SerialControl control;
    ASSERT_EQ(OuvreCableDirect(control, demo.port()), 0);
    QByteArray lue;
    ASSERT_EQ(LitCentraleDirecte(control, adresse, code, lue), 0);
    ClosePort(control);
    // The keys read over the cable match those listed from the image itself.
    EXPECT_EQ(LignesClesVirdel(lue), attendues);
}

TEST(ProgUpdate, ImageVersionAndFirmwareRewrite)
{
    TestEnvironment env;
    IsolatedPortTable table;
    Simulator sim(env.path());
    ASSERT_TRUE(sim.started) << qPrintable(sim.error());
    env.write("Dorvane.ini", QStringLiteral("[Ports]\nCOM3=%1\nDetection=NON\n").arg(sim.path()).toUtf8());
    // A full image is 114688 bytes; the version is read from bytes 114684 and 114685, here 81 and
    // 12.
    QByteArray image(114688, char(0x42));
    image[114684] = char(81);
    image[114685] = char(12);
    env.write("prog.prg", image);
    env.write("cut.prg", image.left(1000));

    CliRun run = LanceCli(ProgCommand(), { "image-version", env.file("prog.prg") });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "V81.12\n");
    // An image that is too short has no version to show, yet the command still prints a line.
    EXPECT_EQ(LanceCli(ProgCommand(), { "image-version", env.file("cut.prg") }).out, "(non disponible)\n");
    EXPECT_EQ(LanceCli(ProgCommand(), { "image-version", env.file("none.prg") }).status, 1);

    run = LanceCli(ProgCommand(), { "update", "--image", env.file("cut.prg"), "--data-dir", env.path() });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("not a whole firmware image")) << qPrintable(run.err);

    run = LanceCli(ProgCommand(), { "update", "--image", env.file("prog.prg"), "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The simulator reports 81.07 before the write and 81.12 after it.
    EXPECT_EQ(run.out, "port: COM3\nversion: 81.07\nimage: V81.12\nwritten; version now: 81.12\n");
    EXPECT_TRUE(run.err.contains("writing firmware: 100%"));

    // Once that simulated fault is set, the update fails and its error includes 255.255.
    ASSERT_TRUE(sim("fault drop cmd 3"));
    run = LanceCli(ProgCommand(), { "update", "--image", env.file("prog.prg"), "--data-dir", env.path() });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("255.255")) << qPrintable(run.err);
}
} // namespace
