#pragma once

#include "programmer/DeviceSecrets.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What can be laid in the programmer's field or inserted in its slot.

// A badge: Mifare Standard (64 blocks of 16 bytes, kept in clear and
// enciphered per badge when read) or Ultralight (16 pages of 4 bytes, read
// as they are).
struct SimBadge {
    int reportedKind = 0; // kind byte the programmer reports
    QString serial; // 8 base-16 digits
    bool ultralight = false;
    QByteArray memory;

    // Reply bytes of a block read (Mifare: the block enciphered) or of a
    // page read (Ultralight: four pages from the one given, wrapping); empty
    // when the index is out of range.
    QByteArray read(int index) const;
};

struct BadgeOptions {
    std::optional<int> colour; // colour code (kinds 11, 12: the top 6 bits of the number)
    std::optional<quint32> number; // number of Ultralight kinds 6, 61, 11, 12
    bool noMarker = false; // Mifare kinds: block 62 without the marker
};

// Kinds the programmer reports: 2, 4, 9, 5, 6, 11, 12 (and any other byte,
// as a blank Mifare badge); 41 lays a kind-9 badge whose block 60 holds the
// product word in capitals, 61 a kind-6 badge whose pages hold it in lower
// case.
SimBadge MakeBadge(int kind, const QString &serial, const BadgeOptions &options, const DeviceSecrets &secrets);

// A card in the slot, with the memory the programmer reads and writes.
struct SimCard {
    quint8 kindByte = 0; // 0 none … 5 upside down, 7, 8, 12 memory card, 13 flash card
    QString serial;
    QByteArray memory;
    bool holdsBackup = false; // a flash card (kind 13) with a mini unit's backup on it
    QString dumpPath; // card dump file every change is written back to (empty: none)
    QByteArray accessCode; // backup card with a code of its own (empty: the programmer's)

    bool isFlash() const { return kindByte == 13; }
};

inline constexpr int CardMemorySize = 135168; // covers every area the program reads
inline constexpr int RoleAddress = 0x0280;

SimCard MakeCard(quint8 kindByte, const QString &serial);
// Memory card (kind 12) whose role (PROG, CENT, AGEN, SAVC) is written at 0x0280.
SimCard MakeMemoryCard(const QByteArray &role, const QString &serial);
// A mini unit's backup card (a flash card): header, sector and event ring of
// a panel unit with the given serial, or blank when empty.
SimCard MakeBackupCard(const QString &serial, const QString &unitSerial, bool empty);

// A backup card held in a card dump file (card addresses 0 … 64151): the
// file is read when it exists (a shorter file leaves the rest of the card
// at 0xFF; a longer one is refused), else it is made from the card's
// default image (or blank when empty) and written. The card holds a backup
// when its header starts with 55 AA. False with the reason when the file
// cannot be read or written.
bool MakeBackupCardFromDump(
    const QString &serial, const QString &unitSerial, bool empty, const QString &path, SimCard &card, QString &problem);
// Writes card bytes [address, address + count) back to the card's dump file
// (nothing without one); false when the file could not be written.
bool WriteBackDump(const SimCard &card, int address, int count);

bool IsSerialText(const QString &text);
