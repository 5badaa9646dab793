/*
 * Reads and writes a unit's memory in 32-byte frames over the serial line. Both transfers follow
 * the same dialogue: ouvre sends Init and checks the access code the device decodes, a start
 * command opens the area, and then one frame is exchanged per piece, each reply checked by
 * reponse. Progress and cancellation go through the shared EtatCom state. etat holds the caller's
 * etatGarde during the transfer, and any other value found between pieces ends it. Both return 0
 * when done, 1 on a failed or unexpected reply and -1 when stopped.
 */
#include "TransfertMemoire.h"

#include "Frames.h"
#include "Identity.h"
#include "SerialControl.h"
#include "SerialLine.h"

#include "startup/EtatCom.h"
#include "startup/Prompter.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
// Bytes per frame: every offset advances by this much, and each read reply must carry exactly this
// many data bytes.
constexpr int Piece = 32;

// Record area of a unit's memory: record i (1 – 100) starts at 76 + 180 i;
// its 32-byte name at 6 is all 255 in an unused record.
constexpr int DebutFiches = 256;
constexpr int TailleFiche = 180;
constexpr int NomFiche = 6;
constexpr int TailleNom = 32;

bool ficheLibre(const QByteArray &image, int index)
{
    const int at = 76 + TailleFiche * index + NomFiche;
    // A record that lies beyond the image is not treated as free.
    if (at < 0 || at + TailleNom > image.size())
        return false;
    for (int i = 0; i < TailleNom; ++i)
        if (quint8(image[at + i]) != 255)
            return false;
    return true;
}

bool toutA255(QByteArrayView piece)
{
    for (const char c : piece)
        if (quint8(c) != 255)
            return false;
    return true;
}

