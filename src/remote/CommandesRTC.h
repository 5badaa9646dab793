#pragma once

#include "ControleTAPI.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One frame over the call and the commands of the telephone-line unit
// (address 252). Every wait ends on its time-out (times the time-out
// factor) or on the end of the call.

// Builds the frame (key set 1, a new random byte), codes it as digits and,
// only when the call is connected and not aborted, plays them, switches
// digit detection on and makes the reception ready. Remembers the answer
// the reply must carry. False when nothing was sent.
bool EnvoieTrame(ControleTAPI &controle, quint8 adresse, quint8 commande, QByteArrayView donnees);
// Waits until count bytes of the reply have come (true; the received count
// goes back to 0), the time-out passes or the call ends (false).
bool AttendReponse(ControleTAPI &controle, double secondes, int count);
// VerifieReponse of CodageDTMF on the controller's reception.
int VerifieReponse(ControleTAPI &controle, int count, Trame &trame);

// Command codes and time-outs (seconds, before the time-out factor).
namespace CommandeRTC {
inline constexpr quint8 Identifie = 20, EcritID = 22, Modifie = 23;
inline constexpr double AttenteCourte = 60.0, AttenteLongue = 200.0;
// First data byte of command 23.
inline constexpr quint8 AjouteFiches = 1, SupprimeFiches = 2, RazTout = 24, RazCles = 14, RazFiches = 4,
                        AjouteCles = 11, SupprimeCles = 12, ParamCles = 13;
inline constexpr int ClesParTrame = 30;
} // namespace CommandeRTC

// Password coding: four bytes at 255; the characters in pairs, first of a
// pair in the high nibble; pair 1 in byte 3, pair 2 in byte 2 … an odd last
// character in the high nibble of the next byte down, 0xF below it. At most
// eight characters are taken.
QByteArray CodeMotDePasse(const QString &motDePasse);
// Eight characters from four bytes, from the last byte down, high nibble
// then low, each the first decimal digit of the nibble's value.
QString TexteQuartets(QByteArrayView quatreOctets);
// The handset number in BCD, low byte first ("1234" → 34 12): the number
// the card holds (NumeroCombineRTC), its last four decimal digits read as
// base-16 digits.
QByteArray HandsetBCD(const QString &combine);
// Data of EcritParamCles after its first byte: door-1 flag (0 or 1), week
// bits, the twelve range bytes of the key-record rule.
QByteArray DonneesParamCles(bool porte1, const QString &semaine, const std::array<QString, 3> &plages);
// One intercom record of AjouteFiches, 30 bytes: call number (0 0 unless a
// number 0 – 9999), telephone number, name block, handset in BCD.
struct FicheEnvoyee {
    QString nom;
    QString id;
    QString appel;
    int groupe = 1;
};
QByteArray DonneesFiche(const QString &combine, const QString &telephone, const FicheEnvoyee &fiche);

// The reply fields of IdentifieCentrale.
struct IdentiteCentrale {
    QString echo; // the password echo
    QString texte2; // bytes 10 down to 7
    int nbCle = 0;
    int nbFiche = 0;
    int crcCle = 0;
    int crcFiche = 0;
    QString idDorvane; // decimal text
};
// Fields of the 19 data bytes of the reply.
IdentiteCentrale DecodeIdentite(QByteArrayView donnees);
// Echo of a refused password.
inline constexpr char EchoRefus[] = "10000001";

// 0 identified; 2 wrong password; 1 no or bad reply; -1 not sent.
int IdentifieCentrale(ControleTAPI &controle, const QString &motDePasse, IdentiteCentrale &identite);
// 1 accepted; -1 otherwise.
int EcritIDDorvane(ControleTAPI &controle, quint16 id);

// The others: 0 acknowledged; 2 refused (first reply byte 0); 1 no reply
// in time; -1 not sent or a reply failing the checks. AjouteCles and
// EcritParamCles give 0 or -1 only.
int RazCentrale(ControleTAPI &controle, quint8 quoi);
int SupprimeFichesAppart(ControleTAPI &controle, const QString &combine);
int AjouteCles(ControleTAPI &controle, const QStringList &series);
int SupprimeCles(ControleTAPI &controle, const QStringList &series);
int EcritParamCles(ControleTAPI &controle, bool porte1, const QString &semaine, const std::array<QString, 3> &plages);
// The records of one apartment (handset and telephone number).
int AjouteFiches(
    ControleTAPI &controle, const QString &combine, const QString &telephone, const QList<FicheEnvoyee> &fiches);
