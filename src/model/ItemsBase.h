#pragma once

#include "startup/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

// The item layer of the database file (and of the legacy journal files).
//
// Writing: every item on a line of its own ended by CR LF. A number is
// written in decimal with one blank before it when it is not negative and
// one blank after it (" 5 ", "-1 "); a Boolean "True" or "False"; a text as
// it is held. A text that the reader would not give back as it is (a comma
// inside, a leading blank) is written between double quotes, a form every
// reader of the file understands, and its double quotes become apostrophes;
// so does a leading double quote of a bare text. A line break inside a text
// becomes a blank. Whatever the model holds, the file stays in step.
//
// Reading: leading blanks are skipped; a text ends at a comma or at the end
// of the line, or runs between double quotes when it begins with one; a
// number ends at a blank, a comma or the end of the line; after an item the
// blanks and one comma or one line end are consumed.
//
// The reader also tells whether the items it read were all in the form the
// writer puts them (formeEcrivain): then writing what was read gives back
// the same bytes, and a program may keep those bytes instead of writing
// the items again. Anything else (extra blanks, commas between items, a
// line end without CR, quotes, a leading zero, "true", a byte the code page
// does not give back, a control character) clears it.

// Why reading stopped: thrown inside the model's readers only, and turned
// into a result at their boundary.
struct ErreurLecture {
    QString texte;
    qint64 ligne = 0;
};

class LecteurItems {
public:
    LecteurItems(QByteArrayView octets, const CodePage &page);

    // Only blanks and line breaks remain.
    bool finDeFichier() const;
    qint64 ligne() const { return m_ligne; }
    // Where the reader is in the bytes, and where they end.
    const char *position() const { return m_p; }
    const char *fin() const { return m_fin; }

    QByteArrayView texteBrut()
    {
        const char *avant = m_p;
        debutItem();
        if (m_p != avant)
            m_horsForme = true; // leading blanks
        if (m_p < m_fin && *m_p == '"') {
            m_horsForme = true;
            return texteEntreGuillemets();
        }
        const char *debut = m_p;
        const char *const fin = m_fin;
        const char *p = premierSpecial(m_p, fin);
        for (; p < fin; ++p) {
            const quint8 classe = m_classes[quint8(*p)];
            if (classe == Ordinaire)
                continue;
            if (classe == FinDeTexte)
                break;
            m_horsForme = true;
        }
        const QByteArrayView texte(debut, p - debut);
        // The writer's line end: CR LF right after the text.
        if (fin - p >= 2 && p[0] == '\r' && p[1] == '\n') {
            m_p = p + 2;
            ++m_ligne;
            return texte;
        }
        m_horsForme = true;
        m_p = p;
        finItem();
        return texte;
    }
    QString texte() { return decode(texteBrut()); }
    qint32 nombre32() { return qint32(nombre(INT32_MIN, INT32_MAX)); }
    qint16 nombre16() { return qint16(nombre(INT16_MIN, INT16_MAX)); }
    quint8 octet() { return quint8(nombre(0, 255)); }
    // A count of following items: a number that is not negative.
    qint32 compte()
    {
        const qint32 n = nombre32();
        if (n < 0)
            compteNegatif(n);
        return n;
    }
    bool booleen();
    // The code of a journal operation line, which the writer puts on the
    // line of its identifier: " 3 " then the identifier.
    quint8 codeOperation();

    // Whether every item read since nouvelleForme was in the writer's form.
    void nouvelleForme() { m_horsForme = false; }
    bool formeEcrivain() const { return !m_horsForme; }
    // What was read will not be written back as it was.
    void horsForme() { m_horsForme = true; }

    QString decode(QByteArrayView octets) const;

    [[noreturn]] void echec(const QString &texte) const;

private:
    enum Classe : quint8 { Ordinaire, FinDeTexte, HorsForme };

    // The first byte from p that may not be an ordinary one of a text (a
    // control character, a comma, a byte above 127), looked for eight bytes
    // at a time; when the whole words before fin hold none, where the last,
    // shorter one begins. The byte loop of texteBrut goes on from there.
    static const char *premierSpecial(const char *p, const char *fin)
    {
        constexpr quint64 Un = 0x0101010101010101ull;
        constexpr quint64 Hauts = 0x8080808080808080ull;
        for (; fin - p >= 8; p += 8) {
            const quint64 v = qFromLittleEndian<quint64>(p);
            const quint64 virgules = v ^ (Un * ',');
            // A byte below 0x20 or above 0x7F, or a comma; the lowest one
            // marked is always a real one.
            const quint64 marques = (((v - Un * 0x20) & ~v) | v | ((virgules - Un) & ~virgules)) & Hauts;
            if (marques)
                return p + std::countr_zero(marques) / 8;
        }
        return p;
    }
    static bool blanc(char c) { return c == ' ' || c == '\t'; }
    static bool finDeTexte(char c) { return c == ',' || c == '\r' || c == '\n'; }
    static bool finDeJeton(char c) { return blanc(c) || finDeTexte(c); }

