// Whole-memory transfers against dorvane-sim: an autonomous unit on the
// direct cable, and the programmer's own firmware.
#include "SimulatorFixture.h"

#include "programmer/Frames.h"
#include "programmer/SerialControl.h"
#include "programmer/StreamCipher.h"
#include "programmer/TransfertMemoire.h"

#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Port 5 is mapped to the simulator's pseudo-terminal in SetUp, and Unit is the address the
// simulated unit answers on.
constexpr int Port = 5;
constexpr quint8 Unit = 17;

// A unit memory with a header and the first n records named.
QByteArray memoireAvecFiches(int n)
{
    // The header is bytes 0–255 holding their own index; the rest is 0xFF. Record k starts at 76 +
    // 180·k, so record 1 begins at 256, right after the header. It is filled with k and carries
    // "Porte k" padded to 32 bytes at offset 6.
    QByteArray memory(65536, char(255));
    for (int i = 0; i < 256; ++i)
        memory[i] = char(i);
    for (int k = 1; k <= n; ++k) {
        const int at = 76 + 180 * k;
        memory.replace(at, 180, QByteArray(180, char(k)));
        memory.replace(at + 6, 32, QByteArray("Porte ").append(QByteArray::number(k)).leftJustified(32, '\0'));
    }
    return memory;
}

class TransfertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Members are built in declaration order, so env exists when sim starts on its folder. If
        // the simulator did not start, every test using this fixture stops here.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        // With the programmer off, the simulator answers as an autonomous unit on the direct
        // cable.
        ASSERT_TRUE(sim("programmer off"));
        Parametres().modeLiaison = 1;
        Parametres().facteurTimeOut = 1.0f;
        // The port entry must exist before OpenPort opens port 5 on it.
        PortTable::setEntry(Port, sim.path());
        ASSERT_EQ(OpenPort(1, Port, control), 0);
        // EtatCom is shared state read by the transfers; resetting it makes each test start with
        // zero counters.
        EtatCom() = EtatCommunication {};
    }
    void TearDown() override
    {
        // The pump installed by the stop test is removed so it cannot affect a later test.
        SetSerialPump({});
        EtatCom() = EtatCommunication {};
    }

    QString memoire() const { return env.file("unit.bin"); }
    // The unit's memory lives in unit.bin. The simulator serves it as unit 17 with code 12345678,
    // and extra adds options such as "old".
    void placeUnit(const QByteArray &memory, const QString &extra = {})
    {
        env.write("unit.bin", memory);
        ASSERT_TRUE(sim(QStringLiteral("unit %1 12345678 memory %2 %3").arg(Unit).arg(memoire(), extra)));
    }
    // The simulator writes received data back into unit.bin, so reading the file shows what the
    // unit now holds.
    QByteArray unitMemory() const { return env.read("unit.bin"); }

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    Simulator sim { env.path() };
    SerialControl control;
    const Cle key = LoadKey(1);
};

TEST_F(TransfertTest, ReadsTheWholeMemoryAndTheRecordAreaUpToTheFirstUnusedRecord)
{
    const QByteArray memory = memoireAvecFiches(3);
    placeUnit(memory);

    QByteArray image;
    EtatCom().etat = EtatEchange::Lecture;
    // Area 3 reads all 65536 bytes, and the counter ends at the full size.
    ASSERT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, image), 0);
    EXPECT_EQ(image, memory);
    EXPECT_EQ(EtatCom().octetsFaits, 65536);
    EXPECT_EQ(EtatCom().etat, EtatEchange::Lecture);

    // Area 4: record 4 is unused, so the read ends once its name is in.
    EtatCom().octetsFaits = 0;
    EtatCom().octetsTotal = 256;
    image.fill('\0');
    ASSERT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 4, image), 0);
    const int end = 76 + 180 * 4;
    // With end = 76 + 720 = 796: (796 − 256 + 31) / 32 = 17 frames of 32 bytes after the header,
    // giving 544 + 256 = 800, plus one frame gives readTo = 832.
    const int readTo = ((end - 256 + 31) / 32) * 32 + 256 + 32; // the frame after which record 4 is looked at
    ASSERT_EQ(image.size(), 65536);
    EXPECT_EQ(image.left(end), memory.left(end));
    EXPECT_EQ(image.mid(readTo), QByteArray(65536 - readTo, char(255)));
    // The total is the header plus the three used records: 256 + 540 = 796, which equals end.
    EXPECT_EQ(EtatCom().octetsTotal, 256 + 3 * 180);
    EXPECT_EQ(EtatCom().octetsFaits, EtatCom().octetsTotal);
    EXPECT_TRUE(prompter.affiches().isEmpty());
}

