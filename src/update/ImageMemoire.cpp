/*
 * Reads and writes fixed-offset fields of raw memory images held as byte arrays: the firmware's
 * version bytes, 18-byte key records and 180-byte user records. Two helpers turn 1-based indexes
 * into byte offsets, and each accessor checks the index and image length before touching a byte,
 * so a short image yields false rather than a read past its end.
 */
#include "ImageMemoire.h"

#include "startup/CodePage.h"
#include "startup/Textes.h"

namespace {
constexpr int OctetMajeur = 114684;
constexpr int TailleCle = 18;
constexpr int TailleFiche = 180;

// Key 1 starts at 18254 + 18 = 18272, and key 2000 ends at 54254 + 18 = 54272.
int debutCle(int k)
{
    return 18254 + TailleCle * k;
}

int debutFiche(int i)
{
    return 76 + TailleFiche * i;
}

quint8 octet(const QByteArray &image, int at)
{
    return quint8(image[at]);
}

QString deuxChiffres(quint8 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

QString lettresSemaine()
{
    QString lettres = LitTexte("Dynamique", "TteLaSem", "LMMJVSD");
    if (lettres.size() < 7)
        lettres = lettres.leftJustified(7, u'-');
    return lettres;
}
} // namespace

QString VersionImage(const QByteArray &image)
{
    if (image.size() < OctetMajeur + 2)
        return QStringLiteral("(non disponible)");
    const QString majeur = deuxChiffres(octet(image, OctetMajeur));
    const QString mineur = deuxChiffres(octet(image, OctetMajeur + 1));
    // deuxChiffres does not cut a three-digit value, so a byte of 255 becomes the text "255",
    // which this test catches; bytes 81 and 8 give "V81.08".
    if (majeur == u"255" || mineur == u"255")
        return {};
    return u'V' + majeur + u'.' + mineur;
}

bool ImageFirmwareComplete(const QByteArray &image)
{
    return image.size() == TailleFirmware;
}

bool LitCleVirdel(const QByteArray &image, int k, CleVirdel &cle)
{
    cle = CleVirdel {};
    if (k < 1 || k > MaxClesVirdel || debutCle(k) + TailleCle > image.size())
        return false;
    const int b = debutCle(k);
    // Bytes are taken from b + 3 down to b, so stored 78 56 34 12 gives "12345678".
    for (int i = 3; i >= 0; --i)
        cle.serie += QString::number(octet(image, b + i), 16).rightJustified(2, u'0').toUpper();
    const quint8 portes = octet(image, b + 4);
    for (int p = 0; p < 4; ++p)
        cle.portes[p] = (portes >> p) & 1;
    const QString lettres = lettresSemaine();
    const quint8 jours = octet(image, b + 5);
    for (int j = 0; j < 7; ++j)
        cle.semaine += (jours >> j) & 1 ? lettres[j] : u'-';
    for (int i = 0; i < 12; ++i)
        cle.plages[i] = octet(image, b + 6 + i);
    return true;
}

bool EcritCleVirdel(QByteArray &image, int k, const CleVirdel &cle)
{
    if (k < 1 || k > MaxClesVirdel || debutCle(k) + TailleCle > image.size())
        return false;
    const int b = debutCle(k);
    image.replace(b, TailleCle, QByteArray(TailleCle, char(255)));
    for (int i = 0; i < 4; ++i)
        image[b + 3 - i] = char(cle.serie.mid(2 * i, 2).toUInt(nullptr, 16) & 0xFF);
    image[b + 4] = char(cle.portes[3] * 8 + cle.portes[2] * 4 + cle.portes[1] * 2 + cle.portes[0]);
    quint8 jours = 0;
    // Any character other than '-' sets the day's bit; a text shorter than seven leaves the later
    // days clear.
    for (int n = 0; n < 7; ++n)
        if (n < cle.semaine.size() && cle.semaine[n] != u'-')
            jours |= quint8(1 << n);
    image[b + 5] = char(jours);
    for (int i = 0; i < 12; ++i)
        image[b + 6 + i] = char(cle.plages[i]);
    return true;
}

bool LitFicheVirdel(const QByteArray &image, int i, FicheVirdel &fiche)
{
    fiche = FicheVirdel {};
    // The check covers the 51 bytes read here, not the whole 180-byte record.
    if (i < 1 || i > MaxFichesVirdel || debutFiche(i) + 51 > image.size())
        return false;
    const int b = debutFiche(i);
    // With the top bit of byte 3 set, the number is the fixed 1111000000; otherwise bytes 3 down
    // to 0 are shifted in, most significant first.
    if (octet(image, b + 3) & 0x80) {
        fiche.numero = 1111000000u;
    } else {
        for (int n = 3; n >= 0; --n)
            fiche.numero = (fiche.numero << 8) | octet(image, b + n);
    }
    fiche.octet4 = octet(image, b + 4);
    fiche.octet5 = octet(image, b + 5);
    const QByteArray nom = image.mid(b + 6, 32);
    fiche.libre = nom.count(char(255)) == nom.size();
    // The name stops at its first 0 byte; without one, all 32 bytes go to the code page decoder.
    const qsizetype fin = nom.indexOf('\0');
    fiche.nom = CurrentCodePage().decode(fin < 0 ? nom : nom.left(fin));
    fiche.octet38 = octet(image, b + 38);
    for (int n = 0; n < 12; ++n)
        fiche.octets[n] = octet(image, b + 39 + n);
    return true;
}
