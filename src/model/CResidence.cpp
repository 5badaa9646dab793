/*
 * Keeps residences and their central units in vectors of unique_ptr, reached from outside by
 * 1-based positions. Copying a residence clones each unit through its virtual Clone, so the copy
 * owns a separate tree, and copying Residences copies every residence that way. Copy assignment
 * builds a temporary copy and then move-assigns it, so a throw while copying leaves the target as
 * it was. The stored unit count is kept beside the vector's real size and is adjusted by additions
 * and removals rather than recomputed.
 */
#include "CResidence.h"

CResidence::CResidence(const CResidence &autre)
    : m_nom(autre.m_nom)
    , m_nbCentrale(autre.m_nbCentrale)
{
    m_centrales.reserve(autre.m_centrales.size());
    // Clone keeps each unit's concrete family; m_numero is not in the initialiser list, so the
    // copy gets its own default-initialised number.
    for (const auto &centrale : autre.m_centrales)
        m_centrales.push_back(centrale->Clone());
}

CResidence &CResidence::operator=(const CResidence &autre)
{
    // The temporary is move-assigned, so the old units are released only after the whole copy
    // succeeded.
    if (this != &autre)
        *this = CResidence(autre);
    return *this;
}

CResidence::~CResidence() = default;

CCentrale *CResidence::GetCentrale(qint32 position)
{
    // Position 1 is element 0; zero, negatives and positions past the real size (not m_nbCentrale)
    // give nullptr.
    if (position < 1 || position > Get_QteCentrales())
        return nullptr;
    return m_centrales[size_t(position - 1)].get();
}

const CCentrale *CResidence::GetCentrale(qint32 position) const
{
    if (position < 1 || position > Get_QteCentrales())
        return nullptr;
    return m_centrales[size_t(position - 1)].get();
}

qint32 CResidence::Get_PosCentrale(const CCentrale &centrale) const
{
    // The index plus one keeps the answer 1-based; absence gives -1, unlike Residences::Position,
    // which gives 0.
    for (size_t i = 0; i < m_centrales.size(); ++i)
        if (m_centrales[i]->EstEgal(centrale))
            return qint32(i + 1);
    return -1;
}

CCentrale *CResidence::AjouteCentrale(const QString &nom, qint32 nouveauNb, qint32 code, const QString &motdepasse,
    const QString &serieOuAdresse, const QString &porte1, const QString &porte2, const QString &porte3,
    const QString &porte4, qint16 nbBoite, qint16 nbTableaux)
{
    std::unique_ptr<CCentrale> centrale = CreeCentrale(code);
    // When CreeCentrale gives nothing the residence is untouched, stored count included.
    if (!centrale)
        return nullptr;
    centrale->SetNom(nom);
    centrale->SetMotdepasse(motdepasse);
    centrale->SetNomPorte(porte1, 1);
    // Only the CodeVirdel family takes serieOuAdresse as its address and the names of doors 2 to
    // 4; every other family takes it as its serial number and keeps only door 1's name.
    if (code == CodeVirdel) {
        centrale->SetAdresse(serieOuAdresse);
        centrale->SetNomPorte(porte2, 2);
        centrale->SetNomPorte(porte3, 3);
        centrale->SetNomPorte(porte4, 4);
    } else {
        centrale->SetNumCanon(serieOuAdresse);
    }
    // nbBoite and nbTableaux are ignored for every code but CodeBoite.
    if (code == CodeBoite) {
        centrale->SetNbBoite(nbBoite);
        centrale->SetNbTableaux(nbTableaux);
    }
    m_centrales.push_back(std::move(centrale));
    // The count is taken from the caller, not derived: with three units and nouveauNb 4 both
    // agree, any other value leaves them apart.
    m_nbCentrale = nouveauNb;
    // The unit lives on the heap, so this pointer survives later growth of the vector.
    return m_centrales.back().get();
}

CCentrale *CResidence::AjouteCentrale(std::unique_ptr<CCentrale> centrale)
{
    if (!centrale)
        return nullptr;
    m_centrales.push_back(std::move(centrale));
    // Here the count is resynced to the real size, e.g. 4 after a fourth unit, whatever it held
    // before.
    m_nbCentrale = Get_QteCentrales();
    return m_centrales.back().get();
}

void CResidence::SupprimeCentrale(qint32 position)
{
    if (position < 1 || position > Get_QteCentrales())
        return;
    // Later units move down one position but keep their addresses.
    m_centrales.erase(m_centrales.begin() + (position - 1));
    // Decremented rather than resynced, so an earlier gap between stored and real count remains.
    --m_nbCentrale;
}

Residences::Residences(const Residences &autre)
{
    m_residences.reserve(autre.m_residences.size());
    for (const auto &residence : autre.m_residences)
        m_residences.push_back(std::make_unique<CResidence>(*residence));
}

Residences &Residences::operator=(const Residences &autre)
{
    if (this != &autre)
        *this = Residences(autre);
    return *this;
}

CResidence *Residences::Item(qint32 position)
{
    if (position < 1 || position > Count())
        return nullptr;
    return m_residences[size_t(position - 1)].get();
}

const CResidence *Residences::Item(qint32 position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return m_residences[size_t(position - 1)].get();
}

qint32 Residences::Position(const QString &nom) const
{
    for (size_t i = 0; i < m_residences.size(); ++i)
        if (m_residences[i]->GetNom() == nom)
            return qint32(i + 1);
    return 0;
}

CResidence *Residences::ParNom(const QString &nom)
{
    // An unknown name gives position 0, which Item's range check turns into nullptr.
    return Item(Position(nom));
}

CResidence *Residences::Ajoute(CResidence residence)
{
    m_residences.push_back(std::make_unique<CResidence>(std::move(residence)));
    return m_residences.back().get();
}

void Residences::Supprime(qint32 position)
{
    // Out-of-range positions are ignored silently.
    if (position >= 1 && position <= Count())
        m_residences.erase(m_residences.begin() + (position - 1));
}