    qint64 nombre(qint64 min, qint64 max)
    {
        // Most numbers of the file are one digit as the writer puts them:
        // " 5 " and CR LF.
        if (m_fin - m_p >= 5 && m_p[0] == ' ' && quint8(m_p[1] - '0') <= 9 && m_p[2] == ' ' && m_p[3] == '\r'
            && m_p[4] == '\n') {
            const qint64 valeur = m_p[1] - '0';
            if (valeur >= min && valeur <= max) {
                m_ligneItem = m_ligne++;
                m_p += 5;
                return valeur;
            }
        }
        const char *avant = m_p;
        debutItem();
        // The usual form: a few digits, then a blank or the line end.
        const char *p = m_p;
        bool negatif = false;
        if (p < m_fin && (*p == '-' || *p == '+'))
            negatif = *p++ == '-';
        const char *chiffres = p;
        qint64 valeur = 0;
        while (p < m_fin && p - chiffres < 12 && quint8(*p - '0') <= 9)
            valeur = valeur * 10 + (*p++ - '0');
        if (p == chiffres || (p < m_fin && !finDeJeton(*p)))
            nombreIllisible();
        if (negatif)
            valeur = -valeur;
        if (valeur < min || valeur > max)
            horsLimites();
        // The writer's form: one blank or the minus sign, the digits without
        // a leading zero, one blank, CR LF.
        const bool signe = negatif ? m_p == avant && valeur != 0 : m_p == avant + 1 && *avant == ' ' && chiffres == m_p;
        if (!signe || (p - chiffres > 1 && *chiffres == '0') || m_fin - p < 3 || p[0] != ' ' || p[1] != '\r'
            || p[2] != '\n')
            m_horsForme = true;
        m_p = p;
        finItem();
        return valeur;
    }
    void debutItem()
    {
        m_ligneItem = m_ligne;
        if (m_p >= m_fin)
            finInattendue();
        while (m_p < m_fin && blanc(*m_p))
            ++m_p;
    }
    // The blanks, then one comma or one line end.
    void finItem()
    {
        while (m_p < m_fin && blanc(*m_p))
            ++m_p;
        if (m_p >= m_fin)
            return;
        const char c = *m_p;
        if (c == ',') {
            ++m_p;
        } else if (c == '\r') {
            ++m_p;
            if (m_p < m_fin && *m_p == '\n')
                ++m_p;
            ++m_ligne;
        } else if (c == '\n') {
            ++m_p;
            ++m_ligne;
        }
    }
    QByteArrayView texteEntreGuillemets();
    QByteArrayView jeton(); // up to a blank, a comma or a line end
    [[noreturn]] void finInattendue() const;
    [[noreturn]] void nombreIllisible();
    [[noreturn]] void horsLimites();
    [[noreturn]] void compteNegatif(qint32 n) const;

    const char *m_p;
    const char *m_fin;
    qint64 m_ligne = 1;
    qint64 m_ligneItem = 1; // where the last item began
    const CodePage &m_page;
    bool m_horsForme = false;
    // Each byte inside a text: ordinary, the end of the text (comma, CR,
    // LF), or a byte the writer would not put back the same way.
    std::array<quint8, 256> m_classes;
};

// Gives back the same QString for a text read again lately (week texts,
// ranges), so equal texts share one copy in memory. Keeps the last few
// distinct texts.
class TexteRepete {
public:
    QString depuis(QByteArrayView octets, const LecteurItems &lecteur)
    {
        for (Entree &e : m_entrees)
            if (e.octets.size() == octets.size()
                && std::memcmp(e.octets.data(), octets.data(), size_t(octets.size())) == 0)
                return e.texte;
        Entree &e = m_entrees[m_suivante++ % std::size(m_entrees)];
        e.octets = octets;
        e.texte = lecteur.decode(octets);
        return e.texte;
    }

private:
    struct Entree {
        QByteArrayView octets { "\0", 1 }; // never equal to a text item
        QString texte;
    };
    Entree m_entrees[8];
    unsigned m_suivante = 0;
};

