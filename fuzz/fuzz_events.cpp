// Any ring bytes and ring pointers into the event decoding: the records
// read must stay within the ring and hold valid dates; a card dump built
// around the same bytes goes through the identification as well.
#include "events/Evenements.h"
#include "events/LectureEvenements.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    // Bytes 0 – 3: the two header pointers as a card stores them.
    BornesAnneau bornes;
    bornes.premier = (bytes[0] | bytes[1] << 8) - ZoneEvenements::CarteDebut;
    bornes.fin = (bytes[2] | bytes[3] << 8) - ZoneEvenements::CarteBaseMarqueFin;
    const QByteArray zone = data.mid(4);
    const QList<RecordEvenement> records = DecodeAnneau(zone, bornes);
    if (records.size() > zone.size() / ZoneEvenements::TailleRecord)
        std::abort();
    for (const Evenement &e : ListeEvenements(records))
        if (e.date.isEmpty() || e.tri <= 0 || e.type < 0 || e.type > 31)
            std::abort();

    QByteArray carte(ZoneEvenements::CarteFin, char(0xFF));
    carte.replace(0, qMin<qsizetype>(data.size(), 264), data.left(264));
    carte.replace(ZoneEvenements::CarteDebut, qMin<qsizetype>(zone.size(), ZoneEvenements::CarteTaille),
        zone.left(ZoneEvenements::CarteTaille));
    LitEvenementsDump(carte);
    return 0;
}
