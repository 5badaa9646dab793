/*
 * Indexes the serial of every key in the installation and answers prefix searches on them. Serials
 * that SerieNumerique accepts go into a table of 32-bit numbers; the others go, trimmed and in
 * capitals, into a table of texts; both tables are sorted. cherche takes the hits of both tables,
 * sorts them together and checks each place against the live tree before giving it out.
 * TexteDroits and LignesRecherche turn found places into display lines.
 */
#include "RechercheCles.h"

#include "model/CResidence.h"
#include "model/FormesTexte.h"
#include "startup/Textes.h"

#include <algorithm>
#include <tuple>

namespace {
// Compares residence, unit, apartment and key in turn, which is installation order.
bool avant(const PositionCle &a, const PositionCle &b)
{
    return std::tie(a.residence, a.centrale, a.appart, a.cle) < std::tie(b.residence, b.centrale, b.appart, b.cle);
}

// Value of a digit 0-9 A-F (capitals), or -1.
int chiffre(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return int(u - u'0');
    if (u >= u'A' && u <= u'F')
        return int(u - u'A') + 10;
    return -1;
}
} // namespace

const CCle *CleEn(const Residences &residences, const PositionCle &place)
{
    // Each level is looked up only when the one above it was found.
    const CResidence *residence = residences.Item(place.residence);
    const CCentrale *centrale = residence ? residence->GetCentrale(place.centrale) : nullptr;
    const CAppart *appart = centrale ? centrale->GetAppart(place.appart) : nullptr;
    return appart ? appart->GetCle(place.cle) : nullptr;
}

void IndexCles::construit(const Residences &residences)
{
    m_numeros.clear();
    m_textes.clear();
    qint32 r = 0;
    for (const auto &residence : residences) {
        // Residences are numbered from 1 in iteration order, the numbering that Item is later
        // called with.
        ++r;
        for (qint32 c = 1; c <= residence->Get_QteCentrales(); ++c) {
            const CCentrale *centrale = residence->GetCentrale(c);
            for (qint32 a = 1; a <= centrale->GetNbAppart(); ++a) {
                const CAppart *appart = centrale->GetAppart(a);
                for (qint32 k = 1; k <= appart->GetNbCle(); ++k) {
                    const CCle *cle = appart->GetCle(k);
                    const PositionCle place { r, c, a, k };
                    // A serial accepted as a number goes only into the numbers table. Other
                    // serials that are empty once trimmed are not indexed.
                    if (const auto numero = cle->SerieNumerique()) {
                        m_numeros.push_back({ *numero, place });
                        continue;
                    }
                    QString serie = cle->GetSerie().trimmed().toUpper();
                    if (!serie.isEmpty())
                        m_textes.push_back({ std::move(serie), place });
                }
            }
        }
    }
    // Places are pushed in installation order: a stable sort keeps it
    // among equal serials.
    std::stable_sort(m_numeros.begin(), m_numeros.end(),
        [](const EntreeNombre &a, const EntreeNombre &b) { return a.numero < b.numero; });
    std::stable_sort(
        m_textes.begin(), m_textes.end(), [](const EntreeTexte &a, const EntreeTexte &b) { return a.serie < b.serie; });
    // On the first call to suit, m_construit is still false, so the first build happens even when
    // the generation matches the initial 0.
    m_construit = true;
}

bool IndexCles::suit(const Residences &residences, quint64 generation)
{
    if (m_construit && generation == m_generation)
        return false;
    construit(residences);
    m_generation = generation;
    return true;
}

