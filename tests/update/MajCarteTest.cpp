// The update through the programmer against dorvane-sim's backup card, as
// an installer drives it: the gate, P0023, P0014 and its messages; the
// card written is the one `dorvane-cli card build` makes.
#include "SimulatorFixture.h"

#include "app/Fenetres.h"
#include "app/cli/CardCommand.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "programmer/Crc8.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "support/Attente.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/LanceCli.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"
#include "update/LiaisonCarte.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ImageCarte;

namespace {
// Drives the unit update as an installer does, through the main window and its dialogues. It works
// against a simulated programmer whose backup card lives in a dump file, and compares the card
// bytes with what the card build command makes. The fixture writes Dorvane.ini so the application
// finds the simulator on port 4, sets the programmer version and loads card 5E6F7081. demarre()
// stores a database from installation() and copies it to avant.sgbd before the window opens, so
// build later works on the same data. ouvreMiseAJour() and attendsFermeture() wait on the
// dialogues, boite collects the message boxes, and card() runs the command-line card command. Port
// is the table entry the fixture maps.
constexpr int Port = 4;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Residence "R" with a unit of every family, each with a few keys and
// records.
Residences installation(int cles = 3)
{
    Residences residences;
    residences.Ajoute(CResidence("R"));
    CResidence *r = residences.Item(1);
    // Family codes 0 to 4 give units U0 to U4. Each unit has two apartments with cles keys and one
    // record each, so three keys make 6 keys and 2 records per unit.
    for (int code : { 0, 1, 2, 3, 4 }) {
        auto centrale = CreeCentrale(code);
        centrale->SetNom(QString("U%1").arg(code));
        centrale->SetNumCanon("71000012");
        for (int a = 0; a < 2; ++a) {
            auto appart = centrale->NouvelAppart();
            appart->SetNom(QString("APP %1").arg(a));
            appart->SetNumCombine(QString("%1").arg(101 + a));
            appart->SetNumtel("0412345678");
            appart->SetNumBoite(qint16(a + 1));
            for (int k = 0; k < cles; ++k) {
                CCleVirdel cle;
                // Serials are 0x10000000 − 977 × (2k + a) in eight uppercase hex digits. With
                // three keys the index runs 0 to 5, so the lowest serial is 0x10000000 − 4885 =
                // 0FFFECEB.
                cle.SetSerie(QString("%1").arg(0x10000000u - 977u * quint32(k * 2 + a), 8, 16, QChar(u'0')).toUpper());
                cle.SetPlage("08:00-18:30", 1);
                appart->AjouteVirdel(std::move(cle));
            }
            CPlatineCom fiche;
            fiche.SetNom(a ? "MARTIN" : "DUPONT");
            fiche.SetId("X");
            fiche.SetNumAppel("12");
            appart->AjoutePlatine(fiche);
            centrale->AjouteAppart(std::move(appart));
        }
        r->AjouteCentrale(std::move(centrale));
    }
    return residences;
}

// Bytes that are no card's, the same at every run.
QByteArray hasard(int taille)
{
    QByteArray octets(taille, '\0');
    quint32 x = 12345;
    for (char &c : octets) {
        // A fixed-seed linear congruential generator keeps the top byte of each step, so every run
        // gets the same bytes, and the card checks reject them.
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return octets;
}

CliRun card(const QStringList &args)
{
    return LanceCli(CardCommand(), args);
}

class MajCarte : public FenetrePrincipaleTest {
protected:
    // device: the [Device] lines of Dorvane.ini, which the simulator reads
    // when it starts.
    explicit MajCarte(const QByteArray &device = {})
        : m_device(device)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        PortTable::setEntry(Port, sim.path());
        // Rewritten after the simulator has read the file; appending m_section keeps the [Device]
        // lines for the application.
        env.write("Dorvane.ini",
            QStringLiteral("[Ports]\nCOM%1=%2\nDetection=NON\n").arg(Port).arg(sim.path()).toUtf8() + m_section);
        Parametres().portProg = Port;
        // A version the gate accepts; 81.06 is refused in GateByFamilyAndFirmwareVersion.
        Parametres().versionProg = "81.07";
        dump = env.path() + "/card.bin";
        ASSERT_TRUE(sim("card backup 5E6F7081 dump " + dump));
    }

    void demarre(const Residences &residences = installation())
    {
        ASSERT_TRUE(EcritBase(DataFolder::databaseFile(), residences).ok);
        // avant.sgbd is the database as the update sees it, and it is later given to card build.
        QFile::copy(DataFolder::databaseFile(), env.path() + "/avant.sgbd");
        FenetrePrincipaleTest::demarre();
    }

    void choisit(const QString &unite)
    {
        ASSERT_TRUE(w->contexte().choisitResidence("R"));
        ASSERT_TRUE(w->contexte().choisitCentrale(unite));
    }

    QString message() { return dialogue()->findChild<QLineEdit *>("TxtMessage")->text(); }
    void clique(const QString &nom)
    {
        auto *b = dialogue()->findChild<QPushButton *>(nom);
        // Fails with the button's name if the button is missing or disabled, so no click goes to a
        // button the installer could not press.
        ASSERT_TRUE(b && b->isEnabled()) << qPrintable(nom);
        b->click();
    }
    // The gate opens P0014 (through P0023 for a telephone-line unit), which
    // reads the card; true when it waits for the update command.
    bool ouvreMiseAJour()
    {
        w->ouvre("MajCentrale");
        // A telephone-line unit shows P0023 first; Cmdok keeps its preselected programmer choice.
        if (dialogue() && dialogue()->objectName() == "P0023")
            clique("Cmdok");
        QDeadlineTimer limite(20000);
        // Polls every 5 ms for up to 20 s, until the dialogue shows En attente, a message box
        // appears or the dialogue closes.
        while (dialogue() && message() != "En attente" && boite.affiches().isEmpty() && !limite.hasExpired())
            QTest::qWait(5);
        // False when the read failed, a box appeared, or a dialogue other than P0014 is open.
        return dialogue() && dialogue()->objectName() == "P0014" && message() == "En attente";
    }
    void attendsFermeture() { ATTEND_QUE(!dialogue() && w->isEnabled(), 20000); }

    // The [Device] section, in Dorvane.ini before the simulator starts.
    QByteArray sectionDevice()
    {
        // Without device lines the ini is left to SetUp and the section stays empty.
        if (m_device.isEmpty())
            return {};
        const QByteArray section = "[Device]\n" + m_device;
        env.write("Dorvane.ini", section);
        return section;
    }

    QByteArray m_device;
    // Initialised after m_device and before sim, in declaration order, so the ini already holds
    // the [Device] lines when the simulator starts.
    QByteArray m_section = sectionDevice();
    IsolatedPortTable table;
    Simulator sim { env.path() };
    QString dump;
};

// Another access code in the settings: the simulated programmer and its
// backup cards answer to that code only.
class MajCarteAutreCode : public MajCarte {
protected:
    MajCarteAutreCode()
        : MajCarte("AccessCode=4815\n")
    {
    }
};

TEST_F(MajCarte, EachFamilyWritesTheCardCardBuildMakes)
{
    demarre();
    // U0 is left out, because an autonomous unit opens P0019 instead of P0014.
    for (int code : { 1, 2, 3, 4 }) {
        SCOPED_TRACE(code);
        const QString unite = QString("U%1").arg(code);
        // Reloads the card from the dump, which holds what the previous family wrote, so avant is
        // this family's starting card.
        ASSERT_TRUE(sim("card backup 5E6F7081 dump " + dump));
        const QByteArray avant = fileBytes(dump);
        choisit(unite);
        ASSERT_TRUE(ouvreMiseAJour()) << qPrintable(boite.dernier());
        EXPECT_EQ(
            dialogue()->findChild<QWidget *>("Lblcentrale")->property("text").toString(), "Centrale     : " + unite);
        clique("CmdMAJ");
        attendsFermeture();
        EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());

        const QByteArray apres = fileBytes(dump);
        ASSERT_EQ(apres.size(), CarteSauvegarde::FinEvenements);
        // After a finished update, header bytes 8 to 11 are zero and the CRC-8 over the 32 header
        // bytes, checksum included, is 0.
        EXPECT_EQ(apres.mid(8, 4), QByteArray(4, '\0'));
        EXPECT_EQ(Crc8(apres.left(32)), 0);
        EXPECT_EQ(apres.mid(48048), avant.mid(48048)); // the event ring is not touched
        const QByteArray secteur = apres.mid(CarteSauvegarde::AdresseSecteur, CarteSauvegarde::TailleSecteur);
        EXPECT_EQ(LitCle(secteur, OffsetCles, 1)->serie, "0FFFECEB"); // the lowest serial in slot 1

        // card build from the card as it was and the database as it was.
        QFile(env.path() + "/avant.bin").remove();
        QFile f(env.path() + "/avant.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(avant);
        f.close();
        // --now fixes build's clock. Only family 3's identifier depends on it, and that one is
        // matched to the update's below.
        const CliRun run = card({ "build", "--db", env.path() + "/avant.sgbd", "--residence", "R", "--unit", unite,
            "--card", env.path() + "/avant.bin", "--out", env.path() + "/built.bin", "--now", "2025-06-12T14:30:20" });
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        QByteArray built = fileBytes(env.path() + "/built.bin");
        ASSERT_EQ(built.size(), apres.size());
        if (code == 3) {
            // The identifier comes from the time of the update: the journal has it.
            const CJournal *journal = w->contexte().centraleCourante->GetJournal();
            ASSERT_TRUE(journal);
            const int at = CarteSauvegarde::AdresseSecteur + OffsetIdentifiant;
            // The identifier is stored as two bytes, low first, at OffsetIdentifiant in the
            // sector, and it equals the journal's number.
            EXPECT_EQ(journal->GetIDDorvane().toInt(), quint8(apres[at]) | quint8(apres[at + 1]) << 8);
            // Two apartments with three keys and one record each give 6 keys and 2 records.
            EXPECT_EQ(journal->GetNbCle(), 6);
            EXPECT_EQ(journal->GetNbFiche(), 2);
            EXPECT_TRUE(run.out.contains("\nkeys: 6\nkey crc: " + QString::number(journal->GetCRCCle()) + "\n"))
                << qPrintable(run.out);
            // Copying the update's identifier into built leaves only the checksum byte able to
            // differ.
            built[at] = apres[at];
            built[at + 1] = apres[at + 1];
        }
        // The header's checksum covers nothing that differs but the identifier.
        EXPECT_EQ(built.mid(32), apres.mid(32));
        EXPECT_EQ(built.left(31), apres.left(31));
    }
}

TEST_F(MajCarte, AnInterruptedWriteKeepsTheHeaderAndLetsTheInstallerStartOver)
{
    demarre();
    choisit("U2");
    const QByteArray avant = fileBytes(dump);
    ASSERT_TRUE(ouvreMiseAJour());
    // The 101st acknowledgement of command 14 is dropped, during the write.
    ASSERT_TRUE(sim("fault drop cmd 14 after 100"));
    clique("CmdMAJ");
    ATTEND_QUE(!boite.affiches().isEmpty(), 20000);
    EXPECT_EQ(boite.dernier(), "Interruption lors de la mise à jour, veuillez recommencer !");
    ASSERT_TRUE(dialogue());
    EXPECT_TRUE(dialogue()->findChild<QPushButton *>("CmdMAJ")->isEnabled());
    // The header on the card is untouched by the interrupted write, and the dialogue stays open
    // for another try.
    EXPECT_EQ(fileBytes(dump).left(TailleEntete), avant.left(TailleEntete));

    // The card still reads as the header says, and a second try goes through.
    boite.efface();
    clique("CmdMAJ");
    attendsFermeture();
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    // Bytes 8 to 11 being zero show that the header of the complete update was written.
    EXPECT_EQ(fileBytes(dump).mid(8, 4), QByteArray(4, '\0'));
}

TEST_F(MajCarte, FailureMessages)
{
    demarre();
    choisit("U1");
    struct Case {
        const char *scenario;
        const char *message;
        bool opens;
    } cases[] = {
        { "nocard", "Vérifiez si la sauvegarde de la carte est bien inserée !", false },
        { "card 7 11223344", "La carte inserée n'est pas une carte de sauvegarde !", false },
        { "card backup 5E6F7081 empty", "Vérifiez si la sauvegarde de la carte est bien inserée !", false },
        { "fault drop 5 cmd 7", "Erreur de lecture avec le programmateur !\r\nVérifiez, si la carte est bien inserée !",
            false },
        { "fault drop cmd 13", "Erreur de lecture de la sauvegarde !", false },
        { "fault drop cmd 0 after 2", "Pas ou plus de programmateur connecté", false },
    };
    // Each case reloads a working backup card, applies its scenario and expects exactly one box
    // with its text, then clears the fault before the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(sim("card backup 5E6F7081"));
        ASSERT_TRUE(sim(c.scenario));
        boite.efface();
        EXPECT_FALSE(ouvreMiseAJour());
        attendsFermeture();
        ASSERT_EQ(boite.affiches().size(), 1);
        EXPECT_EQ(boite.dernier(), c.message);
        ASSERT_TRUE(sim("fault clear"));
    }

