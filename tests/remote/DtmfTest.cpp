// DTMF coding of the frames, the digit collection, the reply check and the
// payloads and reply fields of the telephone-line unit's commands.
#include "programmer/Crc8.h"
#include "programmer/Frames.h"
#include "programmer/PackNom.h"
#include "programmer/StreamCipher.h"
#include "remote/CodageDTMF.h"
#include "remote/CommandesRTC.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Feeds the digits of a text to the collection.
void feed(ReceptionDTMF &r, const QString &digits)
{
    for (QChar c : digits)
        RecoitChiffre(r, c);
}

// Builds a collection awaiting count bytes, with one spare byte at the end of the buffer. That
// byte starts at zero, so a test can read tampon[count] to prove nothing was stored past the
// count. The challenge is what VerifieReponse expects in the reply's challenge byte.
ReceptionDTMF awaiting(int count, quint8 challenge = 0)
{
    ReceptionDTMF r;
    r.attendu = count;
    r.tampon = QByteArray(count + 1, '\0');
    r.challenge = challenge;
    return r;
}
} // namespace

// Each byte gives two digits, high nibble first. 0–9 and A–D stand for themselves, 0xE is '*' and
// 0xF is '#', so "e3" is "*3" and "fe" is "#*". Every case is checked both ways, so coding and
// decoding must stay exact inverses.
TEST(remote_dtmf_test, NibblesToDigitsAndBack)
{
    struct Case {
        const char *bytes;
        const char *digits;
    } cases[] = {
        { "ef", "*#" },
        { "05", "05" },
        { "3c", "3C" },
        { "0f", "0#" },
        { "e3", "*3" },
        { "abcd", "ABCD" },
        { "0123456789", "0123456789" },
        { "fe", "#*" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CodeChiffres(hex(c.bytes)), c.digits) << c.bytes;
        EXPECT_EQ(DecodeChiffres(QString::fromLatin1(c.digits)), hex(c.bytes)) << c.digits;
    }
    // QuartetDeChiffre gives the nibble of one digit, or -1 for any other character; the hex
    // letters E and F are not tones, which is why '*' and '#' carry those two values.
    EXPECT_EQ(QuartetDeChiffre(u'*'), 0xE);
    EXPECT_EQ(QuartetDeChiffre(u'#'), 0xF);
    EXPECT_EQ(QuartetDeChiffre(u'E'), -1); // "E" is no DTMF digit
    EXPECT_EQ(QuartetDeChiffre(u'x'), -1);
}

TEST(remote_dtmf_test, CollectionPairsDigitsAndIgnoresWhatComesAfterTheCount)
{
    // With two bytes awaited, "*3" closes the first byte, the first digit going to the high
    // nibble; recu counts only whole bytes.
    ReceptionDTMF r = awaiting(2);
    feed(r, "*3");
    EXPECT_EQ(r.recu, 1);
    EXPECT_EQ(quint8(r.tampon[0]), 0xE3);
    feed(r, "0");
    EXPECT_TRUE(r.parite); // half a byte pending
    feed(r,
        "5"
        "12"
        "34");
    EXPECT_EQ(r.recu, 2);
    EXPECT_EQ(r.tampon.left(2), hex("e305"));
    EXPECT_EQ(quint8(r.tampon[2]), 0); // digits after the expected count ignored

    // Characters that are no digits are dropped without breaking a pair.
    ReceptionDTMF s = awaiting(1);
    // With one byte awaited, x, z and ? are skipped and the byte still comes out as 0xFF with recu
    // at 1, so a dropped character neither ends nor shifts a pair.
    feed(s, "x#zF?#");
    EXPECT_EQ(s.recu, 1);
    EXPECT_EQ(quint8(s.tampon[0]), 0xFF);

    // A fresh frame starts a new pair.
    s.remiseAZero();
    s.tampon = QByteArray(2, '\0');
    feed(s, "A");
    EXPECT_EQ(s.recu, 0);
}

