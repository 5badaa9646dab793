// Backup-card image: record codings, blanking, key placement, record
// order, the telephone family's stamp and the header.
#include "update/ImageCarte.h"
#include "model/CCentrale.h"
#include "programmer/Crc8.h"
#include "programmer/PackNom.h"
#include "support/TestEnvironment.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace ImageCarte;

namespace {
// Turns the expected bytes, written as pairs of hex digits, into a byte array, so each expectation
// below reads as the bytes the image should hold.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Cuts 1-based slot n out of a table of fixed-size slots that starts at base. For example, base
// 10, size 18 and n 2 give bytes 28 to 45, the range the key test below checks.
QByteArray slot(const QByteArray &image, int base, int size, int n)
{
    return image.mid(base + size * (n - 1), size);
}

// A unit of the family with apartments of the given keys (serial, and the
// week text telling keys apart) and records (name, id, group, call).
struct Fiche {
    QString nom, id;
    int groupe;
    QString appel;
};

// Owns a unit made by CreeCentrale(code) and adds apartments, keys and records to it, so each test
// can build the exact data its image should hold.
class Unite {
public:
    explicit Unite(int code)
        : centrale(CreeCentrale(code))
    {
    }
    // Builds the apartment through NouvelAppart, moves it into the unit and returns the pointer
    // AjouteAppart hands back, which the tests use to hang keys and records on.
    CAppart *appart(
        const QString &nom, const QString &combine = "0101", const QString &tel = "0412345678", int boite = 3)
    {
        auto a = centrale->NouvelAppart();
        a->SetNom(nom);
        a->SetNumCombine(combine);
        a->SetNumtel(tel);
        a->SetNumBoite(qint16(boite));
        return centrale->AjouteAppart(std::move(a));
    }
    // The tests pass an empty serial for a key that takes no slot in the image, and use the week
    // text to tell apart keys that share a serial.
    static CCle *cle(CAppart *a, const QString &serie, const QString &semaine = "LMMJVSD")
    {
        CCleVirdel cle;
        cle.SetSerie(serie);
        cle.SetSemaine(semaine);
        return a->AjouteVirdel(std::move(cle));
    }
    // Copies the Fiche fields into a CPlatineCom and adds it to the apartment.
    static void fiche(CAppart *a, const Fiche &f)
    {
        CPlatineCom p;
        p.SetNom(f.nom);
        p.SetId(f.id);
        p.SetGroupe(qint16(f.groupe));
        p.SetNumAppel(f.appel);
        a->AjoutePlatine(p);
    }
    std::unique_ptr<CCentrale> centrale;
};

// The two known answers pin GenereIDDorvane to exact values. The sweep then checks only the range.
TEST(update_image_test, DataSetIdentifierKnownAnswersAndRange)
{
    struct Case {
        QDateTime quand;
        quint16 id;
    } cases[] = {
        { QDateTime(QDate(2024, 3, 5), QTime(10, 10, 0)), 24303 },
        { QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20)), 29376 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GenereIDDorvane(c.quand), c.id) << qPrintable(c.quand.toString(Qt::ISODate));

    // Every moment gives an identifier in 1 – 65534, negative products and
    // second 0 included.
    QDateTime t(QDate(2026, 1, 1), QTime(0, 0, 0));
    // Increments i before the step is taken, so each step lasts between 3607 and 3619 seconds.
    // Over 20000 steps the hour, minute and second of t all drift.
    for (int i = 0; i < 20000; ++i, t = t.addSecs(3607 + i % 13)) {
        const quint16 id = GenereIDDorvane(t);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 65534);
    }
}