    // A card of another access code reads, but the update refuses it.
    ASSERT_TRUE(sim("card backup 5E6F7081 code 4321"));
    boite.efface();
    ASSERT_TRUE(ouvreMiseAJour());
    clique("CmdMAJ");
    ATTEND_QUE(!boite.affiches().isEmpty(), 20000);
    EXPECT_EQ(boite.dernier(), "Pas ou plus de programmateur connecté");
    EXPECT_TRUE(dialogue());
    clique("cmdQuite");
    attendsFermeture();

    // No programmer at all.
    ASSERT_TRUE(sim("programmer off"));
    boite.efface();
    EXPECT_FALSE(ouvreMiseAJour());
    attendsFermeture();
    EXPECT_TRUE(boite.dernier().startsWith("Le programmateur n'a pas été trouvé !!!"));
}

TEST_F(MajCarte, SectorFileReplacesTheSectorRead)
{
    demarre();
    choisit("U2");
    QByteArray texte;
    // TailleImage values cycling from 0 to 199, comma-separated, with CRLF after every 20th value,
    // saved as secteur1.svg.
    for (int i = 0; i < TailleImage; ++i)
        texte += QByteArray::number(i % 200) + (i % 20 == 19 ? "\r\n" : ",");
    env.write("secteur1.svg", texte);
    ASSERT_TRUE(ouvreMiseAJour());
    clique("CmdMAJ");
    attendsFermeture();
    const QByteArray apres = fileBytes(dump);
    // Bytes from DebutReecrit up to OffsetReglages must come from the file.
    for (int i = DebutReecrit; i < OffsetReglages; ++i)
        ASSERT_EQ(quint8(apres[CarteSauvegarde::AdresseSecteur + i]), i % 200) << i;

    // A file of three values is too short, so the read fails with the read error.
    env.write("secteur1.svg", "1,2,3\r\n");
    boite.efface();
    EXPECT_FALSE(ouvreMiseAJour());
    attendsFermeture();
    EXPECT_EQ(boite.dernier(), "Erreur de lecture de la sauvegarde !");
}

