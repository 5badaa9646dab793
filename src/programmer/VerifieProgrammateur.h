#pragma once

#include <QByteArray>
#include <QString>

class SerialControl;

// Start-up programmer check: finds the programmer (the remembered port
// first, then every port), remembers its port, reads its firmware version
// into Parametres().versionProg (up to three attempts) and returns whether
// one answered. When prog.prg of the data folder holds newer firmware (or
// the programmer reports 255.255, left without firmware), the firmware is
// rewritten, the progress counters of EtatCom() moving with state Ecriture. The
// control's tag becomes "OK" when one answered, else empty; the line is
// left open for the caller to close.
bool VerifieProgrammateurControle(SerialControl &control);

// The same on a control of its own, closed afterwards (the start-up window's check).
bool VerifieProgrammateur();

// True once a firmware write failed during the check ("Erreur de
// communication !" has been shown): the program must end at once.
bool FinProgrammeDemandee();

// Whether firmware of version text image ("V81.10") replaces the
// programmer's (versionProg, "81.08"): a newer text at least V81.08, as
// plain text, or a programmer reporting 255.255.
bool FirmwareAMettreAJour(const QString &versionImage, const QString &versionProg);

// Writes a firmware image into the programmer on the open line: area 1,
// then area 2, address 255 with the access code, key 1, the firmware's
// wait times. The counters of EtatCom() go from 0 to 114688 with state Ecriture.
// 0 = written; 1 = a write failed (the programmer is left without whole
// firmware and reports 255.255); 2 = not a whole 114688-byte image: nothing
// was sent.
int EcritFirmware(SerialControl &control, const QByteArray &image);
