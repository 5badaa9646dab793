// P0016: a mini unit's backup card read back into a text file, from the
// header and table readers up to the window against dorvane-sim.
#include "programmer/SimulatorFixture.h"

#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "programmer/SerialLine.h"
#include "startup/UserSettings.h"
#include "support/Attente.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "transfer/LectureSauvegarde.h"
#include "transfer/ui/ImportSauvegardeDialog.h"
#include "update/ImageCarte.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A sector of the family byte given, all slots free.
QByteArray secteur(quint8 famille)
{
    // Every byte starts at 0xFF, so all key and record slots read as free. Only the family byte at
    // the settings offset is set, and the cases below show that this byte alone decides which
    // tables LitContenuSauvegarde reads and which columns TexteSauvegarde writes.
    QByteArray s(ImageCarte::TailleImage, char(0xFF));
    s[ImageCarte::OffsetReglages] = char(famille);
    return s;
}

// The expected texts below come straight from these fixed values. The only door set gives the
// single X in the Porte column, and the three ranges give "08:00-18:30\t00:00-00:00\t00:00-00:00".
EnregistrementCle cle(const QString &serie, int boite = 0)
{
    EnregistrementCle c;
    c.serie = serie;
    c.portes = { true, false, false, false };
    c.semaine = "LMMJV--";
    c.debut = { "08:00", "00:00", "00:00" };
    c.fin = { "18:30", "00:00", "00:00" };
    // The box number is only written by EcritCleBoite, so it shows up only in the letter-box file,
    // as its last column.
    c.boite = boite;
    return c;
}

// Call number "0012", identifier "ID1" and group 1 are the same for every record, which is why
// each expected record line ends with "ID1\t0012\t1".
EnregistrementFiche fiche(const QString &combine, const QString &nom, const QString &tel = {})
{
    EnregistrementFiche f;
    f.combine = combine;
    f.appel = "0012";
    f.nom = nom;
    f.id = "ID1";
    f.groupe = 1;
    // The telephone is empty by default. The telephone-line reader stops at the first record
    // without a number.
    f.telephone = tel;
    return f;
}

TEST(LectureSauvegarde, HeaderOfAHandledUnknownUnsupportedOrBlankBackup)
{
    struct Case {
        quint8 b0, b1, b8, b11;
        EtatEnteteSauvegarde etat;
    };
    // Both marks zero, or a header that is all 0xFF, reads as Vierge whatever bytes 8 and 11 hold.
    // Byte 8 at 0x13 or byte 11 at 0x13 gives NonGeree. Byte 11 at 0x81 or 0x5F gives Inconnue,
    // while 0x6F still gives Valide.
    const Case cases[] = {
        { 0x55, 0xAA, 0x12, 0x71, EtatEnteteSauvegarde::Valide },
        { 0x55, 0x00, 0x04, 0x70, EtatEnteteSauvegarde::Valide }, // one of the two marks is enough
        { 0x00, 0xAA, 0x07, 0x79, EtatEnteteSauvegarde::Valide },
        { 0x55, 0xAA, 0x13, 0x71, EtatEnteteSauvegarde::NonGeree },
        { 0x55, 0xAA, 0x12, 0x13, EtatEnteteSauvegarde::NonGeree },
        { 0x55, 0xAA, 0x12, 0x81, EtatEnteteSauvegarde::Inconnue },
        { 0x55, 0xAA, 0x12, 0x5F, EtatEnteteSauvegarde::Inconnue }, // 5 × 10 + 15
        { 0x55, 0xAA, 0x12, 0x6F, EtatEnteteSauvegarde::Valide }, // 6 × 10 + 15 = 75
        { 0x00, 0x00, 0x12, 0x71, EtatEnteteSauvegarde::Vierge },
        { 0xFF, 0xFF, 0xFF, 0xFF, EtatEnteteSauvegarde::Vierge },
    };
    for (const Case &c : cases) {
        // The header is zeroed so that only the two marks and bytes 8 and 11 differ from case to
        // case.
        QByteArray entete(132, '\0');
        entete[0] = char(c.b0);
        entete[1] = char(c.b1);
        entete[8] = char(c.b8);
        entete[11] = char(c.b11);
        // Bytes 8 and 11 are streamed as numbers, so a failure shows which case broke.
        EXPECT_EQ(VerifieEnteteSauvegarde(entete), c.etat) << int(c.b8) << " " << int(c.b11);
    }
    // A header of only 5 bytes reads as Vierge even when every byte is a mark, so a short read is
    // handled like a blank card.
    EXPECT_EQ(VerifieEnteteSauvegarde(QByteArray(5, char(0x55))), EtatEnteteSauvegarde::Vierge);
}

