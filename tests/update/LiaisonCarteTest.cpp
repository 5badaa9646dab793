// The card link against dorvane-sim's backup card through a real
// pseudo-terminal, with both serial drivers; the card lives in a dump file.
#include "SimulatorFixture.h"

#include "programmer/Crc8.h"
#include "programmer/SerialControl.h"
#include "startup/Parametres.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "update/LiaisonCarte.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace CarteSauvegarde;

namespace {
// Runs the card-link functions against the simulator's backup card through a pseudo-terminal, once
// for each serial driver given by the suite's parameter. SetUp sets the link mode, points port 4
// of the isolated port table at the simulator's device and opens it. Each test then loads a card
// with insert() and calls InitLiaison, LitBloc, LitCarte and EcritBloc on that open port. Reads
// are compared with the dump file in which the simulator keeps the card, and writes are looked for
// there afterwards. Port is the table entry that SetUp maps, and the second simulator uses Port +
// 1.
constexpr int Port = 4;

// Gives an empty array when the file cannot be opened, so a missing dump fails the size checks
// instead of going unnoticed.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LiaisonCarteTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Every test needs the simulator process; if it did not start, its error text says why.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        Parametres().modeLiaison = GetParam();
        PortTable::setEntry(Port, sim.path());
        ASSERT_EQ(OpenPort(GetParam(), Port, control), 0);
        dump = env.path() + "/card.bin";
    }

    // Loads card 5E6F7081 with its bytes in dump; extra adds options such as another access code.
    void insert(const QString &extra = {}) { ASSERT_TRUE(sim("card backup 5E6F7081 dump " + dump + extra)); }

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    // Declared after env, so the simulator is built in the environment's folder, which already
    // exists.
    Simulator sim { env.path() };
    SerialControl control;
    QString dump;
};

TEST_P(LiaisonCarteTest, InitChecksTheAccessCode)
{
    insert();
    struct Case {
        QString code;
        int result;
        QString after;
    } cases[] = {
        { "7394", 0, "7394" }, { "1234", -1, "1234" }, { "", -1, "7394" }, // an empty code receives the card's
    };
    // The right code gives 0 and a wrong one gives -1. An empty code also fails, but it comes back
    // filled with the card's code.
    for (Case &c : cases) {
        QString code = c.code;
        EXPECT_EQ(InitLiaison(control, 1.0, 0, 255, code), c.result) << qPrintable(c.code);
        EXPECT_EQ(code, c.after);
    }

    insert(" code 4321");
    QString code = "7394";
    // Once the card's code is 4321, the former code fails and an empty code learns 4321.
    EXPECT_EQ(InitLiaison(control, 1.0, 0, 255, code), -1);
    code.clear();
    EXPECT_EQ(InitLiaison(control, 1.0, 0, 255, code), -1);
    EXPECT_EQ(code, "4321");

    EXPECT_TRUE(prompter.affiches().isEmpty());
    code = "7394";
    // No message was shown until model 9, which is refused with 2 and a message to the installer.
    EXPECT_EQ(InitLiaison(control, 1.0, 9, 255, code), 2);
    EXPECT_EQ(prompter.dernier(), "GenInitComm : modèle de centrale inconnu !");

    ASSERT_TRUE(sim("programmer off"));
    // With the programmer off the call returns 2; once the port is closed it returns 1.
    EXPECT_EQ(InitLiaison(control, 1.0, 0, 255, code), 2);
    ClosePort(control);
    EXPECT_EQ(InitLiaison(control, 1.0, 0, 255, code), 1);
}

TEST_P(LiaisonCarteTest, ReadsTheHeaderAndTheSectorOfTheDump)
{
    insert();
    const QByteArray card = fileBytes(dump);
    ASSERT_EQ(card.size(), FinEvenements);

    QByteArray header;
    ASSERT_EQ(LitBloc(control, 1.0, 0, header), 0);
    EXPECT_EQ(header, card.left(TailleEntete));
    EXPECT_EQ(quint8(header[0]), 0x55);
    // Byte 31 holds the header checksum, which Crc8Range from 0 with 31 must match.
    EXPECT_EQ(Crc8Range(header, 0, 31), quint8(header[31]));

    QByteArray sector;
    int calls = 0;
    // Progress is called once per block, its count going from 1 up to BlocsSecteur; returning true
    // lets the read go on.
    ASSERT_EQ(LitBloc(control, 1.0, 1, sector,
                  [&](int done, int total) {
                      ++calls;
                      EXPECT_EQ(total, BlocsSecteur);
                      EXPECT_EQ(done, calls);
                      return true;
                  }),
        0);
    EXPECT_EQ(calls, BlocsSecteur);
    // The sector image is longer than the card's sector, so only its first TailleSecteur bytes are
    // compared with the dump.
    ASSERT_EQ(sector.size(), TailleImageSecteur);
    EXPECT_EQ(sector.left(TailleSecteur), card.mid(AdresseSecteur, TailleSecteur));

    QByteArray events;
    ASSERT_EQ(LitCarte(control, 1.0, AdresseEvenements, 16000, events), 0);
    EXPECT_EQ(events, card.mid(AdresseEvenements, 16000));

    // A stop asked by the progress ends the read with a failure.
    EXPECT_EQ(LitBloc(control, 1.0, 1, sector, [](int done, int) { return done < 3; }), 1);
    // Area 3 is not a readable block and gives 1.
    EXPECT_EQ(LitBloc(control, 1.0, 3, sector), 1);
}

