#pragma once

class SerialControl;

// Start-up programmer check: finds the programmer (the remembered port
// first, then every port), remembers its port, reads its firmware version
// into Parametres().versionProg (up to three attempts) and returns whether
// one answered. The control's tag becomes "OK" when one did, else empty;
// the line is left open for the caller to close.
bool VerifieProgrammateurControle(SerialControl &control);

// The same on a control of its own, closed afterwards (the start-up window's check).
bool VerifieProgrammateur();