TEST(LectureSauvegarde, TextFileOfEachFamily)
{
    // Panel with records: keys up to the first free slot, then records whose handset is set.
    QByteArray panel = secteur(253);
    // Keys go in slots 1, 2 and 4 with slot 3 left free. The expected text lists only the first
    // two keys, because reading stops at the free slot.
    EcritCle(panel, ImageCarte::OffsetCles, 1, cle("0A1B2C3D"));
    EcritCle(panel, ImageCarte::OffsetCles, 2, cle("0A1B2C3E"));
    EcritCle(panel, ImageCarte::OffsetCles, 4, cle("0A1B2C3F")); // behind a free slot
    // The record sits in slot 3 with its handset "0101" set. Its line gives handset, name,
    // identifier, call number, then group.
    EcritFiche(panel, ImageCarte::OffsetFiches, 3, fiche("0101", "DUPONT"));
    // The file is Latin-1 with CRLF line ends, and an empty line separates the key table from the
    // record table. Converting the UTF-8 literal with toLatin1 checks that the accented headers
    // come out as single bytes.
    EXPECT_EQ(TexteSauvegarde(LitContenuSauvegarde(panel)),
        QString::fromUtf8("Enregistrements Clé\r\n"
                          "N° serie\tSemaine\tPlage n°1\tPlage n°2\tPlage n°3\tPorte\r\n"
                          "0A1B2C3D\tLMMJV--\t08:00-18:30\t00:00-00:00\t00:00-00:00\tX\r\n"
                          "0A1B2C3E\tLMMJV--\t08:00-18:30\t00:00-00:00\t00:00-00:00\tX\r\n"
                          "\r\n"
                          "Fiches Interphonie\r\n"
                          "N° combiné\tNom\tIdentifiant\tN° d'appel\tGroupe\r\n"
                          "0101\tDUPONT\tID1\t0012\t1\r\n")
            .toLatin1());

    // Panel without records: no title line.
    QByteArray seul = secteur(252);
    // With family 252 only the key table is written, with no "Enregistrements Clé" title.
    EcritCle(seul, ImageCarte::OffsetCles, 1, cle("11111111"));
    EXPECT_EQ(TexteSauvegarde(LitContenuSauvegarde(seul)),
        QString::fromUtf8("N° serie\tSemaine\tPlage n°1\tPlage n°2\tPlage n°3\tPorte\r\n"
                          "11111111\tLMMJV--\t08:00-18:30\t00:00-00:00\t00:00-00:00\tX\r\n")
            .toLatin1());

    // Telephone line: records up to the first without a number.
    QByteArray rtc = secteur(21);
    EcritCle(rtc, ImageCarte::OffsetCles, 1, cle("22222222"));
    // Slots 1 and 3 hold numbers and slot 2 does not, so MARTIN is read and APRES is not. The
    // endsWith check below shows that APRES is missing.
    EcritFicheRTC(rtc, ImageCarte::OffsetFiches, 1, fiche("005", "MARTIN", "0145678900"));
    EcritFicheRTC(rtc, ImageCarte::OffsetFiches, 3, fiche("006", "APRES", "0145678901"));
    // The text is kept once so that both its start and its end can be checked, and it is printed
    // whole on failure.
    const QByteArray texteRtc = TexteSauvegarde(LitContenuSauvegarde(rtc));
    EXPECT_TRUE(
        texteRtc.endsWith(QString::fromUtf8("\r\nFiches Interphonie RTC\r\n"
                                            "N° appartement\tN° Téléphone\tNom\tIdentifiant\tN° d'appel\tGroupe\r\n"
                                            "005\t0145678900\tMARTIN\tID1\t0012\t1\r\n")
                              .toLatin1()))
        << texteRtc.constData();
    EXPECT_TRUE(texteRtc.startsWith(QString::fromUtf8("Enregistrements Clé\r\n").toLatin1()));

    // Letter box: keys with their box numbers, no records.
    QByteArray boite = secteur(43);
    // The box number 17 ends up as the extra "N° de boite" column.
    EcritCleBoite(boite, ImageCarte::OffsetCles, 1, cle("33333333", 17));
    EXPECT_EQ(TexteSauvegarde(LitContenuSauvegarde(boite)),
        QString::fromUtf8("Enregistrements Clé\r\n"
                          "N° serie\tSemaine\tPlage n°1\tPlage n°2\tPlage n°3\tPorte\tN° de boite\r\n"
                          "33333333\tLMMJV--\t08:00-18:30\t00:00-00:00\t00:00-00:00\tX\t17\r\n")
            .toLatin1());

    // Another family byte: nothing read, an empty file.
    EXPECT_TRUE(TexteSauvegarde(LitContenuSauvegarde(secteur(99))).isEmpty());
    // A 100-byte zero array yields an empty text as well.
    EXPECT_TRUE(TexteSauvegarde(LitContenuSauvegarde(QByteArray(100, '\0'))).isEmpty());
}