TEST(remote_dtmf_test, ReplyCheckGivesEachFailureItsCode)
{
    TestEnvironment env;
    const quint8 random = 0x5A;
    // answer is the reply the unit owes to random; the good frame carries it with key 1, address
    // 252, command 20 and five data bytes, the fields trame must give back.
    const quint8 answer = ChallengeFor(random);
    const QByteArray data = hex("0102030405");
    const QByteArray good = BuildFrame(LoadKey(1), 252, 20, answer, data);

    struct Case {
        const char *what;
        QByteArray frame;
        int count;
        int result;
    };
    QByteArray badCrc = good;
    // Flipping one bit of the last byte spoils the CRC alone; length and challenge stay right, so
    // the result must be ReponseCrc.
    badCrc[good.size() - 1] = char(good.back() ^ 0x40);
    const QByteArray otherAnswer = BuildFrame(LoadKey(1), 252, 20, quint8(answer + 1), data);
    const QByteArray shorter = BuildFrame(LoadKey(1), 252, 20, answer, data.left(4));
    const Case cases[] = {
        { "good", good, int(good.size()), ReponseBonne },
        { "crc", badCrc, int(good.size()), ReponseCrc },
        { "challenge", otherAnswer, int(good.size()), ReponseChallenge },
    };
    for (const Case &c : cases) {
        ReceptionDTMF r = awaiting(c.count, answer);
        feed(r, CodeChiffres(c.frame));
        Trame trame;
        EXPECT_EQ(VerifieReponse(r, c.count, trame), c.result) << c.what;
        if (c.result == ReponseBonne) {
            EXPECT_EQ(trame.adresse, 252);
            EXPECT_EQ(trame.commande, 20);
            EXPECT_EQ(trame.donnees, data);
        }
    }
    // A whole frame whose length byte says another length (CRC right).
    QByteArray lying = good.left(good.size() - 1);
    lying[2] = char(lying[2] + 1);
    lying.append(char(0));
    for (int v = 0; v < 256; ++v) {
        lying[lying.size() - 1] = char(v);
        if (Crc8(lying) == 0)
            break;
    }
    ReceptionDTMF r = awaiting(int(lying.size()), answer);
    feed(r, CodeChiffres(lying));
    Trame trame;
    EXPECT_EQ(VerifieReponse(r, int(lying.size()), trame), ReponseLongueur);
}

