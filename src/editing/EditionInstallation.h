#pragma once

#include "Verifications.h"

#include <QString>
#include <array>

struct ContexteSelection;

// What the residence and unit dialogs do to the installation and the
// selection once the installer confirms. Every text first loses its commas
// (the database file is comma-separated); the checks run in their fixed
// order and a refusal changes nothing.

// P0002, creation: the new residence (no unit) is appended and becomes
// current.
Refus CreeResidence(ContexteSelection &ctx, const QString &saisie);
// P0002, modification: the current residence takes the new name.
Refus RenommeResidence(ContexteSelection &ctx, const QString &saisie);
// The current residence holds at least one unit (deleting it asks first).
bool ResidenceNonVide(const ContexteSelection &ctx);
// P0002, deletion: the current residence goes, with everything under it.
void SupprimeResidenceCourante(ContexteSelection &ctx);

// The fields of P0003 as typed.
struct FicheCentrale {
    QString nom;
    int code = -1; // ticked family, -1 none
    QString canon; // address (code 0) or serial number
    QString motDePasse;
    std::array<QString, 4> portes;
    QString nbBoites;
    QString nbTableaux;
};

// P0003, creation: the unit is appended to the current residence, becomes
// current, and the grid view becomes its family code.
Refus CreeCentrale(ContexteSelection &ctx, FicheCentrale fiche);
// P0003, modification: the current unit takes the new texts (its family
// never changes).
Refus ModifieCentrale(ContexteSelection &ctx, FicheCentrale fiche);
bool CentraleNonVide(const ContexteSelection &ctx);
// P0003, deletion: the first unit of the residence with the current unit's
// name goes; none is current afterwards.
void SupprimeCentraleCourante(ContexteSelection &ctx);