// The card's bytes 0 … 64151 with that header and sector.
QByteArray carte(quint8 b8, quint8 b11, const QByteArray &sect, bool blank = false)
{
    // The card starts as 0xFF. The 132-byte header is laid over its start, and "blank" clears both
    // marks. The sector is copied at offset 2112, cut to at most 45936 bytes.
    QByteArray c(64152, char(0xFF));
    QByteArray entete(132, '\0');
    entete[0] = char(blank ? 0 : 0x55);
    entete[1] = char(blank ? 0 : 0xAA);
    entete[8] = char(b8);
    entete[11] = char(b11);
    c.replace(0, 132, entete);
    c.replace(2112, 45936, sect.left(45936));
    return c;
}

// The fixture drives the import window against the simulator through the programmer serial line.
class P0016Test : public FenetrePrincipaleTest {
protected:
    void SetUp() override
    {
        // If the simulator did not start, its error is shown and the test stops.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        // Port table entry 3 points at the simulator's path, and the ProgPort setting selects that
        // entry, so the programmer line talks to the simulator.
        PortTable::setEntry(3, sim.path());
        UserSettings::set("ProgPort", "3");
        // The pump runs the Qt event loop. TearDown removes it before the base class tears the
        // window down.
        SetSerialPump([] { QCoreApplication::processEvents(); });
        Residences vide;
        // An empty Base.sgbd is written before the window starts, so the window opens on an empty
        // installation.
        ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), vide).ok);
        FenetrePrincipaleTest::demarre(false);
    }
    void TearDown() override
    {
        SetSerialPump({});
        FenetrePrincipaleTest::TearDown();
    }
    // The card is written to a file and the simulator is told to present it as a backup card read
    // from that dump. The prompter record is cleared and the import window is opened. The method
    // then waits up to 20 s until the window has closed, its message field reads "Lecture
    // terminée", or a message box has been shown. The QPointer becomes null if the window closed
    // on an error.
    QPointer<QWidget> ouvre(const QByteArray &card)
    {
        env.write("card.bin", card);
        EXPECT_TRUE(sim(QStringLiteral("card backup 5E6F7081 dump %1").arg(env.file("card.bin"))));
        // Clearing the record first means affiches only holds messages from this opening.
        boite.efface();
        ImportSauvegardeDialog::Ouvre(*w);
        QPointer<QWidget> d = w->dialogueOuvert();
        // Loading and reading run once the window shows.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The window is checked first, because a closed window leaves the pointer null and
                // findChild would then be called on nothing.
                return !d || d->findChild<QLineEdit *>("TxtMessage")->text() == QString::fromUtf8("Lecture terminée")
                    || !boite.affiches().isEmpty();
            },
            20000));
        return d;
    }

    TestEnvironment env;
    IsolatedPortTable table;
    // Members are built in declaration order, so env exists before sim uses its path.
    Simulator sim { env.path() };
};

