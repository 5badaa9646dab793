/*
 * Keeps the single communication state in a function-local static that is created on first call.
 */
#include "EtatCom.h"

EtatCommunication &EtatCom()
{
    static EtatCommunication etat;
    return etat;
}
