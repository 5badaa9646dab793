#pragma once

#include "GrilleVues.h"

#include <QList>
#include <QStringList>
#include <array>

class CAppart;
class CCentrale;
class CCle;
struct ContexteSelection;

// Texts of the six filter boxes, indexed by Filtre. An empty box lets
// everything pass.
using FiltresGrille = std::array<QString, NombreFiltres>;

// Case-insensitive prefix match: the field's first n characters equal the
// n typed ones. A filter longer than the field never matches.
bool PasseFiltre(const QString &champ, const QString &filtre);

// Rows of the grid for a unit in a view, in model order (apartments in
// order, their keys or records in order), keeping those that pass the
// filters the view uses.
// When `cherche` (a key or record of the unit) is shown, *ligneTrouvee
// receives its row number (from 1), else 0.
QList<QStringList> LignesGrille(const CCentrale &centrale, int vue, const FiltresGrille &filtres = {},
    const void *cherche = nullptr, int *ligneTrouvee = nullptr);
int NombreLignesGrille(const CCentrale &centrale, int vue);

// A grid row was selected: the apartment it shows becomes current (the
// first equal one), and the key or record (the last equal one). Nothing is
// current when the row matches nothing.
void ChoisitDepuisLigne(ContexteSelection &ctx, const QStringList &ligne);

// The unit holds its maximum of keys (2000 for code 0, 1500 otherwise).
bool CentralePleine(const CCentrale &centrale);
// A copy of the key's rights (ranges, doors of the view, week) with an
// empty serial number, appended to the apartment. Returns the new key.
CCle *DupliqueCle(CAppart &appart, const CCle &source, int vue);
