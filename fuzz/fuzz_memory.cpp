// Any bytes as a firmware image, an autonomous unit's memory image or a
// backup card's sector: the version, key and record readers, the key
// table's text lines, a key written back and read again, and the backup
// card's text file.
#include "transfer/LectureSauvegarde.h"
#include "update/CentraleDirecte.h"
#include "update/ImageMemoire.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, 200000)));
    (void)VersionImage(image);
    (void)ImageFirmwareComplete(image);

    QByteArray copie = image;
    for (int k = 0; k <= MaxClesVirdel + 1; ++k) {
        CleVirdel cle;
        if (!LitCleVirdel(image, k, cle))
            continue;
        // A key read writes back to the same bytes but the week's unused bit 7.
        if (!EcritCleVirdel(copie, k, cle))
            std::abort();
        CleVirdel relue;
        if (!LitCleVirdel(copie, k, relue) || relue.serie != cle.serie || relue.portes != cle.portes
            || relue.semaine != cle.semaine || relue.plages != cle.plages)
            std::abort();
    }
    for (int i = 0; i <= MaxFichesVirdel + 1; ++i) {
        FicheVirdel fiche;
        (void)LitFicheVirdel(image, i, fiche);
    }
    (void)LignesClesVirdel(image);
    (void)TexteSauvegarde(LitContenuSauvegarde(image));
    return 0;
}
