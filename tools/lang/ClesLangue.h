#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The keys of the language files: which ones the program uses, what a
// language file holds, and how the two compare. Translators see the result
// through `dorvane-lang check FILE`; developers regenerate the French
// file, which lists every key with its built-in default, with
// scripts/lang-sync.sh.

struct CleLangue {
    QString section;
    QString cle;
    QString texte; // the built-in French default, or a file's value
    QString origine; // "file:line" where the code uses it, when known
    qsizetype longueur = 0; // read from a file: the text's length as written

    // Sections and keys are matched without regard to case, and without the
    // blanks around a key, which the profile reader drops.
    QString identite() const { return section.toLower() + QLatin1Char('\n') + cle.trimmed().toLower(); }
};

// ---------------------------------------------------------------- sources

struct ScanSources {
    QList<CleLangue> cles;
    // Look-ups whose key is a literal but whose section could not be
    // worked out ("file:line: text of the call"), and their keys.
    QStringList nonResolues;
    QStringList clesNonResolues;
};

// Keys used by one C++ source text: calls of LitTexte and LitMessage whose
// section and key are string literals (or constants of the same file),
// DialogueEdition::termine (the caption's mode text, in the dialog's own
// section), the file's own helpers that pass their parameters on to
// LitTexte / LitMessage, parallel tables of keys and defaults, and the
// known key carriers (refus() of the checks, col() of the grid columns).
// A text whose key is computed at run time is not found here: the window
// walk of the key collector finds the captions and tool tips.
void ScanneSource(const QString &texte, const QString &nomFichier, ScanSources &resultat);
// Every .cpp and .h under the folder.
ScanSources ScanneDossier(const QString &dossier);

// ---------------------------------------------------------------- files

struct SectionLangue {
    QString nom;
    QList<CleLangue> cles;
};

// A language file as the program reads it (ProfileFile, with the current
// code page), in its own order: the first occurrence of a section or key
// wins, and the lines of a section met again are not read at all.
struct FichierLangueLu {
    QList<SectionLangue> sections;
    QStringList sectionsRepetees; // as written, each time met again
};
FichierLangueLu LitFichierLangue(const QByteArray &contenu);
FichierLangueLu LitFichierLangue(const QString &chemin, bool *ok = nullptr);

// Sections in the order translators expect (IP001, P0001 … by number, then
// MsgBox, Dynamique, Doublon, Fichier, Impression, Evt, then the others by
// name), keys by name without regard to case: the same keys always give the
// same file. Duplicates (same section and key, any case) are merged, the
// first text kept.
QList<SectionLangue> RangeCles(const QList<CleLangue> &cles);

// The file's bytes: the comment lines given, then the sections, CR LF line
// ends, encoded with the current code page. A line break in a text becomes
// "*/*".
QByteArray EcritFichierLangue(const QList<SectionLangue> &sections, const QStringList &commentaires);

// ---------------------------------------------------------------- comparing

struct ComparaisonLangue {
    QList<CleLangue> manquantes; // known to the program, absent from the file (program's default)
    QList<CleLangue> inconnues; // in the file, unknown to the program (file's value)
    QList<CleLangue> tropLongues; // in the file, longer than the reader returns (254)
};

ComparaisonLangue CompareLangue(const QList<CleLangue> &connues, const QList<SectionLangue> &fichier);

class QTextStream;
// The translator's check of one file against the keys the program uses:
// a line for every section met again, key missing, key unknown and text
// too long, then a summary line. 0 when nothing but texts too long was
// found, 1 otherwise, 2 when the file cannot be read.
int VerifieFichierLangue(const QList<CleLangue> &connues, const QString &chemin, QTextStream &out, QTextStream &err);

// Every key of the sections, in order.
QList<CleLangue> ToutesLesCles(const QList<SectionLangue> &sections);

// ---------------------------------------------------------------- run time

// Records every look-up made while it lives (section, key, default), each
// key once: the captions and tool tips of the windows built meanwhile, and
// the texts their code looks up.
class CollecteTextes {
public:
    CollecteTextes();
    ~CollecteTextes();
    CollecteTextes(const CollecteTextes &) = delete;
    CollecteTextes &operator=(const CollecteTextes &) = delete;

    const QList<CleLangue> &cles() const { return m_cles; }

private:
    QList<CleLangue> m_cles;
    QSet<QString> m_vues;
};