TEST(update_image_test, FieldCodings)
{
    // Telephone: 0, 4, -, 1, 2, blank, 3, 4, * then fill.
    EXPECT_EQ(CodeTelephone("04-12 34*"), hex("04a12a34fddd"));
    // Decoding is not an exact inverse: nibble a comes back as '-' whether it was written for '-'
    // or for a blank.
    EXPECT_EQ(DecodeTelephone(hex("04a12a34fddd")), "04-12-34*");
    // Only 12 digits fit in the six bytes, one per nibble, so the last four digits are dropped.
    EXPECT_EQ(CodeTelephone("0123456789012345"), hex("012345678901"));
    EXPECT_EQ(CodeTelephone("#"), hex("eddddddddddd"));
    EXPECT_EQ(CodeTelephone(""), hex("dddddddddddd"));
    EXPECT_EQ(DecodeTelephone(hex("dddddddddddd")), "");

    // Numbers are 16 bits, low byte first: 12 becomes 0C 00 and 9999 (0x270F) becomes 0F 27. Above
    // 9999, empty, non-numeric or negative text codes as FF FF, which reads back as "FFFF" rather
    // than the text given.
    struct Numero {
        QString texte;
        QByteArray octets;
        QString relu;
    } numeros[] = {
        { "0012", hex("0c00"), "0012" },
        { "9999", hex("0f27"), "9999" },
        { "10000", hex("ffff"), "FFFF" },
        { "", hex("ffff"), "FFFF" },
        { "12a", hex("ffff"), "FFFF" },
        { "-3", hex("ffff"), "FFFF" },
    };
    for (const Numero &n : numeros) {
        EXPECT_EQ(CodeNumero(n.texte), n.octets) << qPrintable(n.texte);
        EXPECT_EQ(DecodeNumero(quint8(n.octets[0]), quint8(n.octets[1])), n.relu) << qPrintable(n.texte);
    }
    // The hex serial is stored with its bytes reversed. The short "a1b" is padded to 00000A1B
    // first, which gives 1B 0A 00 00. Decoding gives eight uppercase digits.
    EXPECT_EQ(CodeSerie("0A1B2C3D"), hex("3d2c1b0a"));
    EXPECT_EQ(CodeSerie("a1b"), hex("1b0a0000"));
    EXPECT_EQ(DecodeSerie(hex("3d2c1b0a")), "0A1B2C3D");
}

TEST(update_image_test, KeyRecordsBothWays)
{
    TestEnvironment env;
    QByteArray image(100, '\0');
    EnregistrementCle cle;
    cle.serie = "0A1B2C3D";
    cle.portes = { true, false, true, false };
    cle.semaine = "L-M-V-D";
    cle.debut = { "08:30", "", "" }; // a start without end
    // Slot 2 at base 10 with 18-byte slots starts at byte 28. It holds the reversed serial, a
    // doors byte (doors 1 and 3 give 05), a week byte, then start and end times. An empty time
    // written next to a set start becomes 00 00 and reads back "00:00".
    EcritCle(image, 10, 2, cle);
    EXPECT_EQ(image.mid(28, 18),
        hex("3d2c1b0a0555"
            "081e0000"
            "00000000"
            "00000000"));
    const auto relue = LitCle(image, 10, 2);
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->serie, "0A1B2C3D");
    EXPECT_EQ(relue->portes, (std::array<bool, 4> { true, false, true, false }));
    EXPECT_EQ(relue->semaine, "L-M-V-D");
    EXPECT_EQ(relue->debut, (std::array<QString, 3> { "08:30", "00:00", "00:00" }));
    EXPECT_EQ(relue->fin, (std::array<QString, 3> { "00:00", "00:00", "00:00" }));

    cle.debut = { "", "12:00", "255:255" };
    cle.fin = { "18:00", "13:45", "255:255" };
    // Here an empty start next to a set end is written FF FF, and the 255:255 pair is also stored
    // as FF FF. Both read back as "255:255".
    EcritCle(image, 10, 1, cle);
    EXPECT_EQ(image.mid(16, 12),
        hex("ffff1200"
            "0c000d2d"
            "ffffffff"));
    EXPECT_EQ(LitCle(image, 10, 1)->debut[0], "255:255");

    // The box variant writes a different value into the doors byte, at offset 4 of slot 3 (10 + 2
    // × 18 + 4). Reading it back recovers both the box and the first door.
    cle.boite = 5;
    EcritCleBoite(image, 10, 3, cle);
    EXPECT_EQ(quint8(image[10 + 36 + 4]), 11);
    EXPECT_EQ(LitCleBoite(image, 10, 3)->boite, 5);
    EXPECT_TRUE(LitCleBoite(image, 10, 3)->portes[0]);

    // Slots outside the image neither write nor read.
    const QByteArray avant = image;
    EcritCle(image, 10, 6, cle);
    EcritCle(image, 10, 0, cle);
    EXPECT_EQ(image, avant);
    EXPECT_TRUE(LitCle(image, 10, 5));
    EXPECT_FALSE(LitCle(image, 10, 6));
    EXPECT_FALSE(LitFiche(image, 90, 1));
    EXPECT_FALSE(LitFicheRTC(image, -5, 1));
}

