#pragma once

#include "Evenements.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class SerialControl;

// The device operations the reading needs, over the programmer's line:
// the card link of the backup card and the terminal's memory transfer.
class AccesEvenements {
public:
    virtual ~AccesEvenements() = default;
    // Link initialisation (model, device address, access code): 0 link up,
    // −1 link up with another code, 1 or 2 no link.
    virtual int initLiaison(int modele, int adresse, const QByteArray &code) = 0;
    // One 132-byte block of the card at that address; 0 read.
    virtual int litBloc(int adresseCarte, QByteArray &bloc) = 0;
    // The terminal's whole 65536-byte memory in 32-byte transfers: 0 read,
    // −1 stopped (EtatCom 6), 1 failure.
    virtual int litMemoireTerminal(QByteArray &image) = 0;
};

// The access over the program's own card link and memory transfer.
std::unique_ptr<AccesEvenements> AccesProgrammateur(SerialControl &control);

enum class IssueLecture {
    Ok,
    Abandon, // no programmer, or the installer answered No: nothing shown
    Arret, // stopped by the installer during the reading
    ErreurLecture, // "ErrLecFlash" / "ErrLecTMPF"
    CentraleNeuve, // "ErrFlashVide"
    PasPro, // "ErrFlashPasPro"
    AucunEvenement, // "NonEvt"
};

struct ReleveEvenements {
    IssueLecture issue = IssueLecture::Abandon;
    QString serie; // unit serial as read
    bool identifiee = false; // a unit that is not new and is a Pro: its serial is shown
    QList<Evenement> evenements;
};

// Message of a refusal (empty for Ok, Abandon and Arret).
QString MessageEvenements(IssueLecture issue, SourceEvenements source);

// Card addresses of the event area: 122 blocks from 48048.
inline constexpr int BlocCarte = 132;
inline constexpr int BlocsEvenements = (ZoneEvenements::CarteFin - ZoneEvenements::CarteDebut) / BlocCarte;

// The acquisition of the viewer: the line at the source's speed (19200
// bauds for the card, 115200 for the terminal), the retry questions
// ("PasCarteFlash", "PasTPMF", through Boite()), the unit's identification
// and its events decoded. Progress goes to EtatCom's counters; EtatCom 6
// stops the reading between two transfers. The line is left closed at
// 19200 bauds when the terminal was refused, open otherwise (the caller
// closes it).
ReleveEvenements LitEvenements(SerialControl &control, SourceEvenements source, AccesEvenements &acces);

// The same steps from a backup-card dump (card addresses 0 – 64151).
ReleveEvenements LitEvenementsDump(const QByteArray &carte);

// Line settings of each speed.
QString ReglageLigne(SourceEvenements source);
