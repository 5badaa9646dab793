/*
 * Simulates a telephone-line unit that receives frames as DTMF digits during a call, two digits
 * per byte. digit() assembles bytes into frames, and frame() checks and deciphers each one. It
 * answers command 20 (identify by password), and once the caller is identified, 22 (set the
 * identifier) and 23 (change keys, rights or records). The unit's state is a key table by serial,
 * a list of records, the rights given to new keys, and an identifier. loadCard loads this state
 * from a backup card sector, and identify's counts and CRCs or dump() report it.
 */
#include "PstnUnit.h"

#include "BackupCardLayout.h"
#include "DtmfDigits.h"

#include "programmer/Crc8.h"
#include "programmer/Frames.h"
#include "programmer/PackNom.h"

#include <algorithm>

namespace {

quint32 le32(const QByteArray &b, int at)
{
    // Little-endian: bytes 78 56 34 12 give 0x12345678.
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16)
        | (quint32(quint8(b[at + 3])) << 24);
}

int le16(const QByteArray &b, int at)
{
    return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8);
}

// A BCD number (its base-16 digits read as decimal digits), -1 when a digit
// is not decimal.
int fromBcd(int bcd)
{
    // Reads four nibbles from the top: 0x0123 gives 123, and 0x1A00 gives -1.
    int value = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int d = (bcd >> shift) & 0xF;
        if (d > 9)
            return -1;
        value = value * 10 + d;
    }
    return value;
}

// A free record slot: handset byte 255, as the program blanks them (with 0
// after it), or a card never written (all 255).
bool isFreeRecord(const QByteArray &r)
{
    // Bytes 28 and 29 are the handset number, low byte first.
    return quint8(r[28]) == 0xFF && (r[29] == 0 || quint8(r[29]) == 0xFF);
}

// A record's telephone number: 12 nibbles in 6 bytes, the first in the
// high nibble; 0xA is a dash, 0xE "#", 0xF "*", 0xD marks the end.
QString telephoneText(const QByteArray &bytes)
{
    QString text;
    // Stops after 12 nibbles or at the bytes' end. 0xD nibbles are left out but reading goes on:
    // bytes 01 2A 3D give "012-3".
    for (int i = 0; i < 12 && i / 2 < bytes.size(); ++i) {
        const quint8 byte = quint8(bytes[i / 2]);
        const int n = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        if (n == 0xA)
            text += u'-';
        else if (n == 0xE)
            text += u'#';
        else if (n == 0xF)
            text += u'*';
        else if (n != 0xD)
            text += QString::number(n, 16).toUpper();
    }
    return text;
}

struct RecordKey {
    int group;
    QString name;
    QString identifier;
};

RecordKey recordKey(const QByteArray &r)
{
    const Nom12 n = UnpackNom12(r.mid(8, 20));
    return { n.group, n.name, n.identifier };
}
} // namespace

PstnUnit::PstnUnit(const QString &password, const Cle &linkKey)
    : m_password(password)
    , m_key(linkKey)
{
    // Rights before any parameter command: every door, every day, no range.
    m_rights = QByteArray(14, char(0xFF));
    // Bytes 0 and 1 become 0x0F and 0x7F, and the other twelve stay 0xFF. These 14 bytes follow
    // the serial in each key added by change 11.
    m_rights[0] = char(0x0F);
    m_rights[1] = char(0x7F);
}

bool PstnUnit::loadCard(const QByteArray &bytes, QString *error)
{
    QByteArray sector;
    // A whole card dump is cut at the sector's address. A sector alone is accepted with or without
    // one trailing byte.
    if (bytes.size() >= BackupCard::SectorAddress + BackupCard::SectorSize)
        sector = bytes.mid(BackupCard::SectorAddress, BackupCard::SectorSize);
    else if (bytes.size() == BackupCard::SectorSize || bytes.size() == BackupCard::SectorSize + 1)
        sector = bytes.left(BackupCard::SectorSize);
    else {
        if (error)
            *error = QStringLiteral("a card dump holds %1 bytes or more (or sector 1 alone, %2 bytes); this one %3")
                         .arg(BackupCard::SectorAddress + BackupCard::SectorSize)
                         .arg(BackupCard::SectorSize)
                         .arg(bytes.size());
        return false;
    }
    m_keys.clear();
    m_records.clear();
    // Slots whose serial reads 0xFFFFFFFF are empty, and for a duplicate serial the later slot
    // wins.
    for (int slot = 0; slot < KeySlots; ++slot) {
        const QByteArray key = sector.mid(BackupCard::KeyTableOffset + slot * KeySize, KeySize);
        const quint32 serial = le32(key, 0);
        if (serial != 0xFFFFFFFFu)
            m_keys[serial] = key;
    }
    for (int slot = 0; slot < RecordSlots; ++slot) {
        const QByteArray record = sector.mid(BackupCard::RecordTableOffset + slot * RecordSize, RecordSize);
        if (!isFreeRecord(record))
            m_records.append(record);
    }
    // The identifier is taken from the sector even when both tables are empty.
    m_id = quint16(le16(sector, BackupCard::IdentifierOffset));
    return true;
}

