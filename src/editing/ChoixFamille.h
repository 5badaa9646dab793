#pragma once

#include <QString>

// The family check boxes of the unit dialog and what ticking each one does
// to the others and to the form's layout. Ticking by hand and loading an
// existing unit give the same layout.
struct ChoixFamille {
    enum class Case { Virdel, Mini, Platine, PlatineRTC, Boite };

    bool virdel = false; // "Centrale 1 à 4 portes"
    bool mini = false; // "Mini centrales"
    bool platine = false; // "Platine"
    bool platineRTC = false; // "Platine RTC"
    bool boite = false; // "Boîte à lettre"

    // The boxes of an existing unit's family; nothing ticked for another code.
    static ChoixFamille pourCode(int code);
    // The installer ticks or unticks one box: the others follow.
    void coche(Case c, bool cochee);

    // Family code of the ticked boxes, -1 when neither family box is ticked.
    int code() const;

    // Layout of the form for these boxes.
    bool quatrePortes() const { return virdel; }
    bool extrasVisibles() const { return mini; } // Platine, Platine RTC, Boîte à lettre
    bool comptesVisibles() const { return mini; } // box and table counts
    bool comptesActifs() const { return mini && boite; }

    bool operator==(const ChoixFamille &) const = default;
};

// Caption of the field holding a unit's address or serial number: "Adresse"
// (key libelle + ".Caption2") for an autonomous unit, reached by its address
// on the cable, "Numéro de serie" (libelle + ".Caption") for the other
// families and while no family is chosen. The unit dialog and the unit
// information dialog show it under their own label and section. Set it
// after the window's language texts: they give the label its designed
// caption, the serial number's.
QString LibelleAdresseOuSerie(int code, const QString &section, const QString &libelle);
