// Known answers of the frame checksum, the cipher, the identity decoders
// and the name packing; frame decoding results; secrets from Dorvane.ini.
#include "programmer/BadgeAccess.h"
#include "programmer/Crc8.h"
#include "programmer/DeviceSecrets.h"
#include "programmer/Frames.h"
#include "programmer/Identification.h"
#include "programmer/Identity.h"
#include "programmer/PackNom.h"
#include "programmer/StreamCipher.h"

#include "startup/Parametres.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// Each int is cut to a char, so byte values up to 0xFF can be written as numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
} // namespace

TEST(Crc8, KnownAnswers)
{
    EXPECT_EQ(Crc8("abc"), 0x2E);
    EXPECT_EQ(Crc8(""), 0);
    // Crc8Range takes a start and a length; a length past the end is cut at the array's end, as
    // "ab" from 1 for 10 equals "b".
    EXPECT_EQ(Crc8Range("xxabcyy", 2, 3), 0x2E);
    EXPECT_EQ(Crc8Range("ab", 1, 10), Crc8("b")); // clipped to the array
    // A frame's CRC over all its bytes, CRC included, is 0.
    const QByteArray frame = BuildFrame(LoadKey(1), 255, 1, 0x42, "\x04");
    // The last byte of a frame is the CRC of the bytes before it, which is why the CRC over the
    // whole frame comes out 0.
    EXPECT_EQ(Crc8(frame), 0);
}

TEST(StreamCipher, KnownAnswersAndSelfInverse)
{
    // Reference values worked out from the byte-wise description of the cipher.
    EXPECT_EQ(StreamCipher({ 0x12, 0x34, 0x56, 0x78 }, 0x01, QByteArray(10, '\0')),
        bytes({ 0xAE, 0x4C, 0x99, 0x33, 0x66, 0xCD, 0x9A, 0x57, 0xF2, 0xD5 }));
    EXPECT_EQ(
        StreamCipher({ 0x12, 0x34, 0x56, 0x78 }, 0xA5, "DORVANE"), bytes({ 0xFF, 0x80, 0xDD, 0x6B, 0xB3, 0x32, 0xAB }));
    EXPECT_TRUE(StreamCipher({ 1, 2, 3, 4 }, 9, QByteArray()).isEmpty());
    // Ciphering twice with the same key and seed gives the plain text back for each seed,
    // including its zero and 0xFF bytes.
    for (int seed : { 0, 1, 0x7F, 0xFF }) {
        static const char text[] = "any bytes \x00\xFF of a frame";
        // sizeof minus one keeps the embedded zero byte and drops only the terminator.
        const QByteArray plain(text, sizeof text - 1);
        const Cle key = LoadKey(1);
        EXPECT_EQ(StreamCipher(key, quint8(seed), StreamCipher(key, quint8(seed), plain)), plain) << seed;
    }
}

// Key numbers 1 to 6 are valid and others give four zero bytes. LoadKey(2) returns the second
// default key, index 1.
TEST(KeyTable, NumbersOutsideOneToSixGiveZeros)
{
    TestEnvironment env;
    EXPECT_EQ(LoadKey(0), (Cle { 0, 0, 0, 0 }));
    EXPECT_EQ(LoadKey(7), (Cle { 0, 0, 0, 0 }));
    EXPECT_EQ(LoadKey(2), DefaultSecrets().keys[1]);
}

