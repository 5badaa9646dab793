/*
 * Builds a backup card image for the simulator, unrelated to the program's own encoders: the card
 * is filled with 0xFF up to the end of the event area, then the header, the sector built by
 * sector() and the demo events are written at their card addresses. The header's checksum is
 * computed only after every other header byte is set. The demo keys, records and events live in
 * fixed tables, so every call yields the same bytes apart from the unit serial.
 */
#include "BackupCardImage.h"

#include "programmer/BadgeAccess.h"
#include "programmer/Crc8.h"
#include "programmer/PackNom.h"

using namespace BackupCard;

namespace {
struct DemoKey {
    const char *serial;
    quint8 doors;
    quint8 days;
};
const DemoKey demoKeys[] = {
    { "0A1B2C3D", 0x0F, 0x7F },
    { "1F2E3D4C", 0x01, 0x1F },
    { "8899AABB", 0x03, 0x7F },
};

struct DemoRecord {
    quint16 handset;
    quint16 call;
    const char *name;
    const char *identifier;
};
const DemoRecord demoRecords[] = {
    { 101, 1, "DUPONT", "JEAN" },
    { 102, 2, "MARTIN", "CLAIRE" },
};

struct DemoEvent {
    const char *key;
    int minute, hour, day, month, year, type;
};
const DemoEvent demoEvents[] = {
    { "0A1B2C3D", 5, 14, 3, 7, 21, 2 },
    { "1F2E3D4C", 30, 8, 4, 7, 21, 1 },
    { "00000000", 0, 9, 4, 7, 21, 10 },
};

// Least significant byte first, the order the header's ring pointers and the records' handset and
// call numbers are read in.
void put16(QByteArray &image, int at, quint16 value)
{
    image[at] = char(value & 0xFF);
    image[at + 1] = char(value >> 8);
}

// Serial bytes from SerialWire, then the doors and days masks, then a 12-byte range table whose
// first range runs from 0 to 24 and whose other bytes stay zero.
QByteArray keyRecord(const DemoKey &key)
{
    QByteArray record = SerialWire(QString::fromLatin1(key.serial));
    record.append(char(key.doors));
    record.append(char(key.days));
    const char ranges[12] = { 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0 }; // whole day, then no range
    record.append(ranges, 12);
    return record;
}

// Every byte 0xFF except the doors mask 0x0F and days mask 0x7F, at bytes 4 and 5, where keyRecord
// puts them after a 4-byte serial.
QByteArray freeKey()
{
    QByteArray record(KeySize, char(0xFF));
    record[4] = 0x0F;
    record[5] = 0x7F;
    return record;
}

QByteArray intercomRecord(quint16 handset, quint16 call, int group, const QString &name, const QString &identifier)
{
    QByteArray record(4, char(0xFF));
    // A handset of 0xFFFF marks a blank slot: its four number bytes stay 0xFF and the call number
    // is ignored.
    if (handset != 0xFFFF) {
        put16(record, 0, handset);
        put16(record, 2, call);
    }
    return record + PackNom12(group, name, identifier);
}

// The sector starts zero-filled; the first std::size(demoRecords) record slots get the demo people
// in group 1, the others blank numbers with underscore names in group 3, and the key slots past
// the three demo keys are free keys.
QByteArray sector()
{
    QByteArray image(SectorSize, '\0');
    const QByteArray settings = QByteArray("\xFD\x02\x3C\xFF", 4)
        + QByteArray("SELECTIONNER UN NOM EN APPUYANT SUR LES FLECHES PUIS APPELEZ... ");
    image.replace(SettingsOffset, settings.size(), settings);
    const QString underscores(12, u'_');
    for (int slot = 0; slot < RecordSlots; ++slot) {
        const QByteArray record = slot < int(std::size(demoRecords))
            ? intercomRecord(demoRecords[slot].handset, demoRecords[slot].call, 1,
                QString::fromLatin1(demoRecords[slot].name), QString::fromLatin1(demoRecords[slot].identifier))
            : intercomRecord(0xFFFF, 0xFFFF, 3, underscores, underscores);
        image.replace(RecordTableOffset + slot * RecordSize, RecordSize, record);
    }
    image[EndMarkerOffset] = char(0xFD);
    for (int slot = 0; slot < KeySlots; ++slot) {
        const QByteArray record = slot < int(std::size(demoKeys)) ? keyRecord(demoKeys[slot]) : freeKey();
        image.replace(KeyTableOffset + slot * KeySize, KeySize, record);
    }
    return image;
}

QByteArray eventRecord(const DemoEvent &event)
{
    QByteArray record = SerialWire(QString::fromLatin1(event.key));
    // Bits 0–5 minute, 6–10 hour, 11–15 day, 16–19 month, 20–26 year, 27 up type; the first demo
    // event gives 5 + 896 + 6144 + 458752 + 22020096 + 268435456 = 290921349, appended low byte
    // first.
    const quint32 word = quint32(event.minute) | quint32(event.hour) << 6 | quint32(event.day) << 11
        | quint32(event.month) << 16 | quint32(event.year) << 20 | quint32(event.type) << 27;
    for (int i = 0; i < 4; ++i)
        record.append(char((word >> (8 * i)) & 0xFF));
    return record;
}
} // namespace

QByteArray BackupCardImage(const QString &unitSerial)
{
    QByteArray image(EventAreaEnd, char(0xFF));

    QByteArray header(HeaderSize, '\0');
    header[0] = char(0x55);
    header[1] = char(0xAA);
    header[7] = 2;
    header.replace(UnitSerialOffset, 4, SerialWire(unitSerial));
    const int events = int(std::size(demoEvents));
    // Ring pointers: the first record, and just past the newest one.
    put16(header, RingFirstOffset, quint16(EventAddress + 0));
    // With three demo events the end pointer is 48048 + 24 = 48072, just past the third 8-byte
    // record.
    put16(header, RingEndOffset, quint16(EventAddress + 8 * events));
    header[ChecksumOffset] = char(Crc8Range(header, 0, ChecksumOffset));
    image.replace(0, HeaderSize, header);

    image.replace(SectorAddress, SectorSize, sector());

    for (int i = 0; i < events; ++i)
        image.replace(EventAddress + 8 * i, 8, eventRecord(demoEvents[i]));
    return image;
}
