#include "ItemsBase.h"

#include "startup/Textes.h"

#include <QVariantList>
#include <cstring>

namespace {
bool blanc(char c)
{
    return c == ' ' || c == '\t';
}

bool finDeLigne(char c)
{
    return c == '\r' || c == '\n';
}

bool finDeJeton(char c)
{
    return blanc(c) || c == ',' || finDeLigne(c);
}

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
}

void LecteurItems::echec(const QString &texte) const
{
    throw ErreurLecture {texte, m_ligneItem};
}

bool LecteurItems::finDeFichier()
{
    for (const char *p = m_p; p < m_fin; ++p)
        if (!blanc(*p) && !finDeLigne(*p))
            return false;
    return true;
}

void LecteurItems::sauteBlancs()
{
    while (m_p < m_fin && blanc(*m_p))
        ++m_p;
}

void LecteurItems::debutItem()
{
    m_ligneItem = m_ligne;
    if (m_p >= m_fin)
        echec(texteMsg("BaseFinFichier", "le fichier s'arrête avant la fin des données"));
    sauteBlancs();
}

void LecteurItems::finItem()
{
    sauteBlancs();
    if (m_p >= m_fin)
        return;
    if (*m_p == ',') {
        ++m_p;
    } else if (*m_p == '\r') {
        ++m_p;
        if (m_p < m_fin && *m_p == '\n')
            ++m_p;
        ++m_ligne;
    } else if (*m_p == '\n') {
        ++m_p;
        ++m_ligne;
    }
}

QByteArrayView LecteurItems::texteBrut()
{
    debutItem();
    if (m_p < m_fin && *m_p == '"') {
        const char *debut = m_p + 1;
        const auto *guillemet = static_cast<const char *>(std::memchr(debut, '"', size_t(m_fin - debut)));
        if (!guillemet)
            echec(texteMsg("BaseFinFichier", "le fichier s'arrête avant la fin des données"));
        for (const char *p = debut; p < guillemet; ++p)
            if (*p == '\n')
                ++m_ligne;
        m_p = guillemet + 1;
        while (m_p < m_fin && *m_p != ',' && !finDeLigne(*m_p))
            ++m_p;
        finItem();
        return QByteArrayView(debut, guillemet - debut);
    }
    const char *debut = m_p;
    while (m_p < m_fin && *m_p != ',' && !finDeLigne(*m_p))
        ++m_p;
    const QByteArrayView texte(debut, m_p - debut);
    finItem();
    return texte;
}

QByteArrayView LecteurItems::jeton()
{
    debutItem();
    const char *debut = m_p;
    while (m_p < m_fin && !finDeJeton(*m_p))
        ++m_p;
    return QByteArrayView(debut, m_p - debut);
}

qint64 LecteurItems::nombre(qint64 min, qint64 max)
{
    const QByteArrayView j = jeton();
    qsizetype i = 0;
    bool negatif = false;
    if (i < j.size() && (j[i] == '-' || j[i] == '+'))
        negatif = j[i++] == '-';
    qint64 valeur = 0;
    const qsizetype premierChiffre = i;
    for (; i < j.size() && j[i] >= '0' && j[i] <= '9'; ++i)
        if (valeur < 100000000000LL)
            valeur = valeur * 10 + (j[i] - '0');
    if (i == premierChiffre || i != j.size())
        echec(texteMsg("BaseNombre", "un nombre était attendu, le fichier contient « X1 »",
                       {decode(j.first(qMin<qsizetype>(j.size(), 40)))}));
    if (negatif)
        valeur = -valeur;
    if (valeur < min || valeur > max)
        echec(texteMsg("BaseNombreLimite", "le nombre X1 est hors des limites permises", {decode(j.first(qMin<qsizetype>(j.size(), 40)))}));
    finItem();
    return valeur;
}

qint32 LecteurItems::compte()
{
    const qint32 n = nombre32();
    if (n < 0)
        echec(texteMsg("BaseCompte", "nombre d'éléments négatif : X1", {n}));
    return n;
}

