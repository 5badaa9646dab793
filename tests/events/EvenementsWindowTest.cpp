// The event viewer P0027 and the print destination P0028, driven through
// the main window against dorvane-sim: a backup card in the programmer's
// slot or the portable terminal on its line.
#include "SimulatorFixture.h"

#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/ui/MainWindow.h"
#include "events/Evenements.h"
#include "events/ListeImpression.h"
#include "events/ui/DestinationImpression.h"
#include "events/ui/EvenementsWindow.h"
#include "events/ui/Impressions.h"
#include "model/CResidence.h"
#include "programmer/SerialLine.h"
#include "startup/CodePage.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "startup/Textes.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Serial port number given to the programmer; SetUp points this same number at the simulator in
// the port table, so the viewer's programmer line reaches dorvane-sim.
constexpr int Port = 5;
// Keys of "Hall B" (71A1B2C2) in the demo installation.
const char HallBKeys[] = "DF10116C,5CA68335,89FE33CA,F78FC93B";

// Fixture that starts the main window against a running simulator with the demo installation,
// opens the event viewer through its button and keeps it in v. Each test then drives the simulator
// with text commands and reads the viewer's controls by object name.
class Visionneuse : public FenetrePrincipaleTest {
protected:
    // Order matters: the demo installation, the language file, the link mode and the port table
    // are all set before demarre() builds the main window, so the window finds them when it
    // starts.
    void SetUp() override
    {
        // Stops the test at once if the simulator did not start, showing its error text.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        QString erreur;
        ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur)) << qPrintable(erreur);
        // The [Evt] section gives texts to event types 0 to 7; grid cells, the type combo and the
        // printed file are compared against these, e.g. "Porte ouverte" for type 2.
        env.write("Lang/French.lng",
            QByteArray("[Evt]\r\nEvt000=Acc\xE8s autoris\xE9\r\nEvt001=Acc\xE8s refus\xE9\r\nEvt002=Porte ouverte\r\n"
                       "Evt003=Porte forc\xE9\x65\r\nEvt004=Bouton de sortie\r\nEvt005=Hors plage horaire\r\n"
                       "Evt006=Cl\xE9 inconnue\r\nEvt007=Porte rest\xE9\x65 ouverte\r\n"));
        DefinitFichierLangue(env.file("Lang/French.lng"));
        // Link mode 0 together with portProg selects the programmer on a numbered serial port.
        Parametres().modeLiaison = 0;
        Parametres().portProg = Port;
        // Opening port 5 now opens the simulator's path instead of a real device.
        PortTable::setEntry(Port, sim.path());
        FenetrePrincipaleTest::demarre();
        // The events button must be enabled. Once it is clicked, the main window reports P0027 as
        // its open dialog and stays disabled while it is open.
        EXPECT_TRUE(w->findChild<QPushButton *>("cmdEvts")->isEnabled());
        w->findChild<QPushButton *>("cmdEvts")->click();
        // qobject_cast gives null if the open dialog is not an EvenementsWindow, and the ASSERT
        // below then fails the setup.
        v = qobject_cast<EvenementsWindow *>(w->dialogueOuvert());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->objectName(), "P0027");
        EXPECT_FALSE(w->isEnabled());
    }

    // Clears the printer dialog and preview hooks before the base class tears the window down, so
    // a lambda that captured a test's locals cannot be called after that test. The language file
    // is cleared last.
    void TearDown() override
    {
        DialogueImprimante() = {};
        CrochetApercu() = {};
        FenetrePrincipaleTest::TearDown();
        DefinitFichierLangue({});
    }

    // Finds a viewer child by type and object name. A missing child is reported by name as a
    // non-fatal failure, and null is still returned.
    template <typename T = QWidget> T *ctl(const QString &nom)
    {
        T *t = v->findChild<T *>(nom);
        EXPECT_TRUE(t) << qPrintable(nom);
        return t;
    }
    QString texte(const QString &nom) { return ctl<QLineEdit>(nom)->text(); }
    QTableWidget *grille() { return ctl<QTableWidget>("flexEvts"); }
    // Counts the rows the filters leave visible; filtering hides rows rather than removing them,
    // so rowCount() stays the full list.
    int montrees()
    {
        int n = 0;
        for (int r = 0; r < grille()->rowCount(); ++r)
            n += grille()->isRowHidden(r) ? 0 : 1;
        return n;
    }
    QString cellule(int r, int c) { return grille()->item(r, c)->text(); }

    // Ticks optMedia(source), 0 for the backup card and 1 for the portable terminal as these tests
    // use them, then clicks cmdCharger. The callers check the grid right after, so they count on
    // the click returning only once the reading is over.
    void acquiert(int source = 0)
    {
        ctl<QRadioButton>(QStringLiteral("optMedia(%1)").arg(source))->setChecked(true);
        ctl<QPushButton>("cmdCharger")->click();
    }

    // Runs the print command, answering P0028 with what prepare does.
    void imprime(const std::function<void(DestinationImpression *)> &prepare)
    {
        bool vu = false;
        // The zero-delay timer runs inside the modal P0028's own event loop, once the dialog is
        // up. That is why prepare is queued before the click rather than called after it; vu shows
        // the dialog did appear.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<DestinationImpression *>(QApplication::activeModalWidget());
            // A failed ASSERT only returns from the lambda, so vu stays false and the EXPECT after
            // the click reports it.
            ASSERT_TRUE(d);
            vu = true;
            prepare(d);
        });
        ctl<QPushButton>("cmdImprimer")->click();
        EXPECT_TRUE(vu);
    }

    // Port table kept to this fixture; SetUp fills it with the simulator's path.
    IsolatedPortTable table;
    // The simulator works in the environment's folder, so env from the base class must already
    // exist when this member is built.
    Simulator sim { env.path() };
    // QPointer turns null if the viewer is destroyed, e.g. after cmdQuitter closes it.
    QPointer<EvenementsWindow> v;
};

