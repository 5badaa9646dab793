#pragma once

#include <QByteArray>
#include <QString>

// Card addresses of a mini unit's backup card.
namespace BackupCard {
inline constexpr int HeaderSize = 132;
inline constexpr int SectorAddress = 2112;
inline constexpr int SectorSize = 45936;
inline constexpr int EventAddress = 48048;
inline constexpr int EventAreaSize = 16000;
inline constexpr int EventAreaEnd = 64152;
// Offsets in the sector image.
inline constexpr int SettingsOffset = 6568;
inline constexpr int RecordTableOffset = 6664;
inline constexpr int EndMarkerOffset = 18664;
inline constexpr int KeyTableOffset = 18760;
inline constexpr int RecordSize = 24;
inline constexpr int RecordSlots = 500;
inline constexpr int KeySize = 18;
inline constexpr int KeySlots = 1500;
} // namespace BackupCard

// Card bytes 0 … 64151 of the backup card of a panel-family mini unit with
// the given serial: header (signature, unit serial, event ring pointers,
// checksum), sector 1 (settings block, a few intercom records and keys,
// free slots), and an event ring holding a few events.
QByteArray BackupCardImage(const QString &unitSerial);
