// P0018 (autonomous unit to a text file) and P0019 (update over the direct
// cable) driven as an installer drives them, against dorvane-sim.
#include "programmer/SimulatorFixture.h"

#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CAppart.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CResidence.h"
#include "programmer/SerialLine.h"
#include "startup/EtatCom.h"
#include "startup/UserSettings.h"
#include "support/Attente.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "update/ImageMemoire.h"
#include "update/ui/MajCableDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Port 4 is mapped to the simulator's path in SetUp, and Unit is the address the simulated unit
// answers on.
constexpr int Port = 4;
constexpr int Unit = 12;

class CableDialogTest : public FenetrePrincipaleTest {
protected:
    // The shared exchange state is reset so that each test can check it is back at Repos. The
    // serial pump processes events during an exchange, which lets the dialog and the QTimer in
    // P0018StopsWhenAskedAndStaysOpen run while bytes flow.
    void SetUp() override
    {
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        ASSERT_TRUE(sim("programmer off"));
        PortTable::setEntry(Port, sim.path());
        EtatCom() = EtatCommunication {};
        SetSerialPump([] { QCoreApplication::processEvents(); });
        // The simulated unit's 64 KiB memory is all 0xFF apart from one old key in slot 1, served
        // at address 12 with code 4321.
        QByteArray memory(65536, char(255));
        CleVirdel old;
        old.serie = "DEAD0001";
        old.semaine = "LMMJVSD";
        old.portes = { 1, 1, 0, 0 };
        EcritCleVirdel(memory, 1, old);
        env.write("unit.bin", memory);
        ASSERT_TRUE(sim(QStringLiteral("unit %1 4321 memory %2").arg(Unit).arg(env.file("unit.bin"))));
    }
    // The pump and the shared state are cleared before the base fixture tears the window down.
    void TearDown() override
    {
        SetSerialPump({});
        EtatCom() = EtatCommunication {};
        FenetrePrincipaleTest::TearDown();
    }

    // The database: one residence, one autonomous unit with n keys.
    void demarre(int keys)
    {
        Residences residences;
        CResidence residence;
        residence.SetNom("Les Tilleuls");
        CCentrale *unit = residence.AjouteCentrale(
            "Hall", 1, CodeVirdel, "4321", QString::number(Unit), "P1", "P2", "P3", "P4", 0, 0);
        CAppart *appart = unit->AjouteAppart(CreeAppart(CodeVirdel));
        appart->SetNom("A1");
        residences.Ajoute(std::move(residence));
        ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), residences).ok);
        FenetrePrincipaleTest::demarre(false);
        choisit("cboresidence", "Les Tilleuls");
        choisit("cbocentrale", "Hall");
        ASSERT_TRUE(w->contexte().centraleCourante);
        // The keys go into the model in memory: more than a database file
        // may hold for one unit (the update leaves the surplus out).
        CAppart *a1 = w->contexte().centraleCourante->GetAppart(1);
        ASSERT_TRUE(a1);
        // The keys are added in descending serial order (i*3 in hex), so reading back in ascending
        // order shows that the update sorts them.
        for (int i = keys; i >= 1; --i) {
            CCleVirdel cle;
            cle.SetSerie(QStringLiteral("%1").arg(i * 3, 8, 16, QChar(u'0')).toUpper());
            cle.SetSemaine("LMMJV--");
            a1->AjouteVirdel(std::move(cle));
        }
    }

    void tape(QWidget *d, const QString &nom, const QString &texte)
    {
        // Port boxes are combos and the other fields are line edits; the same call types into
        // either.
        if (auto *combo = qobject_cast<QComboBox *>(dans(d, nom)))
            combo->setCurrentText(texte);
        else
            dans<QLineEdit>(d, nom)->setText(texte);
    }
    void clique(QWidget *d, const QString &nom) { dans<QPushButton>(d, nom)->click(); }
    // The dialog is created with new and opened, and the window is then asked for the dialog it
    // now shows.
    QWidget *p0018()
    {
        (new ImportCentraleDialog(*w))->ouvre();
        return w->dialogueOuvert();
    }
    QWidget *p0019()
    {
        (new MajCableDialog(*w))->ouvre();
        return w->dialogueOuvert();
    }

    IsolatedPortTable table;
    Simulator sim { env.path() };
};

