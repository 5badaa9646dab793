#pragma once

#include <QtGlobal>

// What the one serial exchange of the program is doing. The start-up status
// line shows some of these states, the memory transfers compare the state
// with the one they were given before every frame, and a window's stop
// command sets Stop to end a running transfer.
enum class EtatEchange : qint16 {
    ChargementBase = 1, // the main window reads the database file
    RechercheProgrammateur = 2, // start-up: looking for the programmer
    Repos = 4, // no transfer runs
    Stop = 6, // the installer asked to stop, or the device refused to send
    Ecriture = 8, // writing a memory (the programmer's firmware at start-up)
    MajTerminee = 9, // start-up: the programmer check is over
    Lecture = 10, // reading a memory
    OuvertureZone = 12, // an area is being opened for writing
    FermetureZone = 13, // an area is being closed after writing
};

// Communication state shared by the start-up status line and the memory
// transfers. Only the user-interface thread touches it.
struct EtatCommunication {
    EtatEchange etat = EtatEchange::Repos;
    qint32 octetsFaits = 0; // bytes transferred so far
    qint32 octetsTotal = 0; // bytes of the whole transfer
};

EtatCommunication &EtatCom();
