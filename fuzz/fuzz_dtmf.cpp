// Any digits from the telephone line into the digit collection, the reply
// check and the reading of the identification reply.
//
// Input: a flags byte, the expected byte count, the expected challenge, then
//   flags & 1: bytes made into a well-formed reply frame (address 252,
//              command 20) with that challenge, sent as its digits, so the
//              check passes and the fields are read;
//   otherwise: the characters themselves, as the modem reports them.
// Digits go through the event handler, as the telephony layer delivers them.
#include "programmer/Frames.h"
#include "programmer/StreamCipher.h"
#include "remote/CodageDTMF.h"
#include "remote/CommandesRTC.h"
#include "remote/ControleTAPI.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const quint8 flags = data[0];
    const int count = data[1];
    const quint8 challenge = data[2];
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 3, qsizetype(size - 3));

    QString digits;
    if (flags & 1)
        digits = CodeChiffres(BuildFrame(
            LoadKey(1), AdresseCentraleRTC, 20, challenge, rest.first(qMin<qsizetype>(rest.size(), MaxFrameData))));
    else
        digits = QString::fromLatin1(rest);

    ControleTAPI controle;
    controle.reception.attendu = count;
    controle.reception.tampon = QByteArray(count + 1, '\0');
    controle.reception.challenge = challenge;
    for (QChar c : digits)
        controle.Evenement(EvenementChiffre, c.unicode());
    if (controle.reception.recu > count)
        __builtin_trap();

    // Every count is checked, whatever came.
    for (int n : { count, controle.reception.recu, 24, 5 }) {
        Trame trame;
        const int result = VerifieReponse(controle.reception, n, trame);
        if (result != ReponseBonne && result != ReponseChallenge && result != ReponseLongueur && result != ReponseCrc)
            __builtin_trap();
        if (result == ReponseBonne)
            (void)DecodeIdentite(trame.donnees);
    }
    (void)DecodeChiffres(digits);
    return 0;
}
