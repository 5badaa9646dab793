#pragma once

#include <QStringList>
#include <memory>

class CAppart;
class CCle;
class CCleVirdel;
class CPlatine;
class CPlatineCom;
class CPlatineRTC;

// Rows of the record grid: the texts each cell shows for a key or an
// intercom record (writers), and the objects rebuilt from a row's texts
// (readers), which find the selected row again in the model through the
// model's own equality rules. Rebuilt objects are never stored.

QStringList LigneCleVirdel(const CAppart &appart, const CCle &cle); // view 0
QStringList LigneCle(const CAppart &appart, const CCle &cle); // view 1
QStringList LigneCleBoite(const CAppart &appart, const CCle &cle); // view 4
QStringList LignePlatineCom(const CAppart &appart, const CPlatine &fiche); // view 2
QStringList LignePlatineRTC(const CAppart &appart, const CPlatine &fiche); // view 3

// The apartment of a row, of the kind a unit of that family code holds;
// nullptr for an unknown code.
std::unique_ptr<CAppart> AppartDeLigne(int codeCentrale, int vue, const QStringList &ligne);
std::unique_ptr<CCleVirdel> CleVirdelDeLigne(const QStringList &ligne); // view 0
std::unique_ptr<CCleVirdel> CleDeLigne(const QStringList &ligne); // views 1 and 4
std::unique_ptr<CPlatineCom> PlatineComDeLigne(const QStringList &ligne);
std::unique_ptr<CPlatineRTC> PlatineRTCDeLigne(const QStringList &ligne);

// Letter-box number of a letter-box cell, by its first five characters:
// "Local" 0, "Les b" 62, "Les t" 61, "Boite" the number that follows;
// false for any other text.
bool NumBoiteDeTexte(const QString &texte, qint16 *numBoite);
