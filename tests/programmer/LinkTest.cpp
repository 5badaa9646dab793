// The program's link code against dorvane-sim through a real
// pseudo-terminal, with both serial drivers.
#include "SimulatorFixture.h"

#include "demo/DemoProgrammer.h"
#include "programmer/BadgeAccess.h"
#include "programmer/DeviceSecrets.h"
#include "programmer/Frames.h"
#include "programmer/Identification.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialControl.h"
#include "programmer/StreamCipher.h"
#include "programmer/VerifieProgrammateur.h"

#include "startup/Parametres.h"
#include "startup/UserSettings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// The simulator is on port 4, so a search through the lower numbers has to pass the other ports
// first.
constexpr int Port = 4;

const char *driverName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 1 ? "Direct" : "QtSerialPort";
}

// Fixture that runs the simulator on a pseudo-terminal and opens it on Port with the test
// parameter's driver. modeLiaison is set as well, so that code which reads the mode from the
// settings uses the same driver. sim(text) sends a scenario line and reports whether it was
// accepted.
class LinkTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The simulator starts in its constructor; error() gives the reason when it did not.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        Parametres().modeLiaison = mode();
        PortTable::setEntry(Port, sim.path());
        ASSERT_EQ(OpenPort(mode(), Port, control), 0);
    }

    int mode() const { return GetParam(); }

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    // Built from env.path(), so it must be declared after env, which members are initialised
    // first.
    Simulator sim { env.path() };
    SerialControl control;
};

TEST_P(LinkTest, FindsTheProgrammerOnItsPortAmongOthers)
{
    // Ports 1 to 3 become a missing device, a pty that never answers and a simulator with its
    // programmer off. The control is closed so that LocateProg must open ports itself.
    SilentPty silent;
    Simulator noProgrammer(env.path());
    ASSERT_TRUE(noProgrammer.started);
    ASSERT_TRUE(noProgrammer("programmer off"));
    PortTable::setEntry(1, "/nonexistent/ttyDorvane");
    PortTable::setEntry(2, silent.path());
    PortTable::setEntry(3, noProgrammer.path());
    ClosePort(control);

    // listedPorts shows that the missing port 1 was skipped and ports 2, 3 and 4 were tried in
    // order. The port found is stored in the control, the parameters and the user settings.
    ASSERT_TRUE(LocateProg(control));
    EXPECT_EQ(control.commPort, Port);
    EXPECT_EQ(Parametres().portProg, Port);
    EXPECT_EQ(UserSettings::get("ProgPort", "0"), "4");
    EXPECT_EQ(control.listedPorts, QList<int>({ 2, 3, 4 }));
    EXPECT_TRUE(prompter.affiches().isEmpty());

    // Next time the remembered port answers: no search.
    control.listedPorts.clear();
    // The port remembered in the settings answers straight away, so no port is listed.
    ASSERT_TRUE(LocateProg(control));
    EXPECT_TRUE(control.listedPorts.isEmpty());

    // A successful test leaves a tag made of the port and the mode as two-digit numbers, e.g.
    // 04:01 for port 4 in mode 1. A failed test leaves the tag empty.
    EXPECT_EQ(TestProgPort(mode(), Port, control), 0);
    EXPECT_EQ(control.tag, mode() == 1 ? "04:01" : "04:00");
    EXPECT_EQ(TestProgPort(mode(), 2, control), 1);
    EXPECT_EQ(control.tag, "");
}

TEST_P(LinkTest, NoProgrammerAnywhereWarnsAndTellsNothingFound)
{
    // With the only programmer off, the search fails and a single warning is shown. Passing false
    // searches again without a new message, as the count staying at 1 shows.
    ASSERT_TRUE(sim("programmer off"));
    ClosePort(control);
    EXPECT_FALSE(LocateProg(control));
    ASSERT_EQ(prompter.affiches().size(), 1);
    EXPECT_TRUE(prompter.dernier().startsWith("Le programmateur n'a pas été trouvé !!!"));
    EXPECT_EQ(prompter.affiches().first().icone, Prompter::Icone::Avertissement);
    EXPECT_FALSE(LocateProg(control, false));
    EXPECT_EQ(prompter.affiches().size(), 1);
}