TEST(Identity, DecodesTheCodeNumberAndType)
{
    TestEnvironment env;
    // d0..d6 = FF FF 34 12 39 30 05 under key 2 and seed 5C: code digits
    // 1, 2, 3, 4 followed by a nibble 15.
    const QByteArray block = "5C534A8401913B2F";
    const Identity identity = DecodeIdentity(block);
    EXPECT_EQ(identity.code, "1234");
    EXPECT_EQ(identity.number, 65536u + 12345u);
    EXPECT_EQ(identity.type, 2);

    // The inverted form reads 255 - d3 = 0xED first: its nibble E ends the code at once.
    EXPECT_EQ(DecodeIdentityInv(block).code, "");

    // A 32-byte reply: the 16 characters of the block, 12 zero bytes, then bytes 28 to 31 equal to
    // d0 to d3. That gives equal true and comparison 0. Changing byte 28 breaks the match.
    QByteArray reply = block + QByteArray(12, '\0') + bytes({ 0xFF, 0xFF, 0x34, 0x12 });
    EXPECT_TRUE(DecodeIdentityBlock(reply).equal);
    EXPECT_EQ(DecodeIdentityBlock(reply).comparison, 0);
    reply[28] = char(0x99);
    EXPECT_FALSE(DecodeIdentityBlock(reply).equal);
    EXPECT_EQ(DecodeIdentityBlock(reply).comparison, 0xFF); // d0
    EXPECT_FALSE(DecodeIdentityBlock(block).equal); // fewer than 32 bytes

    const IdentityCode code = DecodeIdentityCode(block);
    EXPECT_EQ(code.text, "00053039");
    EXPECT_EQ(code.value, 0); // d3 is not 0x0E
}

// The input is built here: d is ciphered with the key from the code text, then written as the
// seed's two hex digits followed by the ciphered bytes from last to first, in upper case.
// DecodeIdentityKeyed has to undo all of that.
TEST(Identity, KeyedDecodingUsesTheCodeTextAsKey)
{
    // Enciphered here with the key made from "A1B2C3D4" (bytes D4 C3 B2 A1).
    const std::array<quint8, 11> d { 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0x21, 0x43, 0, 0, 0x5A };
    const quint8 seed = 0x33;
    std::array<quint8, 11> c = d;
    StreamCipher({ 0xD4, 0xC3, 0xB2, 0xA1 }, seed, c.data(), c.data(), 11);
    QByteArray characters = QByteArray::number(seed, 16).rightJustified(2, '0');
    for (int i = 10; i >= 0; --i)
        characters += QByteArray::number(c[i], 16).rightJustified(2, '0');
    const IdentityKeyed keyed = DecodeIdentityKeyed("A1B2C3D4", characters.toUpper());
    EXPECT_EQ(keyed.code1, "12345678");
    EXPECT_EQ(keyed.code2, "4321");
    EXPECT_EQ(keyed.byte, 0x5A);
}

TEST(Identity, HexPairsReadTheirLeadingDigits)
{
    // Reading stops at the first non-hex digit, so "3Z" gives 3 and "ZZ" gives 0; lower case is
    // accepted.
    EXPECT_EQ(HexPair("7F"), 0x7F);
    EXPECT_EQ(HexPair("a0"), 0xA0);
    EXPECT_EQ(HexPair("3Z"), 3);
    EXPECT_EQ(HexPair("ZZ"), 0);
}

