#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Checks run by the residence and unit dialogs before they change the
// model. Each check stops at the first failure and says which message to
// show, which field takes the focus and whether that field is emptied.
struct Refus {
    QString cle; // key of the message in section "MsgBox"; empty: accepted
    QString defaut; // its French text
    QString champ; // object name of the field to focus; empty: none
    bool vider = false; // the field is emptied first
    QVariantList valeurs = {}; // X1, X2 … of the message, when it has any
    QString remetA = {}; // not null: the field is given this text back first

    bool accepte() const { return cle.isEmpty(); }
    QString texte() const;
};

// A refusal by the key of its message and its French text (the language
// tools find the checks' messages through this call).
inline Refus refus(const char *cle, const QString &defaut, const QString &champ = {}, bool vider = false)
{
    return Refus { QString::fromLatin1(cle), defaut, champ, vider };
}

// Digits only (at least one); the password, address and count tests count
// nothing else as numeric.
bool EstNumerique(const QString &texte);

// P0002. nomCourant is the current residence's name when it is being
// renamed, a null string in creation. A name equal to another residence's
// without regard to case is refused; the current residence may take its
// own name in other letter case.
Refus VerifieNomResidence(const QString &nom, const QStringList &nomsResidences, const QString &nomCourant = {});

// What P0003 holds when a unit is created or modified (texts already
// through OteVirgules).
struct SaisieCentrale {
    QString nom;
    bool residenceChoisie = false;
    int code = -1; // family code 0-4; -1 when no family box is ticked
    QString canon; // address (code 0) or serial number
    QString motDePasse;
    QString nbBoites; // code 4 only
    QString nbTableaux; // code 4 only
    QStringList autresNoms; // names of the residence's other units
};

Refus VerifieCentrale(const SaisieCentrale &saisie);
