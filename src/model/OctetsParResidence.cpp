#include "OctetsParResidence.h"

#include "BaseFichier.h"
#include "CResidence.h"

#include <cstring>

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
    std::vector<QByteArray> parties;
    std::vector<std::pair<const CResidence *, quint64>> ordre;
    parties.reserve(size_t(residences.Count()) + 1);
    ordre.reserve(size_t(residences.Count()));
    parties.push_back(m_parties.empty() ? OctetsEnteteBase() : m_parties.front());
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
            entree.octets = OctetsResidence(*residence);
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

void OctetsParResidence::assemble(const std::vector<QByteArray> &parties, QByteArray &out)
{
    qsizetype taille = 0;
    for (const QByteArray &partie : parties)
        taille += partie.size();
    // Resizing a buffer that is large enough keeps its memory: the second
    // save of a session faults no new page.
    out.resize(taille);
    char *cur = out.data();
    for (const QByteArray &partie : parties) {
        if (!partie.isEmpty())
            std::memcpy(cur, partie.constData(), size_t(partie.size()));
        cur += partie.size();
    }
}
