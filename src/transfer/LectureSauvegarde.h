#pragma once

#include "transfer/Staging.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "model/CCle.h"

// The backup card of a mini unit read back into a text file that the text
// import reads: its header says whether it holds a backup of a unit this
// program knows, the family byte of its settings block says what its tables
// hold, and the key and record readers of the card image give the rows.

enum class EtatEnteteSauvegarde {
    Valide, // a unit this program handles
    Vierge, // neither 0x55 at 0 nor 0xAA at 1: nothing to import
    NonGeree, // a known unit whose backup this program does not handle
    Inconnue, // an unknown unit
};
// Header check: c = high nibble of byte 11 × 10 + low nibble; 70 – 79 with
// the low nibble of byte 8 being 2, 4 or 7 is handled; 70 – 79 otherwise
// and 13 are not; anything else is unknown.
EtatEnteteSauvegarde VerifieEnteteSauvegarde(const QByteArray &entete);

// Family byte at 6568: 252, 253 panel; 20, 21 telephone line; 43 letter box.
enum class FamilleSauvegarde { Aucune, Platine, RTC, Boite };
FamilleSauvegarde FamilleDuSecteur(const QByteArray &secteur);

struct ContenuSauvegarde {
    FamilleSauvegarde famille = FamilleSauvegarde::Aucune;
    std::vector<std::unique_ptr<CCle>> cles; // CCleVirdel, or CCleBoite for the letter-box family
    std::vector<CTPlatine> fiches;
    bool clesLues = false;
    bool fichesLues = false; // a record block follows
};

// The keys (slots from 18760 up to the first free serial) and, by family,
// the intercom records (panel: every slot whose handset is not "FFFF";
// telephone line: up to the first empty or "************" number).
ContenuSauvegarde LitContenuSauvegarde(const QByteArray &secteur);

// The text file: a key block (title line "Enregistrements Clé" except for a
// panel unit without records, column heads, one line per key) and a record
// block after an empty line; tab-separated, CR LF, in the files' code page.
QByteArray TexteSauvegarde(const ContenuSauvegarde &contenu);