TEST_F(CableDialogTest, P0018ChecksWhatIsTypedThenWritesTheKeys)
{
    demarre(1);
    QPointer<QWidget> d = p0018();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), "P0018");
    EXPECT_TRUE(d->windowTitle().endsWith("/ Importation des données d'une centrale Virdel"));
    // The port box starts on "Com1".
    EXPECT_EQ(dans<QComboBox>(d, "CboCom")->currentText(), "Com1");
    // A code of 9 digits cannot be typed: the box holds 8.
    EXPECT_EQ(dans<QLineEdit>(d, "TxtMdp")->maxLength(), 8);
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAdresse")->maxLength(), 3);

    struct Case {
        const char *adresse, *port, *code, *fichier;
        const char *message; // start of the refusal
        const char *emptied; // a field emptied, or ""
    };
    const QString out = env.file("cles.txt");
    const Case cases[] = {
        { "0", "com4", "4321", "f", "L'adresse doit être un entier compris en 1 et 250", "" },
        { "251", "com4", "4321", "f", "L'adresse doit être un entier compris en 1 et 250", "" },
        { "12", "x4", "4321", "f", "Le numéro du port Com doit être un entier numérique", "" },
        { "12", "4", "123", "f", "Le mot de passe de la centrale est incorrect", "TxtMdp" },
        { "12", "com4", "12a4", "f", "Le mot de passe de la centrale est incorrect", "TxtMdp" },
        { "12", "com4", "4321", "", "Veuillez entrer un nom de fichier avec son chemin", "" },
        { "13", "4", "4321", "f", "Erreur de communication : vérifier les paramètres", "" },
        { "12", "4", "9999", "f", "Erreur de communication : vérifier les paramètres", "" },
    };
    // Each refusal must show exactly one message and leave the exchange state at Repos. In the
    // cases with a bad code, the code box is emptied.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boite.efface();
        tape(d, "TxtAdresse", c.adresse);
        tape(d, "CboCom", c.port);
        tape(d, "TxtMdp", c.code);
        // Only the case that expects the file-name message sends an empty path.
        tape(d, "Txtfichier", QString(c.fichier).isEmpty() ? QString() : out);
        clique(d, "cmdfichier");
        ASSERT_TRUE(d);
        ASSERT_EQ(boite.affiches().size(), 1);
        EXPECT_TRUE(boite.dernier().startsWith(QString::fromUtf8(c.message))) << qPrintable(boite.dernier());
        if (*c.emptied) {
            EXPECT_TRUE(dans<QLineEdit>(d, c.emptied)->text().isEmpty());
        }
        EXPECT_EQ(EtatCom().etat, EtatEchange::Repos);
    }
    // The digit alone is remembered as "Com4"; a typed "com4" as typed.
    EXPECT_EQ(UserSettings::get("ComCentrale", ""), "Com4");

    boite.efface();
    tape(d, "TxtAdresse", "12");
    tape(d, "CboCom", "com4");
    tape(d, "TxtMdp", "4321");
    tape(d, "Txtfichier", out);
    clique(d, "cmdfichier");
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    ATTEND_QUE(!d, 2000); // closed
    // The fields are the serial, the week, three ranges and four door columns, with X for the
    // doors the old key had at 1 (portes {1,1,0,0}), and the line ends in CRLF.
    EXPECT_EQ(env.read("cles.txt"), "DEAD0001\tLMMJVSD\t00:00-00:00\t00:00-00:00\t00:00-00:00\tX\tX\t\t\r\n");
    // The successful read saves "com4" exactly as it was typed, replacing the earlier "Com4".
    EXPECT_EQ(UserSettings::get("ComCentrale", ""), "com4");
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(CableDialogTest, P0018StopsWhenAskedAndStaysOpen)
{
    demarre(1);
    // The slower line leaves time for the timer to click Quitter partway through the read.
    ASSERT_TRUE(sim("baud 19200")); // a whole read takes about 40 s
    QPointer<QWidget> d = p0018();
    tape(d, "TxtAdresse", "12");
    tape(d, "CboCom", "4");
    tape(d, "TxtMdp", "4321");
    tape(d, "Txtfichier", env.file("cles.txt"));
    QTimer stop;
    stop.setInterval(5);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        // The stop waits until at least 1024 bytes are in and the state is still Lecture, so the
        // click lands in the middle of the read.
        if (EtatCom().octetsFaits >= 1024 && EtatCom().etat == EtatEchange::Lecture) {
            stop.stop();
            clique(d, "cmdQuitter");
        }
    });
    stop.start();
    clique(d, "cmdfichier");
    ASSERT_TRUE(d);
    ASSERT_EQ(boite.affiches().size(), 1);
    EXPECT_EQ(boite.dernier(), "Communication interrompue par l'utilisateur !");
    // The read ended well before 4096 bytes and wrote no key file, and the dialog stayed open
    // until the second Quitter.
    EXPECT_LT(EtatCom().octetsFaits, 4096);
    EXPECT_EQ(EtatCom().etat, EtatEchange::Repos);
    EXPECT_FALSE(QFile::exists(env.file("cles.txt")));
    clique(d, "cmdQuitter");
    ATTEND_QUE(!d, 2000);
}

