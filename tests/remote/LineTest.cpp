// The telephony layer, DTMF frames and commands in the program's own code
// path, against dorvane-sim playing a voice modem on a pseudo-terminal with
// telephone-line units behind it.
#include "programmer/SimulatorFixture.h"

#include "app/cli/RemoteCommand.h"
#include "model/CCentrale.h"
#include "programmer/SerialLine.h"
#include "remote/CommandesRTC.h"
#include "remote/ControleTAPI.h"
#include "remote/ModemV253.h"
#include "startup/Parametres.h"
#include "support/LanceCli.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
// The number as a person writes it, with spaces; the simulator registers units under the digits
// alone, so the spaces have to go before it is used in a simulator command.
const char Tel[] = "01 23 45 67 89";

// Runs the remote command in-process through LanceCli, so each test reads the exit status,
// standard output and error output of the command-line tool.
CliRun remote(const QStringList &args)
{
    return LanceCli(RemoteCommand(), args);
}

// Each test gets its own work folder, its own port table and a simulator in modem mode, so ports,
// the ini file and the simulated units never leak from one test into the next.
class RemoteLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing below works without the simulator's pseudo-terminal, so the test stops here and
        // shows the simulator's error.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        writeIni({});
        // The command time-outs (60 s, 200 s) shrink to 3 s and 10 s.
        Parametres().facteurTimeOut = 0.05f;
    }

    // direct: the termios driver (UseApiWindows=OUI) for the command-line
    // tool, which reads the file.
    void writeIni(const QString &morePorts, bool direct = false)
    {
        // The extra ports go into [Ports] after COM5 and before Detection=NON; arg() fills %1, %2
        // and %3 in the order of its three arguments, so the driver choice becomes OUI or NON.
        env.write("Dorvane.ini",
            QStringLiteral("[System]\nUseTimeOutFacteur=0.05\nUseApiWindows=%3\n[Ports]\nCOM5=%1\n%2"
                           "Detection=NON\n[Modems]\nBureau=COM5\n")
                .arg(sim.path(), morePorts, direct ? "OUI" : "NON")
                .toUtf8());
    }

    // Calls the unit and waits for the connection.
    bool call(const QString &tel = Tel) { return controle.PlaceAppel("Bureau", tel) && controle.AttendConnexion(0); }

    // Asks the simulator to write the unit's state to unit.txt and reads it back; a failed command
    // or an unreadable file gives an empty string, so a comparison fails instead of the test
    // stopping.
    QString dump()
    {
        const QString file = env.file("unit.txt");
        if (!sim("dump " + file))
            return {};
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The tests overwrite entries by index: index 2 is the modem name after --modem and index 4
    // the number after --tel, so the order of this list must stay as it is.
    QStringList probeArgs(const QString &password)
    {
        return { "probe", "--modem", "Bureau", "--tel", Tel, "--password", password, "--pause-ms", "0", "--data-dir",
            env.path() };
    }

    TestEnvironment env;
    IsolatedPortTable table;
    // Built from env.path(), so env must stay declared before sim: members are constructed in
    // declaration order.
    Simulator sim { env.path(), { "--modem" } };
    ControleTAPI controle;
};

// A telephone-line unit of the database with keys and records.
std::unique_ptr<CCentrale> uniteRTC()
{
    auto centrale = CreeCentrale(3);
    // Every key gets the week LMMJV--; each record gives its group as text, which is parsed to an
    // integer when the record is added.
    const struct {
        const char *nom, *combine, *tel;
        std::vector<const char *> cles;
        std::vector<std::array<const char *, 4>> fiches; // name, id, group, call
    } apparts[] = {
        { "A1", "0012", "0412345678", { "0A1B2C3D", "00000007" },
            { { "MARTIN", "B", "1", "2" }, { "MARTIN", "A", "1", "" } } },
        { "A2", "0013", "0607080910", { "FFFFFFF0" }, { { "DUPONT", "", "0", "14" }, { "ZORRO", "X", "3", "7" } } },
    };
    // Two apartments: A1 with two keys and A2 with one key, each with two records, so the unit
    // holds 3 keys and 4 records, the counts the stamp is checked against.
    for (const auto &a : apparts) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(a.nom);
        appart->SetNumCombine(a.combine);
        appart->SetNumtel(a.tel);
        CAppart *ajoute = centrale->AjouteAppart(std::move(appart));
        for (const char *serie : a.cles) {
            CCleVirdel cle;
            cle.SetSerie(serie);
            cle.SetSemaine("LMMJV--");
            ajoute->AjouteVirdel(std::move(cle));
        }
        for (const auto &f : a.fiches) {
            CPlatineCom p;
            p.SetNom(f[0]);
            p.SetId(f[1]);
            // The group text goes through toInt, so "0", "1" and "3" become 0, 1 and 3.
            p.SetGroupe(qint16(QByteArray(f[2]).toInt()));
            p.SetNumAppel(f[3]);
            ajoute->AjoutePlatine(p);
        }
    }
    return centrale;
}
} // namespace

