#pragma once

#include "VerificationsAppart.h"

class CAppart;
class CCentrale;
class CCle;
struct ContexteSelection;

// What the apartment, key and intercom-record dialogs do to the model once
// the installer confirms. The dialogs gather their fields into a
// SaisieAppart, call the check of their command, and on success the
// change; a refusal changes nothing (only call and handset numbers are
// completed with leading zeros in the saisie, for the boxes to show).
struct SaisieAppart {
    SaisieCle cle;
    QString serie; // TxtSerie: the key's serial number (modification)
    LignesFiche lignes;
    bool cadreFiches = false; // the record frame is shown
    bool combineModifiable = false; // P0006: TxtNum editable
    QString numCombine; // TxtNum (code 2)
    QString numTel; // TxtTelApp (code 3)
    qint16 boite = -1; // P0022: letter box of the ticked item
    bool boiteChoisie = false;
};

// A typed name or label as the model keeps it: commas become blanks (the
// database file is comma-separated) and double quotes apostrophes (the file
// cannot hold one at the start of an item), so the model holds what the
// file gives back.
QString TexteStockable(const QString &texte);

// Name or identifier of an intercom record as the door panel shows it:
// as above, accented letters (capitals too) folded to their base letter,
// capitals, characters 32-95 only (OteAccents).
QString FormeFiche(const QString &texte);

// Doors a dialog sets on a key: 4 for an autonomous unit, else door 1.
int PortesUtilisables(int code);

// An operation is added to the unit's journal when it has one (code 3).
void Journalise(CCentrale &centrale, quint8 operation, const QString &ident);
// Identifier of a record operation: the apartment's internal number, or
// "0000" when it has none.
QString IdentFiches(const CAppart &appart);

// Internal number of the next telephone-line apartment: the greatest of 1
// and the unit's apartment numbers, plus 1, on four digits; "0001" for the
// unit's first apartment.
QString ProchainNumeroInterne(const CCentrale &centrale);

// The first apartment of the unit whose name equals nom (already through
// OteVirgules) without regard to case, other than `sauf`.
CAppart *AppartDeNom(CCentrale &centrale, const QString &nom, const CAppart *sauf = nullptr);

// A name for a new apartment: "ErrMemeAppart" (field emptied) when an
// apartment of the unit has it already, after OteVirgules, in any case.
Refus VerifieNomAppartNeuf(const CCentrale &centrale, const QString &nom);
// Another apartment of the unit (not `sauf`) whose telephone number is
// exactly this one.
const CAppart *AppartDeNumTel(const CCentrale &centrale, const QString &numero, const CAppart *sauf);

// Rights of a key from the typed fields. Creation: only the touched groups
// that differ from their defaults. Change of apartment (tout): week, the
// usable doors and the three ranges as shown. Key staying: the touched
// groups as shown.
void EcritDroits(CCle &cle, const SaisieCle &s, int nbPortes, bool creation, bool tout);

// ---- Creation (P0005, P0020, P0022)
Refus VerifieCreation(const ContexteSelection &ctx, GenreDialogue genre, SaisieAppart &s);
// The new apartment, its keys and records; it becomes AppartCourant.
void CreeAppartement(ContexteSelection &ctx, GenreDialogue genre, const SaisieAppart &s);

// ---- Modification of a key (P0006, P0020, P0022)
Refus VerifieModification(const ContexteSelection &ctx, GenreDialogue genre, SaisieAppart &s);
// Records of AppartCourant updated from the lines, handset or telephone
// number stored, record operation journaled (code 3). Runs before the
// question about the key's apartment: a No keeps these changes.
void ModifieFiches(ContexteSelection &ctx, GenreDialogue genre, const SaisieAppart &s);

// Where the key goes: it stays, moves to another apartment, or needs a new one.
enum class CibleCle { Reste, Deplace, Nouvel };
CibleCle CibleDeCle(ContexteSelection &ctx, const SaisieAppart &s, CAppart **autre);
// The key is changed in place, or moved (a new key in `autre`, or in a new
// apartment). CleCourante is the key afterwards.
void ModifieCle(ContexteSelection &ctx, GenreDialogue genre, const SaisieAppart &s, CibleCle cible, CAppart *autre);

// ---- Deletion of the current key (P0006, P0020, P0022): "SelCleSup" when
// none is current. The emptied apartment goes too.
Refus SupprimeCleCourante(ContexteSelection &ctx, GenreDialogue genre);

// ---- Intercom records of AppartCourant (P0007, P0021)
Refus VerifieFichesAppart(const ContexteSelection &ctx, SaisieAppart &s);
void ModifieFichesAppart(ContexteSelection &ctx, const SaisieAppart &s);
// PlatineCourante goes; the emptied apartment too.
void SupprimeFicheCourante(ContexteSelection &ctx);
// "Ajouter une clé": a key with empty serial and default rights; "MaxCle"
// when the unit is full.
Refus AjouteCleVide(ContexteSelection &ctx);

// Removes the apartment from its unit when it has neither keys nor
// records (the first apartment with exactly its name); AppartCourant then
// becomes none. True when it went.
bool OteAppartSiVide(ContexteSelection &ctx, CAppart *appart);