TEST_F(Visionneuse, BackupCardOfAKnownUnit)
{
    // A backup card from unit 71A1B2C2, which the demo installation knows as Hall B of Les
    // Tilleuls.
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    ASSERT_TRUE(sim(QStringLiteral("events 40 card keys %1").arg(HallBKeys)));
    acquiert(0);
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    EXPECT_EQ(texte("txtCentNumS"), "71A1B2C2");
    EXPECT_EQ(texte("txtResidence"), "Les Tilleuls");
    EXPECT_EQ(texte("txtCentrale"), "Hall B");
    // The card starts with three events of its own, then the forty.
    EXPECT_EQ(grille()->rowCount(), 43);
    EXPECT_EQ(texte("txtNbEvts"), "43");
    EXPECT_EQ(cellule(0, 0), "0A1B2C3D");
    // Dates show as dd/mm/yy hh:mm. Hidden column 4 holds the number NumeroTri derives from that
    // text, and date sorting uses it.
    EXPECT_EQ(cellule(0, 1), "03/07/21 14:05");
    EXPECT_EQ(cellule(0, 2), "Porte ouverte");
    EXPECT_EQ(cellule(0, 3), "2");
    EXPECT_TRUE(grille()->isColumnHidden(4));
    EXPECT_EQ(cellule(0, 4).toLongLong(), NumeroTri("03/07/21 14:05"));
    // A card is read with the line at 19200,N,8,1; the terminal test expects 115200.
    EXPECT_EQ(v->port().settings, "19200,N,8,1");
    // The date header keeps its three leading blanks, and the same header reaches the printed
    // file.
    EXPECT_EQ(grille()->horizontalHeaderItem(1)->text(), "   Dates");
}