TEST_F(MajCarte, FullKeyTableWritesNothing)
{
    // 751 keys per apartment, 1502 per unit, overflow the card's key table, so the card is left
    // byte for byte as it was.
    demarre(installation(751));
    choisit("U2");
    const QByteArray avant = fileBytes(dump);
    ASSERT_TRUE(ouvreMiseAJour());
    clique("CmdMAJ");
    attendsFermeture();
    EXPECT_TRUE(boite.dernier().startsWith("La table des clés de la carte est pleine")) << qPrintable(boite.dernier());
    EXPECT_EQ(fileBytes(dump), avant);
}

TEST_F(MajCarte, GateByFamilyAndFirmwareVersion)
{
    demarre();
    struct Case {
        const char *version;
        bool opens;
    } cases[] = { { "81.06", false }, { "81.07", true }, { "81.10", true }, { "", true }, { "9.00", true } };
    choisit("U2");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Parametres().versionProg = c.version;
        boite.efface();
        w->ouvre("MajCentrale");
        if (c.opens) {
            ASSERT_TRUE(dialogue());
            EXPECT_EQ(dialogue()->objectName(), "P0014");
            ATTEND_QUE(message() == "En attente", 20000);
            clique("cmdQuite");
            attendsFermeture();
        } else {
            EXPECT_FALSE(dialogue());
            EXPECT_EQ(boite.dernier(),
                "Votre programmateur n'a pas été mis à jour.\r\nLa fonction de mise à jour "
                "de centrale ne peut donc pas être utilisée !\r\nVeuillez contacter votre "
                "revendeur !");
        }
    }

    // A telephone-line unit always gets the choice of programmer, modem and
    // internet; cancelling returns to the main window.
    Parametres().versionProg = "81.06";
    // Family 3 gets P0023 even with 81.06, with the programmer option checked; the main window
    // stays disabled while the dialogue is open.
    choisit("U3");
    w->ouvre("MajCentrale");
    ASSERT_TRUE(dialogue());
    EXPECT_EQ(dialogue()->objectName(), "P0023");
    EXPECT_TRUE(dialogue()->findChild<QRadioButton *>("OptProgrammeur")->isChecked());
    // both windows are registered
    EXPECT_TRUE(dialogue()->findChild<QRadioButton *>("OptModem")->isEnabled());
    EXPECT_TRUE(dialogue()->findChild<QRadioButton *>("OptInternet")->isEnabled());
    EXPECT_FALSE(w->isEnabled());
    clique("Cmdannuler");
    attendsFermeture();

    // An autonomous unit goes to the direct cable (P0019).
    choisit("U0");
    w->ouvre("MajCentrale");
    ASSERT_TRUE(dialogue());
    EXPECT_EQ(dialogue()->objectName(), "P0019");
    clique("Cmdannuler");
    attendsFermeture();
}