void PstnUnit::callStarted()
{
    m_identified = false;
    m_buffer.clear();
    m_half = false;
    m_frames = 0;
}

void PstnUnit::callEnded()
{
    // The same reset as a new call: identification and any half-received frame are lost.
    callStarted();
}

std::optional<QByteArray> PstnUnit::digit(QChar c)
{
    // A character that is not a DTMF digit is ignored and does not break the pairing of nibbles.
    const int n = Dtmf::nibble(c);
    if (n < 0)
        return std::nullopt;
    if (!m_half) {
        m_high = n;
        m_half = true;
        return std::nullopt;
    }
    m_half = false;
    m_buffer.append(char((m_high << 4) | n));
    if (m_buffer.size() < 3)
        return std::nullopt;
    // The length is at index 2. Below 5 the bytes cannot be a frame and are all dropped.
    const int length = quint8(m_buffer[2]);
    if (length < 5) {
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < length)
        return std::nullopt;
    const QByteArray bytes = m_buffer;
    m_buffer.clear();
    ++m_frames;
    return frame(bytes);
}

std::optional<QByteArray> PstnUnit::frame(const QByteArray &bytes)
{
    // A frame must check and be addressed to 252; anything else gets no reply.
    if (Crc8(bytes) != 0 || quint8(bytes[0]) != 252)
        return std::nullopt;
    const quint8 command = quint8(bytes[1]);
    const quint8 random = quint8(bytes[3]);
    Trame request;
    quint8 ignored = 0;
    // The data is deciphered with the unit's link key, and DecodeFrame's address output is not
    // used.
    DecodeFrame(bytes, m_key, ignored, request);
    QByteArray data;
    switch (command) {
    case 20:
        data = identify(request.donnees);
        break;
    case 22:
        // Setting the identifier needs an identified caller and exactly two bytes, low byte first.
        // The reply carries no data.
        if (!m_identified || request.donnees.size() != 2)
            return std::nullopt;
        m_id = quint16(le16(request.donnees, 0));
        break;
    case 23:
        // An unidentified caller gets status 0, and nothing changes.
        data = QByteArray(1, char(m_identified ? change(request.donnees) : 0));
        break;
    default:
        return std::nullopt;
    }
    return BuildFrame(m_key, 252, command, ChallengeFor(random), data);
}

QByteArray PstnUnit::identify(const QByteArray &data) const
{
    QByteArray reply(19, '\0');
    if (data.size() != 4)
        return reply;
    // The password's characters: byte 3 down to byte 0, high nibble first,
    // up to the first 0xF nibble.
    QString given;
    bool end = false;
    // Example: bytes FF FF 34 12 read from byte 3 down give "1234" and stop at byte 1's F nibble.
    // Nibbles 10 to 14 become digits 0 to 4 through n % 10.
    for (int i = 3; i >= 0 && !end; --i)
        for (int shift : { 4, 0 }) {
            const int n = (quint8(data[i]) >> shift) & 0xF;
            if (n == 0xF) {
                end = true;
                break;
            }
            given.append(QChar(u'0' + (n % 10)));
        }
    const bool good = given == m_password;
    // Every identify sets the identified state, so a wrong password ends an earlier
    // identification.
    const_cast<PstnUnit *>(this)->m_identified = good;
    if (!good) {
        // A wrong password answers 01 at byte 0 and 10 at byte 3, with the rest zero.
        reply[3] = char(0x10);
        reply[0] = char(0x01);
        return reply;
    }
    for (int i = 0; i < 4; ++i)
        reply[i] = data[i];
    for (int i = 7; i < 11; ++i)
        reply[i] = char(0xFF);
    // The counts are 16-bit, low byte first, and bytes 4 to 6 stay 0.
    reply[11] = char(keyCount() & 0xFF);
    reply[12] = char(keyCount() >> 8);
    reply[13] = char(recordCount() & 0xFF);
    reply[14] = char(recordCount() >> 8);
    reply[15] = char(keysCrc());
    reply[16] = char(recordsCrc());
    reply[17] = char(m_id & 0xFF);
    reply[18] = char(m_id >> 8);
    return reply;
}