TEST(update_image_test, IntercomRecordsBothWays)
{
    QByteArray image(64, '\0');
    EnregistrementFiche fiche { "0102", "04-12 34*", "7", "DUPONT", "JEAN", 2 };
    // The first four bytes are the handset (102 = 0x66) and the call number (7), each 16 bits with
    // the low byte first. The 20-byte packed name and identifier follow. Numbers read back padded
    // to four digits.
    EcritFiche(image, 0, 1, fiche);
    EXPECT_EQ(image.left(4), hex("66000700"));
    EXPECT_EQ(image.mid(4, 20), PackNom12(2, "DUPONT", "JEAN"));
    auto relue = LitFiche(image, 0, 1);
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->combine, "0102");
    EXPECT_EQ(relue->appel, "0007");
    EXPECT_EQ(relue->nom, "DUPONT");
    EXPECT_EQ(relue->id, "JEAN");
    EXPECT_EQ(relue->groupe, 2);

    fiche.combine = "300"; // the telephone family keeps it without the 9999 bound
    // Record slot 2 starts at byte 30, so these records are 30 bytes long. The call number comes
    // first, then the six telephone bytes, and the handset sits in the last two bytes (300 =
    // 0x012C, stored as 2C 01).
    EcritFicheRTC(image, 0, 2, fiche);
    const QByteArray rtc = image.mid(30, 30);
    EXPECT_EQ(rtc.left(8),
        hex("0700"
            "04a12a34fddd"));
    EXPECT_EQ(rtc.right(2), hex("2c01"));
    relue = LitFicheRTC(image, 0, 2);
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->telephone, "04-12-34*");
    EXPECT_EQ(relue->combine, "044"); // byte 28 alone
    EXPECT_EQ(relue->appel, "0007");
    EXPECT_EQ(relue->nom, "DUPONT");

    // Free records read back as such.
    EXPECT_EQ(FicheLibre(FamilleImage::RTC).size(), TailleFicheRTC);
    EXPECT_EQ(FicheLibre(FamilleImage::Platine).size(), TailleFiche);
    const QByteArray libre = FicheLibre(FamilleImage::RTC);
    EXPECT_EQ(libre.mid(2, 6), hex("dddddddddddd"));
    EXPECT_EQ(libre.right(2), hex("ff00"));
    relue = LitFicheRTC(libre, 0, 1);
    EXPECT_EQ(relue->groupe, 3);
    EXPECT_EQ(relue->nom, "____________");
    EXPECT_EQ(relue->appel, "FFFF");
    EXPECT_EQ(LitFiche(FicheLibre(FamilleImage::Platine), 0, 1)->combine, "FFFF");
    EXPECT_EQ(CleLibre(FamilleImage::Platine), hex("ffffffff0f7f") + QByteArray(12, char(0xFF)));
    EXPECT_EQ(LitCleBoite(CleLibre(FamilleImage::Boite), 0, 1)->serie, "FFFFFFFF");
}

