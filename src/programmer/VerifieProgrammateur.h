#pragma once

// Start-up programmer check: finds the programmer, reads its firmware
// version into Parametres().versionProg and returns whether one answered.
bool VerifieProgrammateur();
