#pragma once

#include "programmer/Frames.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// Frames of the telephone line carried as DTMF digits: each byte as two
// digits, high nibble first; 0 – 9 and A – D as themselves, 0xE as "*",
// 0xF as "#" (0x3C → "3C", 0xEF → "*#").
QChar ChiffreDeQuartet(int quartet);
// The nibble of a received digit, -1 for a character that is no DTMF digit.
int QuartetDeChiffre(QChar chiffre);
QString CodeChiffres(QByteArrayView octets);
// The bytes of a digit text (pairs; an odd last digit or a non-digit pair
// ends the text).
QByteArray DecodeChiffres(QStringView chiffres);

// Address of the telephone-line unit on the line.
inline constexpr quint8 AdresseCentraleRTC = 252;

// State of the reply being received, fed digit by digit by the telephony
// layer's digit events.
struct ReceptionDTMF {
    int attendu = 0; // byte count of the reply awaited
    int recu = 0; // bytes completed
    bool parite = false; // true: the next digit completes a byte
    int poidsFort = 0; // nibble of the pending first digit
    QByteArray tampon; // attendu + 1 bytes
    quint8 challenge = 0; // the random byte the reply must carry

    // Ready for a new frame: nothing received, next digit starts a byte.
    void remiseAZero();
};

// One digit of the reply: kept while fewer than the expected bytes have
// come; the second digit of a pair completes a byte.
void RecoitChiffre(ReceptionDTMF &reception, QChar chiffre);

// Result codes of VerifieReponse.
enum ResultatVerification { ReponseBonne = 0, ReponseChallenge = 2, ReponseLongueur = 3, ReponseCrc = 4 };

// Checks the first count bytes received: CRC-8 over them all (CRC byte
// included) zero, length byte equal to count, data deciphered with key set
// 1 and the reply's byte 3, which must be the answer to the request's
// random byte. On 0, trame holds the address, command code and data.
int VerifieReponse(const ReceptionDTMF &reception, int count, Trame &trame);