// A card image that held something: random bytes, some of them old keys.
QByteArray carteUsee()
{
    // The fixed seed makes every call return the same bytes. That lets a test compare the regions
    // it expects untouched against a fresh copy of these bytes.
    QByteArray image(TailleImage, '\0');
    QRandomGenerator gen(7);
    for (auto &c : image)
        c = char(gen.bounded(256));
    return image;
}

// For each unit code, a unit with no keys or records must still rewrite the key table, the marker
// and its family's settings block, and must leave the rest of the used card as it was.
TEST(update_image_test, UnitWithoutKeysOrRecordsGivesFreeTablesAndTheSettingsBlock)
{
    TestEnvironment env;
    for (int code : { 2, 3, 4 }) {
        SCOPED_TRACE(code);
        Unite unite(code);
        const QByteArray avant = carteUsee();
        QByteArray image = avant;
        const ImageConstruite r = GenereImage(*unite.centrale, image, QDateTime(QDate(2024, 3, 5), QTime(10, 10)));
        ASSERT_EQ(r.resultat, ResultatImage::Ok);
        EXPECT_EQ(r.nbCles, 0);
        const FamilleImage famille = FamillePourCode(code);
        for (int n = 1; n <= NbEmplacementsCles; ++n) {
            const QByteArray s = slot(image, OffsetCles, TailleCle, n);
            // Slots that already read as free keep their other bytes.
            if (slot(avant, OffsetCles, TailleCle, n).left(4) != hex("ffffffff")) {
                ASSERT_EQ(s, CleLibre(famille)) << n;
            }
        }
        // Only the span from DebutReecrit up to byte 45760 may change. Both ends are compared with
        // the random bytes the image started with.
        EXPECT_EQ(image.left(DebutReecrit), avant.left(DebutReecrit));
        EXPECT_EQ(quint8(image[OffsetMarqueur]), 253);
        EXPECT_EQ(image.mid(45760), avant.mid(45760));
        switch (famille) {
        case FamilleImage::Platine:
            EXPECT_EQ(image.mid(6568, 68), hex("fd023cff") + QByteArray(TexteDefilant));
            EXPECT_EQ(image.mid(6636, 12), avant.mid(6636, 12));
            EXPECT_EQ(image.mid(18665, 95), avant.mid(18665, 95));
            break;
        case FamilleImage::RTC:
            for (int n = 1; n <= NbEmplacementsFichesRTC; ++n)
                ASSERT_EQ(slot(image, OffsetFiches, TailleFicheRTC, n), FicheLibre(famille));
            EXPECT_EQ(image.mid(6568, 4), hex("153c3c11"));
            EXPECT_EQ(image.mid(6636, 12), hex("00400080dddddddddddddd1e"));
            // The date matches the first known answer of the identifier test. 24303 is 0x5EEF,
            // stored with the low byte first.
            EXPECT_EQ(image.mid(OffsetIdentifiant, 2), hex("ef5e")); // 24303
            ASSERT_TRUE(r.tampon);
            EXPECT_EQ(r.tampon->nbCles, 0);
            EXPECT_EQ(r.tampon->nbFiches, 0);
            EXPECT_EQ(r.tampon->crcCles, 0);
            break;
        case FamilleImage::Boite:
            EXPECT_EQ(image.mid(6568, 12),
                hex("2bff7800"
                    "0f000f00"
                    "3c003b00"));
            EXPECT_EQ(image.mid(6580, 56), QByteArray(56, char(0xFF)));
            EXPECT_EQ(image.mid(OffsetFiches, 12000), avant.mid(OffsetFiches, 12000));
            break;
        case FamilleImage::Aucune:
            break;
        }
    }
}

