#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class SerialControl;

// The card link: blocks of 132 bytes read from and written to the card in
// the programmer's slot (a mini unit's backup card), after an init request
// that checks the device's access code. Every exchange is one request and
// one reply on the programmer's frames, keyed with key 1.
//   13 block read   data: 4-byte little-endian card address; reply 132 bytes
//   14 block write  data: card address, then 132 bytes; reply without data
// Each operation multiplies its base wait by the factor given (the update
// passes 1.0).

namespace CarteSauvegarde {
inline constexpr int TailleBloc = 132;
inline constexpr int TailleEntete = 132;
inline constexpr int AdresseSecteur = 2112;
inline constexpr int TailleSecteur = 45936; // card addresses 2112 – 48047
inline constexpr int TailleImageSecteur = 45937; // the image held in memory: one byte more, never on the card
inline constexpr int BlocsSecteur = 348;
inline constexpr int AdresseZone2 = 67584;
inline constexpr int BlocsZone2 = 500;
inline constexpr int AdresseEvenements = 48048;
inline constexpr int FinEvenements = 64152; // the card's last address + 1
} // namespace CarteSauvegarde

// Progress of a block transfer: blocks done, blocks in all. Returning false
// stops the transfer (it then fails with result 1).
using ProgresBlocs = std::function<bool(int faits, int total)>;

// Opens the link with the device at the address. Model: 0 backup card or
// programmer, 4 portable terminal (the code's characters as bytes, 21-byte
// reply); 1 – 3 units (the code read as base-16 pairs, 37-byte reply); 5 a
// unit with a second code (the two codes' 8 characters, 30-byte reply).
// 0 = link up, code accepted; −1 = link up, the device holds another code
// (an empty code receives the device's); 1 = the request could not be sent;
// 2 = no valid reply, or an unknown model ("GenInitComm : modèle de centrale
// inconnu !" is shown first). On a line of driver mode 0 the device is woken
// first by 175 zero bytes, 0.2 s, and what came back is dropped.
int InitLiaison(SerialControl &control, double facteur, int modele, int adresse, QString &code);

// Reads area 0 (the header, card addresses 0 – 131), 1 (sector 1: 348
// blocks from 2112 into a 45937-byte image) or 2 (500 blocks from 67584).
// 0 = all read; 1 = a block failed (the first failure ends the read), or
// another area.
int LitBloc(SerialControl &control, double facteur, int zone, QByteArray &image, const ProgresBlocs &progres = {});

// Reads count bytes from the card address, in blocks of 132 (the last
// block's extra bytes are dropped). 0 or 1 as LitBloc.
int LitCarte(SerialControl &control, double facteur, int adresse, int count, QByteArray &bytes,
    const ProgresBlocs &progres = {});

// Writes image bytes [from, to) in blocks of 132 (a short last block is
// filled from the image beyond to, else 0xFF) to the card address of the
// area's base (0: 0, 1: 2112) plus the offset. 0 = written; 1 = another
// area, a range outside the image, or a block failed (the first failure
// ends the write).
int EcritBloc(SerialControl &control, double facteur, int zone, const QByteArray &image, int from, int to,
    const ProgresBlocs &progres = {});
