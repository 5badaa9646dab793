/*
 * Implements central units: the key and record caps of each family code, the messages shown when a
 * cap is reached, the apartments a unit owns, door names, equality and creation from a family
 * code. A unit deep-copies its apartments on copy and accepts only apartments of the kind
 * GenreAppartsDe gives for its family code. CCenVirdel keeps door 1 in the base class and doors 2
 * to 4 in its own array. CCenPro serves the three Pro families and can hold a journal, and
 * CCenBoite adds a letter-box count. Equality ignores letter case throughout.
 */
#include "CCentrale.h"

#include "startup/Textes.h"

#include <QVariantList>

namespace {
bool memeTexte(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Picks one of three texts from section MsgBox. A reste of zero or less gives the "none left" text
// and exactly 1 gives the singular text. Anything more gives the plural message with reste as its
// argument, so a reste of 3 gives the cleX text filled with 3. The French texts are passed as
// defaults.
QString messageLimite(qint32 reste, const char *cleAucune, const char *defautAucune, const char *cleUne,
    const char *defautUne, const char *cleX, const char *defautX)
{
    const QString section = QStringLiteral("MsgBox");
    if (reste <= 0)
        return LitTexte(section, QLatin1String(cleAucune), QString::fromUtf8(defautAucune));
    if (reste == 1)
        return LitTexte(section, QLatin1String(cleUne), QString::fromUtf8(defautUne));
    return LitMessage(section, QLatin1String(cleX), QString::fromUtf8(defautX), { reste });
}
} // namespace

qint32 MaxClesCentrale(qint32 code)
{
    // CodeVirdel allows 2000 keys, and every other code, unknown ones included, allows 1500.
    return code == CodeVirdel ? 2000 : 1500;
}

qint32 MaxFichesCentrale(qint32 code)
{
    // Only Platine (500) and RTC (400) units hold records, matching the per-apartment caps in
    // BaseFichier.h. Other codes give 0.
    if (code == CodeProPlatine)
        return 500;
    if (code == CodeProRTC)
        return 400;
    return 0;
}

QString MessageLimiteCles(qint32 reste)
{
    return messageLimite(reste, "MaxCle", "Vous ne pouvez plus ajouter de clés dans cette centrale !", "MaxUneCle",
        "Vous ne pouvez ajouter plus qu'une clé !", "MaxXCle", "Vous ne pouvez ajouter plus que X1 clés !");
}

QString MessageLimiteFiches(qint32 reste)
{
    return messageLimite(reste, "MaxNbFiche", "Vous ne pouvez plus ajouter de fiches Interphone dans cette centrale !",
        "MaxUneFiche", "Vous ne pouvez ajouter qu'une fiche Interphone dans cette centrale !", "MaxXFiche",
        "Vous ne pouvez ajouter que X1 fiches Interphone dans cette centrale !");
}

CCentrale::~CCentrale() = default;

CCentrale::CCentrale(const CCentrale &autre)
    : m_nom(autre.m_nom)
    , m_motdepasse(autre.m_motdepasse)
    , m_nomPorte1(autre.m_nomPorte1)
{
    m_apparts.reserve(autre.m_apparts.size());
    // Clone keeps each apartment's kind, so the copy still fits its family.
    for (const auto &appart : autre.m_apparts)
        m_apparts.push_back(appart->Clone());
}

QString CCentrale::GetNomPorte(qint16 porte) const
{
    // The base class has only door 1, and any other number gives an empty text. CCenVirdel adds
    // doors 2 to 4.
    return porte == 1 ? m_nomPorte1 : QString();
}

void CCentrale::SetNomPorte(const QString &nom, qint16 porte)
{
    if (porte == 1)
        m_nomPorte1 = nom;
}

qint32 CCentrale::GetNbCle() const
{
    qint32 total = 0;
    // Recomputed on every call by summing each apartment's key count.
    for (const auto &appart : m_apparts)
        total += appart->GetNbCle();
    return total;
}

CAppart *CCentrale::GetAppart(qint32 position)
{
    if (position < 1 || position > GetNbAppart())
        return nullptr;
    return m_apparts[size_t(position - 1)].get();
}

const CAppart *CCentrale::GetAppart(qint32 position) const
{
    if (position < 1 || position > GetNbAppart())
        return nullptr;
    return m_apparts[size_t(position - 1)].get();
}

qint32 CCentrale::GetPosAppart(const CAppart &appart) const
{
    // This compares exact names with case counted, unlike EstEgal, and returns the first match or
    // -1.
    const QString nom = appart.GetNom();
    for (size_t i = 0; i < m_apparts.size(); ++i)
        if (m_apparts[i]->GetNom() == nom)
            return qint32(i + 1);
    return -1;
}

CAppart *CCentrale::AjouteAppart(std::unique_ptr<CAppart> appart)
{
    // An apartment of another kind would not fit this family's file layout.
    if (!appart || appart->Genre() != GenreAppartsDe(GetCentrale()))
        return nullptr;
    m_apparts.push_back(std::move(appart));
    return m_apparts.back().get();
}

void CCentrale::SupprimeAppart(qint32 position)
{
    // An out-of-range position is ignored, and later apartments move down one position.
    if (position >= 1 && position <= GetNbAppart())
        m_apparts.erase(m_apparts.begin() + (position - 1));
}

void CCentrale::ReserveApparts(qint32 n)
{
    // Added to the current size. Zero or a negative n does nothing.
    if (n > 0)
        m_apparts.reserve(m_apparts.size() + size_t(n));
}

bool CCentrale::memesCommuns(const CCentrale &autre) const
{
    // Name and password, ignoring case. Each kind's EstEgal adds its own fields to this test.
    return memeTexte(m_nom, autre.m_nom) && memeTexte(m_motdepasse, autre.m_motdepasse);
}

QString CCenVirdel::GetNomPorte(qint16 porte) const
{
    // Doors 2 to 4 map to indices 0 to 2, so door 3 reads m_nomsPortes[1]. Other numbers go to the
    // base class.
    if (porte >= 2 && porte <= 4)
        return m_nomsPortes[porte - 2];
    return CCentrale::GetNomPorte(porte);
}

void CCenVirdel::SetNomPorte(const QString &nom, qint16 porte)
{
    // Door 1 goes to the base class, and numbers outside 1 to 4 change nothing.
    if (porte >= 2 && porte <= 4)
        m_nomsPortes[porte - 2] = nom;
    else
        CCentrale::SetNomPorte(nom, porte);
}

bool CCenVirdel::EstEgal(const CCentrale &autre) const
{
    // The address and all four door names must also match.
    if (!memesCommuns(autre) || !memeTexte(m_adresse, autre.GetAdresse()))
        return false;
    for (qint16 porte = 1; porte <= 4; ++porte)
        if (!memeTexte(GetNomPorte(porte), autre.GetNomPorte(porte)))
            return false;
    return true;
}

CCenPro::CCenPro(const CCenPro &autre) = default;

qint32 CCenPro::GetNbPlatine() const
{
    qint32 total = 0;
    // Records of every apartment added up. Positions run from 1 to GetNbAppart, so GetAppart never
    // returns null here.
    for (qint32 i = 1; i <= GetNbAppart(); ++i)
        total += GetAppart(i)->GetNbPlatine();
    return total;
}

void CCenPro::SetCentrale(qint32 code)
{
    // The family decides the apartment kind: it may change only while the
    // unit holds no apartment.
    if (code >= CodeProSeul && code <= CodeProRTC && (GetNbAppart() == 0 || code == m_code))
        m_code = code;
}

CJournal *CCenPro::InitJournal()
{
    // A second call replaces the journal with a new empty one, and pointers to the old one no
    // longer point to a live journal.
    m_journal.emplace();
    return &*m_journal;
}

bool CCenPro::EstEgal(const CCentrale &autre) const
{
    // Only door 1 is compared.
    return memesCommuns(autre) && memeTexte(m_numCanon, autre.GetNumCanon())
        && memeTexte(GetNomPorte(1), autre.GetNomPorte(1));
}

bool CCenBoite::EstEgal(const CCentrale &autre) const
{
    // The letter-box count must also be equal exactly.
    return memesCommuns(autre) && memeTexte(m_numCanon, autre.GetNumCanon())
        && memeTexte(GetNomPorte(1), autre.GetNomPorte(1)) && m_nbBoite == autre.GetNbBoite();
}

std::unique_ptr<CCentrale> CreeCentrale(qint32 code)
{
    // All three Pro codes build a CCenPro that keeps the code, and an unknown code gives nullptr.
    switch (code) {
    case CodeVirdel:
        return std::make_unique<CCenVirdel>();
    case CodeProSeul:
    case CodeProPlatine:
    case CodeProRTC:
        return std::make_unique<CCenPro>(code);
    case CodeBoite:
        return std::make_unique<CCenBoite>();
    default:
        return nullptr;
    }
}