// Digits fill the bytes from 3 down to 0, two per byte, first digit in the high nibble: "1234"
// puts 0x12 in byte 3 and 0x34 in byte 2. Unused bytes stay 0xFF, and an odd last digit gets F
// below it, so "12345" puts 0x5F in byte 1.
TEST(remote_dtmf_test, PasswordCoding)
{
    struct Case {
        const char *password;
        const char *bytes; // data bytes 0 … 3
    } cases[] = {
        { "1234", "ffff3412" },
        { "12345", "ff5f3412" },
        { "", "ffffffff" },
        { "7", "ffffff7f" },
        { "12345678", "78563412" },
        { "123456789", "78563412" }, // at most eight characters
        { "10000001", "01000010" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CodeMotDePasse(c.password).toHex(), QByteArray(c.bytes)) << c.password;
}

TEST(remote_dtmf_test, IdentificationReplyFields)
{
    // Echo of 1234, bytes 4-6 unused, second text, 300 keys, 12 records,
    // CRCs 0xA5 and 0x07, identifier 29376.
    const QByteArray data = hex("ffff3412"
                                "000000"
                                "78563412"
                                "2c01"
                                "0c00"
                                "a5"
                                "07"
                                "c072");
    // Counts and the identifier are little-endian: 2c 01 is 300, 0c 00 is 12, and c0 72 is 0x72C0
    // = 29376, given as decimal text.
    const IdentiteCentrale id = DecodeIdentite(data);
    EXPECT_EQ(id.echo, "12341111"); // 0xF reads as "1", the first digit of 15
    EXPECT_EQ(id.texte2, "12345678");
    EXPECT_EQ(id.nbCle, 300);
    EXPECT_EQ(id.nbFiche, 12);
    EXPECT_EQ(id.crcCle, 0xA5);
    EXPECT_EQ(id.crcFiche, 0x07);
    EXPECT_EQ(id.idDorvane, "29376");

    EXPECT_EQ(DecodeIdentite(hex("01000010"
                                 "000000"
                                 "00000000"
                                 "0000"
                                 "0000"
                                 "00"
                                 "00"
                                 "0000"))
                  .echo,
        QLatin1String(EchoRefus));
    EXPECT_EQ(DecodeIdentite(hex("0102")).idDorvane, ""); // short data: nothing read
}

// Only the last four digits of the number's value count, two per byte with the bytes swapped.
// "1234" gives 34 12, "7" is 0007 and gives 07 00, and " 42" reads as 42.
TEST(remote_dtmf_test, HandsetNumbersInBcd)
{
    struct Case {
        const char *handset;
        const char *bytes;
    } cases[] = {
        { "1234", "3412" },
        { "0012", "1200" },
        { "7", "0700" },
        { "9999", "9999" },
        { "12345", "4523" }, // the last four digits
        { "", "0000" },
        { "abc", "0000" },
        { "12a", "1200" }, // the number the card holds for that text
        { " 42", "4200" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HandsetBCD(c.handset).toHex(), QByteArray(c.bytes)) << c.handset;
}

// The week gives one bit per letter position, the first as bit 0 and a dash as a clear bit:
// "L-M-V-D" sets bits 0, 2, 4 and 6, so 0x55. Each range is start hour, start minute, end hour,
// end minute: 08:30-12:00 is 08 1e 0c 00, and 24:00 is 0x18. All three ranges empty give ff bytes.
TEST(remote_dtmf_test, KeyRightsPayload)
{
    TestEnvironment env;
    struct Case {
        const char *what;
        bool door;
        const char *week;
        std::array<QString, 3> ranges;
        const char *bytes; // door flag, week bits, 12 range bytes
    } cases[] = {
        { "whole day", true, "LMMJVSD", { "00:00-24:00", "00:00-00:00", "00:00-00:00" },
            "01"
            "7f"
            "00001800"
            "00000000"
            "00000000" },
        { "week days, two ranges", false, "LMMJV--", { "08:30-12:00", "14:00-18:15", "00:00-00:00" },
            "00"
            "1f"
            "081e0c00"
            "0e00120f"
            "00000000" },
        { "start without end", true, "L-M-V-D", { "07:00", "", "" },
            "01"
            "55"
            "07000000"
            "00000000"
            "00000000" },
        { "no range", true, "LMMJVSD", { "", "", "" },
            "01"
            "7f"
            "ffffffff"
            "ffffffff"
            "ffffffff" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DonneesParamCles(c.door, c.week, c.ranges).toHex(), QByteArray(c.bytes)) << c.what;
}

TEST(remote_dtmf_test, RecordPayload)
{
    TestEnvironment env;
    // Call number "17" comes first as a little-endian value (11 00). The handset text follows, one
    // character per nibble over six bytes, padded with D nibbles. Then come the 20-byte PackNom12
    // name and "0123" in swapped BCD.
    const QByteArray r = DonneesFiche("0123", "04-12 34*", { "MARTIN", "A2", "17", 2 });
    ASSERT_EQ(r.size(), 30);
    EXPECT_EQ(r.left(2).toHex(), "1100");
    EXPECT_EQ(r.mid(2, 6).toHex(), "04a12a34fddd");
    EXPECT_EQ(r.mid(8, 20), PackNom12(2, "MARTIN", "A2"));
    EXPECT_EQ(r.mid(28, 2).toHex(), "2301"); // BCD, not binary as on the card

    // A call number that is no number, or above 9999, is sent as 0 0.
    EXPECT_EQ(DonneesFiche("1", "", { "A", "", "ABC", 1 }).left(2).toHex(), "0000");
    EXPECT_EQ(DonneesFiche("1", "", { "A", "", "10000", 1 }).left(2).toHex(), "0000");
}
