#pragma once

#include "GrilleVues.h"
#include "RechercheCles.h"
#include "model/CResidence.h"

// What the next editing dialog is opened for.
enum ModeOperation : int { ModeCreation = 0, ModeModification = 1, ModeSuppression = 2, ModeAucun = 3 };

// Grid sort order: none yet, text ascending, text descending.
enum TriGrille : int { TriAucun = 0, TriCroissant = 7, TriDecroissant = 8 };

// The main window's selection context, shared by every dialog: the
// installation and what is current in it. Pointers point into the
// installation ("none" is nullptr) and are cleared whenever what they
// point to goes away.
struct ContexteSelection {
    Residences residences;
    CResidence *residenceCourante = nullptr;
    qint32 indexResidence = 0; // 1-based, 0: none
    CCentrale *centraleCourante = nullptr;
    qint32 indexCentrale = 0;
    CAppart *appartCourant = nullptr;
    CCle *cleCourante = nullptr;
    CPlatine *platineCourante = nullptr;
    int modeOperation = ModeAucun;
    int vueGrille = VueCles;
    int etatAffichage = 0;
    int ligneSel = 0; // selected grid row, 0: none
    int lignePrec = 0;
    int triGrille = TriAucun;
    bool premiereActivation = true; // until the database file has been read
    bool attenteInternet = false; // a pending-update dialog is open
    // Moves whenever the installation may have changed (every activation of
    // the main window, a new installation read): the key index follows it.
    quint64 generation = 0;
    IndexCles indexCles; // every key by serial, rebuilt when generation moves

    // The first residence of that name becomes current, with no unit;
    // false (and none current) when there is none.
    bool choisitResidence(const QString &nom);
    // The first unit of the current residence with that name becomes current.
    bool choisitCentrale(const QString &nom);
    void aucuneResidence();
    void aucuneCentrale();
    void aucuneLigne(); // no apartment, key or record current
    // Everything forgotten: a new installation is about to be read.
    void reinitialise();

    int codeCentrale() const; // family code of the current unit, -1 when none
};

// A code 3 unit waiting for an internet update: locked against editing.
bool MajInternetEnAttente(const CCentrale *centrale);