TEST_F(TransfertTest, AddressedWriteSendsOnlyThePiecesThatAreNotBlank)
{
    placeUnit(memoireAvecFiches(50));
    // Only the first 64 bytes are not blank, so the addressed write of area 3 counts 64 bytes and
    // sends only that piece.
    QByteArray image(65536, char(255));
    for (int i = 0; i < 64; ++i)
        image[i] = char(i + 1);

    EtatCom().etat = EtatEchange::Ecriture;
    ASSERT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 3, image), 0);
    EXPECT_EQ(EtatCom().octetsTotal, 64);
    EXPECT_EQ(EtatCom().octetsFaits, 64);
    EXPECT_EQ(EtatCom().etat, EtatEchange::Ecriture);
    // The area start erased the unit's memory: the records written before are gone.
    EXPECT_EQ(unitMemory(), image);
}

TEST_F(TransfertTest, SequentialWriteOfTheWholeMemory)
{
    placeUnit(QByteArray(65536, char(255)));
    QByteArray image = memoireAvecFiches(10);
    // Area 4 writes all 65536 bytes in sequence onto a blank unit.
    ASSERT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 4, image), 0);
    EXPECT_EQ(EtatCom().octetsFaits, 65536);
    EXPECT_EQ(unitMemory(), image);
}

TEST_F(TransfertTest, AreasWithoutAMeaningAndAWrongCodeFailBeforeAnyArea)
{
    const QByteArray memory = memoireAvecFiches(2);
    placeUnit(memory);
    QByteArray image;
    // Areas 5, 9 and 0 are refused with 1 for these calls.
    EXPECT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 5, image), 1);
    EXPECT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 9, memory), 1);
    EXPECT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 0, memory), 1);

    EtatCom().etat = EtatEchange::Ecriture;
    // A short code, a wrong code and an address with no unit also give 1. Afterwards the state is
    // still Ecriture, the counter is zero and the memory is unchanged.
    EXPECT_EQ(WriteMemory(control, key, Unit, "1234", EtatEchange::Ecriture, 3, memory), 1);
    EXPECT_EQ(ReadMemory(control, key, Unit, "87654321", EtatEchange::Lecture, 3, image), 1);
    EXPECT_EQ(WriteMemory(control, key, Unit + 1, "12345678", EtatEchange::Ecriture, 3, memory), 1); // nobody there
    EXPECT_EQ(EtatCom().etat, EtatEchange::Ecriture); // no area was opened
    EXPECT_EQ(EtatCom().octetsFaits, 0);
    EXPECT_EQ(unitMemory(), memory); // nothing erased
}

TEST_F(TransfertTest, AUnitThatCannotSendItsDataShowsWhyAndStops)
{
    placeUnit(memoireAvecFiches(1), "old");
    QByteArray image;
    // With the "old" option the unit cannot send its data. The read then returns -1, sets the
    // state to Stop and shows exactly one warning.
    EXPECT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, image), -1);
    EXPECT_EQ(EtatCom().etat, EtatEchange::Stop);
    ASSERT_EQ(prompter.affiches().size(), 1);
    EXPECT_EQ(prompter.dernier(),
        "Cette centrale ne peut pas envoyer ses données.\r\n"
        "Vous devez d'abord charger une version du logiciel\r\n"
        "embarqué qui accepte la lecture des données.\r\n"
        "Utilisez une version supérieure ou égale à V12.00");
    EXPECT_EQ(prompter.affiches().first().icone, Prompter::Icone::Avertissement);
}

