// Frames on a line whose far end the test plays byte by byte.
#include "SimulatorFixture.h"

#include "programmer/Frames.h"
#include "programmer/SerialControl.h"
#include "programmer/StreamCipher.h"

#include "startup/Parametres.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
class LineTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        PortTable::setEntry(1, far.path());
        Parametres().facteurTimeOut = 0.2f;
        ASSERT_EQ(OpenPort(GetParam(), 1, control), 0);
        far.received(); // whatever the opening left
    }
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
    const Cle key = LoadKey(1);
};

TEST_P(LineTest, ReplyInPiecesIsAssembledAndExtraBytesDropped)
{
    quint8 challenge = 0;
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    const QByteArray reply = BuildFrame(key, 255, 1, challenge, QByteArray("\x51\x07\x03", 3));
    // The second piece comes while the wait runs: the pump hook sends it.
    int pumped = 0;
    SetSerialPump([&] {
        if (pumped++ == 0)
            far.send(reply.mid(4) + "\xEE\xEE");
    });
    far.send(reply.left(4));
    Trame out;
    EXPECT_EQ(ReadMess(control, 8, key, challenge, out), ReadOk);
    EXPECT_GE(pumped, 1);
    EXPECT_EQ(out.donnees, QByteArray("\x51\x07\x03", 3));
    // The two extra bytes: the control mode drops them with the frame; the
    // direct mode leaves them to be emptied before the next request.
    EXPECT_EQ(control.line()->bytesAvailable(), GetParam() == 1 ? 2 : 0);
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    EXPECT_EQ(control.line()->bytesAvailable(), 0);
}

TEST_P(LineTest, ReadMessAfterSkipsAnEcho)
{
    quint8 challenge = 0;
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    const QByteArray request = sent();
    ASSERT_EQ(request.size(), 6);
    far.send(request + BuildFrame(key, 255, 1, challenge, QByteArray("\x01\x02\x03", 3)));
    Trame out;
    EXPECT_EQ(ReadMessAfter(control, request.size(), 8, key, challenge, out), ReadOk);
    EXPECT_EQ(out.donnees, QByteArray("\x01\x02\x03", 3));
}

TEST_P(LineTest, ShortReplyEndsAfterTheFrameTimeOut)
{
    quint8 challenge = 0;
    ASSERT_EQ(SendMess(control, key, 255, 1, "\x04", challenge), 0);
    far.send(BuildFrame(key, 255, 1, challenge, QByteArray("\x51\x07\x03", 3)).left(5));
    Trame out;
    EXPECT_EQ(ReadMess(control, 8, key, challenge, out), ReadShort);
}

TEST_P(LineTest, RequestsWithoutMeaningAreNotSent)
{
    quint8 challenge = 0;
    EXPECT_EQ(SendProgStart(control, key, 255, 9, challenge, 0.01, 6), -1);
    EXPECT_EQ(SendReadStart(control, key, 255, 6, challenge, 0.01, 6), -1);
    EXPECT_TRUE(sent().isEmpty());

    EXPECT_EQ(SendProgStart(control, key, 255, 6, challenge, 0.01, 6), 1); // sent, nobody answers
    const QByteArray request = sent();
    ASSERT_EQ(request.size(), 9);
    EXPECT_EQ(StreamCipher(key, quint8(request[3]), request.mid(4, 4)), QByteArray("\x00\x80\xFF\x00", 4));

    ClosePort(control);
    EXPECT_EQ(SendMess(control, key, 255, 1, {}, challenge), 1);
    EXPECT_EQ(SendInit(control, key, 255, "7394", challenge, 0.01, 21), -1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LineTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 1 ? "Direct" : "QtSerialPort"; });
} // namespace
