#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class CCentrale;
class CCle;

// The backup-card image of a mini unit: the 132-byte header and the sector
// image (45937 bytes in memory, offsets 0 – 45935 on the card from card
// address 2112). An update keeps everything it read except the tables and
// blocks below, which it rebuilds from the unit in the database:
//   6568 – 6647    settings block of the family
//   6664 – 18663   intercom records: 500 × 24 bytes (panel) or 400 × 30 (telephone)
//   18664          end marker 253
//   18758 – 18759  data-set identifier, little-endian (telephone family)
//   18760 – 45759  keys: 1500 × 18 bytes, ascending serials from slot 1
// Slots are numbered from 1. Readers take any bytes: a slot beyond the
// image reads as nothing.
namespace ImageCarte {
inline constexpr int TailleImage = 45937;
inline constexpr int TailleEntete = 132;
inline constexpr int DebutReecrit = 5544; // first image offset an update writes back
inline constexpr int FinReecrit = 45936; // image offsets written back end here
inline constexpr int OffsetReglages = 6568;
inline constexpr int TailleReglages = 80;
inline constexpr int OffsetFiches = 6664;
inline constexpr int OffsetMarqueur = 18664;
inline constexpr int Marqueur = 253;
inline constexpr int OffsetIdentifiant = 18758;
inline constexpr int OffsetCles = 18760;
inline constexpr int TailleCle = 18;
inline constexpr int NbEmplacementsCles = 1500;
inline constexpr int TailleFiche = 24;
inline constexpr int NbEmplacementsFiches = 500;
inline constexpr int TailleFicheRTC = 30;
inline constexpr int NbEmplacementsFichesRTC = 400;
inline constexpr char TexteDefilant[] = "SELECTIONNER UN NOM EN APPUYANT SUR LES FLECHES PUIS APPELEZ... ";
} // namespace ImageCarte

// Image family of a unit's family code: panel (1, 2), telephone (3),
// letter box (4); none for 0 and unknown codes.
enum class FamilleImage { Aucune, Platine, RTC, Boite };
FamilleImage FamillePourCode(int codeCentrale);

// A key slot's fields in their text forms. Ranges are "hh:mm" texts; a
// start or end that is not exactly 5 characters is left at 255 when
// written, and an unused byte reads "255". boite: the letter-box number
// (letter-box family only; portes[0] is then its door flag).
struct EnregistrementCle {
    QString serie; // 8 base-16 digits
    std::array<bool, 4> portes {};
    QString semaine; // 7 characters, "-" for a day off
    std::array<QString, 3> debut;
    std::array<QString, 3> fin;
    int boite = 0;
};

// An intercom record's fields in their text forms.
struct EnregistrementFiche {
    QString combine; // handset number ("0000" form; the telephone family reads "000")
    QString telephone; // telephone family only
    QString appel; // call number
    QString nom;
    QString id;
    int groupe = 0;
};

// Key records (panel and telephone families).
void EcritCle(QByteArray &image, int base, int slot, const EnregistrementCle &cle);
std::optional<EnregistrementCle> LitCle(const QByteArray &image, int base, int slot);
// Key records of the letter-box family: byte 4 = door flag + 2 × box.
void EcritCleBoite(QByteArray &image, int base, int slot, const EnregistrementCle &cle);
std::optional<EnregistrementCle> LitCleBoite(const QByteArray &image, int base, int slot);
// Intercom records: panel (24 bytes) and telephone (30 bytes) families.
void EcritFiche(QByteArray &image, int base, int slot, const EnregistrementFiche &fiche);
std::optional<EnregistrementFiche> LitFiche(const QByteArray &image, int base, int slot);
void EcritFicheRTC(QByteArray &image, int base, int slot, const EnregistrementFiche &fiche);
std::optional<EnregistrementFiche> LitFicheRTC(const QByteArray &image, int base, int slot);

// Field codings used by the records.
// Two bytes little-endian when the text is a number 0 – 9999, else 255 255.
QByteArray CodeNumero(const QString &texte);
// The 16-bit value on four digits, "FFFF" above 9999.
QString DecodeNumero(quint8 bas, quint8 haut);
// 12 nibbles in 6 bytes, the first in the high nibble: digits, "-" and a
// blank 0xA, "#" 0xE, "*" 0xF, then 0xD after the last character (a longer
// number loses its characters after the twelfth).
QByteArray CodeTelephone(const QString &numero);
QString DecodeTelephone(const QByteArray &octets);
// Handset number of a telephone-line record: the value of the decimal
// digits that begin the text (blanks before them skipped), at most 65535;
// 0 when no digit begins it (an empty or non-numeric text), so a real record
// never carries the free slot's handset mark (255 then 0) for want of a
// number. The card holds it in binary, unchecked against 9999; the
// telephone line sends its last four digits in BCD.
int NumeroCombineRTC(const QString &texte);
// Key serial text to the slot's four bytes (least significant first) and
// back (8 capital digits).
QByteArray CodeSerie(const QString &serie);
QString DecodeSerie(const QByteArray &octets);

