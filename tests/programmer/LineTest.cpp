// Frames on a line whose far end the test plays byte by byte.
#include "SimulatorFixture.h"

#include "programmer/Frames.h"
#include "programmer/SerialControl.h"
#include "programmer/StreamCipher.h"

#include "startup/Parametres.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// Fixture run once per serial driver, 1 for the direct driver and 0 for the QtSerialPort one. Each
// test opens port 1 onto a silent pseudo-terminal. The test itself writes and reads that
// terminal's far end.
class LineTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // OpenPort looks the number up in the port table, so port 1 must point at the pty before
        // it runs.
        PortTable::setEntry(1, far.path());
        // A small time-out factor keeps short the waits that these tests let run out.
        Parametres().facteurTimeOut = 0.2f;
        ASSERT_EQ(OpenPort(GetParam(), 1, control), 0);
        // Drains the far end, so that sent() returns only the bytes written by the test's own
        // calls.
        far.received(); // whatever the opening left
    }
    // Clears the pump hook, so that a lambda capturing a test's locals cannot run after those
    // locals are gone.
    void TearDown() override { SetSerialPump({}); }

    // What the program sent, once it got there.
    QByteArray sent()
    {
        SerialLine *line = control.line();
        line->waitForBytes(1, QDeadlineTimer(0)); // let a buffered write go out
        return far.received();
    }

    TestEnvironment env;
    IsolatedPortTable table;
    SilentPty far;
    SerialControl control;
    // Key number 1 builds the replies the far end plays and deciphers what the program sent.
    const Cle key = LoadKey(1);
};

TEST_P(LineTest, ReplyInPiecesIsAssembledAndExtraBytesDropped)
{
    quint8 challenge = 0;
    // SendMess fills challenge with the value the reply must carry. Building the reply with it is
    // what lets ReadMess return ReadOk.
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    const QByteArray reply = BuildFrame(key, 255, 1, challenge, QByteArray("\x51\x07\x03", 3));
    // The second piece comes while the wait runs: the pump hook sends it.
    int pumped = 0;
    // The hook is called from inside ReadMess's wait. Only its first call sends the rest of the
    // frame plus two stray 0xEE bytes, so the frame can only be whole after more than one read.
    SetSerialPump([&] {
        if (pumped++ == 0)
            far.send(reply.mid(4) + "\xEE\xEE");
    });
    // Only four bytes are there when ReadMess starts, so it has to keep waiting for the rest.
    far.send(reply.left(4));
    Trame out;
    EXPECT_EQ(ReadMess(control, 8, key, challenge, out), ReadOk);
    EXPECT_GE(pumped, 1);
    EXPECT_EQ(out.donnees, QByteArray("\x51\x07\x03", 3));
    // The two extra bytes: the control mode drops them with the frame; the
    // direct mode leaves them to be emptied before the next request.
    EXPECT_EQ(control.line()->bytesAvailable(), GetParam() == 1 ? 2 : 0);
    // Whatever the mode left behind, sending the next request leaves nothing pending.
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    EXPECT_EQ(control.line()->bytesAvailable(), 0);
}

TEST_P(LineTest, ReadMessAfterSkipsAnEcho)
{
    quint8 challenge = 0;
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    const QByteArray request = sent();
    ASSERT_EQ(request.size(), 6);
    // The far end plays the six request bytes back in front of the reply. ReadMessAfter is told to
    // skip request.size() bytes before the frame.
    far.send(request + BuildFrame(key, 255, 1, challenge, QByteArray("\x01\x02\x03", 3)));
    Trame out;
    EXPECT_EQ(ReadMessAfter(control, request.size(), 8, key, challenge, out), ReadOk);
    EXPECT_EQ(out.donnees, QByteArray("\x01\x02\x03", 3));
}

TEST_P(LineTest, ShortReplyEndsAfterTheFrameTimeOut)
{
    quint8 challenge = 0;
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    // Five bytes of an eight-byte frame (five bytes of frame plus three of data). The read gives
    // up at the scaled time-out and reports ReadShort.
    far.send(BuildFrame(key, 255, 1, challenge, QByteArray("\x51\x07\x03", 3)).left(5));
    Trame out;
    EXPECT_EQ(ReadMess(control, 8, key, challenge, out), ReadShort);
}

