#include "OctetsParResidence.h"

#include "BaseFichier.h"
#include "CResidence.h"

#include <cstring>

bool Morceau::operator==(const Morceau &autre) const
{
    return m_taille == autre.m_taille
        && (data() == autre.data() || std::memcmp(data(), autre.data(), size_t(m_taille)) == 0);
}

void OctetsParResidence::marque(const CResidence *residence)
{
    if (residence)
        m_marques.insert(residence);
}

void OctetsParResidence::toutMarque()
{
    m_toutMarque = true;
}

bool OctetsParResidence::metAJour(const Residences &residences)
{
    bool change = m_parties.empty();
    std::vector<Morceau> parties;
    std::vector<std::pair<const CResidence *, quint64>> ordre;
    parties.reserve(size_t(residences.Count()) + 1);
    ordre.reserve(size_t(residences.Count()));
    parties.push_back(m_parties.empty() ? Morceau(OctetsEnteteBase()) : m_parties.front());
    qsizetype taille = parties.front().size();
    std::unordered_map<const CResidence *, Entree> cache;
    cache.reserve(size_t(residences.Count()));
    for (const auto &r : residences) {
        const CResidence *residence = r.get();
        ordre.emplace_back(residence, residence->Numero());
        Entree entree;
        const auto it = m_cache.find(residence);
        const bool connue = it != m_cache.end() && it->second.numero == residence->Numero();
        if (connue && !m_toutMarque && !m_marques.count(residence)) {
            entree = std::move(it->second);
        } else {
            entree.numero = residence->Numero();
            entree.octets = Morceau(OctetsResidence(*residence));
            if (!connue || entree.octets != it->second.octets)
                change = true;
        }
        taille += entree.octets.size();
        parties.push_back(entree.octets);
        cache.emplace(residence, std::move(entree));
    }
    // Removed or reordered residences change the file too.
    if (ordre != m_ordre)
        change = true;
    m_cache = std::move(cache);
    m_parties = std::move(parties);
    m_ordre = std::move(ordre);
    m_taille = taille;
    m_marques.clear();
    m_toutMarque = false;
    return change;
}

void OctetsParResidence::depuisFichier(
    const Residences &residences, const QByteArray &fichier, const std::vector<ResidenceLue> &lues)
{
    const bool situees = lues.size() == size_t(residences.Count());
    m_cache.clear();
    m_parties.clear();
    m_ordre.clear();
    m_marques.clear();
    m_parties.reserve(size_t(residences.Count()) + 1);
    m_ordre.reserve(size_t(residences.Count()));
    m_cache.reserve(size_t(residences.Count()));
    m_parties.emplace_back(OctetsEnteteBase());
    m_taille = m_parties.front().size();
    m_serialiseesALaLecture = 0;
    size_t i = 0;
    for (const auto &r : residences) {
        const CResidence *residence = r.get();
        Entree entree;
        entree.numero = residence->Numero();
        const ResidenceLue *lue = situees ? &lues[i++] : nullptr;
        if (lue && lue->telleQuelle && lue->debut >= 0 && lue->taille >= 0 && lue->debut <= fichier.size()
            && lue->taille <= fichier.size() - lue->debut) {
            entree.octets = Morceau(fichier, lue->debut, lue->taille);
        } else {
            entree.octets = Morceau(OctetsResidence(*residence));
            ++m_serialiseesALaLecture;
        }
        m_taille += entree.octets.size();
        m_parties.push_back(entree.octets);
        m_ordre.emplace_back(residence, entree.numero);
        m_cache.emplace(residence, std::move(entree));
    }
    m_toutMarque = false;
}

void OctetsParResidence::assemble(const std::vector<Morceau> &parties, QByteArray &out)
{
    qsizetype taille = 0;
    for (const Morceau &partie : parties)
        taille += partie.size();
    // Resizing a buffer that is large enough keeps its memory: the second
    // save of a session faults no new page.
    out.resize(taille);
    char *cur = out.data();
    for (const Morceau &partie : parties) {
        if (partie.size() > 0)
            std::memcpy(cur, partie.data(), size_t(partie.size()));
        cur += partie.size();
    }
}
