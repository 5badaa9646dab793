#include "VerifieProgrammateur.h"

#include "startup/Parametres.h"

bool VerifieProgrammateur()
{
    // The serial link is not there yet: no programmer answers.
    Parametres().versionProg.clear();
    return false;
}