TEST_P(LineTest, RequestsWithoutMeaningAreNotSent)
{
    quint8 challenge = 0;
    // Area 9 has no meaning for SendProgStart and area 6 none for SendReadStart, so both return -1
    // and write nothing.
    EXPECT_EQ(SendProgStart(control, key, 255, 9, challenge, 0.01, 6), -1);
    EXPECT_EQ(SendReadStart(control, key, 255, 6, challenge, 0.01, 6), -1);
    EXPECT_TRUE(sent().isEmpty());

    // The 0.01 wait runs out with no answer, which gives 1 even though the request went out.
    EXPECT_EQ(SendProgStart(control, key, 255, 6, challenge, 0.01, 6), 1); // sent, nobody answers
    const QByteArray request = sent();
    ASSERT_EQ(request.size(), 9);
    // Byte 3 is the seed and bytes 4 to 7 the ciphered data. Running the cipher again with the
    // same key and seed deciphers them, as the cipher is its own inverse.
    EXPECT_EQ(StreamCipher(key, quint8(request[3]), request.mid(4, 4)), QByteArray("\x00\x80\xFF\x00", 4));

    // Once the port is closed, SendMess reports 1 and SendInit -1. The two builders report a
    // closed port differently.
    ClosePort(control);
    EXPECT_EQ(SendMess(control, key, 255, 1, {}, challenge), 1);
    EXPECT_EQ(SendInit(control, key, 255, "7394", challenge, 0.01, 21), -1);
}

TEST_P(LineTest, AreaStartRequestsCarryTheirAreaBytes)
{
    // (flag byte, area byte) per area; an area without a meaning sends nothing.
    const QList<QPair<int, int>> progStart = { { -1, -1 }, { 0, 0xFE }, { 0, 0xFF }, { 0, 0xFD }, { 0, 0xFE },
        { 0, 0xFF }, { 0x80, 0xFF }, { 0, 0xFE }, { 0, 0xFE }, { -1, -1 } };
    const QList<QPair<int, int>> readStart
        = { { -1, -1 }, { 0, 0xFE }, { 0, 0xFF }, { 0, 0xFD }, { 0, 0xFD }, { 0xFF, 0xFF }, { -1, -1 } };
    using Builder = int (*)(SerialControl &, const Cle &, quint8, int, quint8 &, double, int);
    const QList<QPair<Builder, QList<QPair<int, int>>>> builders
        = { { &SendProgStart, progStart }, { &SendReadStart, readStart } };
    // Every area of each table is tried, including area 0 and the area past the last one, which
    // both have no meaning.
    for (const auto &[builder, table] : builders) {
        for (int area = 0; area < table.size(); ++area) {
            SCOPED_TRACE(area);
            quint8 challenge = 0;
            // A zero wait: no one answers, and only the request bytes are checked.
            const int result = builder(control, key, 255, area, challenge, 0.0, 6);
            const QByteArray request = sent();
            if (table[area].first < 0) {
                EXPECT_EQ(result, -1);
                EXPECT_TRUE(request.isEmpty());
                continue;
            }
            ASSERT_EQ(request.size(), 9);
            // The first and last data bytes are 0 for every area; bytes 1 and 2 are the table
            // row's flag and area bytes.
            const QByteArray data = StreamCipher(key, quint8(request[3]), request.mid(4, 4));
            EXPECT_EQ(quint8(data[0]), 0);
            EXPECT_EQ(quint8(data[1]), table[area].first);
            EXPECT_EQ(quint8(data[2]), table[area].second);
            EXPECT_EQ(quint8(data[3]), 0);
        }
    }
}

// The name generator turns parameter 1 into Direct and any other value into QtSerialPort.
INSTANTIATE_TEST_SUITE_P(Drivers, LineTest, ::testing::Values(0, 1),
    [](const auto &info) { return info.param == 1 ? "Direct" : "QtSerialPort"; });
} // namespace