// A pause that lets the event loop run (the start-up window's progress line).
void pause(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        PumpSerial();
        // Sleeps in slices of at most PumpSliceMs and at least 1 ms, pumping events between them.
        QThread::msleep(quint32(qMin<qint64>(PumpSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

bool stopDemande()
{
    return EtatCom().etat == EtatEchange::Stop;
}

// Init with the access code; the device's decoded code must be the same.
bool ouvre(
    SerialControl &control, const Cle &key, quint8 address, const QString &accessCode, const TempsTransfert &temps)
{
    const QByteArray code = accessCode.toLatin1();
    quint8 challenge = 0;
    if (SendInit(control, key, address, code, challenge, Echelle(temps.init), 21) != 0)
        return false;
    Trame reply;
    if (ReadMess(control, 21, key, challenge, reply) != ReadOk || reply.adresse != address
        || reply.commande != Commande::Init || reply.donnees.size() != 16)
        return false;
    // An empty access code is refused even when the device decodes an empty code.
    return !accessCode.isEmpty() && DecodeIdentity(reply.donnees).code == accessCode;
}

// One request already sent and waited for: its reply read and checked.
bool reponse(SerialControl &control, int sent, int length, const Cle &key, quint8 &challenge, quint8 address,
    quint8 command, int dataLength, Trame &reply)
{
    // A request that could not be sent, or got no reply in time, fails without any read.
    if (sent != 0)
        return false;
    return ReadMess(control, length, key, challenge, reply) == ReadOk && reply.adresse == address
        && reply.commande == command && reply.donnees.size() == dataLength;
}
} // namespace

TempsTransfert TempsCentrale()
{
    return { Attente::CentraleInit, Attente::CentraleTrame, Attente::CentraleZone };
}

TempsTransfert TempsFirmware()
{
    return { Attente::FirmwareInit, Attente::FirmwareTrame, Attente::FirmwareZone };
}

PlageZone PlageEcriture(int area, qsizetype imageSize)
{
    // Ranges are byte offsets into the image with the end excluded; an unknown area gives an empty
    // range, which makes WriteMemory fail.
    switch (area) {
    case 1:
    case 3:
    case 4:
        return { 0, 65536 };
    case 2:
        // Area 2 takes its range from the image size: 49152 bytes start at 0, a full firmware
        // image starts at 65536, and any other size is a single piece.
        if (imageSize == 49152)
            return { 0, 49152 };
        if (imageSize == TailleImageFirmware)
            return { 65536, TailleImageFirmware };
        return { 0, Piece };
    case 5:
        return { 65536, 98304 };
    case 6:
        return { 98304, TailleImageFirmware };
    case 7:
        return { 0, 15808 };
    case 8:
        return { 0, 24000 };
    default:
        return { 0, 0 };
    }
}

QString TexteCentraleSansLecture()
{
    return QStringLiteral("Cette centrale ne peut pas envoyer ses données.\r\n"
                          "Vous devez d'abord charger une version du logiciel\r\n"
                          "embarqué qui accepte la lecture des données.\r\n"
                          "Utilisez une version supérieure ou égale à V12.00");
}

int ReadMemory(SerialControl &control, const Cle &key, quint8 address, const QString &accessCode, EtatEchange etatGarde,
    int area, QByteArray &image, const TempsTransfert &temps)
{
    if (area != 3 && area != 4)
        return 1;
    // The image is filled with 255 first, so whatever an early end leaves unread reads as erased
    // memory.
    image = QByteArray(TailleMemoireCentrale, char(255));
    if (!ouvre(control, key, address, accessCode, temps))
        return 1;
    // A stop asked while the dialogue opened is not lost.
    if (stopDemande())
        return -1;

    EtatCommunication &etat = EtatCom();
    etat.etat = EtatEchange::Lecture;
    quint8 challenge = 0;
    Trame reply;
    const int sent = SendReadStart(control, key, address, area, challenge, Echelle(temps.zone), 6);
    if (!reponse(control, sent, 6, key, challenge, address, Commande::ReadStart, 1, reply))
        return 1;
    const quint8 answer = quint8(reply.donnees[0]);
    // Answer 1 means the firmware cannot send its data, so the warning is shown and the exchange
    // stopped; only answer 2 lets the read go on.
    if (answer == 1) {
        Boite().message(TexteCentraleSansLecture(), Prompter::Icone::Avertissement, Prompter::Boutons::Ok, {});
        etat.etat = EtatEchange::Stop;
        return -1;
    }
    if (answer != 2)
        return 1;
    // A stop asked while the device opened its area is not lost.
    if (stopDemande())
        return -1;
    etat.etat = etatGarde;

    const int fin = area == 4 ? FinLectureZone4 : TailleMemoireCentrale;
    int fiche = 0; // last record looked at (area 4)
    for (int offset = 0; offset < fin; offset += Piece) {
        // etat can change from outside while the pump runs, for example on a cancel; any value
        // other than etatGarde ends the read.
        if (etat.etat != etatGarde)
            return -1;
        // Progress is counted before the request, so a piece that fails still counts as done.
        etat.octetsFaits += Piece;
        const int asked = SendReadNext(control, key, address, challenge, Echelle(temps.trame), 37);
        if (!reponse(control, asked, 37, key, challenge, address, Commande::ReadNext, Piece, reply))
            return 1;
        image.replace(offset, Piece, reply.donnees);
        // In area 4 a record's name is checked each time a piece enters a new record. At offset
        // 448 the index is (448 − 256) / 180 = 1, and bytes up to 479 are already in, so record
        // 1's name at 262–293 is complete.
        if (area == 4 && offset >= DebutFiches) {
            const int index = (offset - DebutFiches) / TailleFiche;
            if (index > fiche) {
                fiche = index;
                // A free record ends the list: the rest stays at 255 and progress jumps to
                // complete. Otherwise the total grows by one record.
                if (ficheLibre(image, index)) {
                    etat.octetsFaits = etat.octetsTotal;
                    break;
                }
                etat.octetsTotal += TailleFiche;
            }
        }
    }
    etat.etat = etatGarde;
    return 0;
}

int WriteMemory(SerialControl &control, const Cle &key, quint8 address, const QString &accessCode,
    EtatEchange etatGarde, int area, const QByteArray &image, const TempsTransfert &temps)
{
    const PlageZone plage = PlageEcriture(area, image.size());
    if (plage.fin <= plage.debut)
        return 1;
    if (!ouvre(control, key, address, accessCode, temps))
        return 1;
    if (stopDemande())
        return -1;

    EtatCommunication &etat = EtatCom();
    etat.etat = EtatEchange::OuvertureZone;
    quint8 challenge = 0;
    Trame reply;
    int sent = SendProgStart(control, key, address, area, challenge, Echelle(temps.zone), 6);
    // Only answer 1 means the area was opened for programming.
    if (!reponse(control, sent, 6, key, challenge, address, Commande::ProgStart, 1, reply)
        || quint8(reply.donnees[0]) != 1)
        return 1;
    if (stopDemande())
        return -1;
    etat.etat = etatGarde;

    // The image may be shorter than the range: what it lacks is sent as 255.
    auto piece = [&](int offset) {
        QByteArray bytes = image.mid(offset, Piece);
        if (bytes.size() < Piece)
            bytes.append(QByteArray(Piece - bytes.size(), char(255)));
        return bytes;
    };

    bool adresse = false;
    // Only area 3 tries addressed writes; every other area is written piece after piece.
    if (area == 3) {
        // The test piece: a device that answers it in time takes addressed writes.
        adresse = SendWriteAt(control, key, address, 0, piece(0), challenge, Echelle(temps.trame), 5) == 0;
    }
    if (adresse) {
        // Only pieces that hold data are counted, since all-255 pieces are skipped: if 100 of area
        // 3's 2048 pieces carry data, the total is 3200 bytes.
        int utiles = 0;
        for (int offset = plage.debut; offset < plage.fin; offset += Piece)
            utiles += toutA255(piece(offset)) ? 0 : 1;
        etat.octetsTotal = Piece * utiles;
        for (int offset = plage.debut; offset < plage.fin; offset += Piece) {
            if (etat.etat != etatGarde)
                return -1;
            const QByteArray bytes = piece(offset);
            if (toutA255(bytes))
                continue;
            etat.octetsFaits += Piece;
            // Area 3's range ends at 65536, so every offset fits the 16-bit address.
            sent = SendWriteAt(control, key, address, quint16(offset), bytes, challenge, Echelle(temps.trame), 5);
            if (!reponse(control, sent, 5, key, challenge, address, Commande::WriteAt, 0, reply))
                return 1;
        }
    } else {
        // In this branch every piece in the range is sent in order, all-255 ones included.
        for (int offset = plage.debut; offset < plage.fin; offset += Piece) {
            if (etat.etat != etatGarde)
                return -1;
            etat.octetsFaits += Piece;
            sent = SendWriteNext(control, key, address, piece(offset), challenge, Echelle(temps.trame), 5);
            if (!reponse(control, sent, 5, key, challenge, address, Commande::WriteNext, 0, reply))
                return 1;
        }
    }

    etat.etat = EtatEchange::FermetureZone;
    sent = SendProgEnd(control, key, address, challenge, Echelle(temps.zone), 6);
    // The area counts as closed only on answer 1; the 200 ms pause that follows keeps pumping
    // events before the state goes back to etatGarde.
    if (!reponse(control, sent, 6, key, challenge, address, Commande::ProgEnd, 1, reply)
        || quint8(reply.donnees[0]) != 1)
        return 1;
    pause(200);
    etat.etat = etatGarde;
    return 0;
}
