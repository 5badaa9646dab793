#pragma once

#include <QByteArray>
#include <QString>

class SerialControl;

// Programmer firmware version, badge in the field, card in the slot.

// "81.07": the first two bytes of the version reply on two digits each;
// empty when no valid answer came (or the port did not open again: its
// message has been shown).
QString GetProgVersion(int mode, SerialControl &control);

// Badge kinds (programmer's kind byte, and the kinds the program derives).
namespace TypeBadge {
inline constexpr int MifareStandard = 2;
inline constexpr int Telecommande433 = 4;
inline constexpr int Telecommande868 = 41; // kind 9 whose block 60 holds the product word in capitals
inline constexpr int UltraLight = 5;
inline constexpr int ULight = 6;
inline constexpr int ULightSecondeMarque = 61; // kind 6 whose pages hold the product word in lower case
inline constexpr int Export = 9;
inline constexpr int ULightGrave11 = 11;
inline constexpr int ULightGrave12 = 12;
} // namespace TypeBadge

struct BadgeLu {
    QString serie; // 8 base-16 digits
    int type = 0;
    QString libelle; // what is printed or engraved on the key
    int couleur = 0; // colour index 0 – 10 (kinds 11 and 12: 0 – 15)
};

// 0 = a known badge was read; 1 = no answer, unreadable block, marker
// missing or unknown colour code; 2 = no badge, or a kind the program
// refuses.
int ReadBadge(SerialControl &control, BadgeLu &badge);

// Colour code of a badge block (byte 15) to colour index; -1 when the code
// has no colour (result 1 of ReadBadge).
int IndexCouleur(int type, int code);
// Colour index of kinds 11 and 12 from the top 6 bits of their number.
int IndexCouleurGrave(int topBits);

// Medium kinds in the slot.
namespace TypeCarte {
inline constexpr int Aucune = 0;
inline constexpr int Programmateur = 7;
inline constexpr int Centrale = 8;
inline constexpr int Flash = 13;
inline constexpr int Agent = 121;
inline constexpr int Sauvegarde = 122;
} // namespace TypeCarte

struct CarteLue {
    QString serie; // empty unless the result is 0
    int type = 0;
};

// 0 = known card (kind set); −1 = no card; 3 = card upside down; 1 = no
// answer or unreadable card; 2 = unknown card.
int DetecteCarte(SerialControl &control, CarteLue &carte);

// Reads count bytes (1 – 245) of the card at the address (4 base-16
// digits); 0 = read, 1 = no valid answer after five tries.
int ReadBytes(
    SerialControl &control, const QString &serialText, const QString &addressText, int count, QByteArray &bytes);

// 0 = a backup card with a backup is inserted; −1 = no card, or the card
// holds no backup; 1 = the card is not a backup card; 2 = no valid answer.
int CheckBackupCard(SerialControl &control);