TEST_F(CableDialogTest, P0019WritesAtMost2000KeysInSerialOrderAndReadsBackTheDatabase)
{
    // The window holds 2001 keys, one more than the update writes.
    demarre(2001);
    QPointer<QWidget> d = p0019();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), "P0019");
    // P0019 fills the name, address and code from the current unit; only the port is typed.
    EXPECT_EQ(dans<QLineEdit>(d, "TxtNom")->text(), "Hall");
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAdresse")->text(), "12");
    EXPECT_EQ(dans<QLineEdit>(d, "TxtMdp")->text(), "4321");
    tape(d, "CboCom", "Com4");
    clique(d, "Cmdok");
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    ATTEND_QUE(!d, 2000);

    // Read back through P0018: the database's keys, the old one gone.
    QPointer<QWidget> r = p0018();
    tape(r, "TxtAdresse", "12");
    tape(r, "CboCom", "4");
    tape(r, "TxtMdp", "4321");
    tape(r, "Txtfichier", env.file("cles.txt"));
    clique(r, "cmdfichier");
    ATTEND_QUE(!r, 2000);
    const QList<QByteArray> lines = env.read("cles.txt").split('\n');
    // The 2000 lines each end in "\n", so the split leaves one empty piece at the end.
    ASSERT_EQ(lines.size(), 2001); // 2000 lines and the empty rest
    // The smallest serial, 3, comes first. A key that was given only a week comes back with range
    // 1 at 00:00-24:00 and all four doors marked X.
    EXPECT_TRUE(lines[0].startsWith("00000003\tLMMJV--\t00:00-24:00\t00:00-00:00\t00:00-00:00\tX\tX\tX\tX"));
    // The last line is serial 2000*3 = 6000 = 0x1770, so the highest serial, 2001*3, is the one
    // left out.
    EXPECT_TRUE(lines[1999].startsWith(QStringLiteral("%1\t").arg(2000 * 3, 8, 16, QChar(u'0')).toUpper().toLatin1()));
    EXPECT_FALSE(env.read("cles.txt").contains("DEAD0001"));
}

TEST_F(CableDialogTest, P0019RefusalsAndAStoppedOrOldUnit)
{
    demarre(3);
    QPointer<QWidget> d = p0019();
    tape(d, "TxtAdresse", "0");
    clique(d, "Cmdok");
    EXPECT_TRUE(boite.dernier().startsWith("L'adresse doit être"));
    tape(d, "TxtAdresse", "12");
    tape(d, "CboCom", "x4");
    clique(d, "Cmdok");
    EXPECT_TRUE(boite.dernier().startsWith("Le numéro du port Com"));

    boite.efface();
    ASSERT_TRUE(sim(QStringLiteral("unit %1 4321 old").arg(Unit)));
    tape(d, "CboCom", "4");
    clique(d, "Cmdok");
    // The old unit gives two messages: that it cannot send its data, then the interruption
    // message.
    ASSERT_EQ(boite.affiches().size(), 2);
    EXPECT_TRUE(boite.affiches()[0].texte.startsWith("Cette centrale ne peut pas envoyer ses données."));
    EXPECT_EQ(boite.dernier(), "Communication interrompue par l'utilisateur !");
    EXPECT_EQ(EtatCom().etat, EtatEchange::Repos);
    // Cmdok is enabled again, so the installer can retry from the same dialog.
    EXPECT_TRUE(dans<QPushButton>(d, "Cmdok")->isEnabled());
    clique(d, "Cmdannuler");
    ATTEND_QUE(!d, 2000);
}
} // namespace
