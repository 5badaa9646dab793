#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <type_traits>

// Text forms shared by the model, the dialogs, the grid, the imports and the
// update images.

// Serial number of a badge: eight base-16 digits, most significant byte
// first, capitals. Compared without regard to case.
QString TexteSerie(quint32 serie);
// Bytes given most significant first, two capital digits each.
QString TexteSerie(QByteArrayView octets);
bool SerieValide(QStringView texte); // exactly eight base-16 digits
bool MemeSerie(QStringView a, QStringView b);

// The usual serial, eight capital base-16 digits, as its number: what a key
// holds instead of the text. The digits are looked up without a branch (a
// serial's letters and figures come in no order a processor could guess);
// false for any other text.
namespace serie_usuelle {
inline constexpr quint8 PasUnChiffre = 0x10;
inline constexpr std::array<quint8, 256> Chiffres = [] {
    std::array<quint8, 256> t {};
    for (quint8 &v : t)
        v = PasUnChiffre;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = quint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[size_t(c)] = quint8(c - 'A' + 10);
    return t;
}();
template <class Caractere> bool enNombre(const Caractere *c, qsizetype n, quint32 &valeur)
{
    if (n != 8)
        return false;
    quint32 v = 0;
    quint8 autres = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        const auto code = std::make_unsigned_t<Caractere>(c[i]);
        const quint8 chiffre = code < 256 ? Chiffres[code] : PasUnChiffre;
        autres |= chiffre;
        v = (v << 4) | (chiffre & 0x0F);
    }
    valeur = v;
    return !(autres & PasUnChiffre);
}
} // namespace serie_usuelle
// Bytes of the database file (its code page keeps the ASCII digits).
inline bool SerieUsuelle(QByteArrayView octets, quint32 &valeur)
{
    return serie_usuelle::enNombre(octets.data(), octets.size(), valeur);
}
inline bool SerieUsuelle(QStringView texte, quint32 &valeur)
{
    return serie_usuelle::enNombre(texte.utf16(), texte.size(), valeur);
}

// Week text: seven characters, Monday to Sunday; the day's letter when the
// key is valid that day, "-" when it is not. Letters come from the language
// file (section "Dynamique").
inline constexpr int JoursParSemaine = 7;
QString LettreJour(int jour); // 1 Monday … 7 Sunday; empty outside
QString TexteToutesSemaine(); // "TteLaSem", default "LMMJVSD"
QString TexteSemaine(const std::array<bool, JoursParSemaine> &jours);
// Bit n-1 set when character n is not "-" (bit 0 Monday … bit 6 Sunday).
quint8 BitsSemaine(QStringView semaine);
// Inverse of BitsSemaine with the day letters of "TteLaSem".
QString TexteSemaine(quint8 bits);

// Time range text: "hh:mm-hh:mm".
inline constexpr char16_t PlageJourEntier[] = u"00:00-24:00"; // default of range 1
inline constexpr char16_t PlageAucune[] = u"00:00-00:00"; // default of ranges 2 and 3
inline constexpr int NbPlages = 3;
// Default text of range n (1 whole day, 2 and 3 none); empty for other n.
QString PlageParDefaut(int n);
QString TextePlage(QStringView debut, QStringView fin);
QString TextePlage(int heureDebut, int minuteDebut, int heureFin, int minuteFin);
QStringView DebutPlage(QStringView plage); // characters 1 – 5
QStringView FinPlage(QStringView plage); // characters 7 – 11

// Door mark: "X" when the key opens the door.
inline constexpr char16_t MarqueOuvre[] = u"X";

// Display group of an intercom record.
enum GroupeAffichage : qint16 { GroupePremier = 0, GroupeNormal = 1, GroupeDernier = 2, GroupePasAffiche = 3 };
// "En premier", "Normal", "En dernier", "Pas affiché"; empty for other values.
QString TexteGroupe(qint16 groupe);

// Letter-box text: 0 "Local Technique", 1 – 60 "Boite" + number,
// 61 "Les tableaux", 62 "Les boites", anything else empty.
QString TexteBoite(qint16 numBoite);

// Internal number of a new telephone-line apartment, one more than the
// greatest so far, as its four-digit text. The unit takes a record whose
// handset is 255 for a free slot, so that number is never given.
QString NumeroInterneApres(qint64 plusGrand);
