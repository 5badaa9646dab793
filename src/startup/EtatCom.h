#pragma once

#include <QtGlobal>

// Communication state shared by the start-up status line and the memory
// transfers: 4 idle, 6 stop requested, 8 writing, 10 reading, 12 and 13
// opening and closing an area; the start-up window also uses 1, 2 and 9.
// Only the user-interface thread touches these.
struct EtatCommunication {
    qint16 etat = 4;
    qint32 octetsFaits = 0; // bytes transferred so far
    qint32 octetsTotal = 0; // bytes of the whole transfer
};

EtatCommunication &EtatCom();