TEST(update_card_cli_test, BuildRefusesWhatItCannotBuild)
{
    TestEnvironment env;
    // Base.sgbd holds the normal installation, and full.sgbd holds one whose key table overflows.
    ASSERT_TRUE(EcritBase(env.path() + "/Base.sgbd", installation()).ok);
    // One byte short of the 48048 bytes build takes.
    env.write("short.bin", QByteArray(48047, char(0xFF)));
    env.write("card.bin", QByteArray(48048, char(0xFF))); // an erased card: a new one
    env.write("zero.bin", QByteArray(48048, '\0'));
    env.write("random.bin", hasard(48048));
    Residences pleine = installation(751);
    ASSERT_TRUE(EcritBase(env.path() + "/full.sgbd", pleine).ok);
    const QString db = env.path() + "/Base.sgbd";
    struct Case {
        QStringList args;
        const char *message;
    } cases[] = {
        { { "--db", db, "--residence", "S", "--unit", "U1", "--card", env.path() + "/card.bin" },
            "no residence named 'S'" },
        { { "--db", db, "--residence", "R", "--unit", "U9", "--card", env.path() + "/card.bin" },
            "no unit named 'U9'" },
        { { "--db", db, "--residence", "R", "--unit", "U0", "--card", env.path() + "/card.bin" }, "code 0" },
        { { "--db", db, "--residence", "R", "--unit", "U1", "--card", env.path() + "/short.bin" }, "too short" },
        { { "--db", db, "--residence", "R", "--unit", "U1", "--card", env.path() + "/zero.bin" },
            "is neither a backup card's dump" },
        { { "--db", db, "--residence", "R", "--unit", "U1", "--card", env.path() + "/random.bin" },
            "is neither a backup card's dump" },
        { { "--db", db, "--residence", "R", "--unit", "U1", "--card", "/dev/zero" }, "is not a regular file" },
        { { "--db", env.path() + "/full.sgbd", "--residence", "R", "--unit", "U1", "--card", env.path() + "/card.bin" },
            "key table is full" },
    };
    // Each refusal exits with 1, gives its reason on stderr and leaves no output file.
    for (const Case &c : cases) {
        const CliRun run = card(QStringList { "build" } + c.args + QStringList { "--out", env.path() + "/out.bin" });
        EXPECT_EQ(run.status, 1) << qPrintable(c.message);
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(env.path() + "/out.bin"));
    }

    // An erased card counts as a new one and build succeeds from it; the printed id follows from
    // --now.
    const CliRun run = card({ "build", "--db", db, "--residence", "R", "--unit", "U3", "--card",
        env.path() + "/card.bin", "--out", env.path() + "/out.bin", "--now", "2024-03-05T10:10:00" });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith("id: 24303\nkeys: 6\nkey crc: ")) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains("\nrecords: 2\nrecord crc: ")) << qPrintable(run.out);
    EXPECT_EQ(fileBytes(env.path() + "/out.bin").size(), 48048);
}

