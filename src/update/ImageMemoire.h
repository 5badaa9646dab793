#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The two memory images moved whole by the memory transfers.
//
// Firmware image (prog.prg): the file's bytes unchanged; a full image is
// 114688 bytes, written as area 1 (0 – 65535) and area 2 (65536 – 114687).
// Its version is the major and minor number at 114684 and 114685.
//
// Memory of an autonomous unit, 65536 bytes:
//   0 – 255          header
//   256 – 18255      100 records of 180 bytes; record i (1 – 100) at 76 + 180 i
//   18272 – 54271    2000 keys of 18 bytes; key k (1 – 2000) at 18254 + 18 k
// Key record: serial (4 bytes, least significant first; FF FF FF FF free),
// door flags (bit 0 door 1 … bit 3 door 4), week days (bit 0 Monday … bit 6
// Sunday), then three time ranges of start hour, start minute, end hour,
// end minute (binary).
// Record: a 32-bit number (little-endian; the top bit of byte 3 set reads
// as 1111000000), two bytes, a 32-character name ended by a 0 byte (all 255
// in an unused record), a byte and twelve bytes; 180 bytes in all.

inline constexpr int TailleFirmware = 114688;
inline constexpr int MaxClesVirdel = 2000;
inline constexpr int MaxFichesVirdel = 100;

// "V81.08"; empty when either byte is 255; "(non disponible)" when the
// image is too short to hold them.
QString VersionImage(const QByteArray &image);

// True when the image can be written into the programmer: a full 114688-byte
// image. Anything else would leave the programmer without whole firmware,
// whatever its version text says.
bool ImageFirmwareComplete(const QByteArray &image);

struct CleVirdel {
    QString serie; // 8 upper-case base-16 digits, most significant byte first
    std::array<int, 4> portes {}; // 1 when the key opens door 1 … 4
    QString semaine; // day letters of the language, "-" for a day not allowed
    std::array<quint8, 12> plages {}; // ranges 1 – 3: start h, start min, end h, end min
};

// Key k (1 – 2000) of a unit's memory image; false (and an empty key) when k
// is outside 1 – 2000 or the image does not hold it.
bool LitCleVirdel(const QByteArray &image, int k, CleVirdel &cle);
// Writes key k; false, the image unchanged, when k is outside 1 – 2000 or
// the image does not hold it. A serial digit pair that is not base-16
// writes 0.
bool EcritCleVirdel(QByteArray &image, int k, const CleVirdel &cle);

struct FicheVirdel {
    quint32 numero = 0;
    quint8 octet4 = 0;
    quint8 octet5 = 0;
    QString nom;
    quint8 octet38 = 0;
    std::array<quint8, 12> octets {};
    bool libre = false; // the name is all 255: an unused record
};

// Record i (1 – 100) of a unit's memory image; false when i is outside
// 1 – 100 or the image does not hold it.
bool LitFicheVirdel(const QByteArray &image, int i, FicheVirdel &fiche);
