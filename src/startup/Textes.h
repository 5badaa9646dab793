#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// Language texts. Every shown text has a built-in French default and a key;
// the current language file (chosen by the settings) may replace it. Inside
// a text "*/*" stands for a line break.

// The language file every lookup reads; empty means built-in French texts.
void DefinitFichierLangue(const QString &path);
QString FichierLangue();

// Every look-up is also handed to this observer while one is set (the key
// collector records the keys the windows use); an empty one stops it.
using ObservateurTextes = std::function<void(const QString &section, const QString &key, const QString &defaut)>;
void DefinitObservateurTextes(ObservateurTextes observateur);

// Text of key in section, or the default; "*/*" becomes CR LF.
QString LitTexte(const QString &section, const QString &key, const QString &defaut);

// LitTexte, then placeholders X1, X2 … replaced in order by the values
// (numbers in decimal). Each placeholder is taken once, searched from where
// the previous one ended; one that does not occur is skipped.
QString LitMessage(const QString &section, const QString &key, const QString &defaut, const QVariantList &valeurs);

// The placeholder filling alone, on a text already looked up.
QString RemplitMarques(const QString &texte, const QVariantList &valeurs);

// Every comma becomes a blank: the database file is comma-separated.
QString OteVirgules(const QString &texte);
// Door-panel form of a name: capitals, small accented letters folded to
// their base letter, then every character outside codes 32–95 dropped.
QString OteAccents(const QString &texte);
// Runs of blanks become one blank, trailing blanks go; a one-character
// text is kept unless it is a blank.
QString ReduitBlancs(const QString &texte);
bool ContientGuillemet(const QString &texte);