// The test expects 1500 keys to be exactly what the table holds. With one more distinct serial,
// generation reports TablePleine and the image is left byte for byte as it was.
TEST(update_image_test, FifteenHundredShuffledKeysEndSortedAndOneMoreFillsTheTable)
{
    TestEnvironment env;
    Unite unite(2);
    std::vector<quint32> serials(1500);
    std::iota(serials.begin(), serials.end(), 0u);
    // Multiplying by an odd number modulo 2^32 is a bijection, so the 1500 wrapped products stay
    // distinct. They are spread out, and the fixed seed shuffles them into a repeatable order,
    // four keys per apartment.
    for (auto &s : serials)
        s = s * 2654435761u;
    std::vector<quint32> shuffled = serials;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    CAppart *a = nullptr;
    for (size_t i = 0; i < shuffled.size(); ++i) {
        if (i % 4 == 0)
            a = unite.appart(QString("APP %1").arg(i));
        Unite::cle(a, QString("%1").arg(shuffled[i], 8, 16, QChar(u'0')).toUpper());
    }
    Unite::cle(a, ""); // a key not read yet takes no slot

    QByteArray image = carteUsee();
    const ImageConstruite r = GenereImageMini(*unite.centrale, image);
    ASSERT_EQ(r.resultat, ResultatImage::Ok);
    EXPECT_EQ(r.nbCles, 1500);
    // The serials are written as eight uppercase hex digits, so numeric order matches the order
    // expected in the slots.
    std::sort(serials.begin(), serials.end());
    for (int n = 1; n <= 1500; ++n)
        ASSERT_EQ(LitCle(image, OffsetCles, n)->serie,
            QString("%1").arg(serials[size_t(n - 1)], 8, 16, QChar(u'0')).toUpper());

    // One more distinct serial: the table is full and nothing changes.
    Unite::cle(a, "FFFFFFFE");
    // The image is reset to the same used bytes, so any write at all would show up in the
    // comparison.
    const QByteArray avant = carteUsee();
    image = avant;
    EXPECT_EQ(GenereImageMini(*unite.centrale, image).resultat, ResultatImage::TablePleine);
    EXPECT_EQ(image, avant);
}

// Apartment A comes before B and holds the same serial, so B's key is dropped: only two slots are
// used, in serial order, and slot 3 stays free.
TEST(update_image_test, SameSerialTwiceKeepsTheEarlierKey)
{
    TestEnvironment env;
    Unite unite(2);
    Unite::cle(unite.appart("A"), "00000010", "L------");
    Unite::cle(unite.appart("B"), "00000010", "-M-----");
    Unite::cle(unite.appart("C"), "00000005", "LMMJVSD");
    QByteArray image(TailleImage, '\0');
    const ImageConstruite r = GenereImageMini(*unite.centrale, image);
    EXPECT_EQ(r.nbCles, 2);
    EXPECT_EQ(LitCle(image, OffsetCles, 1)->serie, "00000005");
    EXPECT_EQ(LitCle(image, OffsetCles, 2)->serie, "00000010");
    EXPECT_EQ(LitCle(image, OffsetCles, 2)->semaine, "L------");
    EXPECT_EQ(LitCle(image, OffsetCles, 3)->serie, "FFFFFFFF");

    // The short "10" is matched as 00000010 and finds that key's slot.
    const PlaceCle place = CherchePlaceCle(image, "10");
    EXPECT_EQ(place.slot, 2);
    EXPECT_TRUE(place.reutilise);
    // A serial not yet on the card gets the slot its sorted position calls for, here 2, between 05
    // and 10, without reuse.
    EXPECT_EQ(CherchePlaceCle(image, "00000007").slot, 2);
    EXPECT_FALSE(CherchePlaceCle(image, "00000007").reutilise);
}