// Free slots, as the blanking writes them.
QByteArray CleLibre(FamilleImage famille);
QByteArray FicheLibre(FamilleImage famille);

// The family's settings block (80 bytes from offset 6568) over the bytes
// already there (kept where the family rewrites what it read); the
// letter-box family takes its box and panel counts.
void EcritReglages(QByteArray &image, FamilleImage famille, int nbBoites, int nbTableaux);
void EcritMarqueur(QByteArray &image);

// Blanks the tables of the family: used key slots and, for the panel
// family, record slots whose handset does not read "FFFF"; every record
// slot of the telephone family.
void BlanchitTables(QByteArray &image, FamilleImage famille);

// Slot of the serial in the key table: the slot holding it (reuse), or the
// first slot holding a greater serial (insertion). 0 when the table is full.
struct PlaceCle {
    int slot = 0;
    bool reutilise = false;
};
PlaceCle CherchePlaceCle(const QByteArray &image, const QString &serie);

// The unit's keys, sorted by serial text (an equal serial goes before those
// already listed, so the later key in apartment order comes first); keys of
// a letter-box unit carry their apartment's box number.
struct CleTriee {
    const CCle *cle = nullptr;
    int boite = 0;
};
std::vector<CleTriee> TrieCles(const CCentrale &centrale);

// The unit's intercom records in four lists by display group 0 – 3 (other
// groups left out), each sorted by name then identifier, each carrying its
// apartment's handset number (and telephone number for the telephone
// family) and its call number ("0000" when empty).
using ListesFiches = std::array<std::vector<EnregistrementFiche>, 4>;
ListesFiches TrieFiches(const CCentrale &centrale);

// Data-set identifier 1 – 65534 made from a date and time.
quint16 GenereIDDorvane(const QDateTime &quand);

// What the journal of a telephone-line unit is stamped with: the data set
// sent and the counts and CRC-8s of the used key and record slots.
struct TamponJournal {
    quint16 id = 0;
    int nbCles = 0;
    quint8 crcCles = 0;
    int nbFiches = 0;
    quint8 crcFiches = 0;
};
// Counts given, CRCs over nbCles × 18 bytes from 18760 and nbFiches × 30
// bytes from 6664 of a built image.
TamponJournal CalculeTampon(const QByteArray &image, quint16 id, int nbCles, int nbFiches);
// The stamp the unit's current data gives, from blank tables (without any
// card): what a full update would stamp with that identifier.
std::optional<TamponJournal> TamponCentrale(const CCentrale &centrale, quint16 id);
// Takes the unit's journal (or a new one), stamps it and empties its
// pending operations.
void StampeJournal(CCentrale &centrale, const TamponJournal &tampon);

// Builds the unit's image into the sector image read from the card (grown
// to 45937 bytes when shorter): blanking, keys, records, settings block,
// marker, and for the telephone family the identifier made from quand.
// Nothing changes when the key table is full or the unit has no image.
enum class ResultatImage { Ok, TablePleine, SansImage };
struct ImageConstruite {
    ResultatImage resultat = ResultatImage::SansImage;
    int nbCles = 0; // used key slots
    int nbFiches = 0; // record slots written
    int fichesIgnorees = 0; // records beyond the table (not written)
    std::optional<TamponJournal> tampon; // telephone family
};
ImageConstruite GenereImage(const CCentrale &centrale, QByteArray &image, const QDateTime &quand);
ImageConstruite GenereImageMini(const CCentrale &centrale, QByteArray &image);
ImageConstruite GenereImageRTC(CCentrale &centrale, QByteArray &image, const QDateTime &quand); // stamps the journal
ImageConstruite GenereImageBoite(const CCentrale &centrale, QByteArray &image);

// Header fixed bytes (0 0x55, 1 0xAA, 7 2, 8 – 11 0) and byte 31, the
// CRC-8 of bytes 0 – 30. A shorter header is grown to 132 bytes.
void PrepareEntete(QByteArray &entete);

// A card's header as found: a backup (0x55 0xAA, then byte 31 the CRC-8 of
// bytes 0 – 30, as the unit and the update write it), an erased card (132
// bytes of 255: a new card), or anything else (another card's memory, a
// file that is no card dump).
enum class NatureEntete { Sauvegarde, Effacee, Autre };
NatureEntete NatureDeLEntete(QByteArrayView entete);
