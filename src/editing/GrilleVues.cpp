/*
 * Builds the column lists of the five grid views once, on first use, and derives from them the
 * titles, the total widths and where each filter box sits. ColonnesVue keeps every view in a
 * function-local static array indexed by view code, so TitresVue and LargeurTwipsVue only walk
 * that list. Each title is looked up again through LitTexte, section "Dynamique", every time it is
 * asked for. LargeursColonnes and BesoinsColonnes are pure: the caller first grows the needs to
 * the row texts, then shares the room among the columns.
 */
#include "GrilleVues.h"

#include "startup/Textes.h"

#include <algorithm>
#include <array>

namespace {
// The key is converted from Latin-1 and then passed to LitTexte together with defaut.
ColonneGrille col(const char *cle, const QString &defaut, int largeur)
{
    return ColonneGrille { QString::fromLatin1(cle), defaut, largeur };
}

const QString tAppartement = QStringLiteral("Appartement");
const QString tLabel = QStringLiteral("Label");
const QString tSerie = QStringLiteral("N°série de la clé");
const QString tSemaine = QStringLiteral("Semaine");

// Eleven columns, ending with the four door columns P1 to P4. Their widths add up to 10547 twips,
// which is about 703 pixels at scale 1.
QList<ColonneGrille> clesVirdel()
{
    return { col("Appartement", tAppartement, 1990), col("Label", tLabel, 1791), col("NumSerie", tSerie, 1194),
        col("Semaine", tSemaine, 995), col("Plage1", QStringLiteral("Plage n°1"), 995),
        col("Plage2", QStringLiteral("Plage n°2"), 995), col("Plage3", QStringLiteral("Plage n°3"), 995),
        col("P1", QStringLiteral("P1"), 398), col("P2", QStringLiteral("P2"), 398),
        col("P3", QStringLiteral("P3"), 398), col("P4", QStringLiteral("P4"), 398) };
}

// These are the same first seven columns as the autonomous view, made wider, plus a single door
// column: 10575 twips in all.
QList<ColonneGrille> cles()
{
    return { col("Appartement", tAppartement, 2250), col("Label", tLabel, 2025), col("NumSerie", tSerie, 1350),
        col("Semaine", tSemaine, 1125), col("Plage1", QStringLiteral("Plage n°1"), 1125),
        col("Plage2", QStringLiteral("Plage n°2"), 1125), col("Plage3", QStringLiteral("Plage n°3"), 1125),
        col("P1", QStringLiteral("P1"), 450) };
}

// Five columns of 2120 twips each. The last one is the telephone number when rtc is set and the
// handset number otherwise.
QList<ColonneGrille> platine(bool rtc)
{
    QList<ColonneGrille> c { col("Appartement", tAppartement, 2120), col("Nom", QStringLiteral("Nom"), 2120),
        col("ID", QStringLiteral("Identifiant"), 2120), col("NumAppel", QStringLiteral("N°Appel"), 2120) };
    c.append(
        rtc ? col("NumTel", QStringLiteral("N°Téléphone"), 2120) : col("Combine", QStringLiteral("N°Combiné"), 2120));
    return c;
}

// Takes Appartement through Plage3 from the autonomous view, then adds one door column and the box
// column, for nine columns.
QList<ColonneGrille> clesBoite()
{
    QList<ColonneGrille> c = clesVirdel().mid(0, 7);
    c.append(col("P1", QStringLiteral("P1"), 398));
    c.append(col("Boite1", QStringLiteral("Boite"), 1194));
    return c;
}
} // namespace

// This relies on the view codes running without gaps from 0 to 4.
bool EstVueValide(int vue)
{
    return vue >= VueClesVirdel && vue <= VueClesBoite;
}

bool EstVueCles(int vue)
{
    return vue == VueClesVirdel || vue == VueCles || vue == VueClesBoite;
}

bool EstVuePlatine(int vue)
{
    return vue == VuePlatineCom || vue == VuePlatineRTC;
}

QString ColonneGrille::titre() const
{
    return LitTexte(QStringLiteral("Dynamique"), cle, defaut);
}

const QList<ColonneGrille> &ColonnesVue(int vue)
{
    // Indexed directly by view code, so the order of this array must follow VueGrille.
    static const std::array<QList<ColonneGrille>, 5> vues { clesVirdel(), cles(), platine(false), platine(true),
        clesBoite() };
    // Invalid codes get this empty list, so the returned reference stays valid for any input.
    static const QList<ColonneGrille> aucune;
    return EstVueValide(vue) ? vues[vue] : aucune;
}