TEST_F(Visionneuse, UnknownUnitAndKeySearch)
{
    // With a unit serial the installation does not hold, the residence and unit fields both read
    // "Inconnue du logiciel".
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71000012"));
    acquiert(0);
    EXPECT_EQ(texte("txtCentNumS"), "71000012");
    EXPECT_EQ(texte("txtResidence"), "Inconnue du logiciel");
    EXPECT_EQ(texte("txtCentrale"), "Inconnue du logiciel");
    ASSERT_EQ(grille()->rowCount(), 3);
    // No unit: a key click empties the key frame.
    v->cliqueCellule(0, 0);
    EXPECT_EQ(texte("TxtTypeCle"), "");

    // The same card read as Hall B's: its keys are searched in that unit.
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    ASSERT_TRUE(sim(QStringLiteral("events 30 card keys %1").arg(HallBKeys)));
    acquiert(0);
    ASSERT_EQ(grille()->rowCount(), 33);
    // Hall B is GetCentrale(2) of residences.Item(1) in the demo installation, matching serial
    // 71A1B2C2.
    const CCentrale *hallB = w->contexte().residences.Item(1)->GetCentrale(2);
    // TrouveCle gives the expected key and apartment, so the key frame is checked against the same
    // lookup the unit offers.
    const CleTrouvee attendue = TrouveCle(*hallB, "DF10116C");
    ASSERT_TRUE(attendue.cle);
    int ligneHallB = -1;
    int ligneSansCle = -1;
    for (int r = 0; r < grille()->rowCount(); ++r) {
        if (ligneHallB < 0 && cellule(r, 0) == "DF10116C")
            ligneHallB = r;
        // " <Aucun>", leading blank included, is the key cell of an event that carries no key.
        if (ligneSansCle < 0 && cellule(r, 0) == " <Aucun>")
            ligneSansCle = r;
    }
    ASSERT_GE(ligneHallB, 0);
    ASSERT_GE(ligneSansCle, 0);
    v->cliqueCellule(ligneHallB, 0);
    EXPECT_EQ(texte("TxtTypeCle"), QString::fromUtf8("Télécommande Virdel"));
    EXPECT_EQ(texte("TxtAppart"), attendue.appart->GetNom());
    EXPECT_EQ(texte("txtIdent"), attendue.appart->GetLabel());
    // The clicked key cell turns yellow, and it goes back to white when another row is clicked.
    EXPECT_EQ(grille()->item(ligneHallB, 0)->background().color(), QColor(Qt::yellow));
    // An event without key keeps the frame as it was.
    v->cliqueCellule(ligneSansCle, 0);
    EXPECT_EQ(texte("TxtAppart"), attendue.appart->GetNom());
    EXPECT_EQ(grille()->item(ligneHallB, 0)->background().color(), QColor(Qt::white));
    // A key of the card that the unit does not hold.
    v->cliqueCellule(0, 0);
    // Row 0 is one of the card's own three events; its key 0A1B2C3D is not held by Hall B.
    EXPECT_EQ(cellule(0, 0), "0A1B2C3D");
    EXPECT_EQ(texte("TxtTypeCle"), QString::fromUtf8("Clé non trouvée"));
    EXPECT_EQ(texte("TxtAppart"), "");
}