TEST(PackNom, SixteenByteForm)
{
    // A group, a 16-character text and a 5-character text fit in 16 bytes and come back unchanged.
    const QByteArray packed = PackNom16(1, "ABCDEFGHIJKLMNOP", "12345");
    ASSERT_EQ(packed.size(), 16);
    EXPECT_EQ(quint8(packed[0]), 97); // group 1 × 64 + code of "A" (33)
    const Nom16 back = UnpackNom16(packed);
    EXPECT_EQ(back.group, 1);
    EXPECT_EQ(back.text16, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(back.text5, "12345");

    const Nom16 shortText = UnpackNom16(PackNom16(0, "A", ""));
    EXPECT_EQ(shortText.text16, "A "); // codes 0 and 1 at least
    EXPECT_EQ(shortText.text5, "");
}

TEST(PackNom, TwentyByteForm)
{
    // All-zero bytes unpack to group 0, a one-space name and an empty identifier.
    const Nom12 zeros = UnpackNom12(QByteArray(20, '\0'));
    EXPECT_EQ(zeros.group, 0);
    EXPECT_EQ(zeros.name, " ");
    EXPECT_EQ(zeros.identifier, "");

    // Twenty bytes, the last one zero. The first byte holds the group in its top two bits and the
    // first character minus 32 in its low six.
    const QByteArray packed = PackNom12(2, "DUPONT", "JEAN 3B");
    ASSERT_EQ(packed.size(), 20);
    EXPECT_EQ(packed[19], '\0');
    EXPECT_EQ(quint8(packed[0]) >> 6, 2);
    EXPECT_EQ(quint8(packed[0]) & 0x3F, 'D' - 32); // code 0 repeats the first character
    const Nom12 back = UnpackNom12(packed);
    EXPECT_EQ(back.group, 2);
    EXPECT_EQ(back.name, "DUPONT");
    EXPECT_EQ(back.identifier, "JEAN 3B");

    // Names and identifiers of twelve characters survive the round trip.
    const Nom12 full = UnpackNom12(PackNom12(3, "____________", "____________"));
    EXPECT_EQ(full.name, "____________");
    EXPECT_EQ(full.identifier, "____________");
}

TEST(PackNom, CharCodeAt)
{
    TestEnvironment env;
    // Positions count from 1. Position 0 and positions past the end give 0.
    EXPECT_EQ(CharCodeAt("Aé", 1), 65);
    EXPECT_EQ(CharCodeAt("Aé", 2), 233); // Windows-1252
    EXPECT_EQ(CharCodeAt("Aé", 3), 0);
    EXPECT_EQ(CharCodeAt("Aé", 0), 0);
}

TEST(Frames, ChallengeIsTheComplementWithNibblesExchanged)
{
    // The complement of 0x12 is 0xED, and swapping its nibbles gives 0xDE. 0x00 gives 0xFF, and
    // 0xF0 gives 0x0F, which swaps back to 0xF0.
    EXPECT_EQ(ChallengeFor(0x12), 0xDE);
    EXPECT_EQ(ChallengeFor(0x00), 0xFF);
    EXPECT_EQ(ChallengeFor(0xF0), 0xF0);
}

TEST(Frames, FrameWithoutDataIsFiveBytes)
{
    const QByteArray frame = BuildFrame(LoadKey(1), 255, 4, 0x10, {});
    ASSERT_EQ(frame.size(), 5);
    // Byte 2 holds the whole frame's length: 5 bytes with no data.
    EXPECT_EQ(frame[2], 5);
}

TEST(Frames, DecodeResults)
{
    const Cle key = LoadKey(1);
    const QByteArray data = bytes({ 81, 7, 3 });
    const QByteArray good = BuildFrame(key, 255, 1, 0x5A, data);

    struct Case {
        const char *name;
        QByteArray frame;
        int expected;
    };
    // Flipping the lowest bit of the CRC byte is enough to fail the CRC check.
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);
    QByteArray badLength = good;
    badLength[2] = char(9);
    // The CRC is recomputed after byte 2 is changed, so this frame fails only on its length.
    badLength[badLength.size() - 1] = char(Crc8(badLength.first(badLength.size() - 1)));
    const QByteArray otherChallenge = BuildFrame(key, 255, 1, 0x5B, data);
    const Case cases[] = {
        { "valid", good, ReadOk },
        { "crc", badCrc, ReadBadCrc },
        { "length", badLength, ReadBadLength },
        { "challenge", otherChallenge, ReadBadChallenge },
        { "short", good.first(4), ReadShort },
    };
    for (const Case &c : cases) {
        // The challenge goes in as the expected value; on a mismatch DecodeFrame writes the
        // received one back.
        quint8 challenge = 0x5A;
        Trame out;
        EXPECT_EQ(DecodeFrame(c.frame, key, challenge, out), c.expected) << c.name;
    }

    // A wrong challenge still hands back every value, and the byte received.
    quint8 challenge = 0x5A;
    Trame out;
    ASSERT_EQ(DecodeFrame(otherChallenge, key, challenge, out), ReadBadChallenge);
    EXPECT_EQ(challenge, 0x5B);
    EXPECT_EQ(out.adresse, 255);
    EXPECT_EQ(out.commande, 1);
    EXPECT_EQ(out.donnees, data);
}

