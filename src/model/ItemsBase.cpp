/*
 * Implements the out-of-line parts of the item reader and writer of the database file: the
 * reader's byte classes, its error reports, quoted texts, tokens and the form checks of Booleans
 * and operation codes; the writer's buffer growth and its slow path for texts that need mending;
 * and a fingerprinted table that decodes each distinct text once. Errors leave the reader as a
 * thrown ErreurLecture carrying the line where the failing item began. TextesPartages keeps
 * pointers into the bytes being read, so those bytes must outlive it. EcrivainItems writes through
 * raw cursors into a QByteArray it resizes itself, and trims it when destroyed.
 */
#include "ItemsBase.h"

#include "startup/Textes.h"

#include <QRandomGenerator>
#include <QVariantList>
#include <QtEndian>
#include <cstring>

namespace {
// Looks up a key of section "MsgBox", with the French default and the values that replace X1.
QString texteMsg(const char *cle, const char *defaut, const QVariantList &valeurs = {})
{
    return LitMessage(QStringLiteral("MsgBox"), QLatin1String(cle), QString::fromUtf8(defaut), valeurs);
}
} // namespace

LecteurItems::LecteurItems(QByteArrayView octets, const CodePage &page)
    : m_p(octets.data())
    , m_fin(octets.data() + octets.size())
    , m_page(page)
{
    // Comma, CR and LF end a text; a control byte, or a high byte that does not come back
    // unchanged through decode then encode of the code page, marks the text out of form.
    for (int b = 0; b < 256; ++b) {
        Classe classe = Ordinaire;
        if (b == ',' || b == '\r' || b == '\n')
            classe = FinDeTexte;
        else if (b < 0x20 || (b >= 0x80 && quint8(page.encodeChar(page.decodeChar(quint8(b)))) != b))
            classe = HorsForme;
        m_classes[size_t(b)] = classe;
    }
}

void LecteurItems::echec(const QString &texte) const
{
    // m_ligneItem is set when an item starts, so the line reported is where the failing item
    // began, not where the reader stopped.
    throw ErreurLecture { texte, m_ligneItem };
}

bool LecteurItems::finDeFichier() const
{
    for (const char *p = m_p; p < m_fin; ++p)
        if (!blanc(*p) && *p != '\r' && *p != '\n')
            return false;
    return true;
}

void LecteurItems::finInattendue() const
{
    echec(texteMsg("BaseFinFichier", "le fichier s'arrête avant la fin des données"));
}

QByteArrayView LecteurItems::texteEntreGuillemets()
{
    // m_p is on the opening double quote.
    const char *debut = m_p + 1;
    const auto *guillemet = static_cast<const char *>(std::memchr(debut, '"', size_t(m_fin - debut)));
    // No closing quote before the end: the file stops inside a text.
    if (!guillemet)
        finInattendue();
    // Line breaks inside the quotes still count, so later errors report the right line.
    for (const char *p = debut; p < guillemet; ++p)
        if (*p == '\n')
            ++m_ligne;
    m_p = guillemet + 1;
    // Bytes after the closing quote, up to the next comma or line end, are dropped.
    while (m_p < m_fin && !finDeTexte(*m_p))
        ++m_p;
    finItem();
    return QByteArrayView(debut, guillemet - debut);
}

QByteArrayView LecteurItems::jeton()
{
    debutItem();
    const char *debut = m_p;
    while (m_p < m_fin && !finDeJeton(*m_p))
        ++m_p;
    return QByteArrayView(debut, m_p - debut);
}

void LecteurItems::nombreIllisible()
{
    const QByteArrayView j = jeton();
    // At most 40 bytes of the token are shown in the message.
    echec(texteMsg("BaseNombre", "un nombre était attendu, le fichier contient « X1 »",
        { decode(j.first(qMin<qsizetype>(j.size(), 40))) }));
}

void LecteurItems::horsLimites()
{
    const QByteArrayView j = jeton();
    echec(texteMsg("BaseNombreLimite", "le nombre X1 est hors des limites permises",
        { decode(j.first(qMin<qsizetype>(j.size(), 40))) }));
}

void LecteurItems::compteNegatif(qint32 n) const
{
    echec(texteMsg("BaseCompte", "nombre d'éléments négatif : X1", { n }));
}