QStringList TitresVue(int vue)
{
    QStringList titres;
    for (const ColonneGrille &c : ColonnesVue(vue))
        titres.append(c.titre());
    return titres;
}

int LargeurTwipsVue(int vue)
{
    int total = 0;
    for (const ColonneGrille &c : ColonnesVue(vue))
        total += c.largeurTwips;
    return total;
}

// Example: parts {2,1}, needs {50,150}, room 300. On the first pass, column 1's share (1×300/3 =
// 100) falls short of its need, so it keeps 150; reste becomes 150 and partsLibres becomes 2.
// Column 0 then gets 2×150/2 = 150, and the widths add up to 300.
QList<int> LargeursColonnes(const QList<int> &parts, const QList<int> &besoins, int place)
{
    const qsizetype n = besoins.size();
    qint64 somme = 0;
    for (int b : besoins)
        somme += b;
    // With no columns, or no spare room, the needs are returned unchanged and the grid scrolls.
    if (n == 0 || place <= somme)
        return besoins;
    // A missing or non-positive part counts as 1, so every column takes a share.
    const auto part = [&](qsizetype i) { return qint64(std::max(1, parts.value(i, 1))); };
    // Columns whose share would be below their need keep their need; the
    // others share what is left, until every share covers its need.
    QList<bool> aBesoin(n, false);
    qint64 reste = place;
    qint64 partsLibres = 0;
    for (qsizetype i = 0; i < n; ++i)
        partsLibres += part(i);
    for (bool change = true; change && partsLibres > 0;) {
        change = false;
        for (qsizetype i = 0; i < n; ++i)
            if (!aBesoin[i] && part(i) * reste < qint64(besoins[i]) * partsLibres) {
                aBesoin[i] = true;
                reste -= besoins[i];
                partsLibres -= part(i);
                change = true;
            }
    }
    QList<int> largeurs = besoins;
    qint64 donne = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (!aBesoin[i]) {
            // The division rounds down, so donne never goes above reste.
            largeurs[i] = int(part(i) * reste / partsLibres);
            donne += largeurs[i];
        }
    // The pixels lost in the division go one each to the shared columns.
    for (qsizetype i = 0; i < n && donne < reste; ++i)
        if (!aBesoin[i]) {
            ++largeurs[i];
            ++donne;
        }
    return largeurs;
}

QList<int> BesoinsColonnes(const QList<QStringList> &lignes, QList<int> besoins, const MesureTexte &largeurTexte,
    int largeurCaractereMax, int marge)
{
    // Columns past besoins.size() are ignored, and rows too short for a column are skipped.
    for (qsizetype c = 0; c < besoins.size(); ++c) {
        int large = besoins[c];
        for (const QStringList &ligne : lignes) {
            if (c >= ligne.size())
                continue;
            const QString &texte = ligne.at(c);
            // Example: large 80, marge 8, character width 10: "abc" can reach at most 38, so it is
            // not measured. The product is computed in 64 bits.
            if (qint64(texte.size()) * largeurCaractereMax + marge > large)
                large = std::max(large, largeurTexte(texte) + marge);
        }
        besoins[c] = large;
    }
    return besoins;
}

QString NomFiltre(Filtre filtre)
{
    // Indexed by the Filtre value, so this order must follow the enum.
    static const std::array<const char *, NombreFiltres> noms { "Txtappart", "Txtlabel", "Txtserie", "TxtId",
        "TxtAppel", "TxtCombine" };
    return QString::fromLatin1(noms[int(filtre)]);
}

// Appart and Label sit over columns 0 and 1 in every valid view. Serie sits over column 2 only in
// the key views. Id, Appel and Combine sit over columns 2 to 4 only in the two intercom views, and
// Combine stays over column 4 in the telephone view as well.
int ColonneFiltre(int vue, Filtre filtre)
{
    if (!EstVueValide(vue))
        return -1;
    switch (filtre) {
    case Filtre::Appart:
        return 0;
    case Filtre::Label:
        return 1;
    case Filtre::Serie:
        return EstVueCles(vue) ? 2 : -1;
    case Filtre::Id:
        return EstVuePlatine(vue) ? 2 : -1;
    case Filtre::Appel:
        return EstVuePlatine(vue) ? 3 : -1;
    case Filtre::Combine:
        return EstVuePlatine(vue) ? 4 : -1;
    }
    // Reached only for a value outside the enum.
    return -1;
}
