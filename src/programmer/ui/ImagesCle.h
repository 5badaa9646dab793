#pragma once

#include <QPixmap>
#include <QString>

// Pictures of the key-reading dialog, drawn by the program.

// Colour picture of a key: 0 "Noire" … 10 "Jaune" in their colours (two
// colours side by side for 6 – 9), the colour's name written on it. Any
// other index (11 – 15 come from engraved badges) gives a neutral picture
// with the index written on it.
QPixmap DessinCouleur(int index);
// Name of the colour ("Noire" … "Jaune"), or the index as text for an
// index without a colour.
QString NomCouleur(int index);
// The key drawing: a plain badge, or one with a remote control.
QPixmap DessinCle(bool telecommande);