// The handset of a telephone-line record is the number its text begins
// with, 0 for none: never the free slot's mark FF 00.
TEST(update_image_test, TelephoneRecordHandsetIsTheTextsNumber)
{
    struct Cas {
        const char *combine;
        const char *octets; // bytes 28 – 29
    } cas[] = {
        { "0101", "6500" }, { "", "0000" }, { "abc", "0000" }, { "12a", "0c00" }, { " 42", "2a00" }, { "300", "2c01" },
        { "12345", "3930" }, { "99999", "ffff" }, // no 9999 check on the card
    };
    // Worked examples: " 42" gives 0x2A and "12a" gives its leading 12. "12345" is 0x3039, stored
    // as 39 30. "99999" does not fit in 16 bits and comes out as FF FF.
    for (const Cas &c : cas) {
        QByteArray image(TailleFicheRTC, '\0');
        EcritFicheRTC(image, 0, 1, { c.combine, "0412", "7", "DUPONT", "", 1 });
        EXPECT_EQ(image.mid(28).toHex(), c.octets) << c.combine;
    }

    // An apartment without a handset number: its record is written as a
    // record, the slot after it stays free.
    TestEnvironment env;
    // The apartment has an empty handset but a record. Its slot must differ from a free one, which
    // ends in FF 00, while slot 2 stays free.
    Unite unite(3);
    Unite::fiche(unite.appart("A", "", "0102030405"), { "DUPONT", "", 1, "12" });
    QByteArray image(TailleImage, '\0');
    ASSERT_EQ(GenereImageRTC(*unite.centrale, image, QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20))).resultat,
        ResultatImage::Ok);
    const QByteArray fiche = slot(image, OffsetFiches, TailleFicheRTC, 1);
    EXPECT_NE(fiche, FicheLibre(FamilleImage::RTC));
    EXPECT_EQ(fiche.mid(28).toHex(), "0000");
    EXPECT_EQ(LitFicheRTC(image, OffsetFiches, 1)->nom, "DUPONT");
    EXPECT_EQ(slot(image, OffsetFiches, TailleFicheRTC, 2), FicheLibre(FamilleImage::RTC));
}

