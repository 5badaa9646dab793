/*
 * Keeps keys compact by storing only what departs from the defaults. A serial that SerieUsuelle
 * accepts is held as a number, and a week is held as a shared-table number. Range and door entries
 * go in a Restrictions block that restrictions() creates on first write, and texts that fit
 * neither compact form go in a further TextesAPart block. Each setter that can leave a text or
 * block unused changes the form or week number first, then calls libereSiVide, which frees
 * whatever no longer carries anything.
 */
#include "CCle.h"

#include "FormesTexte.h"
#include "SemainesPartagees.h"

#include <algorithm>

namespace {
bool memeTexte(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Plages and Portes return these when the key has no block, so reading never allocates one.
const CCle::ListePlages aucunePlage;
const CCle::ListePortes aucunePorte;
} // namespace

bool CPorte::EstEgal(const CPorte &autre) const
{
    return m_num == autre.m_num && memeTexte(m_ouvre, autre.m_ouvre);
}

void CPlage::Set_Horaire(const QString &horaire)
{
    // Only an exact "-" is mapped; any other text, the empty one included, is kept as given.
    m_horaire = horaire == QLatin1String("-") ? QString::fromUtf16(PlageAucune) : horaire;
}

bool CPlage::EstEgal(const CPlage &autre) const
{
    return m_numero == autre.m_numero && memeTexte(m_horaire, autre.m_horaire);
}

CCle::CCle()
{
    // Goes through SetSemaine so the language text is fitted to seven characters and stored as a
    // shared number when possible.
    SetSemaine(TexteToutesSemaine());
}

CCle::CCle(SansDefauts) { }

CCle::~CCle() = default;

// The block is copied, not shared, so changing one key never alters its copy.
CCle::CCle(const CCle &autre)
    : m_serieNombre(autre.m_serieNombre)
    , m_couleur(autre.m_couleur)
    , m_typeCle(autre.m_typeCle)
    , m_semaine(autre.m_semaine)
    , m_mestral(autre.m_mestral)
    , m_formeSerie(autre.m_formeSerie)
    , m_restrictions(autre.m_restrictions ? std::make_unique<Restrictions>(*autre.m_restrictions) : nullptr)
{
}

CCle &CCle::operator=(const CCle &autre)
{
    if (this != &autre) {
        m_semaine = autre.m_semaine;
        m_serieNombre = autre.m_serieNombre;
        m_couleur = autre.m_couleur;
        m_typeCle = autre.m_typeCle;
        m_mestral = autre.m_mestral;
        m_formeSerie = autre.m_formeSerie;
        m_restrictions = autre.m_restrictions ? std::make_unique<Restrictions>(*autre.m_restrictions) : nullptr;
    }
    return *this;
}

CCle::Restrictions::Restrictions(const Restrictions &autre)
    : plages(autre.plages)
    , portes(autre.portes)
    , textes(autre.textes ? std::make_unique<TextesAPart>(*autre.textes) : nullptr)
{
}

CCle::Restrictions &CCle::restrictions()
{
    if (!m_restrictions)
        m_restrictions = std::make_unique<Restrictions>();
    return *m_restrictions;
}

CCle::TextesAPart &CCle::textesAPart()
{
    Restrictions &r = restrictions();
    if (!r.textes)
        r.textes = std::make_unique<TextesAPart>();
    return *r.textes;
}

// Example: a key with a text serial, a shared week and no entries gets a numeric serial. The form
// is now Nombre, so the serial text is cleared, the text block is dropped, and with no ranges or
// doors the whole block is freed.
void CCle::libereSiVide()
{
    if (!m_restrictions)
        return;
    Restrictions &r = *m_restrictions;
    if (r.textes) {
        if (m_formeSerie != FormeSerie::Texte)
            r.textes->serie.clear();
        if (m_semaine != semaines_partagees::Aucun)
            r.textes->semaine.clear();
        if (r.textes->serie.isEmpty() && r.textes->semaine.isEmpty())
            r.textes.reset();
    }
    if (!r.textes && r.plages.empty() && r.portes.empty())
        m_restrictions.reset();
}

void CCle::setSerieNumerique(quint32 serie)
{
    m_serieNombre = serie;
    m_formeSerie = FormeSerie::Nombre;
    libereSiVide();
}

void CCle::SetSerie(const QString &serie)
{
    if (serie.isEmpty()) {
        m_formeSerie = FormeSerie::Vide;
        libereSiVide();
        return;
    }
    // An accepted serial is kept only as its number, and GetSerie rebuilds the text with
    // TexteSerie; any other non-empty text goes to the text block.
    if (quint32 valeur = 0; SerieUsuelle(serie, valeur)) {
        setSerieNumerique(valeur);
        return;
    }
    m_formeSerie = FormeSerie::Texte;
    textesAPart().serie = serie;
}

QString CCle::GetSerie() const
{
    switch (m_formeSerie) {
    case FormeSerie::Nombre:
        return TexteSerie(m_serieNombre);
    case FormeSerie::Texte:
        // The Texte form is set only together with the text block, and libereSiVide keeps the
        // serial text while the form is Texte.
        return m_restrictions->textes->serie;
    default:
        return {};
    }
}

bool CCle::memeSerie(const CCle &autre) const
{
    if (m_formeSerie == FormeSerie::Nombre && autre.m_formeSerie == FormeSerie::Nombre)
        return m_serieNombre == autre.m_serieNombre;
    return memeTexte(GetSerie(), autre.GetSerie());
}

const CCle::ListePlages &CCle::Plages() const
{
    return m_restrictions ? m_restrictions->plages : aucunePlage;
}

const CCle::ListePortes &CCle::Portes() const
{
    return m_restrictions ? m_restrictions->portes : aucunePorte;
}

qint32 CCle::GetNbPorte() const
{
    return qint32(Portes().size());
}

qint32 CCle::GetNbPlage() const
{
    return qint32(Plages().size());
}

QString CCle::GetPlageHoraire(qint32 n) const
{
    if (const CPlage *plage = GetPlage(n))
        return plage->Get_Horaire();
    return PlageParDefaut(n);
}

const CPlage *CCle::GetPlage(qint32 n) const
{
    for (const CPlage &plage : Plages())
        if (plage.Get_Numero() == n)
            return &plage;
    return nullptr;
}

CPlage *CCle::GetPlage(qint32 n)
{
    return const_cast<CPlage *>(std::as_const(*this).GetPlage(n));
}

QString CCle::GetOuvreporte(qint32 n) const
{
    return GetBoolporte(n) ? QString::fromUtf16(MarqueOuvre) : QString();
}

bool CCle::GetBoolporte(qint32 n) const
{
    // A door entry means the key does not open that door, so a missing entry answers true, even
    // for a door number the unit lacks.
    return GetPorteNum(n) == nullptr;
}

const CPorte *CCle::GetPorteNum(qint32 n) const
{
    for (const CPorte &porte : Portes())
        if (porte.Num() == n)
            return &porte;
    return nullptr;
}

CPorte *CCle::GetPorteNum(qint32 n)
{
    return const_cast<CPorte *>(std::as_const(*this).GetPorteNum(n));
}

const CPorte *CCle::GetPorte(qint32 i) const
{
    const auto &portes = Portes();
    if (i < 1 || i > qint32(portes.size()))
        return nullptr;
    return &portes[size_t(i - 1)];
}

CPorte *CCle::GetPorte(qint32 i)
{
    return const_cast<CPorte *>(std::as_const(*this).GetPorte(i));
}

void CCle::SetSemaine(const QString &semaine)
{
    // Example: a three-letter text gets four blanks, and a nine-letter one loses its last two
    // characters.
    if (semaine.size() == JoursParSemaine)
        setSemaineExacte(semaine);
    else
        setSemaineExacte(semaine.left(JoursParSemaine).leftJustified(JoursParSemaine, u' '));
}

void CCle::setSemaineExacte(const QString &semaine)
{
    // The number is stored before the test so that, for a shared week, libereSiVide discards a
    // week text left from an earlier unshared week.
    m_semaine = semaines_partagees::numero(semaine);
    if (m_semaine == semaines_partagees::Aucun)
        textesAPart().semaine = semaine;
    else
        libereSiVide();
}

const QString &CCle::semaine() const
{
    return m_semaine == semaines_partagees::Aucun ? m_restrictions->textes->semaine
                                                  : semaines_partagees::texte(m_semaine);
}

void CCle::SetPlage(const QString &horaire, qint32 n)
{
    if (horaire.isEmpty() || n < 1 || n > NbPlages)
        return;
    if (n == 1 && horaire == QLatin1String("00:00-24:00")) {
        if (m_restrictions) {
            m_restrictions->plages.clear();
            libereSiVide();
        }
        return;
    }
    if (n != 1 && horaire == QLatin1String("00:00-00:00")) {
        if (m_restrictions) {
            auto &plages = m_restrictions->plages;
            const auto it
                = std::find_if(plages.begin(), plages.end(), [n](const CPlage &p) { return p.Get_Numero() == n; });
            if (it != plages.end())
                plages.erase(it);
            libereSiVide();
        }
        return;
    }
    // A "-" for range 2 or 3 is not the no-window text tested above, so it is stored as an entry
    // that CPlage turns into PlageAucune.
    if (CPlage *plage = GetPlage(n))
        plage->Set_Horaire(horaire);
    else
        restrictions().plages.emplace_back(horaire, n);
}

void CCle::SetPorte(const QString &ouvre, qint32 n)
{
    // An existing entry for n keeps its text; only a missing one is added.
    if (ouvre != QLatin1String("X")) {
        if (!GetPorteNum(n))
            restrictions().portes.emplace_back(ouvre, n);
        return;
    }
    if (!m_restrictions)
        return;
    auto &portes = m_restrictions->portes;
    const auto it = std::find_if(portes.begin(), portes.end(), [n](const CPorte &p) { return p.Num() == n; });
    if (it != portes.end())
        portes.erase(it);
    libereSiVide();
}

void CCle::Import(const CCle &autre)
{
    // Without this return, importing a key into itself would insert a vector's own range into
    // itself, which std::vector::insert does not allow.
    if (&autre == this)
        return;
    SetSerie(autre.GetSerie());
    m_couleur = autre.m_couleur;
    m_typeCle = autre.m_typeCle;
    m_mestral = autre.m_mestral;
    setSemaineExacte(autre.semaine());
    if (!autre.m_restrictions)
        return;
    Restrictions &mien = restrictions();
    // Entries are appended as they are, so a number already present here gets a second entry, and
    // lookups by number find the earlier one.
    mien.plages.insert(mien.plages.end(), autre.m_restrictions->plages.begin(), autre.m_restrictions->plages.end());
    mien.portes.insert(mien.portes.end(), autre.m_restrictions->portes.begin(), autre.m_restrictions->portes.end());
    libereSiVide();
}

bool CCle::EstEgal(const CCle &autre) const
{
    // Equal shared numbers settle the week at once; otherwise the texts are compared ignoring
    // case, which also matches a shared week against the same text held unshared.
    const bool memeSemaine = (m_semaine == autre.m_semaine && m_semaine != semaines_partagees::Aucun)
        || memeTexte(semaine(), autre.semaine());
    if (!memeSerie(autre) || !memeSemaine)
        return false;
    // Ranges and doors are compared through their answers, so an entry holding the default text
    // equals no entry, and only the presence of entries for doors 1 – 4 counts.
    for (qint32 n = 1; n <= NbPlages; ++n)
        if (!memeTexte(GetPlageHoraire(n), autre.GetPlageHoraire(n)))
            return false;
    for (qint32 porte = 1; porte <= 4; ++porte)
        if (GetBoolporte(porte) != autre.GetBoolporte(porte))
            return false;
    return true;
}

CCleVirdel::CCleVirdel(const CCle &autre)
    : CCle(autre)
{
}

bool CCleBoite::EstEgal(const CCle &autre) const
{
    // A CCleVirdel answers 0 from GetNumBoite, so a box key numbered 0 can equal one with the same
    // other fields, while a box key left at -1 cannot.
    return CCle::EstEgal(autre) && m_numBoite == autre.GetNumBoite();
}
