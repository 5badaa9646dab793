#pragma once

#include "Verifications.h"

#include <QString>
#include <array>

class CAppart;
class CCentrale;

// Checks of the apartment, key and intercom-record dialogs (P0005, P0006,
// P0007, P0020, P0021, P0022). Every dialog calls these; each returns the
// first failure with its message and the field to focus, by the fields'
// object names.

// The apartment dialogs differ by the unit family they serve.
enum class GenreDialogue {
    Standard, // P0005 / P0006: codes 0, 1, 2; four door boxes
    RTC, // P0020: code 3, door 1 only, journal
    Boite, // P0022: code 4, door 1 only, letter box
};

inline constexpr int NbLignesFiche = 4; // record lines of the intercom frame

// Object names of the repeated controls: "TxtPlageDeb(0)", "Txtnom(2)"...
QString NomIndexe(const char *nom, int index);

// "hh:mm": five characters, characters 1-2 and 4-5 digits (character 3 is
// not looked at), hours 0-24, minutes 0-59, 24 only as 24:00.
bool HeureValide(const QString &heure);

// The three time ranges as typed: start and end of ranges 1-3.
struct SaisiePlages {
    std::array<QString, 3> debut { QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("00:00") };
    std::array<QString, 3> fin { QStringLiteral("24:00"), QStringLiteral("00:00"), QStringLiteral("00:00") };

    // Range n (1-3) as the key stores it; two empty boxes give its default.
    QString texte(int n) const;
    bool vide(int n) const; // ranges 2 and 3: both "00:00" (or both empty)
};

// Ranges 1-3 in order: both boxes of a range filled, their format, start
// before end, range 3 only after range 2, no overlap (a range ending where
// the next begins overlaps). A refused format gives the box its default back.
Refus VerifPlages(const SaisiePlages &plages);

// What the key part of an apartment dialog holds.
struct SaisieCle {
    QString nom; // apartment name as typed (TxtAppart or CboAppart)
    QString champNom = QStringLiteral("TxtAppart");
    QString label;
    QString nbCles = QStringLiteral("1"); // creation only
    std::array<bool, 7> jours { true, true, true, true, true, true, true };
    std::array<bool, 4> portes { true, true, true, true }; // disabled boxes count with their ticks
    SaisiePlages plages;
    bool labelTouche = false;
    bool semaineTouchee = false;
    bool portesTouchees = false;
    bool plagesTouchees = false;
};

// Name, key count (creation), ranges, week, doors (Standard only), in
// this order.
Refus VerifieSaisieCle(const SaisieCle &saisie, GenreDialogue genre, bool creation);

// Room left for n more keys in a unit of that family that holds nbCles:
// "MaxNbCle" (P0005) or "MaxCle" when none is left, "MaxUneCle", "MaxXCle".
Refus LimiteCles(GenreDialogue genre, int code, qint32 nbCles, qint64 nouvelles);

// Telephone number as typed: blanks removed; only 0-9, "#", "*" and "-"
// (a pause). Empty result (and ok false) when another character is found.
QString NormaliseNumTel(const QString &saisie, bool *ok);
Refus VerifieNumTel(const QString &saisie); // "ErrNumTel", field TxtTelApp emptied

// A call number leaving its box: digits only; P0020 also wants it above 0.
Refus VerifieNumAppel(const QString &saisie, int ligne, bool superieurAZero);

// Leading zeros up to four characters ("7" -> "0007"); empty stays empty.
QString CompleteQuatre(const QString &numero);

// One line of the intercom frame as typed.
struct LigneFiche {
    QString nom;
    QString id;
    QString appel;
    QString groupe = QStringLiteral("Normal"); // the group box text
    QString tel; // the record's own telephone number (hidden box)

    bool remplie() const { return !nom.isEmpty() || !id.isEmpty() || !appel.isEmpty(); }
};
using LignesFiche = std::array<LigneFiche, NbLignesFiche>;

// Display group of a group box text ("En premier" 0 … "Pas affiché" 3,
// without regard to case); `sinon` for any other text.
qint16 GroupeDeTexte(const QString &texte, qint16 sinon);

// A line with an identifier or a call number but no name: "NomFicheVide".
Refus NomFicheVide(const LignesFiche &lignes);
int NbLignesRemplies(const LignesFiche &lignes);

// Record limit of the unit (500 code 2, 400 code 3): records R of the
// unit, A of the apartment being changed (0 in creation), L filled lines.
Refus LimiteFiches(int code, qint32 r, qint32 a, qint32 l, bool creation);

// What VerifFichesPlatine needs besides the lines.
struct ContexteFiches {
    int code = -1;
    QString numCombine; // code 2: TxtNum
    QString numTel; // code 3: TxtTelApp
    const CCentrale *centrale = nullptr;
    const CAppart *exclu = nullptr; // the apartment being changed, not compared
};

// Code 2: handset number, its uniqueness, then each filled line (name,
// call number, completion to four digits, duplicates, call numbers of
// other apartments). Code 3: telephone number, then the lines. Call
// numbers are completed in `lignes` as the checks go.
Refus VerifFichesPlatine(LignesFiche &lignes, const ContexteFiches &c);