TEST_F(TransfertTest, EachInjectedFaultEndsTheTransferWithOne)
{
    placeUnit(memoireAvecFiches(3));
    // Shorter waits (area start and end 3 s, a frame 0.1 s) keep the silent cases short.
    Parametres().facteurTimeOut = 0.2f;
    // Replies to the init (0), the area start (5 / 2), a frame (6 / 3) and
    // the area end (4); area 4 is written piece after piece. A late reply is
    // only late against the short waits.
    struct Case {
        QString fault;
        // Each case lists the fault's words and the command numbers to fault in a read of area 3
        // and in a write of area 4.
        QList<int> read, write;
    };
    const QList<int> all_read = { 0, 5, 6 }, all_write = { 0, 2, 3, 4 };
    const Case cases[] = {
        { "drop", all_read, all_write },
        { "short", all_read, all_write },
        { "crc", all_read, all_write },
        { "challenge", all_read, all_write },
        { "length", all_read, all_write },
        { "late delay 800", { 0, 6 }, { 0, 3 } },
    };
    for (const Case &c : cases) {
        const QStringList words = c.fault.split(u' ');
        // Before each transfer the previous fault is cleared, then this one is armed on one
        // command. The words after the first are passed as extra arguments, as in "fault late cmd
        // 6 delay 800".
        auto arm = [&](int command) {
            ASSERT_TRUE(sim("fault clear"));
            ASSERT_TRUE(
                sim(QStringLiteral("fault %1 cmd %2 %3").arg(words[0]).arg(command).arg(words.mid(1).join(u' '))));
        };
        auto settle = [&] {
            // Waiting 900 ms covers the 800 ms delay. ViderEntree then discards the late reply so
            // it cannot be read by the next transfer.
            if (words[0] == "late") { // the late reply comes, then is dropped
                QThread::msleep(900);
                ViderEntree(control);
            }
        };
        for (int command : c.read) {
            SCOPED_TRACE(qPrintable(QStringLiteral("read, %1 on command %2").arg(c.fault).arg(command)));
            arm(command);
            QByteArray image;
            // Every faulted read must end with 1, not with -1.
            EXPECT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, image), 1);
            settle();
        }
        for (int command : c.write) {
            SCOPED_TRACE(qPrintable(QStringLiteral("write, %1 on command %2").arg(c.fault).arg(command)));
            arm(command);
            EXPECT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 4, memoireAvecFiches(2)), 1);
            settle();
        }
    }
    // A damaged reply to an addressed piece (the test piece's reply is not read).
    ASSERT_TRUE(sim("fault crc 2 cmd 7"));
    // The crc fault is armed for two replies to command 7, during an addressed write of area 3.
    EXPECT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 3, memoireAvecFiches(2)), 1);
    // With the faults gone the same transfers pass.
    ASSERT_TRUE(sim("fault clear"));
    QByteArray image;
    // Once the faults are cleared the same read and write return 0, so the faulted runs left the
    // port and the simulator usable.
    EXPECT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, image), 0);
    EXPECT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 3, memoireAvecFiches(2)), 0);
}

TEST_F(TransfertTest, AnUnpluggedCableEndsTheTransferWithOne)
{
    placeUnit(memoireAvecFiches(3));
    // The simulator vanishes while replying to command 6, the frame reply of a read.
    ASSERT_TRUE(sim("fault vanish cmd 6"));
    QByteArray image;
    EXPECT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, image), 1);
}

