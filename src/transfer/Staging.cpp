/*
 * Validates rows staged by the text import before they become keys, box keys and intercom records.
 * Each setter stores its value and, only while no error is recorded, checks it and keeps the first
 * error text, taken from the "Doublon" section of the language file. The order of setter calls
 * therefore decides which error is reported. CTCle checks the serial and the week as they are set,
 * and the ranges only in TestDoublon. CTPlatine checks its fields as they are set and compares
 * itself with staged and existing records for duplicates.
 */
#include "Staging.h"

#include "model/FormesTexte.h"
#include "startup/Textes.h"

#include <limits>

namespace {
QString texteDoublon(const char *cle, const QString &defaut)
{
    return LitTexte(QStringLiteral("Doublon"), QString::fromLatin1(cle), defaut);
}

bool chiffre(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool chiffres(const QString &texte) // at least one digit, nothing else
{
    if (texte.isEmpty())
        return false;
    for (QChar c : texte)
        if (!chiffre(c))
            return false;
    return true;
}

// A range text "hh:mm-hh:mm": the four numbers, or false when the text is
// not eleven characters with digits in those places, or a time is not one
// of a day (hours 0 – 24, minutes 0 – 59, nothing after 24:00).
bool litPlage(const QString &plage, int v[4])
{
    // "08:00-12:30" gives v = {8, 0, 12, 30}. The characters at positions 2, 5 and 8 are not
    // checked.
    if (plage.size() != 11)
        return false;
    static constexpr int debut[4] = { 0, 3, 6, 9 };
    for (int i = 0; i < 4; ++i) {
        const QChar a = plage[debut[i]], b = plage[debut[i] + 1];
        if (!chiffre(a) || !chiffre(b))
            return false;
        v[i] = (a.unicode() - '0') * 10 + (b.unicode() - '0');
    }
    for (int i = 0; i < 4; i += 2)
        if (v[i] > 24 || v[i + 1] > 59 || (v[i] == 24 && v[i + 1] != 0))
            return false;
    return true;
}

bool avant(int h1, int m1, int h2, int m2) // h1:m1 earlier than h2:m2
{
    return h1 < h2 || (h1 == h2 && m1 < m2);
}

bool toutNul(const int v[4])
{
    return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
}

bool caractereSemaine(QChar c)
{
    // The day letters and separators are compared in upper case, and the day letters of the
    // language file are also accepted.
    static const QString permis = QStringLiteral("LMJVSD-_ ");
    const QChar m = c.toUpper();
    if (permis.contains(m))
        return true;
    for (int jour = 1; jour <= JoursParSemaine; ++jour) // letters of the language file
        if (LettreJour(jour).compare(QString(m), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

// Leading blanks and tabs are skipped, then one sign, then digits up to the first non-digit. "
// -12ab" gives -12, and an empty or digitless text gives 0.
qint32 ValeurNombre(const QString &texte)
{
    int i = 0;
    const int n = int(texte.size());
    while (i < n && (texte[i] == QLatin1Char(' ') || texte[i] == QLatin1Char('\t')))
        ++i;
    bool negatif = false;
    if (i < n && (texte[i] == QLatin1Char('-') || texte[i] == QLatin1Char('+'))) {
        negatif = texte[i] == QLatin1Char('-');
        ++i;
    }
    qint64 valeur = 0;
    for (; i < n && chiffre(texte[i]); ++i) {
        valeur = valeur * 10 + (texte[i].unicode() - '0');
        // Clamping to max + 1 while accumulating keeps qint64 from overflowing. It also lets
        // "-2147483648" come out exactly as the minimum, because negating max + 1 gives min.
        if (valeur > std::numeric_limits<qint32>::max())
            valeur = qint64(std::numeric_limits<qint32>::max()) + 1;
    }
    if (negatif)
        valeur = -valeur;
    if (valeur > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (valeur < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(valeur);
}

void TemoinsCles::ajoute(const QString &serie)
{
    // Empty serials are not recorded. Upper-casing makes "ab12" and "AB12" collide.
    if (!serie.isEmpty())
        m_series.insert(serie.toUpper());
}

bool TemoinsCles::contient(const QString &serie) const
{
    return m_series.contains(serie.toUpper());
}

CTCle::CTCle()
    : m_semaine(TexteToutesSemaine())
    , m_plages { PlageParDefaut(1), PlageParDefaut(2), PlageParDefaut(3) }
    , m_portes { QString::fromUtf16(MarqueOuvre), QString::fromUtf16(MarqueOuvre), QString::fromUtf16(MarqueOuvre), QString::fromUtf16(MarqueOuvre) }
{
}

QString CTCle::GetPlage(int n) const
{
    return n >= 1 && n <= 3 ? m_plages[n - 1] : QString();
}

QString CTCle::GetPorte(int n) const
{
    return n >= 1 && n <= 4 ? m_portes[n - 1] : QString();
}

void CTCle::SetPlage(int n, const QString &plage)
{
    if (n >= 1 && n <= 3)
        m_plages[n - 1] = plage;
}

void CTCle::SetPorte(int n, const QString &ouvre)
{
    // The bound is nombrePortes(), not the array's four, so a type may accept fewer doors.
    if (n >= 1 && n <= nombrePortes())
        m_portes[n - 1] = ouvre;
}

void CTCle::setDoublon(const QString &erreur)
{
    if (m_erreur.isEmpty())
        m_erreur = erreur;
}

void CTCle::SetSerie(const QString &serie, const TemoinsCles &temoins)
{
    m_serie = serie;
    // Serials are checked only once the base has been read, and an empty serial passes.
    if (!m_erreur.isEmpty() || !temoins.baseLue || serie.isEmpty())
        return;
    for (QChar c : serie) {
        const QChar m = c.toUpper();
        // Only hexadecimal digits, in either case, are accepted.
        if (!chiffre(m) && !(m >= QLatin1Char('A') && m <= QLatin1Char('F'))) {
            setDoublon(texteDoublon("ErrSerie", QStringLiteral("Erreur n° de série")));
            return;
        }
    }
    if (temoins.contient(serie))
        setDoublon(texteDoublon("ErrDblCle", QStringLiteral("Doublon de clé")));
}

void CTCle::SetSemaine(const QString &semaine)
{
    m_semaine = semaine;
    if (!m_erreur.isEmpty())
        return;
    // Exactly JoursParSemaine characters are needed, each a day letter or separator.
    bool bon = semaine.size() == JoursParSemaine;
    for (int i = 0; bon && i < semaine.size(); ++i)
        bon = caractereSemaine(semaine[i]);
    if (!bon)
        setDoublon(texteDoublon("ErrSemaine", QStringLiteral("Mauvais format de Semaine")));
}

QString CTCle::SemaineNormalisee() const
{
    // Upper case, with blank and '_' turned into '-', so the different spellings of a free day
    // compare equal.
    QString s = m_semaine.toUpper();
    for (QChar &c : s)
        if (c == QLatin1Char(' ') || c == QLatin1Char('_'))
            c = QLatin1Char('-');
    return s;
}

void CTCle::Test_Plage()
{
    if (!m_erreur.isEmpty())
        return;
    int p1[4] = {}, p2[4] = {}, p3[4] = {};
    const QString jour = QString::fromUtf16(PlageJourEntier), aucune = QString::fromUtf16(PlageAucune);

    const bool p1Jour = m_plages[0] == jour;
    // Range 1 is either the whole-day text or a valid range whose start comes strictly before its
    // end.
    if (!p1Jour && !(litPlage(m_plages[0], p1) && avant(p1[0], p1[1], p1[2], p1[3]))) {
        setDoublon(texteDoublon("ErrPlage1", QStringLiteral("Erreur Plage horaire 1")));
        return;
    }
    bool p2Reelle = false;
    if (m_plages[1] != aucune) {
        bool bon = litPlage(m_plages[1], p2);
        // "00:00-00:00" is accepted as no range. A real range 2 needs range 1 not to be whole-day,
        // and must start after range 1 ends: 08:00-12:00 then 12:00-14:00 fails, while 12:01-14:00
        // passes.
        if (bon && !toutNul(p2)) {
            bon = !p1Jour && avant(p2[0], p2[1], p2[2], p2[3]) && avant(p1[2], p1[3], p2[0], p2[1]);
            p2Reelle = bon;
        }
        if (!bon) {
            setDoublon(texteDoublon("ErrPlage2", QStringLiteral("Erreur Plage horaire 2")));
            return;
        }
    }
    if (m_plages[2] != aucune) {
        bool bon = litPlage(m_plages[2], p3);
        if (bon && !toutNul(p3))
            bon = p2Reelle && avant(p3[0], p3[1], p3[2], p3[3]) && avant(p2[2], p2[3], p3[0], p3[1]);
        if (!bon)
            setDoublon(texteDoublon("ErrPlage3", QStringLiteral("Erreur Plage horaire 3")));
    }
}

bool CTCle::TestDoublon()
{
    Test_Plage();
    return !m_erreur.isEmpty();
}

void CTBoite::SetNumBoite(const QString &numBoite)
{
    m_numBoite = numBoite;
    if (!GetDoublon().isEmpty())
        return;
    const QString n = numBoite.trimmed();
    // One to three digits after trimming and at most 62: "062" passes, while "63" and "0062" fail.
    if (!chiffres(n) || n.size() > 3 || n.toInt() > 62)
        setDoublon(texteDoublon("ErrBoite", QStringLiteral("Erreur n° boite")));
}

void CTPlatine::setDoublon(const QString &erreur)
{
    if (m_erreur.isEmpty())
        m_erreur = erreur;
}

void CTPlatine::SetAppel(const QString &appel)
{
    m_appel = appel;
    // An empty call number is accepted.
    if (!m_erreur.isEmpty() || appel.isEmpty())
        return;
    if (!chiffres(appel))
        setDoublon(texteDoublon("ErrAppelNonComp", QStringLiteral("N° d'appel non compatible")));
    else if (ValeurNombre(appel) <= 0)
        setDoublon(texteDoublon("ErrAppelNul", QStringLiteral("N° d'appel négatif ou nul")));
}

void CTPlatine::SetCombine(const QString &combine)
{
    m_combine = combine;
    if (!m_erreur.isEmpty())
        return;
    // The handset is required: an empty text fails chiffres and is reported as not compatible.
    if (!chiffres(combine))
        setDoublon(texteDoublon("ErrCombNonComp", QStringLiteral("N° de combine non compatible")));
    else if (ValeurNombre(combine) <= 0)
        setDoublon(texteDoublon("ErrCombNul", QStringLiteral("N° de combiné négatif ou nul")));
}

void CTPlatine::SetTel(const QString &tel)
{
    m_tel = tel;
    if (!m_erreur.isEmpty() || tel.isEmpty())
        return;
    QString sansBlancs;
    sansBlancs.reserve(tel.size());
    for (QChar c : tel) {
        if (c == QLatin1Char(' '))
            continue;
        if (!chiffre(c) && c != QLatin1Char('#') && c != QLatin1Char('*') && c != QLatin1Char('-')) {
            setDoublon(texteDoublon("ErrNumTel", QStringLiteral("Erreur n° Tél")));
            return;
        }
        sansBlancs.append(c);
    }
    // The blank-free form is stored only when every character is valid; otherwise the text as
    // given stays.
    m_tel = sansBlancs;
}

bool CTPlatine::compare(const CTPlatine &item, bool rtc)
{
    // Call numbers that are empty or "0000" never count as shared. A shared number is an error
    // when the apartment differs, when name and id repeat, or, on a telephone line, when the
    // telephone differs.
    if (!m_appel.isEmpty() && m_appel != QLatin1String("0000") && item.m_appel == m_appel) {
        if (item.m_appart != m_appart) {
            setDoublon(texteDoublon("ErrDblAppel ", QStringLiteral("Doublon n° d'appel")));
            return true;
        }
        if (item.m_nom == m_nom && item.m_id == m_id) {
            setDoublon(texteDoublon("ErrDblEnr", QStringLiteral("Doublon d'enregistrement")));
            return true;
        }
        if (rtc && item.m_tel != m_tel) {
            setDoublon(texteDoublon("ErrTelDiff", QStringLiteral("N° de téléphone différents")));
            return true;
        }
    }
    if (!rtc) {
        // Only a handset number that was read can differ from another.
        if (m_combine.isEmpty())
            return false;
        // On a panel, one apartment must keep one handset, and one handset must belong to one
        // apartment.
        if (item.m_appart == m_appart && item.m_combine != m_combine) {
            setDoublon(texteDoublon("ErrCombDif", QStringLiteral("N° de combiné différents")));
            return true;
        }
        if (item.m_combine == m_combine && item.m_appart != m_appart) {
            setDoublon(texteDoublon("ErrDblComb", QStringLiteral("Doublon n° de combiné")));
            return true;
        }
        return false;
    }
    // On a telephone line, one number may not serve two apartments.
    if (!m_tel.isEmpty() && item.m_tel == m_tel && item.m_appart != m_appart) {
        setDoublon(texteDoublon("ErrDblTel", QStringLiteral("Doublon n° de téléphone")));
        return true;
    }
    return false;
}

bool CTPlatine::teste(const std::vector<CTPlatine> &stages, const std::vector<CTPlatine> &existants, bool rtc)
{
    // An error recorded earlier counts as a duplicate without any comparison.
    if (!m_erreur.isEmpty())
        return true;
    // Staged rows are compared before existing ones, and the first collision stops the search with
    // its error kept on this record.
    for (const CTPlatine &item : stages)
        if (compare(item, rtc))
            return true;
    for (const CTPlatine &item : existants)
        if (compare(item, rtc))
            return true;
    return false;
}

bool CTPlatine::TestDoublon(const std::vector<CTPlatine> &stages, const std::vector<CTPlatine> &existants)
{
    return teste(stages, existants, false);
}

bool CTPlatine::TestDoublonRTC(const std::vector<CTPlatine> &stages, const std::vector<CTPlatine> &existants)
{
    return teste(stages, existants, true);
}