TEST_P(LinkTest, ReadsTheFirmwareVersion)
{
    // 81.07 is the simulator's default. Each part is printed with two digits, so version 3.4 reads
    // 03.04.
    EXPECT_EQ(GetProgVersion(mode(), control), "81.07");
    ASSERT_TRUE(sim("version 255.255"));
    EXPECT_EQ(GetProgVersion(mode(), control), "255.255");
    ASSERT_TRUE(sim("version 3.4"));
    EXPECT_EQ(GetProgVersion(mode(), control), "03.04");
}

TEST_P(LinkTest, StartupCheckFindsTheProgrammerAndItsVersion)
{
    ClosePort(control);
    UserSettings::set("ProgPort", "-1");
    ASSERT_TRUE(VerifieProgrammateurControle(control));
    EXPECT_EQ(Parametres().versionProg, "81.07");
    EXPECT_EQ(Parametres().portProg, Port);
    EXPECT_EQ(UserSettings::get("ProgPort", ""), "4");
    EXPECT_EQ(control.tag, "OK");

    ASSERT_TRUE(sim("programmer off"));
    ClosePort(control);
    EXPECT_FALSE(VerifieProgrammateurControle(control));
    EXPECT_EQ(Parametres().versionProg, "");
    EXPECT_EQ(control.tag, "");
}