TEST_F(Visionneuse, FiltersCountAndSortByDate)
{
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    // Enough events to run across months and into another year.
    ASSERT_TRUE(sim(QStringLiteral("events 2100 card keys %1").arg(HallBKeys)));
    acquiert(0);
    // 2100 events were sent but 2000 are read: the ring keeps only the newest 2000.
    ASSERT_EQ(grille()->rowCount(), 2000); // the ring is full: the oldest went
    EXPECT_EQ(texte("txtNbEvts"), "2000");

    // The key filter is a case-sensitive prefix match on column 0, applied as the text changes.
    ctl<QLineEdit>("txtNumS")->setText("DF10");
    const int avecCle = montrees();
    EXPECT_GT(avecCle, 0);
    EXPECT_LT(avecCle, 2000);
    EXPECT_EQ(texte("txtNbEvts"), QString::number(avecCle));
    for (int r = 0; r < grille()->rowCount(); ++r)
        EXPECT_EQ(!grille()->isRowHidden(r), cellule(r, 0).startsWith("DF10")) << r;
    ctl<QLineEdit>("txtNumS")->setText("df10"); // letter case counts
    EXPECT_EQ(montrees(), 0);
    ctl<QLineEdit>("txtNumS")->clear();

    QComboBox *types = ctl<QComboBox>("cboType");
    EXPECT_EQ(types->itemText(0), QString::fromUtf8("<Aucun critère>"));
    // Nine entries: "<Aucun critère>" followed by the eight event texts of the language file.
    ASSERT_EQ(types->count(), 9);
    types->setCurrentIndex(types->findText("Porte ouverte"));
    const int portes = montrees();
    EXPECT_GT(portes, 0);
    for (int r = 0; r < grille()->rowCount(); ++r) {
        if (!grille()->isRowHidden(r)) {
            EXPECT_EQ(cellule(r, 3), "2");
        }
    }
    // The date filter gets the first two characters, the day, of the last row's date. Combined
    // with the type filter it can only narrow the rows shown.
    ctl<QLineEdit>("txtDate")->setText(cellule(grille()->rowCount() - 1, 1).left(2));
    EXPECT_LE(montrees(), portes);
    types->setCurrentIndex(0);
    ctl<QLineEdit>("txtDate")->clear();
    EXPECT_EQ(montrees(), 2000);

    // Date column: by date and time, ascending then descending.
    grille()->horizontalHeader()->sectionClicked(1);
    QStringList annees;
    for (int r = 1; r < grille()->rowCount(); ++r) {
        ASSERT_LE(cellule(r - 1, 4).toLongLong(), cellule(r, 4).toLongLong()) << r;
        // mid(6, 2) takes the two-digit year, e.g. "21" from "03/07/21 14:05".
        if (!annees.contains(cellule(r, 1).mid(6, 2)))
            annees.append(cellule(r, 1).mid(6, 2));
    }
    EXPECT_GE(annees.size(), 2) << "the events should span two years";
    bool ordreTexte = true;
    for (int r = 1; r < grille()->rowCount(); ++r)
        ordreTexte = ordreTexte && cellule(r - 1, 1) <= cellule(r, 1);
    // Day-first text puts 01/08/21 before 15/07/21, so when the list spans months the numeric
    // order must differ from text order.
    EXPECT_FALSE(ordreTexte) << "dates across months sort otherwise as texts";
    const QString derniere = cellule(grille()->rowCount() - 1, 1);
    // Clicking a date cell, not the header, sorts newest first, so the date that was last comes to
    // row 0.
    v->cliqueCellule(3, 1);
    EXPECT_EQ(cellule(0, 1), derniere);
    for (int r = 1; r < grille()->rowCount(); ++r)
        ASSERT_GE(cellule(r - 1, 4).toLongLong(), cellule(r, 4).toLongLong()) << r;
    // Types column sorts as numbers.
    v->cliqueCellule(0, 3);
    EXPECT_EQ(cellule(0, 3).toInt(), 0);
    EXPECT_LE(cellule(grille()->rowCount() - 1, 3).toInt(), 12);
}

TEST_F(Visionneuse, TerminalAt115200Bauds)
{
    ASSERT_TRUE(sim("terminal 71A1B2C2"));
    ASSERT_TRUE(sim(QStringLiteral("events 450 terminal keys %1").arg(HallBKeys)));
    // Medium 1 reads the portable terminal: 450 events sent, 400 read, with the line at
    // 115200,N,8,1.
    acquiert(1);
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    EXPECT_EQ(texte("txtCentNumS"), "71A1B2C2");
    EXPECT_EQ(texte("txtCentrale"), "Hall B");
    EXPECT_EQ(grille()->rowCount(), 400);
    EXPECT_EQ(v->port().settings, "115200,N,8,1");
    ctl<QPushButton>("cmdQuitter")->click();
    // The main window is enabled again only after the viewer closes, so the test waits up to five
    // seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isEnabled(); }, 5000));
}

