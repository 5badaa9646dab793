// Event ring benchmark: a full backup-card ring (2000 records, wrapped)
// decoded into the viewer's list (key and date texts, event texts, sort
// numbers) against the floor: the same 16000 bytes cut into records and
// their fields taken, without texts. Prints the times and their ratio.
//
//   events_decode_bench [--runs N]
#include "events/Evenements.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Writes every record slot of the zone, record i going to slot (premier + i) modulo places, so the
// ring wraps past its end. With the 2000 places of the header, record 766 lands in slot 0 and the
// last one in slot 1233.
QByteArray anneauPlein(BornesAnneau &bornes)
{
    using namespace ZoneEvenements;
    QByteArray zone(CarteTaille, char(0xFF));
    const int places = CarteTaille / TailleRecord;
    const int premier = 1234;
    for (int i = 0; i < places; ++i) {
        const int jour = i / 48 % 28 + 1, mois = i / (48 * 28) % 12 + 1;
        // Serials vary: zero on every 17th record, otherwise a distinct one on every 13th,
        // otherwise one of 40 repeating values.
        const quint32 serie = i % 17 == 0 ? 0u : i % 13 == 0 ? quint32(0x1000 + i) : quint32(0x5A3C0000u + i % 40);
        zone.replace(((premier + i) % places) * TailleRecord, TailleRecord,
            EcritRecord({ serie, MotEvenement(jour, mois, 24, i % 24, i % 60, i % 12) }));
    }
    bornes = { premier * TailleRecord, premier * TailleRecord };
    return zone;
}

// Returns the fastest run, not the median, so one slow run cannot raise the figure. main keeps
// runs at least 1, which the min_element dereference needs.
template <typename F> double meilleur(int runs, F &&f)
{
    std::vector<double> temps;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        temps.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(temps.begin(), temps.end());
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 30;
    // Only "--runs" followed by a value is read; a value below 1 becomes 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, atoi(argv[i + 1]));
    BornesAnneau bornes;
    const QByteArray zone = anneauPlein(bornes);

    // Both loops feed puits so their work has an observed result; only its low bit is printed.
    qint64 puits = 0;
    const double plancher = meilleur(runs, [&] {
        // Steps by whole records only; a trailing partial record would be skipped.
        for (int o = 0; o + ZoneEvenements::TailleRecord <= zone.size(); o += ZoneEvenements::TailleRecord) {
            const RecordEvenement r = LitRecord(QByteArrayView(zone).sliced(o, ZoneEvenements::TailleRecord));
            puits += qint64(r.serie ^ (r.mot >> 11));
        }
    });
    qsizetype nombre = 0;
    const double decodage = meilleur(runs, [&] {
        const QList<Evenement> liste = ListeEvenements(DecodeAnneau(zone, bornes));
        nombre = liste.size();
        puits += liste.isEmpty() ? 0 : liste.last().tri;
    });
    std::printf(
        "events: %lld records (sink %lld)\n", static_cast<long long>(nombre), static_cast<long long>(puits & 1));
    std::printf("floor (cut the records):      %8.3f ms\n", plancher);
    std::printf("decode into the viewer's list: %8.3f ms  (%.1f x floor)\n", decodage, decodage / plancher);
    // Exit status 0 only when the decoded list holds exactly 2000 events.
    return nombre == 2000 ? 0 : 1;
}
