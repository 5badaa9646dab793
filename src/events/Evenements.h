#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "model/FormesTexte.h" // TexteSerie: a record's key serial as shown

class CAppart;
class CCentrale;
class CCle;
class CResidence;
class Residences;

// Event records of a mini unit, as its backup card and the portable
// programming terminal keep them: a ring of 8-byte records.
//   0 – 3  key serial, 32-bit little-endian (FFFFFFFF: end of the records)
//   4 – 7  32-bit little-endian word: bits 0 – 5 minutes, 6 – 10 hours,
//          11 – 15 day, 16 – 19 month, 20 – 26 year in the century,
//          27 – 31 event type
namespace ZoneEvenements {
inline constexpr int TailleRecord = 8;
// Backup card: the ring sits at card addresses 48048 – 64151 (122 blocks
// of 132 bytes); only its first 16000 bytes hold records.
inline constexpr int CarteDebut = 48048;
inline constexpr int CarteFin = 64152;
inline constexpr int CarteTaille = 16000;
// Header block: ring pointers at bytes 12 – 13 (first record + 48048) and
// 16 – 17 (end mark + 48052); unit serial at bytes 8 – 11.
inline constexpr int CartePremier = 12;
inline constexpr int CarteMarqueFin = 16;
inline constexpr int CarteBaseMarqueFin = 48052;
inline constexpr int CarteSerie = 8;
// Portable terminal: 64 KiB memory, serial at 16468 – 16471, 400 records
// from 62080.
inline constexpr int TerminalMemoire = 65536;
inline constexpr int TerminalSerie = 16468;
inline constexpr int TerminalDebut = 62080;
inline constexpr int TerminalTaille = 3200;
inline constexpr quint32 FinRecords = 0xFFFFFFFFu;
} // namespace ZoneEvenements

// Where the source is read: backup card (programmer, 19200 bauds) or
// portable terminal (address 251, 115200 bauds).
enum class SourceEvenements { Carte = 0, Terminal = 1 };

// Ring pointers, as offsets in the event area.
struct BornesAnneau {
    int premier = 0;
    int fin = 0;
};

BornesAnneau BornesCarte(QByteArrayView entete);
BornesAnneau BornesTerminal();
// A card ring whose pointers say it never held an event: the first record
// at 0 and the end mark not above it.
bool AnneauVide(const BornesAnneau &bornes);

// One event as the viewer lists it.
struct Evenement {
    QString cle; // key text ("0A1B2C3D", " <Aucun>", "Vigik 0x12AB")
    QString date; // "dd/mm/yy hh:mm"
    int type = 0; // 0 – 31
    QString texte; // event text of section "Evt"
    qint64 tri = 0; // day number × 10000 + hours × 100 + minutes
};

// One record as stored.
struct RecordEvenement {
    quint32 serie = 0;
    quint32 mot = 0;
};

RecordEvenement LitRecord(QByteArrayView octets); // 8 bytes
QByteArray EcritRecord(const RecordEvenement &record);
// The timestamp word of a date and type (every field masked to its bits).
quint32 MotEvenement(int jour, int mois, int annee, int heures, int minutes, int type);

// "dd/mm/yy hh:mm", or empty when the word holds no valid date (years are
// taken in 2000 – 2099; a year above 99 is not a date).
QString TexteDate(quint32 mot);
int TypeEvenement(quint32 mot);
// Sort number of a date text; 0 when it is not one.
qint64 NumeroTri(const QString &date);

// The records of the ring in reading order, from the first record: an
// FFFFFFFF serial ends the list; records whose date is not valid are left
// out; the offset wraps at the end of the area; the list ends with the
// record that holds the end mark (so an end mark on a record's first byte
// lists that record), counted only after the wrap when the first record
// lay at or after the end mark; an end mark at the area's end ends the
// list there. Never more records than the area holds; pointers outside the
// area give no record.
QList<RecordEvenement> DecodeAnneau(QByteArrayView zone, const BornesAnneau &bornes);

// Key text: eight zeros give a blank and the "no key" text; four leading
// zeros give "Vigik 0x" and the last four digits; any other serial is
// shown as read.
QString TexteCle(const QString &serie);
QString TexteAucuneCle();
// Text of section "Evt", key "Evt" + the type on three digits, or
// "Evènement n°<type> inconnu du logiciel".
QString TexteEvenement(int type);

// Records to listed events: key texts, event texts (looked up once per
// type), sort numbers.
QList<Evenement> ListeEvenements(const QList<RecordEvenement> &records);

// Unit identification.
QString SerieCarte(QByteArrayView entete); // bytes 11, 10, 9, 8
QString SerieTerminal(QByteArrayView memoire); // bytes 16471 … 16468
bool CentraleNeuveCarte(QByteArrayView entete); // no 55 AA signature, or serial of zeros
bool CentraleNeuve(const QString &serie); // serial of zeros (or none)
bool EstCentralePro(const QString &serie); // last digit "2"

// The first unit, residences and units in order, whose serial is exactly
// this one.
struct CentraleTrouvee {
    const CResidence *residence = nullptr;
    const CCentrale *centrale = nullptr;
};
CentraleTrouvee TrouveCentrale(const Residences &residences, const QString &serie);

// The key of that serial in the unit's apartments, in order.
struct CleTrouvee {
    const CAppart *appart = nullptr;
    const CCle *cle = nullptr;
};
CleTrouvee TrouveCle(const CCentrale &centrale, const QString &serie);
