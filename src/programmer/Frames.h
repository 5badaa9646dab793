#pragma once

#include "DeviceSecrets.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

class SerialControl;

// Frames of the serial dialogue, the same both ways (n data bytes, 0 – 250):
//   0 address (255 the programmer, 1 – 250 a unit on the direct cable)
//   1 command code (the reply echoes it)
//   2 frame length n + 5
//   3 request: random byte R; reply: challenge byte
//   4 n data bytes, enciphered with the link key and byte 3 as seed
//   4 + n CRC-8 of bytes 0 … 3 + n
// The reply's challenge byte is the one's complement of R with its nibbles
// exchanged.

struct Trame {
    quint8 adresse = 0;
    quint8 commande = 0;
    QByteArray donnees; // deciphered
};

inline constexpr int MaxFrameData = 250;

quint8 ChallengeFor(quint8 random);
// A random byte 0 – 254 for the next request.
quint8 RandomByte();
// The whole frame with byte 3 given (R or a challenge byte).
QByteArray BuildFrame(const Cle &key, quint8 address, quint8 command, quint8 byte3, QByteArrayView data);

// Result codes of ReadMess.
enum ReadMessResult {
    ReadOk = 0,
    ReadPortClosed = 1, // control mode, the port is closed
    ReadBadChallenge = 2, // all out values set; the expected byte replaced by the one received
    ReadBadLength = 3, // the length byte differs from the length read
    ReadBadCrc = 4,
    ReadShort = 5, // fewer bytes than asked in time
    ReadError = 6, // direct mode: read error
};

// Steps after reception, on exactly the bytes of one frame: CRC, length,
// deciphering, challenge byte. The expected challenge is replaced by the
// frame's byte 3.
int DecodeFrame(QByteArrayView frame, const Cle &key, quint8 &challenge, Trame &out);

// 0 = sent; 1 = the line is open in neither mode. Bytes waiting are dropped
// first. challenge receives the challenge byte the reply must carry.
int SendMess(
    SerialControl &control, const Cle &key, quint8 address, quint8 command, QByteArrayView data, quint8 &challenge);
// Reads one frame of length bytes (ReadMessResult). Waits for it at most
// 5 s times the time-out factor.
int ReadMess(SerialControl &control, int length, const Cle &key, quint8 &challenge, Trame &out);
// The same after skip leading bytes (a partner that echoes the request).
int ReadMessAfter(SerialControl &control, int skip, int length, const Cle &key, quint8 &challenge, Trame &out);

// Drops the bytes waiting to be read / still to be sent.
void ViderEntree(SerialControl &control);
void ViderSortie(SerialControl &control);

// Request builders: empty the input, send, then wait for the reply length.
// −1 = not sent (line closed, or an area without a meaning); 0 = the reply's
// length is buffered in time; 1 = the time ran out. The caller reads the
// reply with ReadMess.
int SendInit(SerialControl &control, const Cle &key, quint8 address, QByteArrayView accessCode, quint8 &challenge,
    double seconds, int replyLength);
int SendInfo(SerialControl &control, const Cle &key, quint8 address, quint8 parameter, quint8 &challenge,
    double seconds, int replyLength);
int SendProgStart(SerialControl &control, const Cle &key, quint8 address, int area, quint8 &challenge, double seconds,
    int replyLength);
int SendWriteNext(SerialControl &control, const Cle &key, quint8 address, QByteArrayView data32, quint8 &challenge,
    double seconds, int replyLength);
int SendProgEnd(
    SerialControl &control, const Cle &key, quint8 address, quint8 &challenge, double seconds, int replyLength);
int SendReadStart(SerialControl &control, const Cle &key, quint8 address, int area, quint8 &challenge, double seconds,
    int replyLength);
int SendReadNext(
    SerialControl &control, const Cle &key, quint8 address, quint8 &challenge, double seconds, int replyLength);
int SendWriteAt(SerialControl &control, const Cle &key, quint8 address, quint16 memoryAddress, QByteArrayView data32,
    quint8 &challenge, double seconds, int replyLength);

// Command codes.
namespace Commande {
inline constexpr quint8 Init = 0, Info = 1, ProgStart = 2, WriteNext = 3, ProgEnd = 4, ReadStart = 5, ReadNext = 6,
                        WriteAt = 7, Media = 7, BadgeBlock = 8, CardRead = 10, CardBlockRead = 13, CardBlockWrite = 14;
}
inline constexpr quint8 AdresseProgrammateur = 255;

// Base wait times in seconds, before the time-out factor.
namespace Attente {
inline constexpr double InitProgrammateur = 0.2; // init request to the programmer (21 bytes)
inline constexpr double Badge = 0.25; // badge present, badge block and page reads
inline constexpr double Carte = 2.0; // card in the slot, memory-card read, firmware version
inline constexpr double CentraleInit = 0.5; // direct unit cable: init
inline constexpr double CentraleTrame = 0.5; // direct unit cable: each 32-byte transfer
inline constexpr double CentraleZone = 15.0; // direct unit cable: area start and end
inline constexpr double FirmwareInit = 2.0; // programmer firmware write: init
inline constexpr double FirmwareTrame = 1.0; // programmer firmware write: each 32-byte transfer
inline constexpr double FirmwareZone = 15.0; // programmer firmware write: area start and end
inline constexpr double TrameComplete = 5.0; // reception of a whole frame
} // namespace Attente

// Base time multiplied by the time-out factor.
double Echelle(double seconds);

// Retry pattern of the programmer operations: up to five tries, each a
// whole request and reply. After a failed try, when the tag says direct
// mode, the line is closed and opened again (a stuck handle is replaced),
// with the event pump run around it.
inline constexpr int MaxEssais = 5;
bool Reprises(SerialControl &control, const std::function<bool()> &essai, int essais = MaxEssais);
