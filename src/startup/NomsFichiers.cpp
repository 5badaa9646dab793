#include "NomsFichiers.h"

namespace {
// Length of the valid UTF-8 sequence at p (1 to 4), or 0.
int longueurUtf8(const unsigned char *p, qsizetype reste)
{
    const unsigned char c = p[0];
    int n;
    char32_t min;
    char32_t u;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
        u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
        u = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
        u = c & 0x07;
    } else {
        return 0;
    }
    if (reste < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        u = (u << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    if (u < min || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
        return 0;
    return n;
}
} // namespace

QString NomDepuisNatif(const QByteArray &octets)
{
    QString nom;
    nom.reserve(octets.size());
    const auto *p = reinterpret_cast<const unsigned char *>(octets.constData());
    const qsizetype taille = octets.size();
    qsizetype i = 0;
    while (i < taille) {
        const int n = longueurUtf8(p + i, taille - i);
        if (n == 0) {
            nom += QChar(char16_t(0xDC00 + p[i]));
            ++i;
        } else if (n == 1) {
            nom += QChar(char16_t(p[i]));
            ++i;
        } else {
            nom += QString::fromUtf8(reinterpret_cast<const char *>(p + i), n);
            i += n;
        }
    }
    return nom;
}

QByteArray NomNatif(const QString &nom)
{
    QByteArray octets;
    octets.reserve(nom.size());
    const qsizetype taille = nom.size();
    qsizetype debut = 0;
    for (qsizetype i = 0; i < taille; ++i) {
        const char16_t u = nom.at(i).unicode();
        if (u < 0xDC80 || u > 0xDCFF)
            continue;
        // A lone low surrogate (not the second half of a pair) stands for a byte.
        if (i > 0 && nom.at(i - 1).isHighSurrogate())
            continue;
        octets += QStringView(nom).mid(debut, i - debut).toUtf8();
        octets += char(u - 0xDC00);
        debut = i + 1;
    }
    octets += QStringView(nom).mid(debut).toUtf8();
    return octets;
}