bool LecteurItems::booleen()
{
    const char *avant = m_p;
    debutItem();
    // "True" and "False" as the writer puts them, without a blank after.
    if (m_fin - m_p >= 5 && std::memcmp(m_p, "False", 5) == 0 && (m_fin - m_p == 5 || finDeTexte(m_p[5]))) {
        // The writer's form needs no leading blank and CR LF right after the word; "False," or
        // "False" at the very end of the file is out of form.
        if (m_p != avant || m_fin - m_p < 7 || m_p[5] != '\r' || m_p[6] != '\n')
            m_horsForme = true;
        m_p += 5;
        finItem();
        return false;
    }
    if (m_fin - m_p >= 4 && std::memcmp(m_p, "True", 4) == 0 && (m_fin - m_p == 4 || finDeTexte(m_p[4]))) {
        if (m_p != avant || m_fin - m_p < 6 || m_p[4] != '\r' || m_p[5] != '\n')
            m_horsForme = true;
        m_p += 4;
        finItem();
        return true;
    }
    // Any other spelling is out of form, though "true" in any case and "#TRUE#" or "#FALSE#" are
    // still accepted.
    m_horsForme = true;
    const char *debut = m_p;
    const qint64 ligne = m_ligne;
    const QByteArrayView j = jeton();
    const auto egal = [&j](const char *mot) { return j.compare(QByteArrayView(mot), Qt::CaseInsensitive) == 0; };
    if (egal("True") || egal("#TRUE#")) {
        finItem();
        return true;
    }
    if (egal("False") || egal("#FALSE#")) {
        finItem();
        return false;
    }
    // A token beginning with a sign or digit is read again from where the item began (position and
    // line restored) as a number, true when not zero: "-1" gives true, "0" false.
    const bool nombreAttendu = !j.isEmpty() && (j[0] == '-' || j[0] == '+' || (j[0] >= '0' && j[0] <= '9'));
    if (!nombreAttendu)
        echec(texteMsg("BaseBooleen", "une valeur True ou False était attendue, le fichier contient « X1 »",
            { decode(j.first(qMin<qsizetype>(j.size(), 40))) }));
    m_p = debut;
    m_ligne = ligne;
    return nombre32() != 0;
}

quint8 LecteurItems::codeOperation()
{
    const char *avant = m_p;
    // octet() judges " 3 " followed by the identifier as out of form, so its verdict is discarded
    // and only the flag from before plus the check below decide.
    const bool horsForme = m_horsForme;
    const quint8 code = octet();
    // " 3 " and the identifier right after it on the same line: one blank,
    // the digits without a leading zero, one blank (the line end, a comma or
    // more blanks would have been consumed after it).
    const char *p = avant;
    bool forme = p < m_fin && *p++ == ' ';
    const char *chiffres = p;
    while (forme && p < m_p && quint8(*p - '0') <= 9)
        ++p;
    // " 12 ABC" keeps the form (m_p lands on "A", one past the blank); " 012 ABC" or " 12  ABC" do
    // not.
    forme = forme && p > chiffres && (p - chiffres == 1 || *chiffres != '0') && p < m_p && *p == ' ' && p + 1 == m_p;
    m_horsForme = horsForme || !forme;
    return code;
}

QString LecteurItems::decode(QByteArrayView octets) const
{
    if (octets.isEmpty())
        return {};
    // Each byte decodes to exactly one QChar, so the text is as long as the bytes.
    QString texte(octets.size(), Qt::Uninitialized);
    QChar *d = texte.data();
    const auto *s = reinterpret_cast<const unsigned char *>(octets.data());
    for (qsizetype i = 0; i < octets.size(); ++i)
        d[i] = m_page.decodeChar(s[i]);
    return texte;
}

EcrivainItems::EcrivainItems(QByteArray &out, const CodePage &page, qsizetype reserve)
    : m_out(out)
    , m_page(page)
{
    const qsizetype debut = m_out.size();
    // At least 4096 bytes of room; out's size is room, not content, until the destructor trims it.
    m_out.resize(debut + qMax<qsizetype>(reserve, 4096));
    m_cur = m_out.data() + debut;
    m_lim = m_out.data() + m_out.size();
}

EcrivainItems::~EcrivainItems()
{
    m_out.resize(m_cur - m_out.data());
}

TextesPartages::TextesPartages()
    : m_places(1024)
    , m_graine(QRandomGenerator::system()->generate64() | 1)
{
}

