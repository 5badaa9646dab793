/*
 * Moves the shared selection context between the residence, unit and row levels. Each choice first
 * clears its own level and the levels below, and each clearing cascades downward. As a result, no
 * lower pointer outlives the one above it. reinitialise advances the generation before dropping
 * the residences.
 */
#include "ContexteSelection.h"

bool ContexteSelection::choisitResidence(const QString &nom)
{
    // Cleared before the lookup, so a failed search leaves nothing current.
    aucuneResidence();
    const qint32 position = residences.Position(nom);
    // Positions are 1-based; a position of 0 or less means no residence of that name.
    if (position <= 0)
        return false;
    residenceCourante = residences.Item(position);
    indexResidence = position;
    return true;
}

bool ContexteSelection::choisitCentrale(const QString &nom)
{
    // Clears the unit and the row even when no residence is current and false is returned.
    aucuneCentrale();
    if (!residenceCourante)
        return false;
    for (qint32 i = 1; i <= residenceCourante->Get_QteCentrales(); ++i) {
        CCentrale *centrale = residenceCourante->GetCentrale(i);
        if (centrale->GetNom() == nom) {
            centraleCourante = centrale;
            indexCentrale = i;
            return true;
        }
    }
    return false;
}

void ContexteSelection::aucuneResidence()
{
    residenceCourante = nullptr;
    indexResidence = 0;
    aucuneCentrale();
}

void ContexteSelection::aucuneCentrale()
{
    centraleCourante = nullptr;
    indexCentrale = 0;
    aucuneLigne();
}

void ContexteSelection::aucuneLigne()
{
    appartCourant = nullptr;
    cleCourante = nullptr;
    platineCourante = nullptr;
    ligneSel = 0;
    lignePrec = 0;
}

void ContexteSelection::reinitialise()
{
    ++generation;
    aucuneResidence();
    residences.Vide();
}

int ContexteSelection::codeCentrale() const
{
    return centraleCourante ? centraleCourante->GetCentrale() : -1;
}

bool MajInternetEnAttente(const CCentrale *centrale)
{
    // An empty update number means no update is pending.
    return centrale && centrale->GetCentrale() == CodeProRTC && !centrale->GetNumMAJ().isEmpty();
}
