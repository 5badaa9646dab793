#pragma once

#include <QString>

class CCentrale;
class CMAJRTC;

// What the modem update does around the session, shared by the modem
// dialog (P0024) and dorvane-cli remote update.

// The unit was brought up to date: its journal (created when it has none)
// is emptied and stamped with the values the unit reported at the last
// identification (identifier, key count and CRC, record count and CRC).
void StampeJournalModem(CCentrale &centrale, const CMAJRTC &session);

// The bound on failed calls in a row of a remote update: EchecsModem of
// section [System] of Dorvane.ini, a whole number from 1 to EchecsModemMax;
// missing or anything else gives EchecsModemDefaut.
inline constexpr int EchecsModemDefaut = 20;
inline constexpr int EchecsModemMax = 1000;
int EchecsModem();
int EchecsModemBorne(const QString &texte);

// One tick of the countdown (every 2 s): 2 s less, or 20 s more when fewer
// than 3 s remain.
inline constexpr int IntervalleDecompteMs = 2000;
qint32 DecompteSuivant(qint32 restant);
// "Temps restant : X1 min X2 s" (section "Dynamique", key "TpsResMAJ").
QString TexteTempsRestant(qint32 restant);
// "Temps estimé : X1 min X2 s" (section "Dynamique", key "TpsMAJ").
QString TexteTempsEstime(qint32 secondes);
