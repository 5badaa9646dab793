/*
 * Appends generated events to the event ring of a card or terminal memory image. A Ring views a
 * byte range as fixed-size records and writes into the caller's array through a reference. A
 * Generator seeded with the given value moves a date forward and builds each record, so the same
 * seed and keys give the same events. For a card, the write position comes from the header's ring
 * pointers, and both pointers and the header checksum are rewritten afterwards. For a terminal, it
 * comes from the first free slot or from the dates themselves.
 */
#include "EventRing.h"

#include "BackupCardImage.h"

#include "events/Evenements.h"
#include "programmer/BadgeAccess.h"
#include "programmer/Crc8.h"

#include <QDateTime>
#include <random>

using namespace ZoneEvenements;

namespace {
// Ring of slot count records in area [base, base + places × 8).
struct Ring {
    QByteArray &memory;
    int base;
    int places;

    // Callers check the memory's size first, since sliced and replace need each slot inside the
    // array.
    RecordEvenement at(int slot) const
    {
        return LitRecord(QByteArrayView(memory).sliced(base + slot * TailleRecord, TailleRecord));
    }
    void put(int slot, const RecordEvenement &record)
    {
        memory.replace(base + slot * TailleRecord, TailleRecord, EcritRecord(record));
    }
};

QDateTime dateOf(quint32 word)
{
    const QString text = TexteDate(word);
    if (text.isEmpty())
        return {};
    // Qt reads a two-digit yy year into the 1900s, so 100 years are added to put it in 2000–2099;
    // an empty text gives an invalid date.
    return QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm")).addYears(100);
}

class Generator {
public:
    Generator(const QStringList &keys, quint32 seed)
        : m_keys(keys)
        , m_random(seed)
    {
    }

    RecordEvenement next(QDateTime &when)
    {
        when = when.addSecs(60 * std::uniform_int_distribution<int>(3, 400)(m_random));
        // One pick in 20 is an event without a key, typed 8 – 12; every other pick carries a
        // serial and a type 0 – 7.
        const int pick = std::uniform_int_distribution<int>(0, 19)(m_random);
        quint32 serial = 0;
        if (pick == 0)
            serial = 0; // an event without a key (door left open, power back …)
        else if (pick == 1 || m_keys.isEmpty())
            serial = quint32(std::uniform_int_distribution<int>(0x1000, 0xFFFF)(m_random)); // Vigik badge
        else
            serial
                = m_keys[std::uniform_int_distribution<int>(0, int(m_keys.size()) - 1)(m_random)].toUInt(nullptr, 16);
        const int type = pick == 0 ? std::uniform_int_distribution<int>(8, 12)(m_random)
                                   : std::uniform_int_distribution<int>(0, 7)(m_random);
        const QDate d = when.date();
        const QTime t = when.time();
        return { serial, MotEvenement(d.day(), d.month(), d.year() % 100, t.hour(), t.minute(), type) };
    }

private:
    QStringList m_keys;
    std::mt19937 m_random;
};

// Starts from the newest record's date when it decodes; otherwise, or when newest is -1, from the
// fixed start.
QDateTime start(const Ring &ring, int newest)
{
    if (newest >= 0) {
        const QDateTime d = dateOf(ring.at(newest).mot);
        if (d.isValid())
            return d;
    }
    return QDateTime(QDate(2024, 11, 28), QTime(7, 30));
}

// Ring pointers in the card's header block, 16-bit little-endian.
constexpr int HeaderFirstRecord = 12;
constexpr int HeaderPastNewest = 16;

int get16(const QByteArray &bytes, int at)
{
    return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
}

void put16(QByteArray &bytes, int at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}
} // namespace

void AddCardEvents(QByteArray &card, int count, const QStringList &keys, quint32 seed)
{
    // Memory shorter than the event area, or a count of zero or less, is left untouched.
    if (card.size() < BackupCard::EventAreaEnd || count <= 0)
        return;
    Ring ring { card, BackupCard::EventAddress, BackupCard::EventAreaSize / TailleRecord };
    // The unit keeps the card address of its first record (bytes 12 – 13)
    // and the address just past its newest record (bytes 16 – 17). The end
    // mark lies 4 bytes before that address: the record that holds it is
    // the newest, whichever byte of it the mark falls on.
    const int firstAt = get16(card, HeaderFirstRecord) - BackupCard::EventAddress;
    // With 8-byte records, the demo card's pointers 48048 and 48072 give firstAt 0 and endMark 20,
    // so newest is slot 2 and writing starts at slot 3.
    const int endMark = get16(card, HeaderPastNewest) - BackupCard::EventAddress - 4;
    const int newest = endMark / TailleRecord;
    // Pointers out of the area, a misaligned first record, or a newest slot marked FinRecords make
    // the ring count as empty, written from slot 0.
    const bool known = firstAt >= 0 && firstAt < BackupCard::EventAreaSize && firstAt % TailleRecord == 0
        && endMark >= 0 && endMark < BackupCard::EventAreaSize && ring.at(newest).serie != FinRecords;
    int next = known ? (newest + 1) % ring.places : 0;
    int first = known ? firstAt / TailleRecord : 0;
    bool full = known && first == next;
    QDateTime when = start(ring, known ? newest : -1);
    Generator generator(keys, seed);
    for (int i = 0; i < count; ++i) {
        ring.put(next, generator.next(when));
        next = (next + 1) % ring.places;
        // Once the ring has wrapped, each new record overwrites the oldest one, so the first
        // record moves along with the write position.
        if (full)
            first = next;
        else if (next == first)
            full = true;
    }
    // Wrapping exactly to slot 0 stores the area's end instead; EventAddress would make the next
    // call's endMark -4 and the ring unknown.
    const int pastNewest = next == 0 ? ring.places : next;
    put16(card, HeaderFirstRecord, BackupCard::EventAddress + first * TailleRecord);
    put16(card, HeaderPastNewest, BackupCard::EventAddress + pastNewest * TailleRecord);
    // The checksum covers bytes 0 – 30 and must follow the pointer writes.
    card[31] = char(Crc8Range(card, 0, 31));
}

void AddTerminalEvents(QByteArray &memory, int count, const QStringList &keys, quint32 seed)
{
    if (memory.size() < TerminalMemoire || count <= 0)
        return;
    Ring ring { memory, TerminalDebut, TerminalTaille / TailleRecord };
    int next = 0;
    // The first slot whose serial is FinRecords is where the next event goes.
    while (next < ring.places && ring.at(next).serie != FinRecords)
        ++next;
    // All used: the slot after the newest date is the oldest.
    if (next == ring.places) {
        next = 0;
        for (int s = 1; s < ring.places; ++s)
            if (dateOf(ring.at(s).mot) < dateOf(ring.at(s - 1).mot)) {
                next = s;
                break;
            }
    }
    // The date goes on from the slot before next; for next 0 that is the last slot, if it is in
    // use.
    QDateTime when
        = start(ring, next > 0 ? next - 1 : (ring.at(ring.places - 1).serie != FinRecords ? ring.places - 1 : -1));
    Generator generator(keys, seed);
    for (int i = 0; i < count; ++i) {
        ring.put(next, generator.next(when));
        next = (next + 1) % ring.places;
    }
}

// Every byte 0xFF except the serial's 4 bytes at TerminalSerie, so all ring slots read as
// FinRecords and AddTerminalEvents starts at slot 0.
QByteArray TerminalMemory(const QString &unitSerial)
{
    QByteArray memory(TerminalMemoire, char(0xFF));
    memory.replace(TerminalSerie, 4, SerialWire(unitSerial));
    return memory;
}
