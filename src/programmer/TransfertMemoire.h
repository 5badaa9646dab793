#pragma once

#include "DeviceSecrets.h"
#include "startup/EtatCom.h"

#include <QByteArray>
#include <QString>

class SerialControl;

// Whole-memory transfers in 32-byte frames, between the PC and a central
// unit on the direct cable (its address 1 – 250 and access code) or the
// programmer itself (address 255, its firmware). Both open the dialogue with
// the access code and check the code the device announces; both add 32 to
// EtatCom().octetsFaits for each frame and compare EtatCom().etat with the
// state they were given before every frame: any other value (Stop when the
// installer asks) ends the transfer with -1. The progress counters
// are not reset here: the caller sets them before the transfer.

// Base wait times in seconds, each multiplied by the time-out factor when used.
struct TempsTransfert {
    double init = 0.5; // init request (21 bytes)
    double trame = 0.5; // each 32-byte frame
    double zone = 15.0; // opening and closing an area
};
// The direct cable to a unit: 0.5 s, 0.5 s, 15 s.
TempsTransfert TempsCentrale();
// The programmer's firmware: 2 s, 1 s, 15 s.
TempsTransfert TempsFirmware();

// Image offsets an area covers when written: [debut, fin). An empty range
// for an area without a meaning. Area 2 depends on the image's size: a
// 49152-byte image goes whole, a 114688-byte image from 65536 on, any other
// only its first 32 bytes.
struct PlageZone {
    int debut = 0;
    int fin = 0;
};
PlageZone PlageEcriture(int area, qsizetype imageSize);

inline constexpr int TailleMemoireCentrale = 65536;
inline constexpr int TailleImageFirmware = 114688;
// Area 4 is read up to here (header and record area of a unit).
inline constexpr int FinLectureZone4 = 18272;

// Reads area 3 (the whole memory) or 4 (header and the records in use) of
// the device. image becomes 65536 bytes, 255 where nothing was read.
// 0 = read; -1 = stopped (installer, or the device cannot send its data:
// its message has been shown and EtatCom is left at Stop); 1 = failure (area
// not 3 or 4, code refused, no or bad reply).
int ReadMemory(SerialControl &control, const Cle &key, quint8 address, const QString &accessCode, EtatEchange etatGarde,
    int area, QByteArray &image, const TempsTransfert &temps = TempsCentrale());

// Writes the image range of the area (1 – 8) into the device: area 3 by
// address (pieces all 255 skipped) when the device takes it, every other
// area and a device that does not take addressed writes piece after piece.
// 0 = written; -1 = stopped by the installer; 1 = failure.
int WriteMemory(SerialControl &control, const Cle &key, quint8 address, const QString &accessCode,
    EtatEchange etatGarde, int area, const QByteArray &image, const TempsTransfert &temps = TempsCentrale());

// The four-line message of a unit whose embedded software cannot send its data.
QString TexteCentraleSansLecture();
