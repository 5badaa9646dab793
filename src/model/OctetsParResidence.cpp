/*
 * Turns the edited installation tree into the file's bytes while reserializing only units that may
 * have changed. On the editing thread, ReleveModifications walks the tree and builds an
 * EtatInstallation. It copies only marked units and units whose address and number pair is
 * unknown. It remembers that pair for each unit, plus the residence names and the unit layout. On
 * the writing thread, OctetsParResidence::applique turns each state into parts: the base header,
 * one header per residence and one part per unit. A unit without a copy reuses its previous bytes,
 * found by its number. depuisFichier seeds those bytes from the file just read, and connaitTout
 * seeds the matching editing-side knowledge from the same tree.
 */
#include "OctetsParResidence.h"

#include "BaseFichier.h"
#include "CResidence.h"

#include <cstring>

// The pointer test skips memcmp when both parts point at the same bytes, as a unit part kept from
// the previous state does.
bool Morceau::operator==(const Morceau &autre) const
{
    return m_taille == autre.m_taille
        && (data() == autre.data() || std::memcmp(data(), autre.data(), size_t(m_taille)) == 0);
}

void ReleveModifications::marque(const CCentrale *centrale)
{
    if (centrale)
        m_marques.insert(centrale);
}

void ReleveModifications::marque(const CResidence *residence)
{
    if (!residence)
        return;
    // Units are numbered from 1 to Get_QteCentrales inclusive.
    for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i)
        m_marques.insert(residence->GetCentrale(i));
}

void ReleveModifications::toutMarque()
{
    m_toutMarque = true;
}

// After this, the next releve copies only units marked from now on or units new to the tree. The
// layout lists unit numbers with a 0 after each residence, which no unit has since numbers start
// at 1. For example, residence A with units 5 and 7 and residence B with unit 9 give {5, 7, 0, 9,
// 0}.
void ReleveModifications::connaitTout(const Residences &residences)
{
    m_connues.clear();
    m_marques.clear();
    m_noms.clear();
    m_disposition.clear();
    for (const auto &residence : residences) {
        m_noms.push_back(residence->GetNom());
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i) {
            const CCentrale *centrale = residence->GetCentrale(i);
            m_connues.emplace(centrale, centrale->Numero());
            m_disposition.push_back(centrale->Numero());
        }
        m_disposition.push_back(0);
    }
    m_toutMarque = false;
}

// The maps and lists are rebuilt from the current tree, so removed units and residences simply
// drop out of what is known.
EtatInstallation ReleveModifications::releve(const Residences &residences, bool *changeEventuel)
{
    EtatInstallation etat;
    etat.reserve(size_t(residences.Count()));
    std::unordered_map<const CCentrale *, quint64> connues;
    connues.reserve(m_connues.size());
    std::vector<QString> noms;
    noms.reserve(size_t(residences.Count()));
    std::vector<quint64> disposition;
    disposition.reserve(m_disposition.size());
    bool copie = false;
    for (const auto &r : residences) {
        const CResidence &residence = *r;
        EtatResidence &er = etat.emplace_back();
        er.nom = residence.GetNom();
        noms.push_back(er.nom);
        er.centrales.reserve(size_t(residence.Get_QteCentrales()));
        for (qint32 i = 1; i <= residence.Get_QteCentrales(); ++i) {
            const CCentrale *centrale = residence.GetCentrale(i);
            EtatCentrale &ec = er.centrales.emplace_back();
            ec.numero = centrale->Numero();
            const auto it = m_connues.find(centrale);
            // A unit is known only if both its address and its number match. An object created at
            // the address of a freed one has a different number, so it is copied as new.
            const bool connue = it != m_connues.end() && it->second == ec.numero;
            if (!connue || m_toutMarque || m_marques.count(centrale)) {
                ec.copie = centrale->Clone();
                copie = true;
            }
            connues.emplace(centrale, ec.numero);
            disposition.push_back(ec.numero);
        }
        disposition.push_back(0);
    }
    if (changeEventuel)
        *changeEventuel = copie || noms != m_noms || disposition != m_disposition;
    m_connues = std::move(connues);
    m_noms = std::move(noms);
    m_disposition = std::move(disposition);
    // Marks apply to one state only. The knowledge is replaced so that the next call compares
    // against this state.
    m_marques.clear();
    m_toutMarque = false;
    return etat;
}