TEST_F(P0016Test, ReadsEachFamilyIntoTheFile)
{
    struct Case {
        quint8 famille;
        const char *debut; // start of the file
    };
    // A panel holding only a key has no records, so its file starts directly with the column
    // header. The telephone line and the letter box still open with the "Enregistrements Clé"
    // title.
    const Case cases[] = {
        { 253, "N° serie\tSemaine" }, // panel, no records
        { 21, "Enregistrements Clé\r\nN° serie" }, // telephone line
        { 43, "Enregistrements Clé\r\nN° serie\tSemaine\tPlage n°1\tPlage n°2\tPlage n°3\tPorte\tN° de boite" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.famille);
        QByteArray s = secteur(c.famille);
        // The letter box needs EcritCleBoite so that the box number column is filled.
        if (c.famille == 43)
            EcritCleBoite(s, ImageCarte::OffsetCles, 1, cle("44444444", 3));
        else
            EcritCle(s, ImageCarte::OffsetCles, 1, cle("44444444"));
        // Header bytes 0x12 and 0x71 form a Valide pair, as the header test shows.
        QPointer<QWidget> d = ouvre(carte(0x12, 0x71, s));
        ASSERT_TRUE(d);
        // A successful load shows no message box. On failure the last message is printed.
        EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
        EXPECT_TRUE(d->findChild<QPushButton *>("cmdfichier")->isEnabled());
        // The first click with an empty file name only raises the "Veuillez entrer un nom de
        // fichier" prompt and leaves the window open. The second click, after Txtfichier is filled
        // in, writes the file and closes the window.
        d->findChild<QPushButton *>("cmdfichier")->click();
        EXPECT_TRUE(boite.dernier().startsWith("Veuillez entrer un nom de fichier"));
        d->findChild<QLineEdit *>("Txtfichier")->setText(env.file("svg.txt"));
        d->findChild<QPushButton *>("cmdfichier")->click();
        ATTEND_QUE(!d, 2000);
        // The file is read as Latin-1 to match the encoding TexteSauvegarde produces.
        const QString texte = QString::fromLatin1(env.read("svg.txt"));
        EXPECT_TRUE(texte.startsWith(QString::fromUtf8(c.debut))) << qPrintable(texte);
        EXPECT_TRUE(texte.contains("44444444\tLMMJV--\t08:00-18:30"));
        // The main window must be enabled again once the import window has gone.
        EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(P0016Test, BlankUnknownAndUnsupportedBackupsCloseTheWindow)
{
    struct Case {
        QByteArray card;
        const char *message;
        Prompter::Icone icone;
    };
    // Each card has to raise exactly one warning and then close the window: a blank card (marks
    // cleared), an Inconnue byte 11, and a NonGeree byte 8.
    const Case cases[] = {
        // A blank card: the programmer itself reports that it holds no backup.
        { carte(0x12, 0x71, secteur(253), true), "Vérifiez si la sauvegarde de la carte est bien inserée !",
            Prompter::Icone::Avertissement },
        { carte(0x12, 0x81, secteur(253)), "Cette sauvegarde provient d'une centrale inconnue !",
            Prompter::Icone::Avertissement },
        { carte(0x13, 0x71, secteur(253)), "Ce type de sauvegarde n'est pas géré par ce logiciel !",
            Prompter::Icone::Avertissement },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        QPointer<QWidget> d = ouvre(c.card);
        ATTEND_QUE(!d, 5000);
        // ASSERT rather than EXPECT, so that first() below is never called on an empty list.
        ASSERT_EQ(boite.affiches().size(), 1);
        EXPECT_EQ(boite.dernier(), QString::fromUtf8(c.message));
        EXPECT_EQ(boite.affiches().first().icone, c.icone);
        EXPECT_TRUE(w->isEnabled());
    }
    // No card at all, then a card that is not a backup card.
    ASSERT_TRUE(sim("nocard"));
    boite.efface();
    ImportSauvegardeDialog::Ouvre(*w);
    QPointer<QWidget> d = w->dialogueOuvert();
    ATTEND_QUE(!d, 10000);
    EXPECT_EQ(boite.dernier(), "Vérifiez si la sauvegarde de la carte est bien inserée !");
    // A programming card, not a backup card, gives its own message.
    ASSERT_TRUE(sim("card memory PROG 12345678"));
    boite.efface();
    ImportSauvegardeDialog::Ouvre(*w);
    d = w->dialogueOuvert();
    ATTEND_QUE(!d, 10000);
    EXPECT_EQ(boite.dernier(), "La carte inserée n'est pas une carte de sauvegarde !");
}
} // namespace
