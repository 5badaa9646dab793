/*
 * Runs the programmer's read operations: the firmware version, the badge in the field, a card in
 * the slot and the backup card. Most of them send the init request and then one query, inside
 * Reprises, so that each try repeats the whole exchange; CheckBackupCard makes a single try.
 * Replies are decoded with the key from LoadKey(1). Before any data byte is used, the reply must
 * show the programmer's address, the echoed command and the expected data length. ReadBadge then
 * reads deciphered badge blocks or pages to settle the badge's type, label and colour index.
 */
#include "Identification.h"

#include "BadgeAccess.h"
#include "Frames.h"
#include "Identity.h"
#include "ProgrammerSearch.h"
#include "SerialControl.h"
#include "StreamCipher.h"

namespace {
// Each reply length is 5 frame bytes plus the data: 16, 5 and 3 data bytes.
constexpr int InitReplyLength = 21;
constexpr int MediaReplyLength = 10;
constexpr int VersionReplyLength = 8;

enum MediaQuery : quint8 { SlotCard = 0, FieldBadge = 1, BackupCard = 3 };

// The init request that opens a dialogue with the programmer; its reply is
// waited for and dropped.
bool sendInit(SerialControl &control, const Cle &key)
{
    // The challenge goes unchecked because the init reply is never read; callers empty the input
    // afterwards.
    quint8 challenge = 0;
    return SendInit(control, key, AdresseProgrammateur, Secrets().accessCode, challenge,
               Echelle(Attente::InitProgrammateur), InitReplyLength)
        == 0;
}

// Command 7 with the query byte; true with the 5 data bytes of an accepted reply.
bool queryMedia(SerialControl &control, const Cle &key, MediaQuery query, double wait, Trame &reply)
{
    quint8 challenge = 0;
    const char data = char(query);
    if (SendMess(control, key, AdresseProgrammateur, Commande::Media, QByteArrayView(&data, 1), challenge) != 0)
        return false;
    if (!WaitBytes(control, wait, MediaReplyLength))
        return false;
    // Emptying the input after the read drops anything beyond the one frame before the next
    // request goes out.
    const int read = ReadMess(control, MediaReplyLength, key, challenge, reply);
    ViderEntree(control);
    return read == ReadOk && reply.adresse == AdresseProgrammateur && reply.commande == Commande::Media
        && reply.donnees.size() == 5;
}

bool startsWith(const QByteArray &bytes, const QByteArray &word)
{
    return !word.isEmpty() && bytes.startsWith(word);
}

quint32 numberAt(const QByteArray &bytes, int mostSignificant)
{
    quint32 value = 0;
    // Takes bytes mostSignificant down to mostSignificant − 3, the first as the high byte:
    // numberAt(b, 15) uses bytes 15, 14, 13, 12, with byte 15 highest.
    for (int i = mostSignificant; i > mostSignificant - 4; --i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// Format(n, "0000000000") for the signed number of an engraved badge.
QString engravedLabel(qint32 number)
{
    const QString text = QString::number(number);
    // A number whose text is longer than 9 characters comes back unpadded. Any other is padded to
    // 10 digits after its sign: 42 gives "0000000042", and −5 gives "-0000000005".
    if (text.size() > 9)
        return text;
    const QString digits = QString::number(qAbs(qint64(number))).rightJustified(10, u'0');
    return number < 0 ? "-" + digits : digits;
}
} // namespace

QString GetProgVersion(int mode, SerialControl &control)
{
    // The line is reopened in the given mode before anything is sent. A failure here, or tries
    // that never get a valid answer, give an empty text.
    if (!ReopenProg(mode, control))
        return {};
    const Cle key = LoadKey(1);
    Trame reply;
    const bool answered = Reprises(control, [&] {
        ViderEntree(control);
        if (!sendInit(control, key))
            return false;
        ViderEntree(control);
        quint8 challenge = 0;
        // Info parameter 4 must be answered with three data bytes, the third equal to 3; the first
        // two become the text.
        if (SendInfo(control, key, AdresseProgrammateur, 4, challenge, Echelle(Attente::Carte), VersionReplyLength)
            != 0)
            return false;
        const int read = ReadMess(control, VersionReplyLength, key, challenge, reply);
        ViderEntree(control);
        // The challenge byte of the version reply is not required to match.
        return (read == ReadOk || read == ReadBadChallenge) && reply.adresse == AdresseProgrammateur
            && reply.commande == Commande::Info && reply.donnees.size() == 3 && quint8(reply.donnees[2]) == 3;
    });
    if (!answered)
        return {};
    // Example: data bytes 1, 7, 3 give "01.07".
    return QStringLiteral("%1.%2")
        .arg(quint8(reply.donnees[0]), 2, 10, QChar(u'0'))
        .arg(quint8(reply.donnees[1]), 2, 10, QChar(u'0'));
}

int IndexCouleur(int type, int code)
{
    // Remote-control codes above 53 are shifted back into the shared range: a 868 code of 109
    // becomes 46, which is index 0, and a 433 code of 70 becomes 49, which is index 1. For any
    // other type, a code above 53 gives −1.
    if (code > 53) {
        if (type == TypeBadge::Telecommande433)
            code -= 21;
        else if (type == TypeBadge::Telecommande868)
            code -= 63;
        else
            return -1;
    }
    switch (code) {
    case 46:
        return 0;
    case 49:
        return 1;
    case 50:
        return 2;
    case 51:
        return 3;
    case 52:
        return 4;
    case 48:
        return 5;
    case 34:
        return 6;
    case 35:
        return 7;
    case 36:
        return 8;
    case 37:
        return 9;
    case 47:
        return 10;
    default:
        return -1;
    }
}

int IndexCouleurGrave(int a)
{
    // Unlisted values give 0. Example: a colour byte of 80, divided by 4, gives 20, which maps to
    // 10.
    switch (a) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
        return a;
    case 4:
        return 10;
    case 6:
        return 4;
    case 7:
        return 6;
    case 8:
        return 7;
    case 9:
        return 8;
    case 10:
        return 11;
    case 11:
        return 9;
    case 12:
    case 13:
    case 14:
    case 15:
        return a;
    case 16:
    case 17:
    case 18:
    case 19:
        return a - 16;
    case 20:
        return 10;
    case 21:
    case 22:
        return 0;
    case 23:
    case 24:
        return 1;
    case 25:
    case 26:
        return 2;
    case 27:
    case 28:
        return 3;
    case 29:
    case 30:
        return 10;
    default:
        return 0;
    }
}

int ReadBadge(SerialControl &control, BadgeLu &badge)
{
    // Returns 0 with type, serial, label and colour set; 1 when a step fails or its content is not
    // as expected; 2 for media types refused here. badge is reset first, so a failure leaves no
    // earlier values.
    badge = BadgeLu();
    const Cle key = LoadKey(1);
    const DeviceSecrets secrets = Secrets();
    Trame reply;
    const bool answered = Reprises(control, [&] {
        if (!sendInit(control, key))
            return false;
        ViderEntree(control);
        ViderSortie(control);
        return queryMedia(control, key, FieldBadge, Echelle(Attente::Badge), reply);
    });
    if (!answered)
        return 1;

    // The five data bytes are the type, then the four serial bytes in wire order.
    badge.type = quint8(reply.donnees[0]);
    badge.serie = SerialText(reply.donnees.sliced(1, 4));
    switch (badge.type) {
    // These four types end with 2 once the type and serial are set.
    case 0:
    case 1:
    case 3:
    case 7:
        return 2;
    default:
        break;
    }

    auto readBlock = [&](int block, QByteArray &plain) {
        QByteArray stored;
        if (AccessBlock("Read", badge.serie, control, block, secrets.guardWord, stored) != BadgeReadOk)
            return false;
        plain = DecipherBadgeBlock(badge.serie, block, stored);
        return true;
    };

    QByteArray block60;
    // An Export badge whose block 60 starts with the upper-case product word is handled as a 868
    // remote control, including that type's marker check on block 62.
    if (badge.type == TypeBadge::Export) {
        if (!readBlock(60, block60))
            return 1;
        if (startsWith(block60, secrets.productUpper()))
            badge.type = TypeBadge::Telecommande868;
    }

    int code = 0;
    switch (badge.type) {
    case TypeBadge::MifareStandard:
    case TypeBadge::Telecommande433:
    case TypeBadge::Telecommande868: {
        badge.libelle = (badge.type == TypeBadge::MifareStandard           ? QStringLiteral("S-")
                                : badge.type == TypeBadge::Telecommande433 ? QStringLiteral("T-")
                                                                           : QStringLiteral("H-"))
            + badge.serie;
        QByteArray block62;
        if (!readBlock(62, block62) || !block62.startsWith(secrets.marker))
            return 1;
        // Byte 15 of the deciphered block 62 is the colour code passed to IndexCouleur.
        code = quint8(block62[15]);
        break;
    }
    case TypeBadge::Export: {
        badge.libelle = "*-" + badge.serie;
        if (!startsWith(block60, secrets.productFirstCapital()))
            return 1;
        QByteArray block62;
        if (!readBlock(62, block62))
            return 1;
        code = quint8(block62[15]);
        break;
    }
    case TypeBadge::UltraLight:
        badge.libelle = QStringLiteral("(aucun)");
        code = 46;
        break;
    case TypeBadge::ULight: {
        QByteArray pages;
        // The 16 bytes read from page 3 on are used this way: the product word is looked for at
        // byte 0, byte 7 is the colour code, and bytes 12–15 give the 9-digit label.
        if (AccessPage("Read", badge.serie, control, 3, secrets.guardWord, pages) != BadgeReadOk)
            return 1;
        if (startsWith(pages, secrets.productLower()))
            badge.type = TypeBadge::ULightSecondeMarque;
        badge.libelle = QString::number(numberAt(pages, 15)).rightJustified(9, u'0');
        code = quint8(pages[7]);
        break;
    }
    case TypeBadge::ULightGrave11:
    case TypeBadge::ULightGrave12: {
        QByteArray pages;
        if (AccessPage("Read", badge.serie, control, 3, secrets.guardWord, pages) != BadgeReadOk)
            return 1;
        // An engraved badge without the second-capital form is refused with 2, not 1.
        if (!startsWith(pages, secrets.productSecondCapital()))
            return 2;
        badge.libelle = engravedLabel(qint32(numberAt(pages, 15)));
        // The colour comes from byte 15 divided by 4 and bypasses IndexCouleur, so this case
        // returns here.
        badge.couleur = IndexCouleurGrave(quint8(pages[15]) / 4);
        return 0;
    }
    default:
        return 1;
    }

    const int index = IndexCouleur(badge.type, code);
    if (index < 0)
        return 1;
    badge.couleur = index;
    return 0;
}

int ReadBytes(
    SerialControl &control, const QString &serialText, const QString &addressText, int count, QByteArray &bytes)
{
    // count is limited to 245 so that the reply's data, count + 5 bytes, stays within the 250-byte
    // frame limit.
    if (count < 1 || count > MaxFrameData - 5)
        return 1;
    // The address text is padded on the left to 4 characters and cut to its last 4: "280" gives
    // "0280", and "12345" gives "2345".
    const QByteArray digits = addressText.trimmed().toLatin1().rightJustified(4, '0').right(4);
    QByteArray data = SerialWire(serialText);
    // The last two digits go first, then the first two, so "0280" sends its "80" pair before its
    // "02" pair. The request data is 4 serial bytes, 2 address bytes and the count.
    data.append(char(HexPair(QByteArrayView(digits).sliced(2, 2))));
    data.append(char(HexPair(QByteArrayView(digits).sliced(0, 2))));
    data.append(char(count));
    const Cle key = LoadKey(1);
    Trame reply;
    const bool answered = Reprises(control, [&] {
        quint8 challenge = 0;
        if (SendMess(control, key, AdresseProgrammateur, Commande::CardRead, data, challenge) != 0)
            return false;
        // The reply is count + 10 bytes long: 5 frame bytes, 5 leading data bytes, then the bytes
        // read. Data byte 4 must be 1.
        if (!WaitBytes(control, Echelle(Attente::Carte), count + 10))
            return false;
        const int read = ReadMess(control, count + 10, key, challenge, reply);
        ViderEntree(control);
        return read == ReadOk && reply.adresse == AdresseProgrammateur && reply.commande == Commande::CardRead
            && reply.donnees.size() == count + 5 && quint8(reply.donnees[4]) == 1;
    });
    if (!answered)
        return 1;
    bytes = reply.donnees.sliced(5, count);
    return 0;
}

int DetecteCarte(SerialControl &control, CarteLue &carte)
{
    // Returns 0 with type and serial set. Media byte 0 gives −1 and media byte 5 gives 3. An
    // unknown type or role gives 2, and a failed query or role read gives 1.
    carte = CarteLue();
    const Cle key = LoadKey(1);
    Trame reply;
    const bool answered = Reprises(control, [&] {
        if (!sendInit(control, key))
            return false;
        ViderEntree(control);
        return queryMedia(control, key, SlotCard, Echelle(Attente::Carte), reply);
    });
    if (!answered)
        return 1;
    const QString serie = SerialText(reply.donnees.sliced(1, 4));
    switch (quint8(reply.donnees[0])) {
    case 0:
        return -1;
    case 5:
        return 3;
    case 7:
        carte.type = TypeCarte::Programmateur;
        break;
    case 8:
        carte.type = TypeCarte::Centrale;
        break;
    case 13:
        carte.type = TypeCarte::Flash;
        break;
    case 12: {
        QByteArray role;
        if (ReadBytes(control, serie, QStringLiteral("0280"), 4, role) != 0)
            return 1;
        if (role == "PROG")
            carte.type = TypeCarte::Programmateur;
        else if (role == "CENT")
            carte.type = TypeCarte::Centrale;
        else if (role == "AGEN")
            carte.type = TypeCarte::Agent;
        else if (role == "SAVC")
            carte.type = TypeCarte::Sauvegarde;
        else
            return 2;
        break;
    }
    default:
        return 2;
    }
    carte.serie = serie;
    return 0;
}

int CheckBackupCard(SerialControl &control)
{
    // This is a single try, with no Reprises and no reopened line; 2 covers both a failed init and
    // a failed query.
    const Cle key = LoadKey(1);
    if (!sendInit(control, key))
        return 2;
    ViderSortie(control);
    ViderEntree(control);
    Trame reply;
    if (!queryMedia(control, key, BackupCard, Echelle(Attente::Carte), reply))
        return 2;
    switch (quint8(reply.donnees[0])) {
    case 0:
        return -1;
    case 1:
        // Status 1 gives 0 only when data byte 1 is non-zero; otherwise it gives −1, like status
        // 0.
        return quint8(reply.donnees[1]) == 0 ? -1 : 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}