TEST_F(Visionneuse, RefusalsKeepThePreviousList)
{
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    acquiert(0);
    ASSERT_EQ(grille()->rowCount(), 3);

    // No flash card, and the installer answers No.
    ASSERT_TRUE(sim("nocard"));
    // The scripted prompter answers the next question No. The count and text of the messages show
    // which question was asked.
    boite.repondra(Prompter::Reponse::Non);
    acquiert(0);
    ASSERT_EQ(boite.affiches().size(), 1);
    EXPECT_EQ(
        boite.dernier(), QString::fromUtf8("Pas de carte flash dans le programmateur !\r\nVoulez vous continuer?"));
    // A refused reading leaves the three rows of the earlier reading in place.
    EXPECT_EQ(grille()->rowCount(), 3);

    // No terminal: the same with its question; the line goes back to 19200.
    boite.efface();
    boite.repondra(Prompter::Reponse::Non);
    acquiert(1);
    ASSERT_EQ(boite.affiches().size(), 1);
    EXPECT_EQ(
        boite.dernier(), QString::fromUtf8("Le Terminal Portatif n'a pas été détecté !\r\nVoulez vous continuer?"));
    // After a failed terminal detection the port is closed and set back to the card's 19200
    // settings.
    EXPECT_EQ(v->port().settings, "19200,N,8,1");
    EXPECT_FALSE(v->port().isOpen());
    EXPECT_EQ(grille()->rowCount(), 3);

    // A unit that is not a Pro, a new unit.
    const struct {
        const char *carte;
        const char *message;
    } cas[] = {
        { "card backup 5E6F7081 unit 71000011", "Les données lues ne proviennent pas d'une centrale Virdel Pro !" },
        { "card backup 5E6F7081 unit 0 ", "Les données lues proviennent d'une centrale neuve !" },
        { "card backup 5E6F7081 empty", "Les données lues proviennent d'une centrale neuve !" },
    };
    // Each rejected card shows its own message, and the grid keeps its three rows.
    for (const auto &c : cas) {
        boite.efface();
        ASSERT_TRUE(sim(c.carte));
        acquiert(0);
        EXPECT_EQ(boite.dernier(), QString::fromUtf8(c.message)) << c.carte;
        EXPECT_EQ(grille()->rowCount(), 3);
    }
    // The card stops answering in the middle of the ring.
    boite.efface();
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    // This fault makes the simulator stop answering part way through the ring, so the reading ends
    // in an error and the old list stays.
    ASSERT_TRUE(sim("fault drop 50 cmd 13 after 10"));
    acquiert(0);
    EXPECT_TRUE(boite.dernier().startsWith(QString::fromUtf8("Erreur au cours de la lecture de la carte flash !")))
        << qPrintable(boite.dernier());
    EXPECT_EQ(grille()->rowCount(), 3);
}

