/*
 * Builds and reads the backup-card image of a mini unit: each key or intercom record goes to and
 * from its fixed-size slot through field codings (serial, numbers, telephone nibbles, packed
 * names). The internal construit function chains these steps over a working copy of the sector
 * image: it blanks the tables, inserts the sorted keys in ascending serial order, writes the
 * grouped records, then the settings block, the marker and, for the telephone family, the
 * identifier and journal stamp. The public GenereImage variants check the family and pick the
 * identifier. The header helpers prepare and classify the 132-byte card header.
 */
#include "ImageCarte.h"

#include "model/CCentrale.h"
#include "model/FormesTexte.h"
#include "programmer/BadgeAccess.h"
#include "programmer/Crc8.h"
#include "programmer/PackNom.h"
#include "startup/Textes.h"

#include <algorithm>

using namespace ImageCarte;

namespace {
// Twelve underscores: the name and identifier that FicheLibre packs into a free record.
const QString Soulignes(12, u'_');

// Offset of a slot, or -1 when the slot lies outside the image.
int offsetSlot(const QByteArray &image, int base, int slot, int taille)
{
    // The slot cap and the 64-bit product keep the offset from overflowing int. For example, base
    // 18760, slot 1500 and size 18 give 45742, and 45742 + 18 = 45760 fits a 45937-byte image.
    if (base < 0 || slot < 1 || slot > 100000)
        return -1;
    // Slots count from 1, so slot 1 starts at base.
    const qint64 at = qint64(base) + qint64(taille) * (slot - 1);
    return at + taille <= image.size() ? int(at) : -1;
}

// Replaces exactly as many bytes as it writes, so the image keeps its size. Callers pass an offset
// already checked by offsetSlot or a fixed one inside the image.
void pose(QByteArray &image, int at, const QByteArray &octets)
{
    image.replace(at, octets.size(), octets);
}

// Hours and minutes of an "hh:mm" text.
quint8 valeurHeure(QStringView texte)
{
    // Parses a two-character piece, not the whole "hh:mm". A non-number gives 0 and values are
    // clamped to 0 – 255.
    bool ok = false;
    const int valeur = texte.toString().trimmed().toInt(&ok);
    return quint8(ok ? qBound(0, valeur, 255) : 0);
}

QString texteHeure(quint8 heure, quint8 minute)
{
    return QStringLiteral("%1:%2").arg(heure, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

QByteArray cleCodee(const EnregistrementCle &cle, quint8 octet4)
{
    // Slot layout: bytes 0 – 3 serial, 4 doors (or door and box), 5 week bits, 6 – 17 three ranges
    // of start hour, start minute, end hour, end minute.
    QByteArray octets = CodeSerie(cle.serie);
    octets.append(char(octet4));
    octets.append(char(BitsSemaine(cle.semaine) & 0x7F));
    // Range bytes start at 255. When the first start is a full "hh:mm", every other range byte is
    // first set to 0, so a later field that is not 5 characters is written as 00:00 rather than
    // 255.
    QByteArray plages(12, char(0xFF));
    if (cle.debut[0].size() == 5) {
        plages[0] = char(valeurHeure(QStringView(cle.debut[0]).left(2)));
        plages[1] = char(valeurHeure(QStringView(cle.debut[0]).mid(3, 2)));
        for (int i = 2; i < 12; ++i)
            plages[i] = 0;
    }
    // Order of the remaining five fields in the slot, which fills bytes 8 – 17 two at a time.
    const QString *textes[] = { &cle.fin[0], &cle.debut[1], &cle.fin[1], &cle.debut[2], &cle.fin[2] };
    for (int i = 0; i < 5; ++i) {
        if (textes[i]->size() != 5)
            continue;
        plages[2 + 2 * i] = char(valeurHeure(QStringView(*textes[i]).left(2)));
        plages[3 + 2 * i] = char(valeurHeure(QStringView(*textes[i]).mid(3, 2)));
    }
    return octets + plages;
}

EnregistrementCle cleDecodee(const QByteArray &octets)
{
    EnregistrementCle cle;
    cle.serie = DecodeSerie(octets.left(4));
    // Bits 0 – 3 of byte 4 are doors 1 – 4; the letter-box reader reinterprets this byte
    // afterwards.
    const quint8 portes = quint8(octets[4]);
    for (int i = 0; i < 4; ++i)
        cle.portes[size_t(i)] = (portes >> i) & 1;
    // The top bit of the week byte is masked off both when writing and when reading.
    cle.semaine = TexteSemaine(quint8(quint8(octets[5]) & 0x7F));
    for (int n = 0; n < 3; ++n) {
        const int at = 6 + 4 * n;
        cle.debut[size_t(n)] = texteHeure(quint8(octets[at]), quint8(octets[at + 1]));
        cle.fin[size_t(n)] = texteHeure(quint8(octets[at + 2]), quint8(octets[at + 3]));
    }
    return cle;
}

QByteArray nomCode(int groupe, const QString &nom, const QString &id)
{
    // Accents are removed and the text is upper-cased and cut to 12 characters before packing;
    // only the low two bits of the group are kept.
    return PackNom12(groupe & 3, OteAccents(nom).toUpper().left(12), OteAccents(id).toUpper().left(12));
}

// The slot's serial as a number (slots hold 8 base-16 digits).
quint32 serieSlot(const QByteArray &image, int at)
{
    // Little-endian 32-bit value of the slot's first four bytes; a free slot reads 0xFFFFFFFF.
    return quint32(quint8(image[at])) | quint32(quint8(image[at + 1])) << 8 | quint32(quint8(image[at + 2])) << 16
        | quint32(quint8(image[at + 3])) << 24;
}

// All four serial bytes at 255, as CleLibre writes them.
constexpr quint32 SerieLibre = 0xFFFFFFFFu;

bool estHexa(const QString &texte)
{
    // Only upper-case digits count, so callers upper-case and pad to 8 characters first.
    return texte.size() == 8 && std::all_of(texte.begin(), texte.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    });
}

// Counts every non-free slot in the table, not only a leading run. construit keeps used slots
// contiguous from slot 1.
int utilisees(const QByteArray &image)
{
    int n = 0;
    for (int slot = 1; slot <= NbEmplacementsCles; ++slot) {
        const int at = offsetSlot(image, OffsetCles, slot, TailleCle);
        if (at >= 0 && serieSlot(image, at) != SerieLibre)
            ++n;
    }
    return n;
}

ImageConstruite construit(const CCentrale &centrale, QByteArray &image, std::optional<quint16> id)
{
    ImageConstruite resultat;
    const FamilleImage famille = FamillePourCode(centrale.GetCentrale());
    if (famille == FamilleImage::Aucune)
        return resultat;

    // Works on a copy so the caller's image is untouched when the key table fills up.
    QByteArray travail = image;
    if (travail.size() < TailleImage)
        travail = travail.leftJustified(TailleImage, '\0');
    // Blanking first turns every slot free, so CherchePlaceCle finds each key's place among the
    // keys written so far in this build.
    BlanchitTables(travail, famille);

    for (const CleTriee &triee : TrieCles(centrale)) {
        const QString serie = triee.cle->GetSerie();
        if (serie.isEmpty())
            continue;
        const PlaceCle place = CherchePlaceCle(travail, serie);
        if (place.slot == 0) {
            resultat.resultat = ResultatImage::TablePleine;
            return resultat;
        }
        // Opening a slot: from slot 1499 down to the target, each used slot is copied one slot up.
        // Going top-down copies every slot before it is overwritten.
        if (!place.reutilise) {
            // Slot 1500 is only a destination here; a key already in it is overwritten by the copy
            // from slot 1499.
            for (int slot = NbEmplacementsCles - 1; slot >= place.slot; --slot) {
                const int at = OffsetCles + TailleCle * (slot - 1);
                if (serieSlot(travail, at) != SerieLibre)
                    travail.replace(at + TailleCle, TailleCle, travail.mid(at, TailleCle));
            }
        }
        EnregistrementCle cle;
        cle.serie = serie;
        for (int n = 1; n <= 4; ++n)
            cle.portes[size_t(n - 1)] = triee.cle->GetBoolporte(n);
        cle.semaine = triee.cle->GetSemaine();
        for (int n = 1; n <= 3; ++n) {
            const QString plage = triee.cle->GetPlageHoraire(n);
            cle.debut[size_t(n - 1)] = DebutPlage(plage).toString();
            cle.fin[size_t(n - 1)] = FinPlage(plage).toString();
        }
        // Keys with an equal serial reuse the same slot. The one written last stays, which after
        // TrieCles is the earlier key in apartment order.
        cle.boite = triee.boite;
        if (famille == FamilleImage::Boite)
            EcritCleBoite(travail, OffsetCles, place.slot, cle);
        else
            EcritCle(travail, OffsetCles, place.slot, cle);
    }
    resultat.nbCles = utilisees(travail);

    if (famille != FamilleImage::Boite) {
        const int capacite = famille == FamilleImage::RTC ? NbEmplacementsFichesRTC : NbEmplacementsFiches;
        // One counter runs across the four groups in order 0 – 3. Once it reaches capacity, the
        // remaining records are only counted as ignored.
        int slot = 0;
        for (const auto &liste : TrieFiches(centrale)) {
            for (const EnregistrementFiche &fiche : liste) {
                if (slot == capacite) {
                    ++resultat.fichesIgnorees;
                    continue;
                }
                ++slot;
                if (famille == FamilleImage::RTC)
                    EcritFicheRTC(travail, OffsetFiches, slot, fiche);
                else
                    EcritFiche(travail, OffsetFiches, slot, fiche);
            }
        }
        resultat.nbFiches = slot;
    }

    // Settings and marker follow the tables; for the letter-box family the record table is never
    // touched.
    EcritReglages(travail, famille, centrale.GetNbBoite(), centrale.GetNbTableaux());
    EcritMarqueur(travail);
    if (famille == FamilleImage::RTC) {
        // 1 when no identifier is given; stored little-endian in two bytes.
        const quint16 ident = id.value_or(1);
        travail[OffsetIdentifiant] = char(ident & 0xFF);
        travail[OffsetIdentifiant + 1] = char(ident >> 8);
        // The CRCs are taken from the finished tables, so this must come after the keys and
        // records are written.
        resultat.tampon = CalculeTampon(travail, ident, resultat.nbCles, resultat.nbFiches);
    }
    image = travail;
    resultat.resultat = ResultatImage::Ok;
    return resultat;
}
} // namespace

FamilleImage FamillePourCode(int code)
{
    switch (code) {
    case CodeProSeul:
    case CodeProPlatine:
        return FamilleImage::Platine;
    case CodeProRTC:
        return FamilleImage::RTC;
    case CodeBoite:
        return FamilleImage::Boite;
    default:
        return FamilleImage::Aucune;
    }
}

QByteArray CodeSerie(const QString &serie)
{
    // Normalized to 8 upper-case characters, padded with leading zeros ("1a2b" becomes
    // "00001A2B"), before SerialWire.
    return SerialWire(serie.trimmed().toUpper().rightJustified(8, u'0'));
}

QString DecodeSerie(const QByteArray &octets)
{
    if (octets.size() < 4)
        return {};
    // Reverses the slot's little-endian bytes before TexteSerie; only the first four bytes are
    // used.
    const char ordre[] = { octets[3], octets[2], octets[1], octets[0] };
    return TexteSerie(QByteArrayView(ordre, 4));
}

QByteArray CodeNumero(const QString &texte)
{
    bool ok = false;
    const int valeur = texte.trimmed().toInt(&ok);
    QByteArray octets(2, char(0xFF));
    // For example, "1234" (0x04D2) gives 0xD2 0x04; an empty, non-numeric or out-of-range text
    // gives 255 255.
    if (ok && valeur >= 0 && valeur <= 9999) {
        octets[0] = char(valeur & 0xFF);
        octets[1] = char(valeur >> 8);
    }
    return octets;
}

QString DecodeNumero(quint8 bas, quint8 haut)
{
    const int valeur = bas | (haut << 8);
    // For example, 0x2A 0x00 gives "0042"; 255 255 (65535) gives "FFFF".
    return valeur > 9999 ? QStringLiteral("FFFF") : QStringLiteral("%1").arg(valeur, 4, 10, QChar(u'0'));
}

QByteArray CodeTelephone(const QString &numero)
{
    // A short number is padded with 'D' so indexes 0 – 11 exist. For example, "0612" becomes 0x06
    // 0x12 0xDD 0xDD 0xDD 0xDD. Any other character, letters included, also codes as 0xD.
    const QString texte = numero.size() < 12 ? numero.leftJustified(13, u'D') : numero;
    QByteArray octets(6, '\0');
    for (int i = 0; i < 12; ++i) {
        const QChar c = texte[i];
        quint8 nibble = 0xD;
        if (c >= u'0' && c <= u'9')
            nibble = quint8(c.unicode() - u'0');
        else if (c == u'-' || c == u' ')
            nibble = 0xA;
        else if (c == u'#')
            nibble = 0xE;
        else if (c == u'*')
            nibble = 0xF;
        if (i % 2 == 0)
            octets[i / 2] = char(nibble << 4);
        else
            octets[i / 2] = char(quint8(octets[i / 2]) | nibble);
    }
    return octets;
}

QString DecodeTelephone(const QByteArray &octets)
{
    QString texte;
    // Stops early on fewer than 6 bytes. 0xD nibbles are dropped wherever they are, and 0xB and
    // 0xC come out as "B" and "C".
    for (int i = 0; i < 12 && i / 2 < octets.size(); ++i) {
        const quint8 octet = quint8(octets[i / 2]);
        const quint8 nibble = i % 2 == 0 ? octet >> 4 : octet & 0x0F;
        switch (nibble) {
        case 0xA:
            texte += u'-';
            break;
        case 0xD:
            break;
        case 0xE:
            texte += u'#';
            break;
        case 0xF:
            texte += u'*';
            break;
        default:
            texte += QString::number(nibble, 16).toUpper();
            break;
        }
    }
    return texte;
}

void EcritCle(QByteArray &image, int base, int slot, const EnregistrementCle &cle)
{
    const int at = offsetSlot(image, base, slot, TailleCle);
    if (at < 0)
        return;
    quint8 portes = 0;
    for (int i = 0; i < 4; ++i)
        portes |= quint8(cle.portes[size_t(i)] ? 1 << i : 0);
    pose(image, at, cleCodee(cle, portes));
}

std::optional<EnregistrementCle> LitCle(const QByteArray &image, int base, int slot)
{
    const int at = offsetSlot(image, base, slot, TailleCle);
    if (at < 0)
        return std::nullopt;
    return cleDecodee(image.mid(at, TailleCle));
}

void EcritCleBoite(QByteArray &image, int base, int slot, const EnregistrementCle &cle)
{
    const int at = offsetSlot(image, base, slot, TailleCle);
    if (at < 0)
        return;
    // Byte 4 is door flag + 2 × box (box cut to 7 bits). For example, door set and box 5 gives 11.
    pose(image, at, cleCodee(cle, quint8((cle.portes[0] ? 1 : 0) + 2 * (cle.boite & 0x7F))));
}

std::optional<EnregistrementCle> LitCleBoite(const QByteArray &image, int base, int slot)
{
    const int at = offsetSlot(image, base, slot, TailleCle);
    if (at < 0)
        return std::nullopt;
    const QByteArray octets = image.mid(at, TailleCle);
    EnregistrementCle cle = cleDecodee(octets);
    const quint8 octet4 = quint8(octets[4]);
    cle.portes = { bool(octet4 & 1), false, false, false };
    // Undoes the packing: (11 − 1) / 2 = 5. Doors 2 – 4 always read false.
    cle.boite = (octet4 - (octet4 & 1)) / 2;
    return cle;
}

void EcritFiche(QByteArray &image, int base, int slot, const EnregistrementFiche &fiche)
{
    const int at = offsetSlot(image, base, slot, TailleFiche);
    if (at < 0)
        return;
    // 2 bytes handset, 2 bytes call number, then the 20-byte packed name that LitFiche reads back
    // from byte 4: 24 bytes.
    pose(image, at, CodeNumero(fiche.combine) + CodeNumero(fiche.appel) + nomCode(fiche.groupe, fiche.nom, fiche.id));
}

std::optional<EnregistrementFiche> LitFiche(const QByteArray &image, int base, int slot)
{
    const int at = offsetSlot(image, base, slot, TailleFiche);
    if (at < 0)
        return std::nullopt;
    const QByteArray octets = image.mid(at, TailleFiche);
    EnregistrementFiche fiche;
    fiche.combine = DecodeNumero(quint8(octets[0]), quint8(octets[1]));
    fiche.appel = DecodeNumero(quint8(octets[2]), quint8(octets[3]));
    const Nom12 nom = UnpackNom12(octets.mid(4, 20));
    fiche.nom = nom.name;
    fiche.id = nom.identifier;
    fiche.groupe = nom.group;
    return fiche;
}

void EcritFicheRTC(QByteArray &image, int base, int slot, const EnregistrementFiche &fiche)
{
    const int at = offsetSlot(image, base, slot, TailleFicheRTC);
    if (at < 0)
        return;
    // The handset number goes in binary at bytes 28 – 29, after call number (2), telephone (6) and
    // name (20): 30 bytes.
    const int valeur = NumeroCombineRTC(fiche.combine);
    const char combine[] = { char(valeur & 0xFF), char(valeur >> 8) };
    pose(image, at,
        CodeNumero(fiche.appel) + CodeTelephone(fiche.telephone) + nomCode(fiche.groupe, fiche.nom, fiche.id)
            + QByteArray(combine, 2));
}

std::optional<EnregistrementFiche> LitFicheRTC(const QByteArray &image, int base, int slot)
{
    const int at = offsetSlot(image, base, slot, TailleFicheRTC);
    if (at < 0)
        return std::nullopt;
    const QByteArray octets = image.mid(at, TailleFicheRTC);
    EnregistrementFiche fiche;
    fiche.appel = DecodeNumero(quint8(octets[0]), quint8(octets[1]));
    fiche.telephone = DecodeTelephone(octets.mid(2, 6));
    const Nom12 nom = UnpackNom12(octets.mid(8, 20));
    fiche.nom = nom.name;
    fiche.id = nom.identifier;
    fiche.groupe = nom.group;
    // Only the low byte (28) is read back, as three digits: 0x2A reads "042".
    fiche.combine = QStringLiteral("%1").arg(quint8(octets[28]), 3, 10, QChar(u'0'));
    return fiche;
}

int NumeroCombineRTC(const QString &texte)
{
    qsizetype i = 0;
    while (i < texte.size() && texte[i].isSpace())
        ++i;
    int valeur = 0;
    for (; i < texte.size() && texte[i] >= u'0' && texte[i] <= u'9'; ++i)
        valeur = qMin(valeur * 10 + (texte[i].unicode() - u'0'), 0xFFFF);
    return valeur;
}

QByteArray CleLibre(FamilleImage famille)
{
    // Serial and ranges at 255, so serieSlot reads SerieLibre.
    QByteArray octets(TailleCle, char(0xFF));
    // Letter-box family: door flag 1 and every box bit set (box 254 does
    // not fit the seven bits of the byte).
    octets[4] = famille == FamilleImage::Boite ? char(0xFF) : char(0x0F);
    // The week byte's top bit is always clear, matching the mask used by the readers.
    octets[5] = 0x7F;
    return octets;
}

QByteArray FicheLibre(FamilleImage famille)
{
    // Telephone layout: call 255 255, a telephone of twelve 0xD nibbles, the name, then handset
    // 255 then 0, for 30 bytes in all. The panel layout is four 255 bytes and the name, 24 bytes.
    const QByteArray nom = PackNom12(3, Soulignes, Soulignes);
    if (famille == FamilleImage::RTC) {
        QByteArray octets(2, char(0xFF));
        octets += CodeTelephone(QStringLiteral("DDDDDDDDDDDD"));
        octets += nom;
        octets.append(char(0xFF));
        octets.append('\0');
        return octets;
    }
    return QByteArray(4, char(0xFF)) + nom;
}

void EcritReglages(QByteArray &image, FamilleImage famille, int nbBoites, int nbTableaux)
{
    // Returns when the image is shorter than 6648 bytes. Each family writes only its own fixed
    // offsets, so other bytes of the block keep what was read.
    if (image.size() < OffsetReglages + TailleReglages)
        return;
    const QByteArray texte(TexteDefilant);
    auto octets = [&](int at, std::initializer_list<int> valeurs) {
        for (int v : valeurs)
            image[at++] = char(v);
    };
    switch (famille) {
    case FamilleImage::Platine:
        octets(6568, { 253, 2, 60, 255 });
        pose(image, 6572, texte);
        break;
    case FamilleImage::RTC:
        octets(6568, { 21, 60, 60, 17 });
        pose(image, 6572, texte);
        octets(6636, { 0, 64, 0, 128, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 30 });
        break;
    case FamilleImage::Boite:
        // Letter-box block: 12 bytes from 6568, the box and panel counts clamped to a byte, then
        // 56 bytes of 255 up to 6635.
        octets(6568, { 43, 255, 120, 0, 15, 0, 15, 0, 60, 0, qBound(0, nbBoites, 255), qBound(0, nbTableaux, 255) });
        pose(image, 6580, QByteArray(56, char(0xFF)));
        break;
    case FamilleImage::Aucune:
        break;
    }
}

void EcritMarqueur(QByteArray &image)
{
    if (image.size() > OffsetMarqueur)
        image[OffsetMarqueur] = char(Marqueur);
}

void BlanchitTables(QByteArray &image, FamilleImage famille)
{
    const QByteArray cleLibre = CleLibre(famille);
    // Slots already free are left as read; only used slots are overwritten.
    for (int slot = 1; slot <= NbEmplacementsCles; ++slot) {
        const int at = offsetSlot(image, OffsetCles, slot, TailleCle);
        if (at >= 0 && serieSlot(image, at) != SerieLibre)
            pose(image, at, cleLibre);
    }
    const QByteArray ficheLibre = FicheLibre(famille);
    if (famille == FamilleImage::Platine) {
        for (int slot = 1; slot <= NbEmplacementsFiches; ++slot) {
            const int at = offsetSlot(image, OffsetFiches, slot, TailleFiche);
            // A panel record whose handset reads "FFFF" is treated as free and kept.
            if (at >= 0 && DecodeNumero(quint8(image[at]), quint8(image[at + 1])) != QLatin1String("FFFF"))
                pose(image, at, ficheLibre);
        }
    } else if (famille == FamilleImage::RTC) {
        for (int slot = 1; slot <= NbEmplacementsFichesRTC; ++slot) {
            const int at = offsetSlot(image, OffsetFiches, slot, TailleFicheRTC);
            if (at >= 0)
                pose(image, at, ficheLibre);
        }
    }
}

PlaceCle CherchePlaceCle(const QByteArray &image, const QString &serie)
{
    // The target is normalized as CodeSerie does, so "1a2b" is looked for as 0x00001A2B.
    const QString cherchee = serie.trimmed().toUpper().rightJustified(8, u'0');
    // Eight capital base-16 digits compare as text the way their values do.
    const bool numerique = estHexa(cherchee);
    // A non-hex serial falls back to comparing the decoded text of each slot.
    const quint32 valeur = numerique ? cherchee.toUInt(nullptr, 16) : 0;
    for (int slot = 1; slot <= NbEmplacementsCles; ++slot) {
        const int at = offsetSlot(image, OffsetCles, slot, TailleCle);
        // A table that runs past the image returns slot 0, the same as a full one.
        if (at < 0)
            return {};
        int ordre = 0;
        if (numerique) {
            const quint32 lue = serieSlot(image, at);
            ordre = lue < valeur ? -1 : lue == valeur ? 0 : 1;
        } else {
            ordre = DecodeSerie(image.mid(at, 4)).compare(cherchee);
        }
        // Slots with smaller serials are skipped. Free slots read 0xFFFFFFFF, which is at least
        // every value, so a new serial lands at the first free slot after the smaller ones.
        if (ordre < 0)
            continue;
        return { slot, ordre == 0 };
    }
    return {};
}

std::vector<CleTriee> TrieCles(const CCentrale &centrale)
{
    const bool boites = FamillePourCode(centrale.GetCentrale()) == FamilleImage::Boite;
    std::vector<CleTriee> cles;
    // Apartments and their keys are numbered from 1.
    cles.reserve(size_t(centrale.GetNbCle()));
    for (int a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        for (int c = 1; c <= appart->GetNbCle(); ++c)
            cles.push_back({ appart->GetCle(c), boites ? appart->GetNumBoite() : 0 });
    }
    // A new key goes before every equal serial already listed: among equal
    // serials the later key comes first.
    std::reverse(cles.begin(), cles.end());
    // Sorts by the raw serial text, not the normalized form; CherchePlaceCle still places a key by
    // value, shifting others when the two orders differ.
    std::stable_sort(cles.begin(), cles.end(),
        [](const CleTriee &a, const CleTriee &b) { return a.cle->GetSerie() < b.cle->GetSerie(); });
    return cles;
}

ListesFiches TrieFiches(const CCentrale &centrale)
{
    const bool rtc = FamillePourCode(centrale.GetCentrale()) == FamilleImage::RTC;
    ListesFiches listes;
    for (int a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        for (int f = 1; f <= appart->GetNbPlatine(); ++f) {
            const CPlatine *platine = appart->GetPlatine(f);
            const int groupe = platine->GetGroupe();
            // Records whose group is outside 0 – 3 are dropped before any list is filled.
            if (groupe < 0 || groupe > 3)
                continue;
            EnregistrementFiche fiche;
            fiche.combine = appart->GetNumCombine();
            if (rtc)
                fiche.telephone = appart->GetNumTel();
            fiche.appel = platine->GetNumAppel().isEmpty() ? QStringLiteral("0000") : platine->GetNumAppel();
            fiche.nom = platine->GetNom();
            fiche.id = platine->GetId();
            fiche.groupe = groupe;
            listes[size_t(groupe)].push_back(fiche);
        }
    }
    for (auto &liste : listes) {
        // Among equal names and identifiers the later record comes first.
        std::reverse(liste.begin(), liste.end());
        std::stable_sort(liste.begin(), liste.end(), [](const EnregistrementFiche &a, const EnregistrementFiche &b) {
            const int nom = a.nom.compare(b.nom);
            return nom < 0 || (nom == 0 && a.id < b.id);
        });
    }
    return listes;
}

quint16 GenereIDDorvane(const QDateTime &quand)
{
    const QDate date = quand.date();
    const QTime heure = quand.time();
    const qint64 annee = date.year();
    // A zero second would make the divisor 0, so 4 is used instead.
    const qint64 s = heure.second() == 0 ? 4 : heure.second();
    qint64 p = annee * (heure.hour() - heure.minute());
    // Rounds half up: arrondi(7, 2) = (14 + 2) / 4 = 4.
    auto arrondi = [](qint64 n, qint64 d) { return (2 * n + d) / (2 * d); }; // nearest, n >= 0
    if (p > 0)
        p = arrondi(p, s);
    else if (p == 0)
        p = annee * s;
    else
        p = arrondi(-p, s); // with the second 0 the divisor is 4 as well
    // Halving keeps p in range: 100000 becomes 50000.
    while (p > 65534)
        p /= 2;
    qint64 r = qint64(date.month()) * (date.day() + p);
    while (r > 65534)
        r /= 2;
    // Small results are scaled up: 7 gives 36351, 50 gives 13400, 500 gives 8500, 5000 gives
    // 15000.
    if (r < 10)
        r *= 5193;
    else if (r < 100)
        r *= 268;
    else if (r < 1000)
        r *= 17;
    else if (r < 10000)
        r *= 3;
    return quint16(std::clamp<qint64>(r, 1, 65534));
}

TamponJournal CalculeTampon(const QByteArray &image, quint16 id, int nbCles, int nbFiches)
{
    TamponJournal tampon;
    tampon.id = id;
    tampon.nbCles = nbCles;
    tampon.nbFiches = nbFiches;
    // The ranges assume used slots start at slot 1, as construit leaves them; record slots are
    // counted at the telephone family's 30 bytes.
    tampon.crcCles = Crc8Range(image, OffsetCles, qsizetype(nbCles) * TailleCle);
    tampon.crcFiches = Crc8Range(image, OffsetFiches, qsizetype(nbFiches) * TailleFicheRTC);
    return tampon;
}

std::optional<TamponJournal> TamponCentrale(const CCentrale &centrale, quint16 id)
{
    if (FamillePourCode(centrale.GetCentrale()) != FamilleImage::RTC)
        return std::nullopt;
    // From a zeroed image every serial reads 0, so blanking frees every key slot and every
    // telephone record slot; the stamp depends only on the database and id. It is nullopt when the
    // key table is full.
    QByteArray image(TailleImage, '\0');
    const ImageConstruite construite = construit(centrale, image, id);
    return construite.tampon;
}

void StampeJournal(CCentrale &centrale, const TamponJournal &tampon)
{
    CJournal *journal = centrale.GetJournal();
    // A unit without a journal gets one from InitJournal; stamping is skipped only if that also
    // yields none.
    if (!journal)
        journal = centrale.InitJournal();
    if (!journal)
        return;
    journal->SetIDDorvane(QString::number(tampon.id));
    journal->SetNbCle(tampon.nbCles);
    journal->SetNbFiche(tampon.nbFiches);
    journal->SetCRCCle(tampon.crcCles);
    journal->SetCRCFiche(tampon.crcFiches);
    journal->ClearAction();
}

ImageConstruite GenereImage(const CCentrale &centrale, QByteArray &image, const QDateTime &quand)
{
    return construit(centrale, image, GenereIDDorvane(quand));
}

ImageConstruite GenereImageMini(const CCentrale &centrale, QByteArray &image)
{
    if (FamillePourCode(centrale.GetCentrale()) != FamilleImage::Platine)
        return {};
    return construit(centrale, image, std::nullopt);
}

ImageConstruite GenereImageRTC(CCentrale &centrale, QByteArray &image, const QDateTime &quand)
{
    if (FamillePourCode(centrale.GetCentrale()) != FamilleImage::RTC)
        return {};
    ImageConstruite construite = construit(centrale, image, GenereIDDorvane(quand));
    // The journal is stamped only when the build succeeded, since a full table returns without a
    // stamp.
    if (construite.tampon)
        StampeJournal(centrale, *construite.tampon);
    return construite;
}

ImageConstruite GenereImageBoite(const CCentrale &centrale, QByteArray &image)
{
    if (FamillePourCode(centrale.GetCentrale()) != FamilleImage::Boite)
        return {};
    return construit(centrale, image, std::nullopt);
}

void PrepareEntete(QByteArray &entete)
{
    // Other header bytes are kept as given.
    if (entete.size() < TailleEntete)
        entete = entete.leftJustified(TailleEntete, '\0');
    entete[0] = char(0x55);
    entete[1] = char(0xAA);
    entete[7] = 2;
    for (int i = 8; i < 12; ++i)
        entete[i] = 0;
    // The CRC is computed last so it covers the fixed bytes just set.
    entete[31] = char(Crc8Range(entete, 0, 31));
}

NatureEntete NatureDeLEntete(QByteArrayView entete)
{
    if (entete.size() < TailleEntete)
        return NatureEntete::Autre;
    // Bytes past 132 are ignored. The backup test runs first; an all-255 header cannot pass it,
    // since byte 0 must be 0x55.
    entete = entete.first(TailleEntete);
    if (quint8(entete[0]) == 0x55 && quint8(entete[1]) == 0xAA && quint8(entete[31]) == Crc8Range(entete, 0, 31))
        return NatureEntete::Sauvegarde;
    if (std::all_of(entete.begin(), entete.end(), [](char c) { return quint8(c) == 0xFF; }))
        return NatureEntete::Effacee;
    return NatureEntete::Autre;
}
