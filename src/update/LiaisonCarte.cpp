/*
 * Runs the card link over the programmer's frames. InitLiaison must come first: it wakes a mode-0
 * line and sends the init request, whose data and reply length depend on the model. It then checks
 * the framed reply and uses codeRecu to decide whether the device holds the caller's code. Block
 * transfers then go through echange, with one keyed request and one reply per 132-byte block:
 * LitCarte chains block reads from a card address, LitBloc maps the three areas onto it, and
 * EcritBloc writes a range of an image. The progress callback runs after each block and can stop
 * the transfer.
 */
#include "LiaisonCarte.h"

#include "programmer/Frames.h"
#include "programmer/Identity.h"
#include "programmer/SerialControl.h"
#include "programmer/SerialLine.h"
#include "programmer/StreamCipher.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QDeadlineTimer>

using namespace CarteSauvegarde;

namespace {
constexpr double AttenteInit = 1.0;
constexpr double AttenteBloc = 0.5;
constexpr int ReponseLecture = TailleBloc + 5;
constexpr int ReponseEcriture = 5;
constexpr int OctetsReveil = 175;
constexpr double AttenteReveil = 0.2;

// The line's own time-out factor scales the wait for a whole frame; the
// card link gives its own factor for the reply's arrival.
bool attend(SerialControl &control, double secondes, int octets)
{
    return WaitBytes(control, secondes, octets);
}

// Little-endian: 2112 (0x840) becomes 40 08 00 00.
QByteArray adresse32(quint32 adresse)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((adresse >> (8 * i)) & 0xFF);
    return bytes;
}

// Wakes a device behind a line driven in mode 0: a burst of zeros, a short
// pause, and what came back is dropped.
void reveille(SerialControl &control)
{
    SerialLine *line = control.line();
    if (!line || control.openMode() != 0)
        return;
    line->write(QByteArray(OctetsReveil, '\0'));
    line->waitForBytes(1 << 20, QDeadlineTimer(qint64(AttenteReveil * 1000.0)));
    ViderEntree(control);
}

// Data of the init request for the model; empty for an unknown model.
QByteArray donneesInit(int modele, const QString &code, int &longueurReponse)
{
    // For an unknown model, longueurReponse keeps whatever the caller set; InitLiaison starts it
    // at 0 and treats 0 as that case.
    switch (modele) {
    case 0:
    case 4:
        longueurReponse = 21;
        return code.toLatin1();
    case 1:
    case 2:
    case 3: {
        longueurReponse = 37;
        // Pairs missing from a short code leave their byte at 0xFF: "12AB" gives 12 AB FF FF.
        QByteArray bytes(4, char(0xFF));
        for (int i = 0; i < 4 && 2 * i + 1 < code.size(); ++i)
            bytes[i] = char(HexPair(code.mid(2 * i, 2).toLatin1()));
        return bytes;
    }
    case 5:
        longueurReponse = 30;
        // Only the first 8 characters are sent, and a shorter code is padded with '0': "1234"
        // sends "12340000".
        return code.toLatin1().left(8).leftJustified(8, '0');
    default:
        return {};
    }
}

// The code the device answered with, from the reply's data; accepted is set
// when the device says so itself (model 5) or its code is the caller's.
QString codeRecu(int modele, const QByteArray &donnees, const QString &code, bool &accepte)
{
    switch (modele) {
    case 0:
    case 4: {
        const Identity id = DecodeIdentity(QByteArrayView(donnees).first(16));
        accepte = id.code == code;
        return id.code;
    }
    case 1: {
        Identity id = DecodeIdentity(QByteArrayView(donnees).first(16));
        if (id.type % 2 == 1)
            id = DecodeIdentityInv(QByteArrayView(donnees).first(16));
        accepte = id.code == code;
        return id.code;
    }
    case 2: {
        const IdentityBlock id = DecodeIdentityBlock(donnees);
        // The block decoder reports the comparison itself, and the caller's code is returned
        // unchanged.
        accepte = id.equal;
        return code;
    }
    case 3: {
        const IdentityCode id = DecodeIdentityCode(donnees);
        accepte = id.text == code;
        return id.text;
    }
    case 5: {
        // Byte 0 is the device's own verdict (1 means accepted), and bytes 1 – 24 carry its codes.
        const IdentityKeyed id = DecodeIdentityKeyed(code, QByteArrayView(donnees).sliced(1, 24));
        accepte = quint8(donnees[0]) == 1;
        return id.code1;
    }
    default:
        accepte = false;
        return {};
    }
}

// One block exchange; true when the reply comes from the programmer, echoes
// the command and has the expected data length.
bool echange(SerialControl &control, double facteur, quint8 commande, const QByteArray &donnees, int longueurReponse,
    Trame &reponse)
{
    const Cle cle = LoadKey(1);
    quint8 challenge = 0;
    // Input is emptied first so that leftover bytes from an earlier exchange are not read as this
    // reply.
    ViderEntree(control);
    // SendMess sets the challenge, and ReadMess then checks the reply against it.
    if (SendMess(control, cle, AdresseProgrammateur, commande, donnees, challenge) != 0)
        return false;
    if (!attend(control, AttenteBloc * facteur, longueurReponse))
        return false;
    const int lu = ReadMess(control, longueurReponse, cle, challenge, reponse);
    // The reply length counts 5 frame bytes besides the data: a read expects 137 bytes with 132 of
    // data, a write 5 bytes with none.
    return lu == ReadOk && reponse.adresse == AdresseProgrammateur && reponse.commande == commande
        && reponse.donnees.size() == longueurReponse - 5;
}