// Gives back one shared QString for equal texts read anywhere in the file
// (apartment labels, handset numbers, names that repeat from one building
// to the next), so they are decoded and stored once. The table holds a
// bounded number of distinct texts; beyond it texts are decoded one by one.
// The texts are found by their bytes, which must stay in place while the
// table is used (the file being read).
class TextesPartages {
public:
    TextesPartages();

    // nouveau (when given) tells whether the text was decoded now rather
    // than shared with an earlier one.
    QString depuis(QByteArrayView octets, const LecteurItems &lecteur, bool *nouveau = nullptr);

private:
    static constexpr size_t MaxTextes = 1 << 16;
    // Open addressing, at most half full: a look-up is usually one place,
    // whose fingerprint tells a different text without reading its bytes.
    struct Place {
        quint64 empreinte = 0;
        const char *octets = nullptr; // nullptr: a free place
        qsizetype taille = 0;
        QString texte;
    };
    quint64 empreinte(QByteArrayView octets) const;
    void agrandit();

    std::vector<Place> m_places;
    size_t m_nombre = 0;
    quint64 m_graine; // differs from one run to the next: no file can aim at one place
};

class EcrivainItems {
public:
    // Writes into out from its current size; reserve is a size estimate.
    EcrivainItems(QByteArray &out, const CodePage &page, qsizetype reserve);
    ~EcrivainItems(); // trims out to what was written

    void texte(QStringView texte)
    {
        place(texte.size() + 4);
        texteSansFin(texte);
        fin();
    }
    void nombre(qint64 valeur)
    {
        place(26);
        nombreSansFin(valeur);
        fin();
    }
    void booleen(bool valeur) { texte(valeur ? QStringView(u"True") : QStringView(u"False")); }
    // A journal operation line: the code then the identifier on one line.
    void operation(quint8 code, QStringView ident)
    {
        place(ident.size() + 30);
        nombreSansFin(code);
        if (ident.isEmpty()) {
            // Read back as an empty text on this line, not as the next line.
            *m_cur++ = '"';
            *m_cur++ = '"';
        }
        texteSansFin(ident);
        fin();
    }

private:
    void place(qsizetype n)
    {
        if (m_lim - m_cur < n)
            agrandit(n);
    }
    void agrandit(qsizetype n);
    // CR LF, into room made by the caller.
    void fin()
    {
        char *cur = m_cur;
        cur[0] = '\r';
        cur[1] = '\n';
        m_cur = cur + 2;
    }
    // nombreSansFin and texteSansFin write into room made by their caller.
    // They work on a local cursor: a store through a char pointer could
    // otherwise alias m_cur and force it back to memory at every byte.
    void nombreSansFin(qint64 valeur)
    {
        char *cur = m_cur;
        if (valeur >= 0 && valeur < 10) {
            cur[0] = ' ';
            cur[1] = char('0' + valeur);
            cur[2] = ' ';
            m_cur = cur + 3;
            return;
        }
        char chiffres[20];
        int n = 0;
        quint64 v = valeur < 0 ? quint64(0) - quint64(valeur) : quint64(valeur);
        do {
            chiffres[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        *cur++ = valeur < 0 ? '-' : ' ';
        while (n)
            *cur++ = chiffres[--n];
        *cur++ = ' ';
        m_cur = cur;
    }
    void texteSansFin(QStringView texte)
    {
        // Plain texts in one pass; anything to mend takes the slow path.
        char *debut = m_cur;
        char *cur = debut;
        const char16_t *c = texte.utf16();
        const char16_t *fin = c + texte.size();
        if (c < fin && (*c == u' ' || *c == u'\t' || *c == u'"'))
            return texteAMettreEnForme(texte, debut);
        for (; c < fin; ++c) {
            const char16_t u = *c;
            if (u >= 0x20 && u < 0x80 && u != u',')
                *cur++ = char(u);
            else if (u >= 0x80)
                *cur++ = m_page.encodeChar(QChar(u));
            else
                return texteAMettreEnForme(texte, debut);
        }
        m_cur = cur;
    }
    void texteAMettreEnForme(QStringView texte, char *debut);

    QByteArray &m_out;
    const CodePage &m_page;
    char *m_cur = nullptr;
    char *m_lim = nullptr;
};