TEST(Frames, WaitsScaleWithTheTimeOutFactor)
{
    TestEnvironment env;
    Parametres().facteurTimeOut = 2.0f;
    // Echelle multiplies a wait by facteurTimeOut, so the InitProgrammateur wait of 0.2 reads 0.4
    // at factor 2.
    EXPECT_DOUBLE_EQ(Echelle(Attente::InitProgrammateur), 0.4);
}

TEST(SerialNumbers, WireOrderIsLeastSignificantFirst)
{
    // Eight hex digits become four bytes, least significant first; shorter text is padded with
    // zero bytes. SerialText turns the bytes back into text.
    EXPECT_EQ(SerialWire("A1B2C3D4"), bytes({ 0xD4, 0xC3, 0xB2, 0xA1 }));
    EXPECT_EQ(SerialWire("1F"), bytes({ 0x1F, 0, 0, 0 }));
    EXPECT_EQ(SerialText(bytes({ 0xD4, 0xC3, 0xB2, 0xA1 })), "A1B2C3D4");
}

// IndexCouleur maps a kind and a colour code to an index, or -1 when the kind has none for that
// code. Kind 4 uses codes 21 above kind 2's (67 for 46, 68 for 47), and kind 41 codes 63 above
// (109 for 46).
TEST(BadgeColours, CodesToIndexes)
{
    struct Case {
        int kind, code, index;
    };
    const Case cases[] = {
        { 2, 46, 0 },
        { 2, 49, 1 },
        { 2, 50, 2 },
        { 2, 51, 3 },
        { 2, 52, 4 },
        { 2, 48, 5 },
        { 2, 34, 6 },
        { 2, 35, 7 },
        { 2, 36, 8 },
        { 2, 37, 9 },
        { 2, 47, 10 },
        { 2, 53, -1 },
        { 2, 67, -1 },
        { 4, 67, 0 },
        { 4, 68, 10 /* 47 */ },
        { 41, 109, 0 },
        { 41, 67, -1 },
        { 9, 33, -1 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(IndexCouleur(c.kind, c.code), c.index) << c.kind << " " << c.code;

    // Only 32 values are listed; aggregate initialisation sets the other 32 entries to 0.
    const int engraved[64]
        = { 0, 1, 2, 3, 10, 5, 4, 6, 7, 8, 11, 9, 12, 13, 14, 15, 0, 1, 2, 3, 10, 0, 0, 1, 1, 2, 2, 3, 3, 10, 10, 0 };
    for (int a = 0; a < 64; ++a)
        EXPECT_EQ(IndexCouleurGrave(a), engraved[a]) << a;
}

// A [Device] entry replaces its default only when it is well formed. GuardWord and BadgeMarker are
// refused, keep their defaults and are listed by RefusedSecretEntries. Key1 replaces keys[0],
// which LoadKey(1) then returns. The product word gives four case forms.
TEST(DeviceSecrets, DorvaneIniOverridesWellFormedValuesOnly)
{
    TestEnvironment env;
    EXPECT_EQ(Secrets().accessCode, "7394");
    env.write("Dorvane.ini",
        "[Device]\nKey1=0102A0FF\nAccessCode=12345678\nGuardWord=abc\nProductWord=Marque\n"
        "BadgeMarker=too short\n");
    const DeviceSecrets secrets = Secrets();
    EXPECT_EQ(secrets.keys[0], (Cle { 0x01, 0x02, 0xA0, 0xFF }));
    EXPECT_EQ(LoadKey(1), (Cle { 0x01, 0x02, 0xA0, 0xFF }));
    EXPECT_EQ(secrets.accessCode, "12345678");
    EXPECT_EQ(secrets.guardWord, DefaultSecrets().guardWord);
    EXPECT_EQ(secrets.marker, DefaultSecrets().marker);
    EXPECT_EQ(secrets.productUpper(), "MARQUE");
    EXPECT_EQ(secrets.productFirstCapital(), "Marque");
    EXPECT_EQ(secrets.productLower(), "marque");
    EXPECT_EQ(secrets.productSecondCapital(), "mArque");
    EXPECT_EQ(RefusedSecretEntries(), QStringList({ "GuardWord", "BadgeMarker" }));
}