bool lisBloc(SerialControl &control, double facteur, quint32 adresse, QByteArray &bloc)
{
    Trame reponse;
    if (!echange(control, facteur, Commande::CardBlockRead, adresse32(adresse), ReponseLecture, reponse))
        return false;
    bloc = reponse.donnees;
    return true;
}
} // namespace

int InitLiaison(SerialControl &control, double facteur, int modele, int adresse, QString &code)
{
    int longueurReponse = 0;
    const QByteArray donnees = donneesInit(modele, code, longueurReponse);
    if (longueurReponse == 0) {
        Boite().avertissement(QStringLiteral("GenInitComm : modèle de centrale inconnu !"));
        return 2;
    }
    if (!control.isOpen())
        return 1;
    reveille(control);
    const Cle cle = LoadKey(1);
    quint8 challenge = 0;
    const int envoi
        = SendInit(control, cle, quint8(adresse), donnees, challenge, AttenteInit * facteur, longueurReponse);
    // A negative send result means the request never left (1); any other nonzero result counts as
    // no valid reply (2).
    if (envoi < 0)
        return 1;
    if (envoi != 0)
        return 2;
    Trame reponse;
    const int lu = ReadMess(control, longueurReponse, cle, challenge, reponse);
    ViderEntree(control);
    // Unlike in echange, a challenge mismatch is still accepted here; the reply must come from the
    // addressed device with command 0.
    if ((lu != ReadOk && lu != ReadBadChallenge) || reponse.adresse != quint8(adresse) || reponse.commande != 0
        || reponse.donnees.size() != longueurReponse - 5)
        return 2;
    bool accepte = false;
    const QString recu = codeRecu(modele, reponse.donnees, code, accepte);
    // On refusal, the caller's code is replaced only when it was empty, so an empty code learns
    // the device's code.
    if (accepte)
        return 0;
    if (code.isEmpty())
        code = recu;
    return -1;
}

int LitCarte(
    SerialControl &control, double facteur, int adresse, int count, QByteArray &bytes, const ProgresBlocs &progres)
{
    if (adresse < 0 || count < 0)
        return 1;
    // Rounds up: 132 bytes take 1 block and 133 take 2; a count of 0 reads nothing and returns an
    // empty array.
    const int blocs = (count + TailleBloc - 1) / TailleBloc;
    QByteArray lus;
    lus.reserve(qsizetype(blocs) * TailleBloc);
    for (int b = 0; b < blocs; ++b) {
        QByteArray bloc;
        if (!lisBloc(control, facteur, quint32(adresse) + quint32(b) * TailleBloc, bloc))
            return 1;
        lus.append(bloc);
        if (progres && !progres(b + 1, blocs))
            return 1;
    }
    // Drops the tail of the last block beyond count; bytes is set only once every block has come
    // in.
    lus.truncate(count);
    bytes = lus;
    return 0;
}

int LitBloc(SerialControl &control, double facteur, int zone, QByteArray &image, const ProgresBlocs &progres)
{
    QByteArray lus;
    switch (zone) {
    case 0:
        if (LitCarte(control, facteur, 0, TailleEntete, lus, progres) != 0)
            return 1;
        image = lus;
        return 0;
    case 1:
        if (LitCarte(control, facteur, AdresseSecteur, BlocsSecteur * TailleBloc, lus, progres) != 0)
            return 1;
        // The 348 blocks are the sector; the image held has one byte more,
        // never on the card.
        image = lus.leftJustified(TailleImageSecteur, '\0');
        return 0;
    case 2:
        if (LitCarte(control, facteur, AdresseZone2, BlocsZone2 * TailleBloc, lus, progres) != 0)
            return 1;
        image = lus;
        return 0;
    default:
        return 1;
    }
}

int EcritBloc(SerialControl &control, double facteur, int zone, const QByteArray &image, int from, int to,
    const ProgresBlocs &progres)
{
    int base = 0;
    if (zone == 0)
        base = 0;
    else if (zone == 1)
        base = AdresseSecteur;
    else
        return 1;
    if (from < 0 || to < from || to > image.size())
        return 1;
    // Uses the same rounding as LitCarte: from 5544 to 45935 gives 306 blocks, the last at offset
    // 45804, and to == from writes nothing.
    const int blocs = (to - from + TailleBloc - 1) / TailleBloc;
    for (int b = 0; b < blocs; ++b) {
        const int offset = from + b * TailleBloc;
        // mid takes up to 132 bytes even past to, so only a block running off the image's end is
        // padded with 0xFF.
        QByteArray bloc = image.mid(offset, TailleBloc);
        if (bloc.size() < TailleBloc)
            bloc = bloc.leftJustified(TailleBloc, char(0xFF));
        Trame reponse;
        // The card address is the area base plus the image offset: offset 5544 of area 1 goes to
        // 2112 + 5544 = 7656.
        if (!echange(control, facteur, Commande::CardBlockWrite, adresse32(quint32(base + offset)) + bloc,
                ReponseEcriture, reponse))
            return 1;
        if (progres && !progres(b + 1, blocs))
            return 1;
    }
    return 0;
}