TEST_F(RemoteLine, ProbesAUnitLoadedFromACardTheProgramBuilt)
{
    // The card image the update through the programmer writes, and the
    // stamp it puts into the journal.
    auto centrale = uniteRTC();
    QByteArray image(ImageCarte::TailleImage, '\0');
    const ImageConstruite construite
        = GenereImageRTC(*centrale, image, QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20)));
    ASSERT_EQ(construite.resultat, ResultatImage::Ok);
    // The stamp holds the id, counts and CRCs that the unit loaded from this card must report when
    // it is identified.
    ASSERT_TRUE(construite.tampon);
    const TamponJournal tampon = *construite.tampon;
    QByteArray entete(ImageCarte::TailleEntete, '\0');
    PrepareEntete(entete);
    // The card is the prepared header, zero-padded to a fixed offset, then the leading part of the
    // image; the resize then fills the rest of the card with 0xFF bytes.
    QByteArray carte = entete + QByteArray(2112 - entete.size(), '\0') + image.left(45936);
    carte.resize(64152, char(0xFF));
    env.write("carte.bin", carte);
    // Loads a unit at the digits-only number with password 1234 from the card file just written.
    ASSERT_TRUE(sim("pstn " + QString(Tel).remove(' ') + " 1234 card " + env.file("carte.bin")));

    ASSERT_TRUE(call());
    IdentiteCentrale identite;
    // With the right password the identification returns 0 and fills the identity from the unit's
    // reply; its echo starts with the password that was sent.
    ASSERT_EQ(IdentifieCentrale(controle, "1234", identite), 0);
    EXPECT_EQ(identite.echo, "12341111");
    EXPECT_EQ(identite.idDorvane, QString::number(tampon.id));
    EXPECT_EQ(identite.nbCle, tampon.nbCles);
    EXPECT_EQ(identite.crcCle, tampon.crcCles);
    EXPECT_EQ(identite.nbFiche, tampon.nbFiches);
    EXPECT_EQ(identite.crcFiche, tampon.crcFiches);
    EXPECT_EQ(tampon.nbCles, 3);
    EXPECT_EQ(tampon.nbFiches, 4);
    controle.Raccroche();

    // The same through the command-line tool, in both serial drivers.
    for (bool direct : { false, true }) {
        // Runs the probe once through the emulated serial driver and once through the termios
        // driver, so both must print the same lines for the same unit.
        writeIni({}, direct);
        const CliRun run = remote(probeArgs("1234"));
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_EQ(run.out,
            QStringLiteral("id: %1\nkeys: 3\nkey crc: %2\nrecords: 4\nrecord crc: %3\n")
                .arg(tampon.id)
                .arg(tampon.crcCles)
                .arg(tampon.crcFiches))
            << direct;
    }

    // A wrong password gives status 1 and one line on the error output, and nothing is printed on
    // standard output.
    const CliRun refused = remote(probeArgs("4321"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "dorvane-cli remote: wrong password\n");
    EXPECT_TRUE(refused.out.isEmpty());
}