quint8 PstnUnit::change(const QByteArray &data)
{
    if (data.isEmpty())
        return 0;
    const QByteArray rest = data.mid(1);
    // The first byte selects the change; the result is 1 when done and 0 when refused.
    switch (quint8(data[0])) {
    case 24:
        m_keys.clear();
        m_records.clear();
        return 1;
    case 14:
        m_keys.clear();
        return 1;
    case 4:
        m_records.clear();
        return 1;
    case 2: {
        if (rest.size() != 2)
            return 0;
        // Removes the records whose handset equals the BCD value read as decimal. A non-decimal
        // value gives -1, which matches no record.
        const int handset = fromBcd(le16(rest, 0));
        m_records.removeIf([&](const QByteArray &r) { return le16(r, 28) == handset; });
        return 1;
    }
    case 11:
    case 12: {
        if (rest.isEmpty() || rest.size() % 4 != 0)
            return 0;
        for (int at = 0; at < rest.size(); at += 4) {
            const quint32 serial = le32(rest, at);
            if (quint8(data[0]) == 12) {
                m_keys.erase(serial);
                continue;
            }
            // A new serial beyond KeySlots keys refuses the rest, but keys added earlier in the
            // same command stay.
            if (!m_keys.count(serial) && int(m_keys.size()) >= KeySlots)
                return 0;
            // Each key is its 4 serial bytes followed by the current 14 rights bytes.
            m_keys[serial] = rest.mid(at, 4) + m_rights;
        }
        return 1;
    }
    case 13:
        if (rest.size() != 14)
            return 0;
        m_rights = rest;
        // Byte 0 is reduced to 0 or 1.
        m_rights[0] = char(m_rights[0] ? 0x01 : 0x00);
        return 1;
    case 1: {
        if (rest.isEmpty() || rest.size() % RecordSize != 0)
            return 0;
        // The handset comes from the first record only. Every record in the command is stamped
        // with it and replaces all records of that handset. Example: BCD 0x0042 becomes 42,
        // written as 2A 00.
        const int handset = fromBcd(le16(rest, 28));
        if (handset < 0)
            return 0;
        QList<QByteArray> kept = m_records;
        kept.removeIf([&](const QByteArray &r) { return le16(r, 28) == handset; });
        for (int at = 0; at < rest.size(); at += RecordSize) {
            QByteArray record = rest.mid(at, RecordSize);
            record[28] = char(handset & 0xFF);
            record[29] = char(handset >> 8);
            kept.append(record);
        }
        // Over RecordSlots records, nothing changes.
        if (kept.size() > RecordSlots)
            return 0;
        m_records = kept;
        return 1;
    }
    default:
        return 0;
    }
}

QList<QByteArray> PstnUnit::recordsInCardOrder() const
{
    QList<QByteArray> sorted = m_records;
    // The sort is stable, so records with equal keys keep their list order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QByteArray &a, const QByteArray &b) {
        const RecordKey ka = recordKey(a), kb = recordKey(b);
        if (ka.group != kb.group)
            return ka.group < kb.group;
        if (ka.name != kb.name)
            return ka.name < kb.name;
        return ka.identifier < kb.identifier;
    });
    return sorted;
}

quint8 PstnUnit::keysCrc() const
{
    QByteArray keys; // in serial order, from the table's first slot
    for (const auto &entry : m_keys)
        keys += entry.second;
    return Crc8(keys);
}

quint8 PstnUnit::recordsCrc() const
{
    QByteArray records;
    for (const QByteArray &record : recordsInCardOrder())
        records += record;
    // The CRC runs over the records in group, name and identifier order, so insertion order does
    // not change it.
    return Crc8(records);
}

QString PstnUnit::dump() const
{
    QStringList lines { QStringLiteral("id: %1").arg(m_id) };
    for (const auto &[serial, key] : m_keys) {
        // Key fields: the serial as 8 upper-case digits, bit 0 of byte 4, byte 5, then bytes 6
        // onward in decimal.
        QStringList fields { QStringLiteral("key:"), QStringLiteral("%1").arg(serial, 8, 16, QChar(u'0')).toUpper(),
            QString::number(quint8(key[4]) & 1), QString::number(quint8(key[5])) };
        for (int i = 6; i < KeySize; ++i)
            fields.append(QString::number(quint8(key[i])));
        lines.append(fields.join(u' '));
    }
    QList<QByteArray> records = m_records;
    // Sorted by handset first, unlike the card order used for the CRC.
    std::stable_sort(records.begin(), records.end(), [](const QByteArray &a, const QByteArray &b) {
        const int ha = le16(a, 28), hb = le16(b, 28);
        if (ha != hb)
            return ha < hb;
        const RecordKey ka = recordKey(a), kb = recordKey(b);
        if (ka.group != kb.group)
            return ka.group < kb.group;
        if (ka.name != kb.name)
            return ka.name < kb.name;
        return ka.identifier < kb.identifier;
    });
    for (const QByteArray &r : records) {
        const RecordKey k = recordKey(r);
        // Each line holds the handset, the 16-bit value at byte 0, the group, the telephone
        // number, then name|identifier.
        lines.append(QStringLiteral("record: %1 %2 %3 %4 %5|%6")
                         .arg(le16(r, 28))
                         .arg(le16(r, 0))
                         .arg(k.group)
                         .arg(telephoneText(r.mid(2, 6)), k.name, k.identifier));
    }
    return lines.join(u'\n') + u'\n';
}