TEST_F(Visionneuse, StoppedDuringTheReading)
{
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    acquiert(0);
    ASSERT_EQ(grille()->rowCount(), 3);
    ASSERT_TRUE(sim("events 50"));
    // The installer presses "Arrêter" while the ring is being read.
    bool arrete = false;
    // The pump runs while serial bytes move. Once more than 4000 bytes are done and Arrêter is
    // enabled it clicks it, and arrete keeps that to a single click.
    SetSerialPump([&] {
        if (!arrete && EtatCom().octetsFaits > 4000 && ctl<QPushButton>("cmdArreter")->isEnabled()) {
            arrete = true;
            ctl<QPushButton>("cmdArreter")->click();
        }
    });
    acquiert(0);
    // The pump is cleared so the next reading runs to its end.
    SetSerialPump({});
    EXPECT_TRUE(arrete);
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    EXPECT_EQ(grille()->rowCount(), 3);
    // Stopping puts the exchange back at Repos, shows no message and swaps the two buttons back.
    EXPECT_EQ(EtatCom().etat, EtatEchange::Repos);
    EXPECT_TRUE(ctl<QPushButton>("cmdCharger")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmdArreter")->isEnabled());
    acquiert(0);
    // A full reading now gives the card's 3 events plus the 50 queued: 53.
    EXPECT_EQ(grille()->rowCount(), 53);
}

TEST_F(Visionneuse, PrintsToATextFileWithoutHiddenRows)
{
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    acquiert(0);
    ASSERT_EQ(grille()->rowCount(), 3);
    // "0A" leaves only the card's own event with key 0A1B2C3D.
    ctl<QLineEdit>("txtNumS")->setText("0A");
    ASSERT_EQ(montrees(), 1);
    const QString fichier = env.file("Liste.TXT");
    imprime([&](DestinationImpression *d) {
        // Ticking chkFichier makes the destination a file, mode 2.
        d->findChild<QCheckBox *>("chkFichier")->click();
        d->findChild<QLineEdit *>("txtFichier")->setText(fichier);
        d->findChild<QPushButton *>("cmdOk")->click();
    });
    EXPECT_EQ(
        boite.dernier(), QString::fromUtf8("L'impression c'est bien déroulée, le fichier se trouve dans : ") + fichier);
    // Tab-separated CRLF lines, header first, visible rows only, written in the same single-byte
    // text as the language file rather than UTF-8.
    EXPECT_EQ(env.read("Liste.TXT"),
        QByteArray(
            "N\xB0 de cl\xE9\t   Dates\tEv\xE8nements\tTypes\r\n0A1B2C3D\t03/07/21 14:05\tPorte ouverte\t2\r\n"));
    EXPECT_EQ(ImpressionCourante().mode, 2);

    // Cancelled: nothing happens.
    boite.efface();
    // Annuler sets annulee, and no file or message follows.
    imprime([](DestinationImpression *d) { d->findChild<QPushButton *>("cmdAnnuler")->click(); });
    EXPECT_TRUE(ImpressionCourante().annulee);
    EXPECT_TRUE(boite.affiches().isEmpty());
}

TEST_F(Visionneuse, PrintsTwoCopiesToPdfAndPreviews)
{
    // Nothing read yet: the list is the header row alone.
    const QString pdf = env.file("liste.pdf");
    int demandes = 0;
    // DialogueImprimante stands in for the printer dialog: returning true accepts the printer as
    // the hook set it, here a two-copy PDF.
    DialogueImprimante() = [&](QPrinter &p, QWidget *) {
        ++demandes;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setCopyCount(2);
        return true;
    };
    imprime([](DestinationImpression *d) { d->findChild<QPushButton *>("cmdOk")->click(); });
    // The hook is asked once even though two copies are requested.
    EXPECT_EQ(demandes, 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // A cancelled printer dialog prints nothing.
    QFile::remove(pdf);
    // Returning false acts as a cancelled printer dialog: no file is written and no message is
    // shown.
    DialogueImprimante() = [](QPrinter &, QWidget *) { return false; };
    imprime([](DestinationImpression *d) { d->findChild<QPushButton *>("cmdOk")->click(); });
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(boite.affiches().isEmpty());

    // Preview: the program's own window, on a list file that is gone after.
    QString liste;
    // CrochetApercu gets the preview window. Its title is the name of a temporary list file, which
    // exists during the preview and is deleted after it.
    CrochetApercu() = [&](QWidget *apercu) {
        EXPECT_TRUE(qobject_cast<QPrintPreviewDialog *>(apercu));
        liste = QDir(QDir::tempPath()).filePath(apercu->windowTitle());
        EXPECT_TRUE(QFile::exists(liste));
        apercu->close();
    };
    imprime([](DestinationImpression *d) {
        d->findChild<QCheckBox *>("chkApercu")->click();
        d->findChild<QPushButton *>("cmdOk")->click();
    });
    EXPECT_TRUE(liste.contains("Evts_"));
    EXPECT_FALSE(QFile::exists(liste));
}

TEST(ImpressionCopies, OneBlankBeforeEveryLineAndColumnsLinedUp)
{
    TestEnvironment env;
    env.write(
        "liste.txt", "N\xB0 de cl\xE9\t   Dates\tEv\xE8nements\tTypes\r\nVigik 0x12AB\t03/07/21 14:05\tPorte\t2\r\n");
    // LignesImprimees puts one blank before each line and pads each column but the last to its
    // widest cell plus two. Column 1 is 12 wide ("Vigik 0x12AB"), so the 9-character "N° de clé"
    // gets 3 + 2 = 5 blanks.
    const QStringList lignes = LignesImprimees(env.file("liste.txt"));
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0], QString::fromUtf8(" N° de clé        Dates        Evènements  Types"));
    EXPECT_EQ(lignes[1], QString::fromUtf8(" Vigik 0x12AB  03/07/21 14:05  Porte       2"));
}

// The destination dialog on its own, with no main window; boite answers its questions and file
// choices.
class Destination : public ::testing::Test {
protected:
    TestEnvironment env;
    ScriptedPrompter boite;
    DestinationImpression d;
    QCheckBox *c(const char *nom) { return d.findChild<QCheckBox *>(nom); }
    QLineEdit *chemin() { return d.findChild<QLineEdit *>("txtFichier"); }
};

