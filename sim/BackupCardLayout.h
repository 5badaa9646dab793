#pragma once

// The backup card of a mini unit as the simulated devices hold it: card
// addresses, and offsets in sector 1 (the unit's tables). The simulator's
// own reading of the format, apart from the program's codecs, so that a
// mistake in those shows against it.
namespace BackupCard {
// Card addresses.
inline constexpr int HeaderSize = 132;
inline constexpr int SectorAddress = 2112;
inline constexpr int SectorSize = 45936;
inline constexpr int EventAddress = 48048;
inline constexpr int EventAreaSize = 16000;
inline constexpr int EventAreaEnd = 64152;

// The header: signature 55 AA, the unit's serial, the event ring's first
// record and end mark (little-endian card addresses; the end mark lies just
// past the newest record), and the CRC-8 of bytes 0 – 30.
inline constexpr int UnitSerialOffset = 8;
inline constexpr int RingFirstOffset = 12;
inline constexpr int RingEndOffset = 16;
inline constexpr int ChecksumOffset = 31;

// Offsets in the sector image.
inline constexpr int SettingsOffset = 6568;
inline constexpr int RecordTableOffset = 6664;
inline constexpr int EndMarkerOffset = 18664;
inline constexpr int IdentifierOffset = 18758; // telephone-line units: the data set held (2 bytes)
inline constexpr int KeyTableOffset = 18760;
inline constexpr int KeySize = 18;
inline constexpr int KeySlots = 1500;
// Intercom records of the panel family, and of the telephone-line family
// (the same table, longer records: their handset number at 28).
inline constexpr int RecordSize = 24;
inline constexpr int RecordSlots = 500;
inline constexpr int PstnRecordSize = 30;
inline constexpr int PstnRecordSlots = 400;
} // namespace BackupCard
