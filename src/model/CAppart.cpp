/*
 * Implements the apartment kinds: 1-based access, search, appending and removal of keys and
 * intercom records, deep copies, case-insensitive equality, and the choice of kind from a unit's
 * family code. Every kind keeps its keys in the base class as owned CCleVirdel objects. The two
 * intercom kinds share their record list in CAppartInterphone and differ only in the record class
 * they hold, which each picks through copieFiche and deMonGenre. Copy constructors duplicate each
 * key and record, so a copy shares no object with its source.
 */
#include "CAppart.h"

#include "CCentrale.h"

namespace {
// Maps a 1-based position to its element: with 3 elements, position 3 reads index 2, and position
// 0 or 4 gives nullptr.
template <typename T, typename A> T *aPosition(const std::vector<std::unique_ptr<T>, A> &liste, qint32 position)
{
    if (position < 1 || position > qint32(liste.size()))
        return nullptr;
    return liste[size_t(position - 1)].get();
}

// Same bounds as aPosition, and an out-of-range position is ignored. Erasing shifts the later
// elements down, so their positions drop by one.
template <typename T, typename A> void supprime(std::vector<std::unique_ptr<T>, A> &liste, qint32 position)
{
    if (position >= 1 && position <= qint32(liste.size()))
        liste.erase(liste.begin() + (position - 1));
}

// Letter case is ignored, so "A12" and "a12" are the same text for every EstEgal here.
bool memeTexte(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}
} // namespace

CAppart::~CAppart() = default;

CAppart::CAppart(const CAppart &autre)
    : m_nom(autre.m_nom)
    , m_label(autre.m_label)
{
    // Each key becomes a new CCleVirdel owned by the copy, so pointers into the source's keys
    // never point into the copy.
    m_cles.reserve(autre.m_cles.size());
    for (const auto &cle : autre.m_cles)
        m_cles.push_back(std::make_unique<CCleVirdel>(*cle));
}

CCle *CAppart::GetCle(qint32 position)
{
    return aPosition(m_cles, position);
}

const CCle *CAppart::GetCle(qint32 position) const
{
    return aPosition(m_cles, position);
}

// Kinds without records have none to give, so any position yields nullptr.
CPlatine *CAppart::GetPlatine(qint32)
{
    return nullptr;
}

const CPlatine *CAppart::GetPlatine(qint32) const
{
    return nullptr;
}

qint32 CAppart::GetPosCle(const CCle &cle) const
{
    // Linear search with the key's own EstEgal. With duplicates, the earliest position is
    // returned.
    for (size_t i = 0; i < m_cles.size(); ++i)
        if (m_cles[i]->EstEgal(cle))
            return qint32(i + 1);
    return -1;
}

// Returns 0, not -1, so a caller can tell a kind that has no records from a record that was not
// found.
qint32 CAppart::GetPosPlatine(const CPlatine &) const
{
    return 0;
}

CCle *CAppart::AjouteVirdel(const CCle &cle)
{
    return AjouteVirdel(std::make_unique<CCleVirdel>(cle));
}

CCle *CAppart::AjouteVirdel(CCleVirdel &&cle)
{
    return AjouteVirdel(std::make_unique<CCleVirdel>(std::move(cle)));
}

CCle *CAppart::AjouteVirdel(std::unique_ptr<CCleVirdel> cle)
{
    // A null pointer appends nothing, and nullptr is returned.
    if (!cle)
        return nullptr;
    m_cles.push_back(std::move(cle));
    return m_cles.back().get();
}

void CAppart::SupprimeVirdel(qint32 position)
{
    supprime(m_cles, position);
}

CPlatine *CAppart::AjoutePlatine(const CPlatine &)
{
    return nullptr;
}

// The reservation is added to the current size, so keys already held are not counted against n.
// Zero or a negative n does nothing.
void CAppart::ReserveCles(qint32 n)
{
    if (n > 0)
        m_cles.reserve(m_cles.size() + size_t(n));
}

bool CAppart::memeNom(const CAppart &autre) const
{
    return memeTexte(m_nom, autre.m_nom);
}

// Both name and label must match, ignoring case. CAppartBoite below uses the same test.
bool CAppartSeul::EstEgal(const CAppart &autre) const
{
    return memeNom(autre) && memeTexte(GetLabel(), autre.GetLabel());
}