TEST_F(Destination, TicksAndBrowse)
{
    EXPECT_EQ(d.windowTitle(), "P0028 / Destination");
    EXPECT_TRUE(c("chkImprimante")->isChecked());
    // Printer is ticked by default: mode 1, with the file path disabled.
    EXPECT_EQ(ImpressionCourante().mode, 1);
    EXPECT_FALSE(chemin()->isEnabled());
    c("chkApercu")->click();
    EXPECT_EQ(ImpressionCourante().mode, 3);
    EXPECT_FALSE(c("chkImprimante")->isChecked());
    // Unticking a box leaves the mode as the last tick set it.
    c("chkApercu")->click(); // unticked: the mode stays
    EXPECT_EQ(ImpressionCourante().mode, 3);
    // A file chosen in the browse dialog ticks "Dans le fichier".
    boite.choisira(env.file("choisi.txt"));
    d.parcourt();
    EXPECT_TRUE(c("chkFichier")->isChecked());
    EXPECT_EQ(ImpressionCourante().mode, 2);
    EXPECT_TRUE(chemin()->isEnabled());
    EXPECT_EQ(chemin()->text(), env.file("choisi.txt"));
    // dossierInitial gives the file's folder with a trailing slash, or the documents folder when
    // that folder does not exist.
    EXPECT_EQ(DestinationImpression::dossierInitial(env.file("choisi.txt")), env.path() + "/");
    EXPECT_EQ(DestinationImpression::dossierInitial("/absent/x.txt"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

TEST_F(Destination, OverwriteDeclinedKeepsTheDialogOpen)
{
    env.write("existant.txt", "x");
    c("chkFichier")->click();
    chemin()->setText(env.file("existant.txt"));
    boite.repondra(Prompter::Reponse::Non);
    // A declined overwrite shows the message, leaves the dialog unaccepted (result 0) and records
    // no file. The Yes that follows accepts the dialog and records the path.
    d.valide();
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(chemin()->text(), env.file("existant.txt"));
    EXPECT_EQ(boite.dernier(), "Impression Interrompue !!!");
    EXPECT_TRUE(ImpressionCourante().fichier.isEmpty());
    boite.repondra(Prompter::Reponse::Oui);
    d.valide();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(ImpressionCourante().fichier, env.file("existant.txt"));
    EXPECT_FALSE(ImpressionCourante().annulee);
}
} // namespace

namespace {
// Counts page objects in a PDF by finding each "/Type /Page" and skipping those that read "/Type
// /Pages", the page tree; 12 is that longer text's length. Returns -1 if the file cannot be
// opened.
int pagesPdf(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray octets = f.readAll();
    int pages = 0;
    // Searching again from i + 1 finds each match once, so no page is counted twice.
    for (qsizetype i = octets.indexOf("/Type /Page"); i >= 0; i = octets.indexOf("/Type /Page", i + 1))
        pages += octets.mid(i, 12) != "/Type /Pages" ? 1 : 0;
    return pages;
}
} // namespace

// The head of the printed pages names the unit read, its medium and the
// filters in force; a long list takes several pages, each with its head.
TEST_F(Visionneuse, PrintedPagesSayWhereTheEventsComeFrom)
{
    ASSERT_TRUE(sim("card backup 5E6F7081 unit 71A1B2C2"));
    ASSERT_TRUE(sim(QStringLiteral("events 150 card keys %1").arg(HallBKeys)));
    acquiert(0);
    // enTete builds the page head from the viewer's current state, and its filter text follows the
    // key filter as it changes.
    EnTeteImpression e = v->enTete();
    EXPECT_EQ(e.residence, "Les Tilleuls");
    EXPECT_EQ(e.centrale, "Hall B");
    EXPECT_EQ(e.serie, "71A1B2C2");
    EXPECT_EQ(e.source, "Sauvegarde de mini centrale");
    EXPECT_EQ(e.filtre, QStringLiteral("aucun, tous les évènements lus"));
    ctl<QLineEdit>("txtNumS")->setText("DF");
    EXPECT_EQ(v->enTete().filtre, QStringLiteral("N° de clé commence par « DF »"));

    const QString pdf = env.file("liste.pdf");
    DialogueImprimante() = [&](QPrinter &p, QWidget *) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    const auto imprimePdf = [&] {
        QFile::remove(pdf);
        imprime([](DestinationImpression *d) { d->findChild<QPushButton *>("cmdOk")->click(); });
        return pagesPdf(pdf);
    };
    // The filtered list fits on one page; the full 153 rows, each page with its head, take at
    // least three.
    const int filtrees = imprimePdf();
    ctl<QLineEdit>("txtNumS")->clear();
    const int toutes = imprimePdf();
    EXPECT_EQ(filtrees, 1);
    EXPECT_GE(toutes, 3); // 153 events and their heads
}
