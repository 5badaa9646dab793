// The simulator's own parts: scenario lines, frame assembly, faults, the
// identity block and the backup card it lays out.
#include "BackupCardImage.h"
#include "Faults.h"
#include "FrameLine.h"
#include "IdentityEncoder.h"
#include "Scenario.h"

#include "programmer/BadgeAccess.h"
#include "programmer/Crc8.h"
#include "programmer/Frames.h"
#include "programmer/Identity.h"
#include "programmer/PackNom.h"
#include "programmer/StreamCipher.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(Scenario, AcceptsAndRefusesLines)
{
    TestEnvironment env;
    SimState state(Secrets());
    const struct {
        const char *line;
        bool ok;
    } cases[] = {
        { "version 81.07", true },
        { "version 81", false },
        { "version 300.1", false },
        { "badge 2 0A1B2C3D colour 47", true },
        { "badge 2 0A1B2C3D colour", false },
        { "badge 2 NOTHEX", false },
        { "badge 6 01020304 number 5 nomarker", true },
        { "nobadge", true },
        { "card 13 5E6F7081", true },
        { "card memory SAVC 0000B004", true },
        { "card memory SAV 0000B004", false },
        { "card backup 5E6F7081 unit 71000012 empty", true },
        { "card backup 5E6F7081 unit", false },
        { "card upsidedown", true },
        { "nocard", true },
        { "fault crc 2 cmd 7", true },
        { "fault late 1 delay 300", true },
        { "fault melt", false },
        { "fault clear", true },
        { "baud 19200", true },
        { "baud fast", false },
        { "programmer off", true },
        { "programmer on", true },
        { "frobnicate", false },
    };
    // All lines are applied in turn to one state, so accepted lines accumulate and refused ones
    // leave it as it was.
    for (const auto &c : cases)
        EXPECT_EQ(ApplyScenarioLine(c.line, state).ok, c.ok) << c.line;
    EXPECT_TRUE(ApplyScenarioLine("# a comment", state).silent);
    EXPECT_TRUE(ApplyScenarioLine("   ", state).silent);
    // Traced from the cases above: "version 300.1" is refused, so 81.07 stays. nobadge and nocard
    // come after the last badge and card lines, fault clear empties the faults, "baud fast" is
    // refused after 19200, and "programmer on" follows off.
    EXPECT_EQ(ApplyScenarioLine("status", state).message,
        "programmer on version 81.07 badge none card none faults 0 baud 19200");
    // Every line of the built-in demo scenario must be accepted, which includes any comment or
    // blank lines it holds.
    for (const QString &line : DemoScenario().split(u'\n'))
        EXPECT_TRUE(ApplyScenarioLine(line, state).ok) << qPrintable(line);
}

TEST(FrameAssembler, FindsFramesInNoiseAndPieces)
{
    const Cle key { 1, 2, 3, 4 };
    const QByteArray frame = BuildFrame(key, 255, 7, 0x21, "\x01");
    FrameAssembler assembler;
    // The number passed with each feed is the time of arrival, later used for the stale deadline.
    assembler.feed(QByteArray(175, '\0'), 1); // wake-up zeros
    // The first three bytes alone are not a frame, so next() has nothing until the rest arrives.
    assembler.feed(frame.left(3), 2);
    EXPECT_FALSE(assembler.next().has_value());
    assembler.feed(frame.mid(3), 3);
    auto found = assembler.next();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->bytes, frame);
    EXPECT_FALSE(assembler.next().has_value());
    // With no leftover bytes there is no stale deadline, shown as -1.
    EXPECT_EQ(assembler.staleDeadlineNs(), -1);

    // A damaged start that announces a longer frame: the whole frame behind
    // it is taken all the same.
    assembler.feed(QByteArray("\xFF\x07\x40", 3) + frame, 10);
    found = assembler.next();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->bytes, frame);

    // Bytes that never make a frame are given up once the line is quiet.
    assembler.feed(QByteArray("\xFF\x07\x40\x01", 4), 20);
    EXPECT_FALSE(assembler.next().has_value());
    // At the arrival time plus StaleNs the held bytes are dropped, and no deadline remains.
    assembler.dropStale(20 + FrameAssembler::StaleNs);
    EXPECT_EQ(assembler.staleDeadlineNs(), -1);
}

