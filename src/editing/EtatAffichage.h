#pragma once

#include <QList>
#include <QString>
#include <utility>

// What a display state code of the main window does (AppliqueEtat). The
// window applies it to its controls by object name. Every known state also
// paints the selected row white, forgets the selected row and clears the
// current key and intercom record.
struct EffetEtat {
    bool connu = false; // codes 3-13, 15, 16; any other code does nothing
    bool videGrille = false; // grid cleared
    bool videPortes = false; // door boxes emptied
    bool oteCentrale = false; // no unit current, unit combo cleared
    bool reconstruitColonnes = false; // grid columns rebuilt for the view, no data row
    bool platineVersCles = false; // view 2 or 3 becomes view 1 first
    bool masqueFiltres = false; // the six filter boxes hidden
    QList<std::pair<QString, bool>> actifs; // control -> enabled
    QList<std::pair<QString, bool>> visibles; // control -> visible
};

// majEnAttente: the current unit has a pending internet update (state 10
// then leaves its editing commands disabled).
EffetEtat EffetEtatAffichage(int code, bool majEnAttente = false);

// Display state codes.
enum EtatAffichage : int {
    EtatResidenceCreee = 3,
    EtatResidenceRenommee = 4,
    EtatResidenceSupprimee = 5,
    EtatResidenceChoisie = 6,
    EtatCentraleCreee = 7,
    EtatCentraleModifiee = 8,
    EtatCentraleSupprimee = 9,
    EtatCentraleChoisie = 10,
    EtatEnregistrementCree = 11,
    EtatEnregistrementModifie = 12,
    EtatEnregistrementSupprime = 13,
    EtatVueCles = 15,
    EtatVuePlatine = 16,
};
