#pragma once

#include "ImageCarte.h"
#include "LiaisonCarte.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class CCentrale;
class SerialControl;

// The update of a mini unit's backup card through the programmer, apart
// from any window: read the card, build the image, write it back with the
// header last. The dialog, the command-line tool and the tests share it.

// Time factor of the card link (the card's access code is the programmer's,
// CodeAcces()).
inline constexpr double FacteurCarte = 1.0;

// Name of the optional sector file in the program's folder.
inline constexpr char FichierSecteur[] = "secteur1.svg";
// The sector image from the text of a sector file: 45937 decimal values
// 0 – 255 separated by commas or line ends (blank fields skipped). False,
// image untouched, when there are fewer values or one is not a byte.
bool LitSecteurFichier(QByteArrayView texte, QByteArray &image);
// The same from the file itself, which must be a regular file of at most
// 1 MiB (room for every value with generous blanks around it).
bool LitSecteurFichierNomme(const QString &chemin, QByteArray &image);

enum class IssueCarte {
    Ok,
    PasDeProgrammateur, // the link did not come up (InitLiaison above 0, or another code when writing)
    ErreurLecture, // a header or sector block failed
    Interrompue, // a block write failed: the header was not written
};

// InitLiaison with the card's access code, then the header and, unless the
// sector is already known (sector file), the sector.
IssueCarte LitSauvegarde(SerialControl &control, QByteArray &entete, QByteArray &secteur, bool lireSecteur,
    const ProgresBlocs &progres = {});

// InitLiaison (only 0 goes on), then image offsets 5544 – 45935 (306
// blocks from card address 7656), then the header block at card address 0.
IssueCarte EcritSauvegarde(
    SerialControl &control, const QByteArray &entete, const QByteArray &secteur, const ProgresBlocs &progres = {});
inline constexpr int BlocsEcriture
    = (ImageCarte::FinReecrit - ImageCarte::DebutReecrit) / CarteSauvegarde::TailleBloc + 1;

// The card in the programmer's slot, before anything is written to it: a
// backup card (holding a backup, or blank: a new one), no card, another
// card (a unit's or the programmer's memory card ...), or no valid answer.
enum class CarteEnPlace { Sauvegarde, SauvegardeVierge, Aucune, Autre, SansReponse };
CarteEnPlace VerifieCarteEnPlace(SerialControl &control);

// Builds the image of the unit's family into the sector read from the card
// and, when it succeeded, sets the header's fixed bytes and checksum. With
// stamp, the journal of a telephone-line unit is stamped and emptied (the
// update does; the command-line tool only reports the stamp).
ImageConstruite PrepareMiseAJour(
    CCentrale &centrale, QByteArray &entete, QByteArray &secteur, const QDateTime &quand, bool stamp);
