#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Grid views of the record grid, chosen by the current unit's family and
// by the keys / intercom-records switch.
enum VueGrille : int {
    VueClesVirdel = 0, // keys of an autonomous unit (doors 1-4)
    VueCles = 1, // keys of a mini unit (door 1)
    VuePlatineCom = 2, // intercom records with handset numbers
    VuePlatineRTC = 3, // intercom records with telephone numbers
    VueClesBoite = 4, // keys of a letter-box unit
};

bool EstVueValide(int vue);
bool EstVueCles(int vue); // views 0, 1, 4
bool EstVuePlatine(int vue); // views 2, 3

// One column of a view: its title (section "Dynamique") and its width.
struct ColonneGrille {
    QString cle;
    QString defaut;
    int largeurTwips = 0;

    QString titre() const;
    // Widths are held in twips (1/1440 inch), 15 twips a pixel at 96 dpi.
    // echelle widens them for a font larger than the one they were laid for.
    int largeurPixels(double echelle = 1.0) const { return int(largeurTwips * echelle / 15.0 + 0.5); }
};

// Columns of a view; empty for any other code.
const QList<ColonneGrille> &ColonnesVue(int vue);
QStringList TitresVue(int vue);
int LargeurTwipsVue(int vue); // sum of the column widths

// Column widths for the room the grid has, in pixels. Each column gets at
// least its need (its title and its widest text); the room left over is
// shared in proportion to the designed widths (parts, e.g. largeurTwips),
// so that the widths add up to the room. When the needs exceed the room,
// each column gets its need and the grid scrolls.
QList<int> LargeursColonnes(const QList<int> &parts, const QList<int> &besoins, int place);

// The needs of the columns grown to the texts of the rows: the widest text
// of each column as largeurTexte measures it, plus marge, never below the
// need given (the title's). A text that cannot be wider than the widest so
// far (its length times largeurCaractereMax) is not measured; every other
// one is, so largeurTexte must be cheap (the grid's measure sums the
// advances of its characters: keeping the texts already measured in a set
// cost twenty times more than measuring them again).
using MesureTexte = std::function<int(const QString &)>;
QList<int> BesoinsColonnes(const QList<QStringList> &lignes, QList<int> besoins, const MesureTexte &largeurTexte,
    int largeurCaractereMax, int marge);

// The six filter boxes over the grid, in their object names' order.
enum class Filtre : int { Appart, Label, Serie, Id, Appel, Combine };
inline constexpr int NombreFiltres = 6;
QString NomFiltre(Filtre filtre); // "Txtappart", "Txtlabel", ...

// Column a filter box sits over in a view, or -1 when the box is hidden there.
int ColonneFiltre(int vue, Filtre filtre);