TEST_F(RemoteLine, EveryCommandAcknowledgedWithThePasswordAndRefusedWithout)
{
    ASSERT_TRUE(sim("pstn 0123456789 1234"));
    ASSERT_TRUE(call());
    IdentiteCentrale identite;
    ASSERT_EQ(IdentifieCentrale(controle, "1234", identite), 0);
    // The week and three time slots; only the first slot is set, and it comes back in the dump as
    // 8 30 12 0.
    EXPECT_EQ(EcritParamCles(controle, true, "LMMJV--", { "08:30-12:00", "00:00-00:00", "00:00-00:00" }), 0);
    EXPECT_EQ(AjouteCles(controle, { "0000000A", "00000001" }), 0);
    EXPECT_EQ(AjouteFiches(controle, "0012", "0412", { { "MARTIN", "A", "17", 1 }, { "DUPONT", "", "", 0 } }), 0);
    EXPECT_EQ(AjouteFiches(controle, "0013", "", { { "ZED", "", "5", 1 } }), 0);
    EXPECT_EQ(SupprimeCles(controle, { "0000000A" }), 0);
    // Removes the records of combine 0013, so only the two records of 0012 are left; the dump
    // shows that combine without its leading zeros.
    EXPECT_EQ(SupprimeFichesAppart(controle, "0013"), 0);
    // Here 1 is the accepted result: the dump that follows shows id 4242.
    EXPECT_EQ(EcritIDDorvane(controle, 4242), 1);
    EXPECT_EQ(dump(),
        "id: 4242\n"
        "key: 00000001 1 31 8 30 12 0 0 0 0 0 0 0 0 0\n"
        "record: 12 0 0 0412 DUPONT|\n"
        "record: 12 17 1 0412 MARTIN|A\n");
    ASSERT_EQ(IdentifieCentrale(controle, "1234", identite), 0);
    EXPECT_EQ(identite.nbCle, 1);
    EXPECT_EQ(identite.nbFiche, 2);
    EXPECT_EQ(identite.idDorvane, "4242");

    // Each reset code with the result it must return and the key and record counts the
    // identification reads afterwards: 99 is refused with 2 and changes nothing, after 14 the keys
    // are gone but the records remain, and after 4 both counts are zero.
    struct Raz {
        quint8 quoi;
        int resultat;
        int cles, fiches;
    } razs[] = { { 99, 2, 1, 2 }, { 14, 0, 0, 2 }, { 4, 0, 0, 0 }, { 24, 0, 0, 0 } };
    // Identifies again after every reset, since the identity is the only way the test reads the
    // counts.
    for (const Raz &r : razs) {
        EXPECT_EQ(RazCentrale(controle, r.quoi), r.resultat) << int(r.quoi);
        ASSERT_EQ(IdentifieCentrale(controle, "1234", identite), 0);
        EXPECT_EQ(identite.nbCle, r.cles) << int(r.quoi);
        EXPECT_EQ(identite.nbFiche, r.fiches) << int(r.quoi);
    }
    controle.Raccroche();

    // A new call with a wrong password: every change is refused.
    ASSERT_TRUE(call());
    // A wrong password returns 2 and the refusal echo; the acknowledged commands below then return
    // 2 as well, while the three that only wait for a reply get -1.
    EXPECT_EQ(IdentifieCentrale(controle, "9999", identite), 2);
    EXPECT_EQ(identite.echo, QLatin1String(EchoRefus));
    EXPECT_EQ(RazCentrale(controle, 24), 2);
    EXPECT_EQ(SupprimeFichesAppart(controle, "0012"), 2);
    EXPECT_EQ(SupprimeCles(controle, { "00000001" }), 2);
    EXPECT_EQ(AjouteFiches(controle, "0012", "", { { "X", "", "", 1 } }), 2);
    EXPECT_EQ(AjouteCles(controle, { "00000002" }), -1);
    EXPECT_EQ(EcritParamCles(controle, false, "LMMJVSD", { "", "", "" }), -1);
    EXPECT_EQ(EcritIDDorvane(controle, 1), -1); // the unit stays silent: the wait ends on its time-out
    // The id is the only line left: the resets cleared the keys and records, and none of the
    // refused commands changed anything.
    EXPECT_EQ(dump(), "id: 4242\n");
    controle.Raccroche();

    // Nothing is sent once the call is over.
    EXPECT_EQ(IdentifieCentrale(controle, "1234", identite), -1);
    // After Raccroche, commands return -1 straight away.
    EXPECT_EQ(RazCentrale(controle, 24), -1);
}

