/*
 * Turns frames into DTMF digit text for sending and rebuilds a reply from digits as they arrive.
 * CodeChiffres gives the text played on the line. RecoitChiffre fills the ReceptionDTMF buffer one
 * byte per pair of digits. VerifieReponse then takes the first count bytes and runs DecodeFrame
 * with key set 1 and the stored challenge, turning its result into a ResultatVerification code.
 */
#include "CodageDTMF.h"

#include "programmer/StreamCipher.h"

QChar ChiffreDeQuartet(int quartet)
{
    static const char chiffres[] = "0123456789ABCD*#";
    // The mask keeps the index inside the 16-entry table, so out-of-range input wraps: -1 gives
    // "#" and 0x1E gives "*".
    return QChar::fromLatin1(chiffres[quartet & 0x0F]);
}

int QuartetDeChiffre(QChar chiffre)
{
    const char16_t c = chiffre.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'D')
        return c - u'A' + 10;
    // Lower-case a – d are accepted as well, though ChiffreDeQuartet only produces capitals.
    if (c >= u'a' && c <= u'd')
        return c - u'a' + 10;
    if (c == u'*')
        return 0xE;
    if (c == u'#')
        return 0xF;
    return -1;
}

QString CodeChiffres(QByteArrayView octets)
{
    QString chiffres;
    chiffres.reserve(octets.size() * 2);
    for (const char octet : octets) {
        chiffres.append(ChiffreDeQuartet(quint8(octet) >> 4));
        chiffres.append(ChiffreDeQuartet(quint8(octet) & 0x0F));
    }
    return chiffres;
}

QByteArray DecodeChiffres(QStringView chiffres)
{
    QByteArray octets;
    // Stops before an odd last digit: "3C*" gives only 0x3C.
    for (qsizetype i = 0; i + 1 < chiffres.size(); i += 2) {
        const int fort = QuartetDeChiffre(chiffres[i]);
        const int faible = QuartetDeChiffre(chiffres[i + 1]);
        // The bytes before the first bad pair are kept: "3CX1" gives { 0x3C }.
        if (fort < 0 || faible < 0)
            break;
        octets.append(char((fort << 4) | faible));
    }
    return octets;
}

void ReceptionDTMF::remiseAZero()
{
    recu = 0;
    parite = false;
    poidsFort = 0;
}

void RecoitChiffre(ReceptionDTMF &reception, QChar chiffre)
{
    // Once the expected byte count is complete, any further digits are dropped.
    if (reception.recu >= reception.attendu || reception.recu < 0)
        return;
    const int quartet = QuartetDeChiffre(chiffre);
    if (quartet < 0)
        return;
    // The first digit of a pair is only held; nothing is written until its partner arrives.
    if (!reception.parite) {
        reception.poidsFort = quartet;
        reception.parite = true;
        return;
    }
    reception.parite = false;
    // Grows the buffer when it was not already sized to the expected count.
    if (reception.tampon.size() <= reception.recu)
        reception.tampon.resize(reception.recu + 1, '\0');
    reception.tampon[reception.recu] = char((reception.poidsFort << 4) | quartet);
    ++reception.recu;
}

int VerifieReponse(const ReceptionDTMF &reception, int count, Trame &trame)
{
    // Counts outside 5 – 255 are rejected before any decoding.
    if (count < 5 || count > 255)
        return ReponseLongueur;
    QByteArray octets = reception.tampon.left(count);
    // Pads with zeros when fewer bytes came, so DecodeFrame always gets exactly count bytes.
    octets.resize(count, '\0');
    quint8 challenge = reception.challenge;
    const int resultat = DecodeFrame(octets, LoadKey(1), challenge, trame);
    switch (resultat) {
    case ReadOk:
        return ReponseBonne;
    case ReadBadChallenge:
        return ReponseChallenge;
    case ReadBadCrc:
        return ReponseCrc;
    // Any other DecodeFrame result is reported as a length fault.
    default:
        return ReponseLongueur;
    }
}
