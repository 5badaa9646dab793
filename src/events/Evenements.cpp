/*
 * Decodes the event records of a mini unit from raw bytes into listed events, and encodes records
 * back. Byte helpers read little-endian integers and give 0 when they would run past the data.
 * BornesCarte and BornesTerminal give ring pointers, DecodeAnneau walks the ring into records, and
 * ListeEvenements turns each record into key text, date text, event text and sort number. The
 * remaining functions identify a unit from its serial and look it up, with its keys, in the
 * residence model.
 */
#include "Evenements.h"

#include "model/CResidence.h"
#include "startup/Textes.h"

#include <QDate>
#include <QHash>

using namespace ZoneEvenements;

namespace {
// Bytes 78 56 34 12 read as 0x12345678, built from the last byte down; out of range gives 0.
quint32 lit32(QByteArrayView octets, qsizetype at)
{
    if (at < 0 || at + 4 > octets.size())
        return 0;
    quint32 valeur = 0;
    for (int i = 3; i >= 0; --i)
        valeur = (valeur << 8) | quint8(octets[at + i]);
    return valeur;
}

// Little-endian 16 bits; 0 when fewer than two bytes remain from at.
int lit16(QByteArrayView octets, qsizetype at)
{
    if (at < 0 || at + 2 > octets.size())
        return 0;
    return quint8(octets[at]) | quint8(octets[at + 1]) << 8;
}

QString deuxChiffres(int valeur)
{
    return QStringLiteral("%1").arg(valeur, 2, 10, QChar(u'0'));
}

// Example: bytes holding 78 56 34 12 give "12345678". present tells whether all four bytes
// existed.
QString hexOctets(QByteArrayView octets, qsizetype from, bool *present = nullptr)
{
    // Bytes from+3 down to from, two capital digits each.
    if (present)
        *present = from >= 0 && from + 4 <= octets.size();
    if (from < 0 || from + 4 > octets.size())
        return {};
    QString texte;
    for (int i = 3; i >= 0; --i)
        texte += QStringLiteral("%1").arg(quint8(octets[from + i]), 2, 16, QChar(u'0')).toUpper();
    return texte;
}

// Day number of a date: days since 30 December 1899.
qint64 numeroJour(const QDate &date)
{
    // Computed once; 1 January 2000, for example, gives 36526.
    static const qint64 origine = QDate(1899, 12, 30).toJulianDay();
    return date.toJulianDay() - origine;
}

struct Champs {
    int minutes, heures, jour, mois, annee, type;
};

// Splits the word by the layout in the header; the type is the top five bits, so it needs no mask.
Champs champs(quint32 mot)
{
    return { int(mot & 0x3F), int((mot >> 6) & 0x1F), int((mot >> 11) & 0x1F), int((mot >> 16) & 0x0F),
        int((mot >> 20) & 0x7F), int(mot >> 27) };
}
} // namespace

BornesAnneau BornesCarte(QByteArrayView entete)
{
    // Example: a first-record pointer of 48848 gives premier 800. A pointer below its base, or a
    // header too short (read as 0), gives a negative offset; a negative premier makes DecodeAnneau
    // return no record.
    return { lit16(entete, CartePremier) - CarteDebut, lit16(entete, CarteMarqueFin) - CarteBaseMarqueFin };
}

BornesAnneau BornesTerminal()
{
    // The whole 3200-byte area with the end mark at its very end, so reading starts at 0 and stops
    // at the area's end without wrapping.
    return { 0, TerminalTaille };
}

bool AnneauVide(const BornesAnneau &bornes)
{
    // Example: {0, 0} and {0, -4} are empty; {0, 8} and {800, 0} are not.
    return bornes.premier >= bornes.fin && bornes.premier == 0;
}

RecordEvenement LitRecord(QByteArrayView octets)
{
    return { lit32(octets, 0), lit32(octets, 4) };
}

QByteArray EcritRecord(const RecordEvenement &record)
{
    // The same little-endian layout LitRecord reads, so LitRecord(EcritRecord(r)) gives r back.
    QByteArray octets(TailleRecord, '\0');
    for (int i = 0; i < 4; ++i) {
        octets[i] = char((record.serie >> (8 * i)) & 0xFF);
        octets[4 + i] = char((record.mot >> (8 * i)) & 0xFF);
    }
    return octets;
}