// The records are added in mixed order across two apartments. The image must sort them by group,
// then name, then identifier, so group 0 ZORRO comes first.
TEST(update_image_test, RecordsGoByGroupThenNameThenIdentifier)
{
    TestEnvironment env;
    Unite unite(3);
    CAppart *a = unite.appart("A", "0012", "0102030405");
    CAppart *b = unite.appart("B", "0013", "0607080910");
    Unite::fiche(a, { "MARTIN", "B", 1, "2" });
    Unite::fiche(b, { "DUPONT", "Z", 1, "" });
    Unite::fiche(a, { "MARTIN", "A", 1, "3" });
    Unite::fiche(b, { "ZORRO", "", 0, "4" });
    Unite::fiche(a, { "ABEL", "", 2, "5" });
    Unite::fiche(b, { "CACHE", "", 3, "6" });
    Unite::cle(a, "00000002");
    Unite::cle(b, "00000001");
    Unite::cle(b, "");

    QByteArray image(TailleImage, '\0');
    const ImageConstruite r = GenereImageRTC(*unite.centrale, image, QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20)));
    ASSERT_EQ(r.resultat, ResultatImage::Ok);
    const char *ordre[][3] = { { "ZORRO", "", "0013" }, { "DUPONT", "Z", "0013" }, { "MARTIN", "A", "0012" },
        { "MARTIN", "B", "0012" }, { "ABEL", "", "0012" }, { "CACHE", "", "0013" } };
    // Only the name and identifier columns of ordre are checked here.
    for (int n = 1; n <= 6; ++n) {
        const auto f = LitFicheRTC(image, OffsetFiches, n);
        EXPECT_EQ(f->nom, ordre[n - 1][0]) << n;
        EXPECT_EQ(f->id, ordre[n - 1][1]) << n;
    }
    EXPECT_EQ(LitFicheRTC(image, OffsetFiches, 2)->appel, "0000"); // empty call number
    EXPECT_EQ(LitFicheRTC(image, OffsetFiches, 1)->telephone, "0607080910");
    EXPECT_EQ(LitFicheRTC(image, OffsetFiches, 7)->groupe, 3);

    // The stamp: two keys placed, six records, CRCs of exactly those slots;
    // the journal takes it and forgets its pending operations.
    ASSERT_TRUE(r.tampon);
    // 29376 is the second known identifier. The CRCs cover exactly the used slots: 2 keys × 18
    // bytes = 36 bytes, and 6 records × 30 bytes = 180 bytes.
    EXPECT_EQ(r.tampon->id, 29376);
    EXPECT_EQ(r.tampon->nbCles, 2);
    EXPECT_EQ(r.tampon->nbFiches, 6);
    EXPECT_EQ(r.tampon->crcCles, Crc8Range(image, OffsetCles, 36));
    EXPECT_EQ(r.tampon->crcFiches, Crc8Range(image, OffsetFiches, 180));
    const CJournal *journal = unite.centrale->GetJournal();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->GetIDDorvane(), "29376");
    EXPECT_EQ(journal->GetNbCle(), 2);
    EXPECT_EQ(journal->GetCRCFiche(), r.tampon->crcFiches);

    // The same stamp from the unit alone, without a card.
    unite.centrale->GetJournal()->Ajout(CAction(OpAjoutCle, "00000001"));
    const auto seul = TamponCentrale(*unite.centrale, 29376);
    ASSERT_TRUE(seul);
    EXPECT_EQ(seul->nbCles, 2);
    EXPECT_EQ(seul->crcCles, r.tampon->crcCles);
    EXPECT_EQ(seul->crcFiches, r.tampon->crcFiches);
    StampeJournal(*unite.centrale, *seul);
    EXPECT_EQ(unite.centrale->GetJournal()->GetNBOperations(), 0);
    // A unit built with code 2 yields no stamp at all.
    EXPECT_FALSE(TamponCentrale(*Unite(2).centrale, 1));
}

// The 505 records share one group, so they sort by name. The four-digit padding makes N0499 the
// 500th name, and the five dropped records are the last five in name order. The 0x33 fill shows
// any write past the table.
TEST(update_image_test, TooManyRecordsStayInsideTheTable)
{
    TestEnvironment env;
    Unite unite(2);
    CAppart *a = unite.appart("A");
    for (int i = 0; i < 505; ++i)
        Unite::fiche(a, { QString("N%1").arg(i, 4, 10, QChar(u'0')), "", 1, "1" });
    QByteArray image(TailleImage, char(0x33));
    const ImageConstruite r = GenereImageMini(*unite.centrale, image);
    EXPECT_EQ(r.nbFiches, 500);
    EXPECT_EQ(r.fichesIgnorees, 5);
    EXPECT_EQ(LitFiche(image, OffsetFiches, 500)->nom, "N0499");
    EXPECT_EQ(quint8(image[OffsetMarqueur]), 253);
}

// The header is 132 bytes: 32 prepared bytes plus 100 bytes beyond them that must keep the 0x77
// fill.
TEST(update_image_test, HeaderFixedBytesAndChecksum)
{
    QByteArray entete(TailleEntete, char(0x77));
    PrepareEntete(entete);
    EXPECT_EQ(entete.left(12),
        hex("55aa7777777777020000"
            "0000"));
    // Byte 31 holds the CRC-8 of bytes 0 to 30, so the CRC over all 32 bytes comes out 0, which is
    // how a reader can check the header in one pass.
    EXPECT_EQ(quint8(entete[31]), Crc8Range(entete, 0, 31));
    EXPECT_EQ(Crc8(entete.left(32)), 0);
    EXPECT_EQ(entete.mid(32), QByteArray(100, char(0x77)));
}
} // namespace
