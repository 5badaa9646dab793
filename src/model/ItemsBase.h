#pragma once

#include "startup/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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

// Why reading stopped: thrown inside the model's readers only, and turned
// into a result at their boundary.
struct ErreurLecture
{
    QString texte;
    qint64 ligne = 0;
};

class LecteurItems
{
public:
    LecteurItems(QByteArrayView octets, const CodePage &page);

    // Only blanks and line breaks remain.
    bool finDeFichier();
    qint64 ligne() const { return m_ligne; }

    QByteArrayView texteBrut();
    QString texte() { return decode(texteBrut()); }
    qint32 nombre32() { return qint32(nombre(INT32_MIN, INT32_MAX)); }
    qint16 nombre16() { return qint16(nombre(INT16_MIN, INT16_MAX)); }
    quint8 octet() { return quint8(nombre(0, 255)); }
    // A count of following items: a number that is not negative.
    qint32 compte();
    bool booleen();

    QString decode(QByteArrayView octets) const;

    [[noreturn]] void echec(const QString &texte) const;

private:
    qint64 nombre(qint64 min, qint64 max);
    void debutItem();
    void finItem();
    void sauteBlancs();
    QByteArrayView jeton(); // up to a blank, a comma or a line end

    const char *m_p;
    const char *m_fin;
    qint64 m_ligne = 1;
    qint64 m_ligneItem = 1; // where the last item began
    const CodePage &m_page;
};

// Gives back the same QString for a text read again (week texts, ranges),
// so equal texts share one copy in memory.
class TexteRepete
{
public:
    QString depuis(QByteArrayView octets, const LecteurItems &lecteur);

private:
    QByteArrayView m_octets;
    QString m_texte;
    bool m_plein = false;
};

class EcrivainItems
{
public:
    // Writes into out from its current size; reserve is a size estimate.
    EcrivainItems(QByteArray &out, const CodePage &page, qsizetype reserve);
    ~EcrivainItems(); // trims out to what was written

    void texte(QStringView texte);
    void nombre(qint64 valeur);
    void booleen(bool valeur);
    // A journal operation line: the code then the identifier on one line.
    void operation(quint8 code, QStringView ident);

private:
    void place(qsizetype n);
    void fin(); // CR LF
    void nombreSansFin(qint64 valeur);
    void texteSansFin(QStringView texte);

    QByteArray &m_out;
    const CodePage &m_page;
    char *m_cur = nullptr;
    char *m_lim = nullptr;
};