// nbParties counts one base header, then one header per residence and one part per unit. For
// example, residences with 3 and 1 units give 1+(1+3)+(1+1)=7.
bool OctetsParResidence::applique(const EtatInstallation &etat)
{
    std::vector<Morceau> parties;
    size_t nbParties = 1;
    for (const EtatResidence &er : etat)
        nbParties += 1 + er.centrales.size();
    parties.reserve(nbParties);
    // The base header is kept from the previous parts, or built when there are none yet.
    parties.push_back(m_parties.empty() ? Morceau(OctetsEnteteBase()) : m_parties.front());
    std::unordered_map<quint64, Morceau> centrales;
    centrales.reserve(nbParties);
    for (const EtatResidence &er : etat) {
        parties.emplace_back(OctetsEnteteResidence(er.nom, qint32(er.centrales.size())));
        for (const EtatCentrale &ec : er.centrales) {
            Morceau octets;
            if (ec.copie) {
                octets = Morceau(OctetsCentrale(*ec.copie));
            } else {
                // A unit handed over as it was is one of the previous state.
                const auto it = m_centrales.find(ec.numero);
                Q_ASSERT(it != m_centrales.end());
                if (it != m_centrales.end())
                    octets = it->second;
            }
            parties.push_back(octets);
            // The unit map is rebuilt, so bytes of units absent from this state are released.
            centrales.emplace(ec.numero, std::move(octets));
        }
    }
    // The first call compares against empty parts, so it always reports a change.
    const bool change = parties != m_parties;
    qsizetype taille = 0;
    for (const Morceau &partie : parties)
        taille += partie.size();
    m_centrales = std::move(centrales);
    m_parties = std::move(parties);
    m_taille = taille;
    return change;
}

namespace {
bool dansLeFichier(qsizetype debut, qsizetype taille, const QByteArray &fichier)
{
    // The test is written as taille <= size - debut rather than debut + taille <= size, so the sum
    // cannot overflow.
    return debut >= 0 && taille >= 0 && debut <= fichier.size() && taille <= fichier.size() - debut;
}
} // namespace

void OctetsParResidence::depuisFichier(
    const Residences &residences, const QByteArray &fichier, const std::vector<ResidenceLue> &lues)
{
    // Read positions are used only when there is one per residence. A residence whose read unit
    // count differs from the tree is serialized whole.
    const bool situees = lues.size() == size_t(residences.Count());
    m_centrales.clear();
    m_parties.clear();
    m_parties.emplace_back(OctetsEnteteBase());
    m_taille = m_parties.front().size();
    m_serialiseesALaLecture = 0;
    size_t i = 0;
    for (const auto &r : residences) {
        const CResidence &residence = *r;
        const ResidenceLue *lue = situees ? &lues[i++] : nullptr;
        if (lue && lue->centrales.size() != size_t(residence.Get_QteCentrales()))
            lue = nullptr;
        // A header or unit is kept as a slice of the file only when the reader marked it as
        // written unchanged and its range lies inside fichier. Otherwise it is serialized and
        // counted in m_serialiseesALaLecture.
        if (lue && lue->enteteTelQuel && dansLeFichier(lue->debut, lue->tailleEntete, fichier)) {
            m_parties.emplace_back(fichier, lue->debut, lue->tailleEntete);
        } else {
            m_parties.emplace_back(OctetsEnteteResidence(residence.GetNom(), residence.Get_QteCentrales()));
            ++m_serialiseesALaLecture;
        }
        m_taille += m_parties.back().size();
        for (qint32 c = 1; c <= residence.Get_QteCentrales(); ++c) {
            const CCentrale &centrale = *residence.GetCentrale(c);
            const CentraleLue *cl = lue ? &lue->centrales[size_t(c - 1)] : nullptr;
            Morceau octets;
            if (cl && cl->telleQuelle && dansLeFichier(cl->debut, cl->taille, fichier)) {
                octets = Morceau(fichier, cl->debut, cl->taille);
            } else {
                octets = Morceau(OctetsCentrale(centrale));
                ++m_serialiseesALaLecture;
            }
            m_taille += octets.size();
            m_parties.push_back(octets);
            m_centrales.emplace(centrale.Numero(), std::move(octets));
        }
    }
}

// The total size is computed first so that out is resized once and each part is copied straight
// after the previous one. Empty parts are skipped.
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