TEST_P(LiaisonCarteTest, WritesAreKeptInTheDumpAndReadBack)
{
    insert();
    QByteArray sector;
    ASSERT_EQ(LitBloc(control, 1.0, 1, sector), 0);
    // Only bytes from offset 5544 onward change, which is the range the write below sends.
    for (int i = 5544; i < TailleSecteur; ++i)
        sector[i] = char(i % 251);
    ASSERT_EQ(EcritBloc(control, 1.0, 1, sector, 5544, TailleSecteur), 0);
    QByteArray header;
    ASSERT_EQ(LitBloc(control, 1.0, 0, header), 0);
    // Clears header bytes 8 to 11, then writes the whole header back.
    header[8] = header[9] = header[10] = header[11] = 0;
    ASSERT_EQ(EcritBloc(control, 1.0, 0, header, 0, TailleEntete), 0);

    const QByteArray card = fileBytes(dump);
    ASSERT_EQ(card.size(), FinEvenements);
    EXPECT_EQ(card.mid(AdresseSecteur, TailleSecteur), sector.left(TailleSecteur));
    EXPECT_EQ(card.left(TailleEntete), header);

    // The same dump in another simulator holds the change.
    Simulator other(env.path());
    ASSERT_TRUE(other.started);
    ASSERT_TRUE(other("card backup 5E6F7081 dump " + dump));
    PortTable::setEntry(Port + 1, other.path());
    SerialControl second;
    ASSERT_EQ(OpenPort(GetParam(), Port + 1, second), 0);
    QByteArray again;
    ASSERT_EQ(LitBloc(second, 1.0, 1, again), 0);
    EXPECT_EQ(again, sector);
}

TEST_P(LiaisonCarteTest, AFailedBlockEndsTheWrite)
{
    insert();
    const QByteArray before = fileBytes(dump);
    QByteArray image(TailleImageSecteur, char(0x11));
    // The tenth acknowledgement is lost: the write stops there.
    ASSERT_TRUE(sim("fault drop cmd 14 after 9"));
    int last = 0;
    EXPECT_EQ(EcritBloc(control, 1.0, 1, image, 5544, TailleSecteur,
                  [&](int done, int) {
                      last = done;
                      return true;
                  }),
        1);
    EXPECT_EQ(last, 9);
    const QByteArray card = fileBytes(dump);
    // The tenth block reached the card even though its acknowledgement was lost. So ten blocks of
    // 0x11 start at offset 5544, and everything after them and the header are as before.
    const int end = AdresseSecteur + 5544 + 10 * TailleBloc;
    EXPECT_EQ(card.mid(AdresseSecteur + 5544, 10 * TailleBloc), QByteArray(10 * TailleBloc, char(0x11)));
    EXPECT_EQ(card.mid(end), before.mid(end));
    EXPECT_EQ(card.left(TailleEntete), before.left(TailleEntete));

    // Areas and ranges without a meaning send nothing.
    EXPECT_EQ(EcritBloc(control, 1.0, 2, image, 0, TailleBloc), 1);
    EXPECT_EQ(EcritBloc(control, 1.0, 1, image, 0, TailleImageSecteur + 1), 1);
    EXPECT_EQ(EcritBloc(control, 1.0, 1, image, 100, 50), 1);
}

TEST_P(LiaisonCarteTest, ABlankCardDumpIsMadeAndAShortOneFilled)
{
    ASSERT_TRUE(sim("card backup 5E6F7081 empty dump " + dump));
    // An empty card is a dump of FinEvenements bytes, all 0xFF.
    EXPECT_EQ(fileBytes(dump), QByteArray(FinEvenements, char(0xFF)));

    QFile file(env.path() + "/short.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200, char(0x42)));
    file.close();
    ASSERT_TRUE(sim("card backup 5E6F7081 dump " + file.fileName()));
    QByteArray header;
    ASSERT_EQ(LitBloc(control, 1.0, 0, header), 0);
    EXPECT_EQ(header, QByteArray(TailleEntete, char(0x42)));
    QByteArray tail;
    // This reads bytes 132 to 263. The 200-byte file supplies 200 − 132 = 68 of them, and 0xFF
    // padding supplies the other 64.
    ASSERT_EQ(LitCarte(control, 1.0, 132, 132, tail), 0);
    EXPECT_EQ(tail, QByteArray(68, char(0x42)) + QByteArray(64, char(0xFF)));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(FinEvenements + 1, '\0'));
    file.close();
    QString answer;
    // The simulator refuses a dump one byte longer than the card.
    EXPECT_FALSE(sim.process.command("card backup 5E6F7081 dump " + file.fileName(), &answer));
}

// Parameter 1 is named Direct and 0 QtSerialPort in the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, LiaisonCarteTest, ::testing::Values(0, 1),
    [](const ::testing::TestParamInfo<int> &info) { return std::string(info.param == 1 ? "Direct" : "QtSerialPort"); });
} // namespace