// Each case is tried first through ControleTAPI and then through the command-line tool; a scenario
// is set again before the second attempt so that attempt meets it too.
TEST_F(RemoteLine, BusyOrUnansweredCallsEndWithTheirReason)
{
    ASSERT_TRUE(sim("pstn 0123456789 1234"));
    struct Case {
        const char *scenario;
        const char *tel;
        FinAppel fin;
        const char *message;
    } cases[] = {
        { "busy", Tel, FinAppel::Occupe, "busy" }, { "noanswer", Tel, FinAppel::PasDeReponse, "no answer" },
        { nullptr, "0999", FinAppel::PasDeReponse, "no answer" }, // nobody at that number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tel);
        if (c.scenario) {
            ASSERT_TRUE(sim(c.scenario));
        }
        // Dialling starts, but the wait for the connection fails; the call then reads as
        // disconnected and abandoned, and fin() gives the reason.
        ASSERT_TRUE(controle.PlaceAppel("Bureau", c.tel));
        EXPECT_FALSE(controle.AttendConnexion(0));
        EXPECT_EQ(controle.etatAppel, EtatAppel::Deconnecte);
        EXPECT_TRUE(controle.abandon);
        EXPECT_EQ(controle.fin(), c.fin);
        controle.Raccroche();

        if (c.scenario) {
            ASSERT_TRUE(sim(c.scenario));
        }
        QStringList args = probeArgs("1234");
        // Replaces the --tel value, so the third case dials a number where no unit answers.
        args[4] = c.tel;
        const CliRun run = remote(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, QStringLiteral("dorvane-cli remote: %1\n").arg(c.message));
    }
    // The line is free again afterwards.
    EXPECT_TRUE(call());

    // No modem of that name.
    QStringList args = probeArgs("1234");
    // Replaces the --modem value; the error message lists the modems that do exist.
    args[2] = "Salon";
    const CliRun run = remote(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dorvane-cli remote: no modem named 'Salon'; modems: Bureau\n");
}

TEST_F(RemoteLine, HangUpInsideAFrameEndsTheWaitAtOnce)
{
    ASSERT_TRUE(sim("pstn 0123456789 1234"));
    // The identification frame still goes through; the unit hangs up in the middle of the next
    // frame.
    ASSERT_TRUE(sim("hangup after 1 frames"));
    ASSERT_TRUE(call());
    IdentiteCentrale identite;
    ASSERT_EQ(IdentifieCentrale(controle, "1234", identite), 0);
    QStringList series;
    // Thirty series of eight lowercase hex digits; for example i = 26 gives "0000001a".
    for (int i = 1; i <= 30; ++i)
        series.append(QStringLiteral("%1").arg(i, 8, 16, QChar(u'0')));
    // The hang-up ends the wait with -1. The dump shows no key was added and the id was never
    // written.
    EXPECT_EQ(AjouteCles(controle, series), -1);
    // Ended by the call, not by the 200 s time-out.
    EXPECT_EQ(controle.etatAppel, EtatAppel::Deconnecte);
    EXPECT_TRUE(controle.abandon);
    EXPECT_EQ(controle.fin(), FinAppel::Raccroche);
    EXPECT_EQ(dump(), "id: 0\n");
    // Nothing more goes out on the ended call.
    EXPECT_EQ(IdentifieCentrale(controle, "1234", identite), -1);
}

TEST_F(RemoteLine, LostDigitsFailTheReplyWithoutHangingAndTheWindowStaysServed)
{
    ASSERT_TRUE(sim("pstn 0123456789 1234"));
    ASSERT_TRUE(call());
    int pumped = 0;
    // The wait for a reply must keep calling the serial pump, which the counter proves; the pump
    // is cleared before the lambda's counter goes out of scope.
    SetSerialPump([&] { ++pumped; });
    ASSERT_TRUE(sim("dtmf lose 3"));
    IdentiteCentrale identite;
    // With three digits lost the reply is incomplete: 1, not -1, and the call stays connected.
    EXPECT_EQ(IdentifieCentrale(controle, "1234", identite), 1);
    EXPECT_GT(pumped, 0);
    SetSerialPump(nullptr);
    EXPECT_EQ(controle.etatAppel, EtatAppel::Connecte);
    // The next frame starts afresh.
    EXPECT_EQ(IdentifieCentrale(controle, "1234", identite), 0);
}

TEST_F(RemoteLine, ModemListAndRememberedChoice)
{
    // COM5 named in [Modems]; COM6 a second voice modem, found by asking;
    // COM7 a port where nothing answers.
    Simulator second(env.path(), { "--modem" });
    ASSERT_TRUE(second.started) << qPrintable(second.error());
    // Nothing answers on this port, so COM7 is left out of the list; COM6 answers and is listed as
    // "Modem COM6" after Bureau, which comes from [Modems].
    SilentPty silent;
    writeIni(QStringLiteral("COM6=%1\nCOM7=%2\n").arg(second.path(), silent.path()));
    QStringList noms = ListeModems();
    EXPECT_EQ(noms, QStringList({ "Bureau", "Modem COM6" }));

    // Nothing has been remembered yet, so there is no position.
    EXPECT_EQ(PositionModemMemorise(noms), -1);
    MemoriseModem("Modem COM6");
    EXPECT_EQ(ModemMemorise(), "Modem COM6");
    EXPECT_EQ(PositionModemMemorise(noms), 1);
    const CliRun run = remote({ "modems", "--data-dir", env.path() });
    // The command-line list marks the remembered modem with "* " and indents the others by two
    // spaces.
    EXPECT_EQ(run.out, "  Bureau\n* Modem COM6\n");

    // A remembered modem that is gone leaves the list without a choice.
    writeIni({});
    noms = ListeModems();
    EXPECT_EQ(noms, QStringList({ "Bureau" }));
    EXPECT_EQ(PositionModemMemorise(noms), -1);

    // The name found by GetDeviceByName is the first of that name.
    const QList<AdresseTelephonie> adresses { { "A", FournisseurModem, 1 }, { "B", FournisseurModem, 2 },
        { "B", FournisseurModem, 3 } };
    // Two addresses are named B; the first one, id 2, is returned, and an absent name gives -1.
    EXPECT_EQ(ControleTAPI::GetDeviceByName("B", adresses), 2);
    EXPECT_EQ(ControleTAPI::GetDeviceByName("C", adresses), -1);
}

TEST(RemoteState, CallStateTextsAndTheEventHandler)
{
    TestEnvironment env;
    // Index 3 has no text; the test below shows that this state also shows no message.
    const char *textes[] = { "En attente", "En connection", "Connecté", "", "Offert", "Occupé", "Derniere com" };
    for (int etat = 0; etat < 7; ++etat)
        EXPECT_EQ(TexteEtatAppel(etat), QString::fromUtf8(textes[etat])) << etat;

    // State 3 stops the countdown and sets the abort flag, without a text.
    ControleTAPI controle;
    QStringList montres;
    int arrets = 0;
    controle.afficheMessage = [&](const QString &t) { montres.append(t); };
    controle.arreteMinuterie = [&] { ++arrets; };
    // Entering a call and connecting each show their text; the disconnected state stops the
    // countdown once and sets the abort flag.
    controle.Evenement(EvenementEtatAppel, EtatAppel::EnCours);
    controle.Evenement(EvenementEtatAppel, EtatAppel::Connecte);
    EXPECT_FALSE(controle.abandon);
    controle.Evenement(EvenementEtatAppel, EtatAppel::Deconnecte);
    EXPECT_EQ(montres, QStringList({ "En connection", "Connecté" }));
    EXPECT_EQ(arrets, 1);
    EXPECT_TRUE(controle.abandon);
    // Digits reach the reception only while a reply is awaited.
    controle.Evenement(EvenementChiffre, '1');
    controle.Evenement(EvenementChiffre, '2');
    EXPECT_EQ(controle.reception.recu, 0);
}

namespace {
// A modem played by the test on a pseudo-terminal: OK to every command
// line, then, once ATD came, the given bytes.
class ModemScripte {
public:
    // The player thread starts in the constructor, after the pseudo-terminal and the script are
    // built; the destructor sets the stop flag and joins before those members are destroyed, since
    // the thread uses them.
    explicit ModemScripte(QByteArray apresNumerotation)
        : m_apres(std::move(apresNumerotation))
    {
        m_thread = std::thread([this] { joue(); });
    }
    ~ModemScripte()
    {
        m_fin = true;
        m_thread.join();
    }
    QString path() const { return m_pty.path(); }

private:
    // Collects bytes up to each carriage return and answers that line: a dial line gets the
    // scripted bytes, any other line gets OK; the port is checked every 2 ms.
    void joue()
    {
        QByteArray ligne;
        while (!m_fin) {
            const QByteArray recu = m_pty.received();
            for (const char c : recu) {
                if (c != '\r') {
                    ligne.append(c);
                    continue;
                }
                m_pty.send(ligne.startsWith("ATD") ? m_apres : QByteArray("\r\nOK\r\n"));
                ligne.clear();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    SilentPty m_pty;
    QByteArray m_apres;
    // Atomic because the test thread writes it and the player thread reads it.
    std::atomic<bool> m_fin { false };
    std::thread m_thread;
};
} // namespace

TEST(RemoteDriver, ResultCodesAndLineTonesGiveTheCallStates)
{
    // In voice mode the modem reports in-band events as DLE followed by a character; in the cases,
    // DLE followed by a digit or by * or # gives a digit for the program.
    const QByteArray dle(1, 0x10);
    struct Case {
        const char *what;
        QByteArray modem;
        std::vector<int> etats;
        FinAppel fin;
        QString chiffres; // digits delivered once detection is on
    } cases[] = {
        { "VCON", dle + "r\r\nVCON\r\n", { 1, 2 }, FinAppel::Aucune, {} },
        { "OK ends the dialling", "\r\nOK\r\n", { 1, 2 }, FinAppel::Aucune, {} },
        { "busy", "\r\nBUSY\r\n", { 1, 3 }, FinAppel::Occupe, {} },
        { "no answer", dle + "r\r\nNO ANSWER\r\n", { 1, 3 }, FinAppel::PasDeReponse, {} },
        { "no dial tone", "\r\nNO DIALTONE\r\n", { 1, 3 }, FinAppel::PasDeTonalite, {} },
        { "refused", "\r\nNO CARRIER\r\n", { 1, 3 }, FinAppel::Refuse, {} },
        { "digits then busy tone", "\r\nVCON\r\n" + dle + "1" + dle + "*" + dle + "#" + dle + "b", { 1, 2, 3 },
            FinAppel::Raccroche, "1*#" },
        { "hung up", "\r\nVCON\r\n" + dle + "A\r\nNO CARRIER\r\n", { 1, 2, 3 }, FinAppel::Raccroche, "A" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestEnvironment env;
        IsolatedPortTable table;
        ModemScripte modem(c.modem);
        env.write("Dorvane.ini",
            QStringLiteral("[Ports]\nCOM9=%1\nDetection=NON\n[Modems]\nLigne=COM9\n").arg(modem.path()).toUtf8());
        Parametres().facteurTimeOut = 0.5f;
        ModemV253 driver;
        std::vector<int> etats;
        QString chiffres;
        driver.setGestionnaire([&](int kind, int value) {
            if (kind == EvenementEtatAppel)
                etats.push_back(value);
            // Digit detection is only switched on once the connection is reported, so only digits
            // that come after connecting are expected.
            if (kind == EvenementEtatAppel && value == EtatAppel::Connecte)
                driver.detecteChiffres();
            else if (kind == EvenementChiffre)
                chiffres.append(QChar(char16_t(value)));
        });
        ASSERT_EQ(driver.adresses().size(), 1);
        // The raw number carries separators and an injected ATH; it is cleaned before it reaches
        // the modem, as the last check of this test shows.
        ASSERT_TRUE(driver.creeAppel(1, "01-23 45;ATH"));
        ASSERT_TRUE(driver.connecte());
        // Pumps until as many states as expected have come, up to 100 rounds; the ten short rounds
        // after that let any extra state or digit show up in the comparisons.
        for (int i = 0; i < 100 && etats.size() < c.etats.size(); ++i)
            driver.traiteEvenements(20);
        for (int i = 0; i < 10; ++i)
            driver.traiteEvenements(5);
        EXPECT_EQ(etats, c.etats);
        EXPECT_EQ(driver.fin(), c.fin);
        EXPECT_EQ(chiffres, c.chiffres);
        driver.arrete();
    }
    // What a written number may not carry never reaches the modem.
    EXPECT_EQ(NumeroNumerotable("01-23 45;ATH\r+++"), "012345A");
}
