/*
 * Turns model values into the text shown to the user and back: serial numbers as upper-case
 * hexadecimal, day sets as one letter or '-' per day, time ranges as HH:MM-HH:MM, and labels for
 * groups, boxes and internal numbers. Displayed words come from LitTexte under the Dynamique
 * section, each with a built-in default. Days run from the one keyed Lundi, position 1 in
 * LettreJour and bit 0 in the bit form of a week.
 */
#include "FormesTexte.h"

#include "startup/Textes.h"

namespace {
const QString Section = QStringLiteral("Dynamique");

bool chiffreHexa(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString deuxChiffres(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}
} // namespace

QString TexteSerie(quint32 serie)
{
    // Padded to eight upper-case digits, e.g. 0x1A2B gives "00001A2B", the length SerieValide
    // expects.
    return QString::number(serie, 16).toUpper().rightJustified(8, u'0');
}

QString TexteSerie(QByteArrayView octets)
{
    static constexpr char16_t chiffres[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(octets.size() * 2);
    for (char c : octets) {
        const auto b = static_cast<unsigned char>(c);
        // High nibble first, two characters per byte with no separator: byte 0x3C gives "3C".
        out += QChar(chiffres[b >> 4]);
        out += QChar(chiffres[b & 0x0F]);
    }
    return out;
}

bool SerieValide(QStringView texte)
{
    // Exactly eight hexadecimal characters in either case; no prefix or spaces allowed.
    if (texte.size() != 8)
        return false;
    for (QChar c : texte)
        if (!chiffreHexa(c))
            return false;
    return true;
}

bool MemeSerie(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString LettreJour(int jour)
{
    static const char *const cles[] = { "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche" };
    static const char *const defauts[] = { "L", "M", "M", "J", "V", "S", "D" };
    // Only days 1 to 7 have a letter; anything else gives an empty string.
    if (jour < 1 || jour > JoursParSemaine)
        return {};
    return LitTexte(Section, QLatin1String(cles[jour - 1]), QLatin1String(defauts[jour - 1]));
}

QString TexteToutesSemaine()
{
    return LitTexte(Section, QStringLiteral("TteLaSem"), QStringLiteral("LMMJVSD"));
}

QString TexteSemaine(const std::array<bool, JoursParSemaine> &jours)
{
    QString out;
    for (int j = 0; j < JoursParSemaine; ++j)
        out += jours[j] ? LettreJour(j + 1) : QStringLiteral("-");
    return out;
}

quint8 BitsSemaine(QStringView semaine)
{
    quint8 bits = 0;
    // At most seven characters are read and any character but '-' sets the day: "L-M----" gives
    // bits 0 and 2, value 5; days past a short string stay clear.
    for (int j = 0; j < JoursParSemaine && j < semaine.size(); ++j)
        if (semaine[j] != u'-')
            bits |= quint8(1u << j);
    return bits;
}

QString TexteSemaine(quint8 bits)
{
    const QString lettres = TexteToutesSemaine();
    QString out;
    for (int j = 0; j < JoursParSemaine; ++j)
        out += (bits & (1u << j)) ? (j < lettres.size() ? lettres[j] : QChar(u' ')) : QChar(u'-');
    return out;
}

QString PlageParDefaut(int n)
{
    // 1 gives PlageJourEntier, 2 and 3 give PlageAucune, any other n an empty string.
    if (n == 1)
        return QString::fromUtf16(PlageJourEntier);
    if (n == 2 || n == 3)
        return QString::fromUtf16(PlageAucune);
    return {};
}

QString TextePlage(QStringView debut, QStringView fin)
{
    return debut.toString() + u'-' + fin.toString();
}

QString TextePlage(int heureDebut, int minuteDebut, int heureFin, int minuteFin)
{
    // Each part is padded to two digits, so 8, 5, 17, 30 gives "08:05-17:30"; values over 99 are
    // not cut.
    return deuxChiffres(heureDebut) + u':' + deuxChiffres(minuteDebut) + u'-' + deuxChiffres(heureFin) + u':'
        + deuxChiffres(minuteFin);
}

QStringView DebutPlage(QStringView plage)
{
    // Relies on the HH:MM-HH:MM layout: start is characters 0 to 4, the dash index 5, the end 6 to
    // 10.
    return plage.left(5);
}

QStringView FinPlage(QStringView plage)
{
    // Six characters or fewer have no end; a shorter tail gives fewer than five characters.
    return plage.size() > 6 ? plage.mid(6, 5) : QStringView();
}

QString TexteGroupe(qint16 groupe)
{
    switch (groupe) {
    case GroupePremier:
        return LitTexte(Section, QStringLiteral("Premier"), QStringLiteral("En premier"));
    case GroupeNormal:
        return LitTexte(Section, QStringLiteral("Normal"), QStringLiteral("Normal"));
    case GroupeDernier:
        return LitTexte(Section, QStringLiteral("Dernier"), QStringLiteral("En dernier"));
    case GroupePasAffiche:
        return LitTexte(Section, QStringLiteral("PoAffiche"), QStringLiteral("Pas affiché"));
    default:
        // Any other group value gives an empty label.
        return {};
    }
}

QString TexteBoite(qint16 numBoite)
{
    if (numBoite == 0)
        return LitTexte(Section, QStringLiteral("LocalTech"), QStringLiteral("Local Technique"));
    if (numBoite >= 1 && numBoite <= 60)
        return LitTexte(Section, QStringLiteral("Boite1"), QStringLiteral("Boite")) + QString::number(numBoite);
    if (numBoite == 61)
        return LitTexte(Section, QStringLiteral("LesTabs"), QStringLiteral("Les tableaux"));
    if (numBoite == 62)
        return LitTexte(Section, QStringLiteral("LesBoites"), QStringLiteral("Les boites"));
    return {};
}

QString NumeroInterneApres(qint64 plusGrand)
{
    qint64 numero = plusGrand + 1;
    // The next number skips 255: largest 254 gives "0256", largest 41 gives "0042"; padded to at
    // least four digits.
    if (numero == 255)
        ++numero;
    return QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0'));
}
