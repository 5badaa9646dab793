#pragma once

#include "programmer/StreamCipher.h"

#include <QByteArray>
#include <QStringList>

// Makes an account page as the account server writes it, for the tests:
// the random byte, then the random byte and the fields joined by ","
// enciphered with key set 6 and that byte, all as base-16 pairs.
// premierFaux changes the first enciphered byte (the check must refuse
// it); bruit goes between every pair (the reader must drop it).
inline QByteArray PageCompte(
    const QStringList &champs, quint8 aleatoire, bool premierFaux = false, const QByteArray &bruit = {})
{
    QByteArray clair;
    clair.append(char(premierFaux ? quint8(aleatoire + 1) : aleatoire));
    clair.append(champs.join(QLatin1Char(',')).toLatin1());
    const QByteArray chiffre = StreamCipher(LoadKey(6), aleatoire, clair);
    QByteArray page = "<html><body>";
    page += QByteArray(1, char(aleatoire)).toHex().toUpper() + bruit;
    for (char c : chiffre)
        page += QByteArray(1, c).toHex().toUpper() + bruit;
    page += "</body></html>\n";
    return page;
}