// Each row sets the simulator's badge and checks ReadBadge's result and kind; label and colour are
// checked only when the result is 0. Colour 67 on kind 2 has no index and gives 1, as does a
// missing marker. Kind 7 and no badge give 2. Kind 12 with colour 40 gives a negative label.
TEST_P(LinkTest, ReadsEachBadgeKind)
{
    struct Case {
        const char *scenario;
        int result;
        int kind;
        const char *label;
        int colour;
    };
    const Case cases[] = {
        { "badge 2 0A1B2C3D", 0, 2, "S-0A1B2C3D", 0 },
        { "badge 2 0A1B2C3D colour 47", 0, 2, "S-0A1B2C3D", 10 },
        { "badge 2 0A1B2C3D colour 67", 1, 2, "S-0A1B2C3D", 0 },
        { "badge 2 0A1B2C3D nomarker", 1, 2, "S-0A1B2C3D", 0 },
        { "badge 4 11223344 colour 67", 0, 4, "T-11223344", 0 },
        { "badge 41 55667788 colour 109", 0, 41, "H-55667788", 0 },
        { "badge 9 99AABBCC colour 49", 0, 9, "*-99AABBCC", 1 },
        { "badge 5 01020304", 0, 5, "(aucun)", 0 },
        { "badge 6 01020304 number 123456 colour 50", 0, 6, "000123456", 2 },
        { "badge 61 01020304 number 42 colour 51", 0, 61, "000000042", 3 },
        { "badge 61 01020304 number 42 colour 0x38", 1, 61, "000000042",
            0 }, // only kinds 4 and 41 shift codes above 53
        { "badge 11 0A0B0C0D number 1234 colour 4", 0, 11, "0268436690", 10 },
        { "badge 12 0A0B0C0D number 7 colour 0", 0, 12, "0000000007", 0 },
        { "badge 12 0A0B0C0D number 7 colour 40", 0, 12, "-1610612729", 0 },
        { "badge 7 0A1B2C3D", 2, 7, "", 0 },
        { "nobadge", 2, 0, "", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(sim(c.scenario));
        BadgeLu badge;
        EXPECT_EQ(ReadBadge(control, badge), c.result);
        EXPECT_EQ(badge.type, c.kind);
        if (c.result == 0) {
            EXPECT_EQ(badge.libelle, c.label);
            EXPECT_EQ(badge.couleur, c.colour);
        }
    }
}

// DetecteCarte gives -1 with no card, 3 for a card upside down and 2 for an unknown kind or memory
// name. Memory cards map their name to a kind (PROG 7, CENT 8, AGEN 121, SAVC 122), and a backup
// card reports kind 13.
TEST_P(LinkTest, DetectsEachCardKind)
{
    struct Case {
        const char *scenario;
        int result;
        int kind;
        const char *serial;
    };
    const Case cases[] = {
        { "nocard", -1, 0, "" },
        { "card upsidedown 12345678", 3, 0, "" },
        { "card 7 0000A001", 0, 7, "0000A001" },
        { "card 8 0000A002", 0, 8, "0000A002" },
        { "card 13 0000A003", 0, 13, "0000A003" },
        { "card backup 5E6F7081", 0, 13, "5E6F7081" },
        { "card memory PROG 0000B001", 0, 7, "0000B001" },
        { "card memory CENT 0000B002", 0, 8, "0000B002" },
        { "card memory AGEN 0000B003", 0, 121, "0000B003" },
        { "card memory SAVC 0000B004", 0, 122, "0000B004" },
        { "card memory XXXX 0000B005", 2, 0, "" },
        { "card 3 0000C001", 2, 0, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(sim(c.scenario));
        CarteLue card;
        EXPECT_EQ(DetecteCarte(control, card), c.result);
        EXPECT_EQ(card.type, c.kind);
        EXPECT_EQ(card.serie, c.serial);
    }
}

// CheckBackupCard gives 0 only for a backup card that is not empty. An empty backup card, a plain
// kind 13 card and no card give -1; the other cards give 1.
TEST_P(LinkTest, ChecksTheBackupCard)
{
    const struct {
        const char *scenario;
        int result;
    } cases[] = {
        { "card backup 5E6F7081", 0 },
        { "card backup 5E6F7081 empty", -1 },
        { "card 13 0000A003", -1 },
        { "nocard", -1 },
        { "card 7 0000A001", 1 },
        { "card memory SAVC 0000B004", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(sim(c.scenario));
        EXPECT_EQ(CheckBackupCard(control), c.result);
    }

    // The backup card's header: signature, unit serial (last digit 2).
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71000012"));
    QByteArray header;
    // Reads 12 bytes of the card named by its serial. The header starts with 55 AA and holds the
    // unit serial in bytes 8 to 11 in wire order, which SerialText turns back into text.
    ASSERT_EQ(ReadBytes(control, "5E6F7081", "0000", 12, header), 0);
    EXPECT_EQ(header.left(2), QByteArray("\x55\xAA"));
    EXPECT_EQ(SerialText(header.mid(8, 4)), "71000012");
    EXPECT_EQ(ReadBytes(control, "11111111", "0000", 12, header), 1); // another card's serial
}

// Refused cases: block 64, a guard word other than the configured one, and WRITE. The operation
// name matches without regard to case, as "read" and "Read" both get through. A serial other than
// the badge's gives BadgeOtherSerial, and AccessPage refuses page 16.
TEST_P(LinkTest, BadgeBlockAccessChecksItsArguments)
{
    ASSERT_TRUE(sim("badge 2 0A1B2C3D"));
    const QByteArray guard = Secrets().guardWord;
    QByteArray block;
    EXPECT_EQ(AccessBlock("READ", "0A1B2C3D", control, 64, guard, block), BadgeRefused);
    EXPECT_EQ(AccessBlock("READ", "0A1B2C3D", control, 62, "GARDIEN", block), BadgeRefused);
    EXPECT_EQ(AccessBlock("WRITE", "0A1B2C3D", control, 62, guard, block), BadgeRefused);
    EXPECT_TRUE(block.isEmpty());
    ASSERT_EQ(AccessBlock("read", "0A1B2C3D", control, 62, guard, block), BadgeReadOk);
    // The block comes back ciphered; deciphering it with the serial and block number puts the
    // configured marker in its first 15 bytes.
    EXPECT_EQ(DecipherBadgeBlock("0A1B2C3D", 62, block).left(15), Secrets().marker);
    EXPECT_EQ(AccessBlock("Read", "01010101", control, 62, guard, block), BadgeOtherSerial);
    EXPECT_EQ(AccessPage("Read", "0A1B2C3D", control, 16, guard, block), BadgeRefused);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LinkTest, ::testing::Values(0, 1), driverName);

// Injected faults: each gives its result code, and no wait outlives its
// scaled time-out.
class FaultTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // At factor 0.25 each scaled wait is short enough for a late reply to outlive it.
        Parametres().facteurTimeOut = 0.25f;
    }

    // A version request and the ReadMess result of its reply; sent is the
    // builder's result.
    int versionExchange(int *sent = nullptr, Trame *reply = nullptr)
    {
        const Cle key = LoadKey(1);
        quint8 challenge = 0;
        const int result = SendInfo(control, key, AdresseProgrammateur, 4, challenge, Echelle(Attente::Carte), 8);
        if (sent)
            *sent = result;
        Trame out;
        const int read = ReadMess(control, 8, key, challenge, out);
        if (reply)
            *reply = out;
        return read;
    }
};

// CRC, length and challenge faults deliver a whole reply, so SendInfo gives 0 and ReadMess reports
// the fault. Short and drop faults make the builder's wait run out and the read give ReadShort.
// Trailing bytes still read as ReadOk. The second exchange shows the fault is used up and nothing
// is left on the line.
TEST_P(FaultTest, DamagedRepliesGiveTheirReadResult)
{
    const struct {
        const char *fault;
        int sent;
        int read;
    } cases[] = {
        { "fault crc", 0, ReadBadCrc },
        { "fault length", 0, ReadBadLength },
        { "fault challenge", 0, ReadBadChallenge },
        { "fault short", 1, ReadShort },
        { "fault drop", 1, ReadShort },
        { "fault trailing", 0, ReadOk },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(sim(c.fault));
        int sent = -2;
        EXPECT_EQ(versionExchange(&sent), c.read);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(versionExchange(), ReadOk); // the next exchange is clean
    }
}

TEST_P(FaultTest, WrongChallengeStillHandsBackTheReply)
{
    ASSERT_TRUE(sim("fault challenge"));
    Trame reply;
    // Even with ReadBadChallenge, the reply's address, command and data are filled in.
    ASSERT_EQ(versionExchange(nullptr, &reply), ReadBadChallenge);
    EXPECT_EQ(reply.adresse, 255);
    EXPECT_EQ(reply.commande, 1);
    EXPECT_EQ(reply.donnees, QByteArray("\x51\x07\x03"));
}

TEST_P(FaultTest, LateReplyRunsOutTheWait)
{
    // The wait ends at its time-out (0.5 s); the reply that comes later is
    // still taken by a reader that waits for it.
    ASSERT_TRUE(sim("fault late 1 delay 700"));
    int sent = -2;
    EXPECT_EQ(versionExchange(&sent), ReadOk);
    EXPECT_EQ(sent, 1);
    ASSERT_TRUE(sim("fault late 5 cmd 1 delay 600"));
    EXPECT_EQ(GetProgVersion(mode(), control), "");
}

// Each scenario damages a number of replies to one command; the result shows how many tries the
// operation makes. Card and badge reads survive two and one damaged replies and give up after five
// drops. TestProgPort survives one damaged reply but not two.
TEST_P(FaultTest, OperationsRetryThenGiveUp)
{
    struct Case {
        const char *scenario;
        std::function<int(SerialControl &)> operation;
        int expected;
    };
    auto detect = [](SerialControl &c) {
        CarteLue card;
        return DetecteCarte(c, card);
    };
    auto badge = [](SerialControl &c) {
        BadgeLu read;
        return ReadBadge(c, read);
    };
    auto version = [this](SerialControl &c) { return GetProgVersion(mode(), c) == "81.07" ? 0 : 1; };
    auto test = [this](SerialControl &c) { return TestProgPort(mode(), Port, c); };
    const Case cases[] = {
        { "fault crc 2 cmd 7", detect, 0 },
        { "fault drop 5 cmd 7", detect, 1 },
        { "fault crc 1 cmd 8", badge, 0 },
        { "fault drop 5 cmd 8", badge, 1 },
        { "fault challenge 1 cmd 1", version, 0 }, // the version reply's challenge is not checked
        { "fault drop 5 cmd 0", test, 1 },
        { "fault crc 1 cmd 0", test, 0 }, // one damaged reply: the port is asked again
        { "fault length 1 cmd 0", test, 0 },
        { "fault short 1 cmd 0", test, 0 },
        { "fault crc 2 cmd 0", test, 1 }, // asked once more only
        { "fault trailing 3", detect, 0 },
    };
    // Badge and card are set once and stay for every row; each row reopens the port and ends with
    // "fault clear" to drop whatever is left of its fault.
    ASSERT_TRUE(sim("badge 2 0A1B2C3D"));
    ASSERT_TRUE(sim("card 7 0000A001"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(sim(c.scenario));
        ASSERT_EQ(OpenPort(mode(), Port, control), 0);
        EXPECT_EQ(c.operation(control), c.expected);
        ASSERT_TRUE(sim("fault clear"));
    }
    // A kind 6 badge. A single dropped reply to command 8 is enough to make ReadBadge give 1.
    ASSERT_TRUE(sim("badge 6 01020304"));
    ASSERT_TRUE(sim("fault drop 1 cmd 8")); // Ultralight pages get a single try
    BadgeLu read;
    EXPECT_EQ(ReadBadge(control, read), 1);
}

TEST_P(FaultTest, VanishedProgrammerClosesTheLine)
{
    ASSERT_TRUE(sim("fault vanish"));
    // After the simulator vanishes, the direct driver reports ReadError and the Qt one
    // ReadPortClosed.
    EXPECT_EQ(versionExchange(), mode() == 1 ? ReadError : ReadPortClosed);
    ClosePort(control);
    control.commPort = Port;
    // ReopenProg fails and shows one error naming COM4, taken from the commPort set just before.
    EXPECT_FALSE(ReopenProg(mode(), control));
    ASSERT_EQ(prompter.affiches().size(), 1);
    EXPECT_TRUE(prompter.dernier().startsWith(
        "Le programmateur (branché sur le port série COM4) n'est pas (plus) disponible !"));
    EXPECT_EQ(prompter.affiches().first().icone, Prompter::Icone::Erreur);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FaultTest, ::testing::Values(0, 1), driverName);

// DemoPortNumber gives the lowest number free in the port table: 1 when it is empty, 2 once COM1
// is named in the ini. Detection is turned off so that found devices take no numbers. The startup
// check then finds the demo on port 2 with version 81.07. Starting from a directory without the
// binary fails and leaves an error text.
TEST(DemoProgrammer, IsFoundByTheStartupCheck)
{
    TestEnvironment env;
    IsolatedPortTable table;
    EXPECT_EQ(DemoPortNumber(), 1);
    env.write("Dorvane.ini", "[Ports]\nCOM1=/dev/ttyUSB0\n");
    EXPECT_EQ(DemoPortNumber(), 2); // an explicit entry keeps its number
    PortTable::setDetection(false);

    DemoProgrammer demo;
    ASSERT_TRUE(demo.start(DORVANE_BINARY_DIR "/bin")) << qPrintable(demo.error());
    EXPECT_EQ(demo.port(), 2);
    EXPECT_TRUE(VerifieProgrammateur());
    EXPECT_EQ(Parametres().versionProg, "81.07");
    EXPECT_EQ(Parametres().portProg, 2);

    DemoProgrammer missing;
    EXPECT_FALSE(missing.start("/nonexistent"));
    EXPECT_FALSE(missing.error().isEmpty());
}
} // namespace
