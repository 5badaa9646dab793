// Known answers of the firmware image and of an autonomous unit's memory.
#include "update/ImageMemoire.h"

#include "startup/Textes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// Checks known answers for two sets of helpers: those that read a firmware image's version and
// tell whether the image is whole, and those that read and write key and record entries in a
// unit's memory image. firmware() builds an image of a given size filled with 0x11. When the image
// is long enough, it puts the major and minor numbers at offsets 114684 and 114685. The tests hand
// plain byte arrays straight to the helpers. One test sets a language file for a single read and
// clears it at once, so only that read sees other day letters.
QByteArray firmware(qsizetype size, quint8 major, quint8 minor)
{
    QByteArray image(size, char(0x11));
    if (size >= 114686) {
        image[114684] = char(major);
        image[114685] = char(minor);
    }
    return image;
}

TEST(ImageMemoire, VersionOfAFirmwareImage)
{
    struct Case {
        qsizetype size;
        quint8 major, minor;
        const char *version;
    };
    // These cases show that both bytes must be below 255. The minor prints with two digits and the
    // major with at least two. An image shorter than 114686 bytes cannot hold the minor byte and
    // gives the unavailable text.
    const Case cases[] = {
        { 114688, 81, 7, "V81.07" },
        { 114688, 81, 255, "" },
        { 114688, 255, 7, "" },
        { 114688, 3, 4, "V03.04" },
        { 114688, 100, 2, "V100.02" },
        { 114686, 81, 10, "V81.10" },
        { 114685, 81, 10, "(non disponible)" },
        { 1000, 0, 0, "(non disponible)" },
        { 0, 0, 0, "(non disponible)" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionImage(firmware(c.size, c.major, c.minor)), c.version) << c.size;
    // As plain text "(non disponible)" sorts below every "V" text: such an
    // image never reads as newer than the programmer's firmware.
    EXPECT_LT(QStringLiteral("(non disponible)"), QStringLiteral("V00.00"));
}

TEST(ImageMemoire, OnlyAWholeFirmwareImageIsFitToWrite)
{
    // Only an image of exactly 114688 bytes passes. One byte more or two fewer fails, even when
    // the version reads.
    EXPECT_TRUE(ImageFirmwareComplete(firmware(114688, 81, 10)));
    EXPECT_FALSE(ImageFirmwareComplete(firmware(114686, 81, 10))); // version text all right, image cut
    EXPECT_FALSE(ImageFirmwareComplete(firmware(1000, 0, 0)));
    EXPECT_FALSE(ImageFirmwareComplete(firmware(114689, 81, 10)));
    EXPECT_FALSE(ImageFirmwareComplete({}));
}

TEST(ImageMemoire, KeyRecordKnownAnswerAndRoundTrip)
{
    TestEnvironment env;
    // An erased 64 KiB image, so any byte the writer touches outside the key's 18 bytes shows up
    // in the checks below.
    QByteArray image(65536, char(255));
    CleVirdel cle;
    cle.serie = "0A1B2C3D";
    cle.portes = { 1, 0, 1, 0 };
    cle.semaine = "L-M-V--";
    cle.plages = { 8, 0, 12, 30, 14, 0, 18, 45, 0, 0, 24, 0 };
    ASSERT_TRUE(EcritCleVirdel(image, 1, cle));
    // Key 1 sits at 18254 + 18 × 1 = 18272. The serial is stored low byte first. 0x05 carries
    // doors 1 and 3 as bits 0 and 2, and 0x15 carries the three lettered days as bits 0, 2 and 4.
    // The twelve time bytes follow unchanged.
    const QByteArray expected = QByteArray::fromHex("3D2C1B0A0515") + QByteArray::fromHex("08000C1E0E00122D00001800");
    EXPECT_EQ(image.mid(18272, 18), expected);
    EXPECT_EQ(image.left(18272), QByteArray(18272, char(255)));
    EXPECT_EQ(image.mid(18290), QByteArray(65536 - 18290, char(255)));

    CleVirdel lue;
    ASSERT_TRUE(LitCleVirdel(image, 1, lue));
    EXPECT_EQ(lue.serie, "0A1B2C3D");
    EXPECT_EQ(lue.portes, (std::array<int, 4> { 1, 0, 1, 0 }));
    EXPECT_EQ(lue.semaine, "L-M-V--");
    EXPECT_EQ(lue.plages, cle.plages);

    // The day letters are the language's.
    env.write("Lang/English.lng", "[Dynamique]\r\nTteLaSem=MTWTFSS\r\n");
    // The language file is set for this one read and cleared right after, so the later reads get
    // the built-in letters again.
    DefinitFichierLangue(env.file("Lang/English.lng"));
    ASSERT_TRUE(LitCleVirdel(image, 1, lue));
    DefinitFichierLangue({});
    EXPECT_EQ(lue.semaine, "M-W-F--");
    // Key 2 was never written, so its all-0xFF bytes read as serial FFFFFFFF with every day set.
    ASSERT_TRUE(LitCleVirdel(image, 2, lue));
    EXPECT_EQ(lue.serie, "FFFFFFFF"); // the end of the table
    EXPECT_EQ(lue.semaine, "LMMJVSD");

    // Key 2000 is the last in the table.
    ASSERT_TRUE(EcritCleVirdel(image, 2000, cle));
    // 18254 + 18 × 2000 = 54254, so the last key ends at 54272, inside the 64 KiB image.
    EXPECT_EQ(image.mid(18254 + 18 * 2000, 4), QByteArray::fromHex("3D2C1B0A"));
}

TEST(ImageMemoire, KeyNumbersOutsideTheTableAreRefused)
{
    QByteArray image(65536, char(255));
    const QByteArray before = image;
    CleVirdel cle;
    cle.serie = "12345678";
    // Numbers below 1 or above 2000 fail for both reading and writing, and a failed read also
    // empties the serial it was given.
    for (int k : { 0, -1, 2001, 100000 }) {
        EXPECT_FALSE(EcritCleVirdel(image, k, cle)) << k;
        CleVirdel lue;
        lue.serie = "x";
        EXPECT_FALSE(LitCleVirdel(image, k, lue)) << k;
        EXPECT_TRUE(lue.serie.isEmpty());
    }
    EXPECT_EQ(image, before);
    // An image too short for the key.
    QByteArray court(18280, char(255));
    EXPECT_FALSE(EcritCleVirdel(court, 1, cle));
    EXPECT_EQ(court, QByteArray(18280, char(255)));
}

TEST(ImageMemoire, RecordsOfTheRecordArea)
{
    QByteArray image(65536, char(255));
    // Records are 180 bytes apart from offset 76, record n at 76 + 180 × n, so record 1 starts at
    // 256.
    const int r1 = 76 + 180;
    // The number 0x12345678 low byte first, then the two bytes that come back as octet4 and
    // octet5.
    image.replace(r1, 6, QByteArray::fromHex("785634121020"));
    // The literal is split so that the hex escape \xe9 does not swallow the following e; the test
    // expects that byte to read back as é.
    image.replace(r1 + 6, 32,
        QByteArray("Entr\xe9"
                   "e A")
            .leftJustified(32, '\0'));
    image[r1 + 38] = char(7);
    const int r2 = 76 + 360;
    image.replace(r2, 4, QByteArray::fromHex("01000080"));

    FicheVirdel fiche;
    ASSERT_TRUE(LitFicheVirdel(image, 1, fiche));
    EXPECT_EQ(fiche.numero, 0x12345678u);
    EXPECT_EQ(fiche.octet4, 0x10);
    EXPECT_EQ(fiche.octet5, 0x20);
    EXPECT_EQ(fiche.nom, QString::fromUtf8("Entrée A"));
    EXPECT_EQ(fiche.octet38, 7);
    EXPECT_FALSE(fiche.libre);

    ASSERT_TRUE(LitFicheVirdel(image, 2, fiche));
    // With the top bit of byte 3 set, the record reads as free and its number as 1111000000, not
    // the raw four bytes.
    EXPECT_EQ(fiche.numero, 1111000000u); // top bit of byte 3 set
    EXPECT_TRUE(fiche.libre);

    ASSERT_TRUE(LitFicheVirdel(image, 100, fiche));
    // Valid record numbers run from 1 to 100, and a 300-byte image does not hold record 1 as it is
    // read.
    EXPECT_FALSE(LitFicheVirdel(image, 0, fiche));
    EXPECT_FALSE(LitFicheVirdel(image, 101, fiche));
    EXPECT_FALSE(LitFicheVirdel(QByteArray(300, char(0)), 1, fiche));
}
} // namespace
