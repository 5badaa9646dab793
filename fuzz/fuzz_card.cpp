// Backup-card readers: any bytes as a sector image (key and record slots
// read with every codec, slot numbers taken from the input), the slot
// search, and the sector file reader. Every key and record read is written
// into a blank image with the same codec and must read back the same.
#include "update/ImageCarte.h"
#include "update/MiseAJourCarte.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {
bool memes(const EnregistrementCle &a, const EnregistrementCle &b)
{
    return a.serie == b.serie && a.portes == b.portes && a.semaine == b.semaine && a.debut == b.debut && a.fin == b.fin
        && a.boite == b.boite;
}

bool memes(const EnregistrementFiche &a, const EnregistrementFiche &b)
{
    return a.combine == b.combine && a.telephone == b.telephone && a.appel == b.appel && a.nom == b.nom && a.id == b.id
        && a.groupe == b.groupe;
}

// What was read, written into slot 2 of a blank image and read back: bytes
// from outside may decode to values the writer puts in their card form (a
// field out of its range), so the record of that first image is the one an
// image built from it must give back unchanged.
template <typename Enregistrement>
void relu(const std::optional<Enregistrement> &lu, void (*ecrit)(QByteArray &, int, int, const Enregistrement &),
    std::optional<Enregistrement> (*lit)(const QByteArray &, int, int))
{
    if (!lu)
        return;
    QByteArray image(3 * ImageCarte::TailleFicheRTC, char(0xFF));
    ecrit(image, 0, 2, *lu);
    const std::optional<Enregistrement> carte = lit(image, 0, 2);
    if (!carte)
        std::abort();
    QByteArray construite(3 * ImageCarte::TailleFicheRTC, char(0xFF));
    ecrit(construite, 0, 2, *carte);
    const std::optional<Enregistrement> relu = lit(construite, 0, 2);
    if (!relu || !memes(*carte, *relu))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int slot = data[0] | (data[1] << 8);
    const int base = data[2] % 64;
    const QByteArray image(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    for (int s : { slot, 1, 2, 1500, 0, -1 }) {
        relu(LitCle(image, base, s), EcritCle, LitCle);
        relu(LitCleBoite(image, base, s), EcritCleBoite, LitCleBoite);
        relu(LitFiche(image, base, s), EcritFiche, LitFiche);
        relu(LitFicheRTC(image, base, s), EcritFicheRTC, LitFicheRTC);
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