quint32 MotEvenement(int jour, int mois, int annee, int heures, int minutes, int type)
{
    // Each value is cut to its field width first so it cannot spill into the next field; minutes
    // 64, for example, become 0.
    return (quint32(minutes) & 0x3F) | (quint32(heures) & 0x1F) << 6 | (quint32(jour) & 0x1F) << 11
        | (quint32(mois) & 0x0F) << 16 | (quint32(annee) & 0x7F) << 20 | (quint32(type) & 0x1F) << 27;
}

QString TexteDate(quint32 mot)
{
    const Champs c = champs(mot);
    // Fields can hold more than they may: hours up to 31, minutes up to 63, years up to 127, day
    // or month 0. Each of these gives an empty text.
    if (c.annee > 99 || c.heures > 23 || c.minutes > 59 || !QDate::isValid(2000 + c.annee, c.mois, c.jour))
        return {};
    return deuxChiffres(c.jour) + u'/' + deuxChiffres(c.mois) + u'/' + deuxChiffres(c.annee) + u' '
        + deuxChiffres(c.heures) + u':' + deuxChiffres(c.minutes);
}

int TypeEvenement(quint32 mot)
{
    return champs(mot).type;
}

qint64 NumeroTri(const QString &date)
{
    // "dd/mm/yy hh:mm"
    if (date.size() != 14 || date[2] != u'/' || date[5] != u'/' || date[8] != u' ' || date[11] != u':')
        return 0;
    // Any part that is not a number gives 0, as a wrong layout does.
    bool ok[5] = {};
    const int jour = date.mid(0, 2).toInt(&ok[0]);
    const int mois = date.mid(3, 2).toInt(&ok[1]);
    const int annee = date.mid(6, 2).toInt(&ok[2]);
    const int heures = date.mid(9, 2).toInt(&ok[3]);
    const int minutes = date.mid(12, 2).toInt(&ok[4]);
    for (bool b : ok)
        if (!b)
            return 0;
    const QDate jourDate(2000 + annee, mois, jour);
    if (!jourDate.isValid())
        return 0;
    // Example: "01/01/00 00:05" gives 36526 × 10000 + 5 = 365260005. Hours × 100 + minutes stays
    // below 10000, so the numbers sort in time order.
    return numeroJour(jourDate) * 10000 + heures * 100 + minutes;
}

QList<RecordEvenement> DecodeAnneau(QByteArrayView zone, const BornesAnneau &bornes)
{
    QList<RecordEvenement> records;
    // Trailing bytes that do not make a whole record are ignored: 16003 bytes are read as 16000.
    const qsizetype taille = zone.size() - zone.size() % TailleRecord;
    // A negative first record, or one without a whole record after it, gives an empty list.
    if (taille <= 0 || bornes.premier < 0 || bornes.premier + TailleRecord > taille)
        return records;
    // A first record at or after the end mark: the end mark counts only once
    // the offset has wrapped to the start of the area.
    bool marqueComptee = bornes.premier < bornes.fin;
    qsizetype offset = bornes.premier;
    // A ring is read at most once round, whatever its pointers say.
    for (qsizetype lus = 0; lus < taille / TailleRecord; ++lus) {
        const RecordEvenement record = LitRecord(zone.sliced(offset, TailleRecord));
        if (record.serie == FinRecords)
            break;
        // A record with an invalid date is skipped, but it still counts toward the one turn and
        // may still hold the end mark.
        if (!TexteDate(record.mot).isEmpty())
            records.append(record);
        // Example: premier 800 and fin 1604 list the records at 800 to 1600, 101 of them, since
        // 1600 ≤ 1604 < 1608.
        const qsizetype debut = offset;
        offset += TailleRecord;
        // The record that holds the end mark is the newest one.
        if (marqueComptee && debut <= bornes.fin && bornes.fin < offset)
            break;
        // A first pointer off the record grid (a damaged header) leaves less
        // than a record before the area's end: that is its end too.
        if (offset + TailleRecord <= taille)
            continue;
        // End of the area: an end mark on it (the terminal's) ends the list;
        // otherwise the ring goes on at its start, unless its end mark lies
        // before the area.
        if (marqueComptee ? bornes.fin <= offset : bornes.fin < 0)
            break;
        // Example: premier 15000 and fin 400 in 16000 bytes read 15000 to 15992, then 0 to 400
        // after this wrap.
        marqueComptee = true;
        offset = 0;
    }
    return records;
}