TEST(Faults, FramesFaultedAsDeclared)
{
    const Cle key { 9, 8, 7, 6 };
    const QByteArray data("\x51\x07\x03", 3);
    // build makes a frame from the same key and data with a chosen challenge, which ApplyFault may
    // use to produce its reply.
    auto build = [&](quint8 challenge) { return BuildFrame(key, 255, 1, challenge, data); };
    const QByteArray frame = build(0x40);
    auto decode = [&](FaultKind kind) {
        const ReplyPlan plan = ApplyFault(frame, Fault { kind }, build);
        quint8 challenge = 0x40;
        Trame out;
        // The reply is cut to the original frame length and decoded against the expected challenge
        // 0x40. Any bytes beyond that length are therefore not seen, which is why Trailing decodes
        // as ReadOk.
        return DecodeFrame(plan.bytes.left(frame.size()), key, challenge, out);
    };
    EXPECT_EQ(decode(FaultKind::Crc), ReadBadCrc);
    EXPECT_EQ(decode(FaultKind::Length), ReadBadLength);
    EXPECT_EQ(decode(FaultKind::Challenge), ReadBadChallenge);
    EXPECT_EQ(decode(FaultKind::Trailing), ReadOk);
    EXPECT_TRUE(ApplyFault(frame, Fault { FaultKind::Drop }, build).silent);
    // Short sends the first half of the frame, rounded down by integer division.
    EXPECT_EQ(ApplyFault(frame, Fault { FaultKind::Short }, build).bytes.size(), frame.size() / 2);
    EXPECT_TRUE(ApplyFault(frame, Fault { FaultKind::Vanish }, build).vanishAfter);

    FaultPlan plan;
    // The fields match the scenario line "fault crc 2 cmd 7": the fault kind, a count of 2,
    // command 7 and no delay. Only take(7) consumes it, twice.
    plan.arm({ FaultKind::Crc, 2, 7, 0 });
    EXPECT_FALSE(plan.take(0).has_value()); // another command
    EXPECT_TRUE(plan.take(7).has_value());
    EXPECT_TRUE(plan.take(7).has_value());
    EXPECT_FALSE(plan.take(7).has_value()); // used up
}

TEST(IdentityEncoder, DecodersRecoverTheAccessCode)
{
    TestEnvironment env;
    // Codes of four, eight and one digit each make a round trip through encoding and decoding,
    // with number 70000 and type 5 kept alongside.
    for (const char *code : { "7394", "12345678", "0" }) {
        const Identity identity = DecodeIdentity(EncodeIdentity(IdentityBytes(code, 70000, 5), 0xC3));
        EXPECT_EQ(identity.code, code);
        EXPECT_EQ(identity.number, 70000u);
        EXPECT_EQ(identity.type, 5);
    }
}

TEST(BackupCardImage, LooksLikeAMiniUnitsCard)
{
    using namespace BackupCard;
    // The card is laid out for the unit serial "71000012", and its size ends exactly at the event
    // area's end.
    const QByteArray card = BackupCardImage("71000012");
    ASSERT_EQ(card.size(), EventAreaEnd);
    EXPECT_EQ(quint8(card[0]), 0x55);
    EXPECT_EQ(quint8(card[1]), 0xAA);
    EXPECT_EQ(card[7], 2);
    // Byte 31 holds the CRC-8 computed by Crc8Range over the header range before it.
    EXPECT_EQ(quint8(card[31]), Crc8Range(card, 0, 31));
    EXPECT_EQ(SerialText(card.mid(8, 4)), "71000012");
    // Both event addresses are stored little-endian: low byte first, at 12–13 and at 16–17.
    const int first = quint8(card[12]) | quint8(card[13]) << 8;
    const int end = quint8(card[16]) | quint8(card[17]) << 8;
    EXPECT_EQ(first - EventAddress, 0);
    // The end lies 24 bytes past the first event. For three events, that makes each event 8 bytes
    // long.
    EXPECT_EQ(end - EventAddress, 24); // just past the third and newest event
    // The four bytes at the end address are 0xFF, so nothing follows the newest event.
    EXPECT_EQ(SerialText(card.mid(EventAddress + 24, 4)), "FFFFFFFF");

    // The sector holds the settings, the key table and the record table, each at its own offset.
    const QByteArray sector = card.mid(SectorAddress, SectorSize);
    EXPECT_EQ(quint8(sector[SettingsOffset]), 253); // panel family
    EXPECT_EQ(quint8(sector[EndMarkerOffset]), 253);
    EXPECT_EQ(SerialText(sector.mid(KeyTableOffset, 4)), "0A1B2C3D");
    // The fourth key slot, at index 3, is blank.
    EXPECT_EQ(SerialText(sector.mid(KeyTableOffset + 3 * KeySize, 4)), "FFFFFFFF");
    // Within a record, the packed 20-byte name starts at offset 4. Record 0 carries DUPONT, and
    // record 2 belongs to group 3.
    EXPECT_EQ(UnpackNom12(sector.mid(RecordTableOffset + 4, 20)).name, "DUPONT");
    EXPECT_EQ(UnpackNom12(sector.mid(RecordTableOffset + 2 * RecordSize + 4, 20)).group, 3);
}