bool LecteurItems::booleen()
{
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
    const bool nombreAttendu = !j.isEmpty() && (j[0] == '-' || j[0] == '+' || (j[0] >= '0' && j[0] <= '9'));
    if (!nombreAttendu)
        echec(texteMsg("BaseBooleen", "une valeur True ou False était attendue, le fichier contient « X1 »",
                       {decode(j.first(qMin<qsizetype>(j.size(), 40)))}));
    m_p = debut;
    m_ligne = ligne;
    return nombre32() != 0;
}

QString LecteurItems::decode(QByteArrayView octets) const
{
    if (octets.isEmpty())
        return {};
    QString texte(octets.size(), Qt::Uninitialized);
    QChar *d = texte.data();
    const auto *s = reinterpret_cast<const unsigned char *>(octets.data());
    for (qsizetype i = 0; i < octets.size(); ++i)
        d[i] = m_page.decodeChar(s[i]);
    return texte;
}

QString TexteRepete::depuis(QByteArrayView octets, const LecteurItems &lecteur)
{
    if (!m_plein || octets.size() != m_octets.size()
        || std::memcmp(octets.data(), m_octets.data(), size_t(octets.size())) != 0) {
        m_octets = octets;
        m_texte = lecteur.decode(octets);
        m_plein = true;
    }
    return m_texte;
}

EcrivainItems::EcrivainItems(QByteArray &out, const CodePage &page, qsizetype reserve)
    : m_out(out)
    , m_page(page)
{
    const qsizetype debut = m_out.size();
    m_out.resize(debut + qMax<qsizetype>(reserve, 4096));
    m_cur = m_out.data() + debut;
    m_lim = m_out.data() + m_out.size();
}

EcrivainItems::~EcrivainItems()
{
    m_out.resize(m_cur - m_out.data());
}

void EcrivainItems::place(qsizetype n)
{
    if (m_lim - m_cur >= n)
        return;
    const qsizetype ecrit = m_cur - m_out.data();
    m_out.resize(qMax(m_out.size() + m_out.size() / 2, ecrit + n + 4096));
    m_cur = m_out.data() + ecrit;
    m_lim = m_out.data() + m_out.size();
}

void EcrivainItems::fin()
{
    place(2);
    *m_cur++ = '\r';
    *m_cur++ = '\n';
}

void EcrivainItems::nombreSansFin(qint64 valeur)
{
    place(24);
    char chiffres[20];
    int n = 0;
    quint64 v = valeur < 0 ? quint64(0) - quint64(valeur) : quint64(valeur);
    do {
        chiffres[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    *m_cur++ = valeur < 0 ? '-' : ' ';
    while (n)
        *m_cur++ = chiffres[--n];
    *m_cur++ = ' ';
}

void EcrivainItems::texteSansFin(QStringView texte)
{
    // Between double quotes when a comma or a leading blank would be lost;
    // a double quote cannot be held there, nor at the start of a bare text.
    const bool entreGuillemets
        = !texte.isEmpty() && (texte[0] == u' ' || texte[0] == u'\t' || texte.contains(u','));
    place(texte.size() + 2);
    if (entreGuillemets)
        *m_cur++ = '"';
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t u = texte[i].unicode();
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

void EcrivainItems::texte(QStringView texte)
{
    texteSansFin(texte);
    fin();
}

void EcrivainItems::nombre(qint64 valeur)
{
    nombreSansFin(valeur);
    fin();
}

void EcrivainItems::booleen(bool valeur)
{
    texteSansFin(valeur ? u"True" : u"False");
    fin();
}

void EcrivainItems::operation(quint8 code, QStringView ident)
{
    nombreSansFin(code);
    // The identifier follows the number's blank on the same line; one that
    // begins with a blank would lose it when read back, so it is quoted.
    texteSansFin(ident);
    fin();
}