quint64 TextesPartages::empreinte(QByteArrayView octets) const
{
    // Eight bytes at a time, each step a multiplication and a shift.
    const char *p = octets.data();
    size_t reste = size_t(octets.size());
    // The length enters the seed because the short tail samples only three bytes: "ab" and "abb"
    // both sample a, b, b.
    quint64 h = m_graine ^ (quint64(reste) * 0x9E3779B97F4A7C15ull);
    const auto melange = [&h](quint64 v) {
        h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    for (; reste >= 8; reste -= 8, p += 8)
        melange(qFromUnaligned<quint64>(p));
    // The last bytes: two words of four that may overlap, or the first,
    // middle and last of up to three (the length is in the seed).
    if (reste >= 4)
        melange((quint64(qFromUnaligned<quint32>(p)) << 32) | qFromUnaligned<quint32>(p + reste - 4));
    else if (reste > 0)
        melange((quint64(quint8(p[0])) << 16) | (quint64(quint8(p[reste / 2])) << 8) | quint8(p[reste - 1]));
    // The last multiply and shift spread the high bits into the low ones, which alone choose the
    // place.
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

QString TextesPartages::depuis(QByteArrayView octets, const LecteurItems &lecteur, bool *nouveau)
{
    if (octets.isEmpty())
        return {};
    const quint64 h = empreinte(octets);
    const size_t masque = m_places.size() - 1;
    size_t i = size_t(h) & masque;
    // Linear probing; a free place always exists because the table is kept at most half full.
    for (;; i = (i + 1) & masque) {
        const Place &place = m_places[i];
        if (!place.octets)
            break;
        // The fingerprint and size rule out most other texts before any byte is compared.
        if (place.empreinte == h && place.taille == octets.size()
            && std::memcmp(place.octets, octets.data(), size_t(octets.size())) == 0)
            return place.texte;
    }
    if (nouveau)
        *nouveau = true;
    QString texte = lecteur.decode(octets);
    // Past 65536 stored texts each new one is decoded on its own and not kept.
    if (m_nombre >= MaxTextes)
        return texte;
    m_places[i] = { h, octets.data(), octets.size(), texte };
    // The 513th text in 1024 places doubles the table.
    if (++m_nombre * 2 > m_places.size())
        agrandit();
    return texte;
}

void TextesPartages::agrandit()
{
    // The old places are swapped out and each is moved to its probe slot under the new mask.
    std::vector<Place> anciennes(m_places.size() * 2);
    anciennes.swap(m_places);
    const size_t masque = m_places.size() - 1;
    for (Place &place : anciennes) {
        if (!place.octets)
            continue;
        size_t i = size_t(place.empreinte) & masque;
        while (m_places[i].octets)
            i = (i + 1) & masque;
        m_places[i] = std::move(place);
    }
}

void EcrivainItems::agrandit(qsizetype n)
{
    const qsizetype ecrit = m_cur - m_out.data();
    // Grows by half, or to the need plus 4096 if that is more; cursors are rebuilt because resize
    // may move the data.
    m_out.resize(qMax(m_out.size() + m_out.size() / 2, ecrit + n + 4096));
    m_cur = m_out.data() + ecrit;
    m_lim = m_out.data() + m_out.size();
}

// debut is where texteSansFin began, so whatever the fast path wrote is overwritten.
void EcrivainItems::texteAMettreEnForme(QStringView texte, char *debut)
{
    // Between double quotes when a comma or a leading blank would be lost;
    // a double quote cannot be held there, nor at the start of a bare text.
    m_cur = debut;
    // (a leading line break counts as a blank: it is written as one).
    const char16_t premier = texte.isEmpty() ? 0 : texte[0].unicode();
    const bool entreGuillemets
        = premier == u' ' || premier == u'\t' || premier == u'\r' || premier == u'\n' || texte.contains(u',');
    if (entreGuillemets)
        *m_cur++ = '"';
    // Each UTF-16 unit gives one byte, so the caller's room of size + 4 holds two quotes and CR
    // LF.
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t u = texte[i].unicode();
        // A double quote becomes an apostrophe inside quotes or at the start of a bare text, where
        // the reader would take it for a quote.
        if (u < 0x80) {
            if (u == u'\r' || u == u'\n')
                *m_cur++ = ' ';
            else if (u == u'"' && (entreGuillemets || i == 0))
                *m_cur++ = '\'';
            else
                *m_cur++ = char(u);
        } else {
            *m_cur++ = m_page.encodeChar(texte[i]);
        }
    }
    if (entreGuillemets)
        *m_cur++ = '"';
}
