// Backup-card readers: any bytes as a sector image (key and record slots
// read with every codec, slot numbers taken from the input), the slot
// search, and the sector file reader.
#include "update/ImageCarte.h"
#include "update/MiseAJourCarte.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int slot = data[0] | (data[1] << 8);
    const int base = data[2] % 64;
    const QByteArray image(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    for (int s : { slot, 1, 2, 1500, 0, -1 }) {
        (void)LitCle(image, base, s);
        (void)LitCleBoite(image, base, s);
        (void)LitFiche(image, base, s);
        (void)LitFicheRTC(image, base, s);
    }
    (void)DecodeTelephone(image.left(6));
    if (image.size() >= ImageCarte::OffsetCles) {
        (void)CherchePlaceCle(image, QString::fromLatin1(image.left(8)));
        QByteArray copie = image;
        BlanchitTables(copie, FamilleImage::Platine);
    }
    QByteArray secteur;
    (void)LitSecteurFichier(image, secteur);
    return 0;
}