bool CAppartBoite::EstEgal(const CAppart &autre) const
{
    return memeNom(autre) && memeTexte(GetLabel(), autre.GetLabel());
}

CAppartInterphone::CAppartInterphone(const CAppartInterphone &autre)
    : CAppart(autre)
    , m_numCombine(autre.m_numCombine)
{
    m_fiches.reserve(autre.m_fiches.size());
    // Clone keeps each record's own class, so the copy holds the same record kinds as the source.
    for (const auto &fiche : autre.m_fiches)
        m_fiches.push_back(fiche->Clone());
}

CPlatine *CAppartInterphone::GetPlatine(qint32 position)
{
    return aPosition(m_fiches, position);
}

const CPlatine *CAppartInterphone::GetPlatine(qint32 position) const
{
    return aPosition(m_fiches, position);
}

qint32 CAppartInterphone::GetPosPlatine(const CPlatine &fiche) const
{
    for (size_t i = 0; i < m_fiches.size(); ++i)
        if (m_fiches[i]->EstEgal(fiche))
            return qint32(i + 1);
    return -1;
}

// A record passed by reference is always copied into the apartment's record class.
CPlatine *CAppartInterphone::AjoutePlatine(const CPlatine &fiche)
{
    return AjoutePlatine(copieFiche(fiche));
}

CPlatine *CAppartInterphone::AjoutePlatine(std::unique_ptr<CPlatine> fiche)
{
    if (!fiche)
        return nullptr;
    // A record of another class is converted by copieFiche, so m_fiches only ever holds this
    // kind's record class. A record already of the right class is stored as given, without a copy.
    if (!deMonGenre(*fiche))
        fiche = copieFiche(*fiche);
    m_fiches.push_back(std::move(fiche));
    return m_fiches.back().get();
}

void CAppartInterphone::SupprimePlatine(qint32 position)
{
    supprime(m_fiches, position);
}

// The label is not compared for intercom kinds, unlike CAppartSeul and CAppartBoite.
bool CAppartInterphone::EstEgal(const CAppart &autre) const
{
    return memeNom(autre);
}

// Platine apartments hold CPlatineCom records. deMonGenre below tests for that class.
std::unique_ptr<CPlatine> CAppartPlatine::copieFiche(const CPlatine &fiche) const
{
    return std::make_unique<CPlatineCom>(fiche);
}

bool CAppartPlatine::deMonGenre(const CPlatine &fiche) const
{
    return dynamic_cast<const CPlatineCom *>(&fiche) != nullptr;
}

// RTC apartments hold CPlatineRTC records. copieFiche below builds that class.
bool CAppartRTC::deMonGenre(const CPlatine &fiche) const
{
    return dynamic_cast<const CPlatineRTC *>(&fiche) != nullptr;
}

std::unique_ptr<CPlatine> CAppartRTC::copieFiche(const CPlatine &fiche) const
{
    return std::make_unique<CPlatineRTC>(fiche);
}

std::unique_ptr<CAppart> CreeAppart(qint32 codeCentrale)
{
    // CodeVirdel and CodeProSeul both give a CAppartSeul, and an unknown code gives nullptr.
    switch (codeCentrale) {
    case CodeVirdel:
    case CodeProSeul:
        return std::make_unique<CAppartSeul>();
    case CodeProPlatine:
        return std::make_unique<CAppartPlatine>();
    case CodeProRTC:
        return std::make_unique<CAppartRTC>();
    case CodeBoite:
        return std::make_unique<CAppartBoite>();
    default:
        return nullptr;
    }
}

GenreAppart GenreAppartsDe(qint32 codeCentrale)
{
    // This must agree with CreeAppart, because CCentrale::AjouteAppart refuses any apartment whose
    // Genre differs. CodeVirdel, CodeProSeul and unknown codes all fall to Seul.
    switch (codeCentrale) {
    case CodeProPlatine:
        return GenreAppart::Platine;
    case CodeProRTC:
        return GenreAppart::RTC;
    case CodeBoite:
        return GenreAppart::Boite;
    default:
        return GenreAppart::Seul;
    }
}