QString TexteAucuneCle()
{
    return QLatin1Char(' ') + LitTexte(QStringLiteral("P0027"), QStringLiteral("Aucun"), QStringLiteral("<Aucun>"));
}

QString TexteCle(const QString &serie)
{
    // Checked first, so eight zeros never become "Vigik 0x0000"; "0000AB12", for example, gives
    // "Vigik 0xAB12".
    if (serie == QLatin1String("00000000"))
        return TexteAucuneCle();
    if (serie.size() == 8 && serie.startsWith(QLatin1String("0000")))
        return QStringLiteral("Vigik 0x") + serie.mid(4);
    return serie;
}

QString TexteEvenement(int type)
{
    // Type 7 looks up the key "Evt007". With an empty default, a missing text goes to the message
    // below.
    const QString texte = LitTexte(QStringLiteral("Evt"), QStringLiteral("Evt%1").arg(type, 3, 10, QChar(u'0')), {});
    if (!texte.isEmpty())
        return texte;
    return QStringLiteral("Evènement n°%1 inconnu du logiciel").arg(type);
}

QList<Evenement> ListeEvenements(const QList<RecordEvenement> &records)
{
    QList<Evenement> liste;
    liste.reserve(records.size());
    // A cache by type, so LitTexte runs once per distinct type rather than once per record.
    QHash<int, QString> textes;
    for (const RecordEvenement &record : records) {
        Evenement e;
        e.cle = TexteCle(TexteSerie(record.serie));
        e.date = TexteDate(record.mot);
        e.type = TypeEvenement(record.mot);
        auto it = textes.find(e.type);
        if (it == textes.end())
            it = textes.insert(e.type, TexteEvenement(e.type));
        e.texte = it.value();
        e.tri = NumeroTri(e.date);
        liste.append(std::move(e));
    }
    return liste;
}

QString SerieCarte(QByteArrayView entete)
{
    return hexOctets(entete, CarteSerie);
}

QString SerieTerminal(QByteArrayView memoire)
{
    return hexOctets(memoire, TerminalSerie);
}

bool CentraleNeuve(const QString &serie)
{
    return serie.isEmpty() || serie == QLatin1String("00000000");
}

bool CentraleNeuveCarte(QByteArrayView entete)
{
    // The first two bytes must be 55 AA; a shorter or unsigned header counts as a new unit before
    // any serial is read.
    if (entete.size() < 2 || quint8(entete[0]) != 0x55 || quint8(entete[1]) != 0xAA)
        return true;
    return CentraleNeuve(SerieCarte(entete));
}

bool EstCentralePro(const QString &serie)
{
    // An empty serial is not pro.
    return serie.endsWith(u'2');
}

CentraleTrouvee TrouveCentrale(const Residences &residences, const QString &serie)
{
    // Residences and units are counted from 1 and the first exact GetNumCanon match wins; no match
    // leaves both pointers null.
    for (qint32 r = 1; r <= residences.Count(); ++r) {
        const CResidence *residence = residences.Item(r);
        for (qint32 c = 1; c <= residence->Get_QteCentrales(); ++c) {
            const CCentrale *centrale = residence->GetCentrale(c);
            if (centrale && centrale->GetNumCanon() == serie)
                return { residence, centrale };
        }
    }
    return {};
}

CleTrouvee TrouveCle(const CCentrale &centrale, const QString &serie)
{
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        // A null apartment or key is skipped; no match leaves both pointers null.
        for (qint32 k = 1; appart && k <= appart->GetNbCle(); ++k) {
            const CCle *cle = appart->GetCle(k);
            if (cle && cle->GetSerie() == serie)
                return { appart, cle };
        }
    }
    return {};
}
