/*
 * Converts between a unit's family code and the unit dialog's family boxes, and applies the
 * ticking rules. After a click on a family box, exactly one of the two family boxes is ticked.
 * After any click, at most one of the three extra boxes stays ticked. Codes 0 to 4 map to boxes
 * and back without loss; any other code gives no ticked box.
 */
#include "ChoixFamille.h"

#include "model/CCentrale.h"
#include "startup/Textes.h"

ChoixFamille ChoixFamille::pourCode(int code)
{
    ChoixFamille c;
    switch (code) {
    case 0:
        c.virdel = true;
        break;
    case 1:
        c.mini = true;
        break;
    case 2:
        c.mini = c.platine = true;
        break;
    case 3:
        c.mini = c.platineRTC = true;
        break;
    case 4:
        c.mini = c.boite = true;
        break;
    default:
        break;
    }
    return c;
}

void ChoixFamille::coche(Case c, bool cochee)
{
    // Ticking an extra box clears the other extras first, and unticking one leaves none ticked;
    // e.g. Platine ticked, then Boite ticked, leaves boite alone; a family click clears all three.
    const auto sansExtras = [this] { platine = platineRTC = boite = false; };
    switch (c) {
    case Case::Virdel:
        // The two families exclude each other; unticking one ticks the other.
        virdel = cochee;
        mini = !cochee;
        sansExtras();
        break;
    case Case::Mini:
        mini = cochee;
        virdel = !cochee;
        sansExtras();
        break;
    case Case::Platine:
        sansExtras();
        platine = cochee;
        break;
    case Case::PlatineRTC:
        sansExtras();
        platineRTC = cochee;
        break;
    case Case::Boite:
        sansExtras();
        boite = cochee;
        break;
    }
}

// The tests run in the order pourCode uses, so pourCode(n).code() gives n back for 0 to 4; if
// several extras were set, Platine wins over Platine RTC, which wins over Boite.
int ChoixFamille::code() const
{
    if (virdel)
        return 0;
    if (!mini)
        return -1;
    if (platine)
        return 2;
    if (platineRTC)
        return 3;
    if (boite)
        return 4;
    return 1;
}

QString LibelleAdresseOuSerie(int code, const QString &section, const QString &libelle)
{
    return code == CodeVirdel
        ? LitTexte(section, libelle + QStringLiteral(".Caption2"), QStringLiteral("Adresse"))
        : LitTexte(section, libelle + QStringLiteral(".Caption"), QStringLiteral("Numéro de serie"));
}