TEST_F(TransfertTest, AStopEndsTheTransferBeforeTheNextFrame)
{
    placeUnit(memoireAvecFiches(3));
    int stopAt = 320;
    int doneAtStop = -1;
    // The pump runs during the transfer. It records the byte count the first time the count
    // reaches stopAt, and sets Stop that one time.
    SetSerialPump([&] {
        if (EtatCom().etat != EtatEchange::Stop && EtatCom().octetsFaits >= stopAt && doneAtStop < 0) {
            doneAtStop = EtatCom().octetsFaits;
            EtatCom().etat = EtatEchange::Stop;
        }
    });
    QByteArray image;
    EXPECT_EQ(ReadMemory(control, key, Unit, "12345678", EtatEchange::Lecture, 3, image), -1);
    ASSERT_GE(doneAtStop, stopAt);
    // The counter did not move after the stop, so no further frame was counted.
    EXPECT_EQ(EtatCom().octetsFaits, doneAtStop);
    EXPECT_EQ(EtatCom().etat, EtatEchange::Stop);

    EtatCom() = EtatCommunication {};
    doneAtStop = -1;
    // The state is reset and the pump is rearmed for the write with a lower threshold of 64 bytes.
    stopAt = 64;
    EXPECT_EQ(WriteMemory(control, key, Unit, "12345678", EtatEchange::Ecriture, 4, memoireAvecFiches(2)), -1);
    EXPECT_EQ(EtatCom().octetsFaits, doneAtStop);
    // Stopped before the area end: the unit's memory is left erased.
    EXPECT_EQ(unitMemory(), QByteArray(65536, char(255)));
}

TEST_F(TransfertTest, AreaRangesFollowTheImage)
{
    struct Case {
        int area;
        qsizetype size;
        int debut, fin;
    };
    const Case cases[] = {
        { 1, 114688, 0, 65536 },
        { 2, 114688, 65536, 114688 },
        { 2, 49152, 0, 49152 },
        { 2, 1000, 0, 32 },
        { 3, 65536, 0, 65536 },
        { 4, 65536, 0, 65536 },
        { 5, 114688, 65536, 98304 },
        { 6, 114688, 98304, 114688 },
        { 7, 65536, 0, 15808 },
        { 8, 65536, 0, 24000 },
        { 9, 65536, 0, 0 },
    };
    // PlageEcriture gives the byte range of an area for an image of a given size. Area 2 covers
    // 65536–114688 on a 114688-byte image, 0–49152 on a 49152-byte one, and only 0–32 on 1000
    // bytes; area 9 is empty.
    for (const Case &c : cases) {
        const PlageZone plage = PlageEcriture(c.area, c.size);
        EXPECT_EQ(plage.debut, c.debut) << c.area;
        EXPECT_EQ(plage.fin, c.fin) << c.area;
    }
}

TEST_F(TransfertTest, FirmwareAreasReplaceTheProgrammersVersion)
{
    ASSERT_TRUE(sim("programmer on"));
    // The image is filled with 0x5A, with version bytes 81 and 10 at 114684 and 114685, so the
    // status is expected to end at version 81.10.
    QByteArray image(114688, char(0x5A));
    image[114684] = char(81);
    image[114685] = char(10);

    EtatCom().etat = EtatEchange::Ecriture;
    // The write goes to address 255 with code 7394 and the firmware timings. Area 1 writes bytes
    // 0–65535.
    ASSERT_EQ(WriteMemory(control, key, 255, "7394", EtatEchange::Ecriture, 1, image, TempsFirmware()), 0);
    EXPECT_EQ(EtatCom().octetsFaits, 65536);
    QString answer;
    ASSERT_TRUE(sim.process.command("status", &answer));
    EXPECT_TRUE(answer.contains("version 255.255")) << qPrintable(answer); // half written
    ASSERT_EQ(WriteMemory(control, key, 255, "7394", EtatEchange::Ecriture, 2, image, TempsFirmware()), 0);
    // The counter is not reset between the two calls, so area 2's 49152 bytes bring it from 65536
    // to 114688.
    EXPECT_EQ(EtatCom().octetsFaits, 114688); // area 2 wrote 65536 – 114687 only
    ASSERT_TRUE(sim.process.command("status", &answer));
    EXPECT_TRUE(answer.contains("version 81.10")) << qPrintable(answer);
}
} // namespace