TEST_F(MajCarte, ReadAndWriteThroughTheProgrammer)
{
    const QString copie = env.path() + "/copy.bin";
    // Reads the whole card, 486 blocks, through the programmer that the data folder's settings
    // point to.
    CliRun run = card({ "read", "--dump", copie, "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("reading block 486/486\n")) << qPrintable(run.err);
    EXPECT_EQ(fileBytes(copie), fileBytes(dump));

    QByteArray changee = fileBytes(copie);
    changee[CarteSauvegarde::AdresseSecteur + 20000] = 0x42;
    changee[CarteSauvegarde::AdresseSecteur + 100] = 0x42; // below what an update writes
    env.write("copy.bin", changee);
    // Writing the changed copy sends 307 blocks. The byte at sector offset 20000 reaches the card,
    // while the one at offset 100 does not.
    run = card({ "write", "--dump", copie, "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("writing block 307/307\n")) << qPrintable(run.err);
    const QByteArray carte = fileBytes(dump);
    EXPECT_EQ(quint8(carte[CarteSauvegarde::AdresseSecteur + 20000]), 0x42);
    EXPECT_NE(quint8(carte[CarteSauvegarde::AdresseSecteur + 100]), 0x42);

    // With the fourth acknowledgement of command 14 dropped, the write fails and says the header
    // was not written.
    ASSERT_TRUE(sim("fault drop cmd 14 after 3"));
    run = card({ "write", "--dump", copie, "--data-dir", env.path() });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("header was not written")) << qPrintable(run.err);
}

TEST_F(MajCarte, WriteTakesOnlyABackupImageOntoABackupCard)
{
    const QByteArray carte = fileBytes(dump);
    ASSERT_EQ(carte.size(), CarteSauvegarde::FinEvenements);
    QByteArray autreSomme = carte;
    // Flips one bit of byte 31, so only the checksum marks this image as wrong.
    autreSomme[31] = char(autreSomme[31] ^ 1);
    const std::pair<const char *, QByteArray> fichiers[] = {
        { "random.bin", hasard(48048) },
        { "ff.bin", QByteArray(48048, char(0xFF)) },
        { "zero.bin", QByteArray(48048, '\0') },
        { "checksum.bin", autreSomme },
    };
    // Each of these files is refused with 1, and the card stays as it was.
    for (const auto &[nom, octets] : fichiers) {
        env.write(nom, octets);
        const CliRun run = card({ "write", "--dump", env.path() + "/" + nom, "--data-dir", env.path() });
        EXPECT_EQ(run.status, 1) << nom;
        EXPECT_TRUE(run.err.contains("is not a backup-card image")) << qPrintable(run.err);
    }
    EXPECT_EQ(fileBytes(dump), carte);

    // A backup-card image, but the slot holds something else.
    const QString image = env.path() + "/image.bin";
    env.write("image.bin", carte);
    struct Cas {
        const char *scenario;
        const char *raison;
    } cas[] = {
        { "card memory CENT 11223344", "the card in the slot is not a backup card" },
        { "card 8 11223344", "the card in the slot is not a backup card" },
        { "nocard", "no card in the programmer's slot" },
    };
    // A valid image is still refused when the slot holds another kind of card or no card, and no
    // block is sent.
    for (const Cas &c : cas) {
        ASSERT_TRUE(sim(c.scenario));
        const CliRun run = card({ "write", "--dump", image, "--data-dir", env.path() });
        EXPECT_EQ(run.status, 1) << c.scenario;
        EXPECT_TRUE(run.err.contains(c.raison)) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains("nothing written")) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("writing block")) << qPrintable(run.err);
    }

    // Writing anything else is asked for in so many words.
    ASSERT_TRUE(sim("card memory CENT 11223344"));
    // With --force, random bytes are taken onto a memory card.
    CliRun run = card({ "write", "--dump", env.path() + "/random.bin", "--force", "--data-dir", env.path() });
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);

    // A blank backup card (a new one) takes the image.
    const QString neuve = env.path() + "/neuve.bin";
    // An erased backup card with another number accepts the image, and its header ends up equal to
    // the image's.
    ASSERT_TRUE(sim("card backup 5E6F7082 empty dump " + neuve));
    run = card({ "write", "--dump", image, "--data-dir", env.path() });
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(fileBytes(neuve).left(TailleEntete), carte.left(TailleEntete));
}

// Every card path sends the code of the settings: reading and writing a
// card with the command-line tool, and the update from the window.
TEST_F(MajCarteAutreCode, EveryCardPathSendsTheConfiguredCode)
{
    const QString copie = env.path() + "/copy.bin";
    // With AccessCode=4815 in the settings, command-line read and write both succeed on the card
    // that answers only to that code.
    CliRun run = card({ "read", "--dump", copie, "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(fileBytes(copie), fileBytes(dump));
    QByteArray changee = fileBytes(copie);
    changee[CarteSauvegarde::AdresseSecteur + 20000] = 0x42;
    env.write("copy.bin", changee);
    run = card({ "write", "--dump", copie, "--data-dir", env.path() });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(quint8(fileBytes(dump)[CarteSauvegarde::AdresseSecteur + 20000]), 0x42);

    // The update from the window succeeds on that same card.
    demarre();
    choisit("U2");
    ASSERT_TRUE(ouvreMiseAJour()) << qPrintable(boite.dernier());
    clique("CmdMAJ");
    attendsFermeture();
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    EXPECT_EQ(fileBytes(dump).mid(8, 4), QByteArray(4, '\0'));
}
} // namespace
