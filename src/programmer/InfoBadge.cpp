/*
 * Reads a badge's general information through the programmer and turns it into a content message.
 * GetGenInfo assembles the raw bytes from block or page reads chosen by the badge kind.
 * KeyTypeFromInfo and GetCanons interpret that buffer. TexteContenuBadge chooses which of the two
 * applies and maps the result to a text obtained through LitTexte.
 */
#include "InfoBadge.h"

#include "BadgeAccess.h"
#include "DeviceSecrets.h"
#include "Identification.h"

#include "startup/Textes.h"

int GetGenInfo(SerialControl &control, const QString &serialText, int type, QByteArray &info)
{
    const QByteArray garde = Secrets().guardWord;
    // A read counts only when it reports BadgeReadOk and returns at least 16 bytes. The || chains
    // stop at the first failed read and leave info as it was.
    auto bloc = [&](int numero, QByteArray &octets) {
        return AccessBlock("Read", serialText, control, numero, garde, octets) == BadgeReadOk && octets.size() >= 16;
    };
    auto pages = [&](int premiere, QByteArray &octets) {
        return AccessPage("Read", serialText, control, premiere, garde, octets) == BadgeReadOk && octets.size() >= 16;
    };
    QByteArray a, b, c;
    switch (type) {
    case TypeBadge::MifareStandard:
    case TypeBadge::Telecommande433:
    case TypeBadge::Export:
    case TypeBadge::Telecommande868:
        if (!bloc(1, a) || !bloc(2, b))
            return 1;
        info = a.left(16) + b.left(16);
        return 0;
    case TypeBadge::UltraLight:
        if (!pages(4, a) || !pages(8, b) || !pages(12, c))
            return 1;
        // Bytes 8 – 15 of the read starting at page 4 are pages 6 – 7, which gives the 8 + 16 + 16
        // = 40 bytes.
        info = a.mid(8, 8) + b.left(16) + c.left(16);
        return 0;
    case TypeBadge::ULight:
    case TypeBadge::ULightSecondeMarque:
        if (!pages(4, a) || !pages(8, b) || !pages(12, c))
            return 1;
        // Byte 12 of the read starting at page 4 begins page 7, and the third read is cut to 12
        // bytes, which gives 4 + 16 + 12 = 32 bytes.
        info = a.mid(12, 4) + b.left(16) + c.left(12);
        return 0;
    default:
        return 1;
    }
}

int KeyTypeFromInfo(const QByteArray &info)
{
    if (info.size() < 27)
        return -1;
    auto b = [&](int i) { return quint8(info[i]); };
    // A byte 24 below 16 has a zero high nibble, which is the blank case whatever its low nibble.
    if (b(24) < 16)
        return 0;
    switch (b(24) & 0x0F) {
    case 2:
        // The name count comes from the first nibble equal to 2. The checks run from byte 26's
        // high nibble down to byte 25's high nibble, and when none matches the count is one name.
        if ((b(26) >> 4) == 2)
            return 7;
        if ((b(25) & 0x0F) == 2)
            return 6;
        if ((b(25) >> 4) == 2)
            return 5;
        return 4;
    case 8:
        return 80;
    case 0: {
        // A 14-bit value built from bytes 7, 6 and the top bit of byte 5. All zero gives 1 and all
        // ones gives 2. Example: b7 = 0x1F, b6 = 0xFF, b5 = 0x80 give 15872 + 510 + 1 = 16383.
        const int r = (b(7) & 31) * 512 + b(6) * 2 + b(5) / 128;
        return r == 0 ? 1 : r == 16383 ? 2 : 3;
    }
    default:
        return -1;
    }
}

QStringList GetCanons(const QByteArray &info)
{
    QStringList canons;
    for (int i = 0; i < 10; ++i) {
        QString texte;
        const int at = 4 * i;
        // A group past the end of info, or made of four zero bytes, yields an empty text, so the
        // list always has 10 entries.
        if (at + 3 < info.size()) {
            quint8 octets[4];
            for (int k = 0; k < 4; ++k)
                octets[k] = quint8(info[at + k]);
            if (octets[0] || octets[1] || octets[2] || octets[3]) {
                // Byte 3's top bit is dropped before reading. Example: bytes 0x78, 0x56, 0x34,
                // 0x92 give "12345678".
                octets[3] &= 0x7F;
                for (int k = 3; k >= 0; --k) {
                    // A high nibble of 15 turns the whole byte into "00", while a low nibble of 15
                    // alone becomes "0".
                    if (octets[k] >= 240) {
                        texte += QStringLiteral("00");
                        continue;
                    }
                    texte += QString::number(octets[k] >> 4);
                    const int bas = octets[k] & 0x0F;
                    texte += bas == 15 ? QStringLiteral("0") : QString::number(bas);
                }
            }
        }
        canons.append(texte);
    }
    return canons;
}

QString TexteContenuBadge(int type, bool ok, const QByteArray &info)
{
    if (!ok)
        return QStringLiteral("GetGenInfo : Erreur");
    if (type == TypeBadge::UltraLight) {
        qsizetype n = 0;
        for (const QString &canon : GetCanons(info))
            n += canon.isEmpty() ? 0 : 1;
        return n == 0 ? QStringLiteral("Ultra Light vierge") : QStringLiteral("Ultra Light (%1 canons)").arg(n);
    }
    // Code 80 lands in the default branch, which gives the not-yet-handled message.
    switch (KeyTypeFromInfo(info)) {
    case 0:
        return LitTexte("Dynamique", "CleVierge", QStringLiteral("Clé formattée, vierge"));
    case 1:
        return LitTexte("Dynamique", "ClePassRest", QStringLiteral("Clé passe restreinte"));
    case 2:
        return LitTexte("Dynamique", "ClePassEten", QStringLiteral("Clé passe étendue"));
    case 3:
        return LitTexte("Dynamique", "CleAccSimple", QStringLiteral("Clé accès simple"));
    case 4:
        return LitTexte("Dynamique", "CleAccInt1", QStringLiteral("Clé accès + interphonie (1 nom)"));
    case 5:
        return LitTexte("Dynamique", "CleAccInt2", QStringLiteral("Clé accès + interphonie (2 noms)"));
    case 6:
        return LitTexte("Dynamique", "CleAccInt3", QStringLiteral("Clé accès + interphonie (3 noms)"));
    case 7:
        return LitTexte("Dynamique", "CleAccInt4", QStringLiteral("Clé accès + interphonie (4 noms)"));
    case -1:
        return LitTexte("Dynamique", "CleInconnu", QStringLiteral("Type de clé inconnu"));
    default:
        return LitTexte("Dynamique", "CleNonTraite", QStringLiteral("TYPE NON ENCORE TRAITE"));
    }
}