IndexCles::Resultat IndexCles::cherche(const Residences &residences, const QString &prefixe, std::size_t limite) const
{
    Resultat resultat;
    const QString voulu = prefixe.trimmed().toUpper();
    if (voulu.isEmpty())
        return resultat;

    struct Candidat {
        QString serie;
        PositionCle place;
    };
    std::vector<Candidat> candidats;

    // Numbers: a prefix of n digits covers [p << 4(8-n), (p + 1) << 4(8-n)).
    if (voulu.size() <= 8) {
        quint64 valeur = 0;
        bool chiffres = true;
        for (QChar c : voulu) {
            const int v = chiffre(c);
            if (v < 0) {
                chiffres = false;
                break;
            }
            valeur = valeur * 16 + quint64(v);
        }
        if (chiffres) {
            // Example: "1A" gives valeur 26 and decalage 24, so bas is 0x1A000000 and haut is
            // 0x1B000000. An eight-digit prefix gives decalage 0, a range of one number.
            const int decalage = 4 * int(8 - voulu.size());
            const quint64 bas = valeur << decalage;
            const quint64 haut = (valeur + 1) << decalage; // excluded, at most 2^32
            const auto debut = std::lower_bound(
                m_numeros.begin(), m_numeros.end(), bas, [](const EntreeNombre &e, quint64 v) { return e.numero < v; });
            const auto fin = std::lower_bound(
                debut, m_numeros.end(), haut, [](const EntreeNombre &e, quint64 v) { return e.numero < v; });
            // The total counts every match, even those beyond limite.
            resultat.total += std::size_t(fin - debut);
            for (auto it = debut; it != fin && candidats.size() < limite; ++it)
                candidats.push_back({ TexteSerie(it->numero), it->place });
        }
    }
    // Texts: those that start with the prefix follow each other.
    {
        // Every text starting with voulu sorts at or after voulu, and all of them sit together.
        auto it = std::lower_bound(m_textes.begin(), m_textes.end(), voulu,
            [](const EntreeTexte &e, const QString &v) { return e.serie < v; });
        std::size_t pris = 0;
        for (; it != m_textes.end() && it->serie.startsWith(voulu); ++it) {
            ++resultat.total;
            // Each table gives at most limite candidates; the loop below trims them to limite in
            // all.
            if (pris++ < limite)
                candidats.push_back({ it->serie, it->place });
        }
    }
    // A number is compared in its TexteSerie form, so the two tables interleave by text. Equal
    // serials keep installation order.
    std::stable_sort(candidats.begin(), candidats.end(), [](const Candidat &a, const Candidat &b) {
        return a.serie != b.serie ? a.serie < b.serie : avant(a.place, b.place);
    });
    for (const Candidat &c : candidats) {
        if (resultat.places.size() >= limite)
            break;
        // A key changed since the last build is left out rather than
        // shown where it no longer is.
        const CCle *cle = CleEn(residences, c.place);
        // The live serial is normalised the same way as the candidate's before the two are
        // compared.
        if (!cle || cle->GetSerie().trimmed().toUpper() != c.serie) {
            // Stale candidates past the cut are never checked, so the total may still count them.
            if (resultat.total > 0)
                --resultat.total;
            continue;
        }
        resultat.places.push_back(c.place);
    }
    return resultat;
}

// Produces the week, then the first range always, then ranges 2 and 3 only when they differ from
// PlageParDefaut. For an autonomous unit it adds the doors, or "-" when none open; for a
// letter-box unit it adds the box. The parts are joined by two spaces, for example "<week>  <range
// 1>  Portes : 1 3".
QString TexteDroits(const CCentrale &centrale, const CAppart &appart, const CCle &cle)
{
    QStringList parts { cle.GetSemaine().trimmed() };
    for (int n = 1; n <= 3; ++n) {
        const QString plage = cle.GetPlageHoraire(n);
        if (n == 1 || plage != PlageParDefaut(n))
            parts << plage;
    }
    if (centrale.GetCentrale() == CodeVirdel) {
        QStringList portes;
        for (int p = 1; p <= 4; ++p)
            if (cle.GetBoolporte(p))
                portes << QString::number(p);
        parts << LitTexte(QStringLiteral("Recherche"), QStringLiteral("Portes"), QStringLiteral("Portes :")) + u' '
                + (portes.isEmpty() ? QStringLiteral("-") : portes.join(u' '));
    } else if (centrale.GetCentrale() == CodeBoite) {
        parts << TexteBoite(appart.GetNumBoite());
    }
    return parts.join(QStringLiteral("  "));
}

// Places whose key has gone are dropped, so the result may be shorter than places. A key being
// found means every level above it was found too.
std::vector<LigneRecherche> LignesRecherche(const Residences &residences, const std::vector<PositionCle> &places)
{
    std::vector<LigneRecherche> lignes;
    lignes.reserve(places.size());
    for (const PositionCle &place : places) {
        const CResidence *residence = residences.Item(place.residence);
        const CCentrale *centrale = residence ? residence->GetCentrale(place.centrale) : nullptr;
        const CAppart *appart = centrale ? centrale->GetAppart(place.appart) : nullptr;
        const CCle *cle = appart ? appart->GetCle(place.cle) : nullptr;
        if (!cle)
            continue;
        lignes.push_back({ place, cle->GetSerie(), residence->GetNom(), centrale->GetNom(), appart->GetNom(),
            TexteDroits(*centrale, *appart, *cle) });
    }
    return lignes;
}
