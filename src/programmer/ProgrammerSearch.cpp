/*
 * Finds the serial port the programmer is on by sending it an init request and checking the reply,
 * and reports why when it cannot. TestProgPort probes one port, SearchProg probes each port the
 * listing returns, and LocateProg tries the remembered port before falling back on the search and
 * saving what it finds in the user settings. Every function works through one SerialControl.
 * commPort carries the found port number out, tag marks a successful probe, and refusedPorts,
 * filled by the listing, feeds the rights notes in the messages. ReopenProg later opens the found
 * port again by its number.
 */
#include "ProgrammerSearch.h"

#include "Frames.h"
#include "SerialControl.h"
#include "SerialLine.h"
#include "StreamCipher.h"

#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"

namespace {
// Length in bytes of the programmer's answer to the init request; the same count goes to SendInit
// and to ReadMess, so both expect the same frame.
constexpr int InitReplyLength = 21;

QString titreErreur()
{
    return LitTexte("MsgBox", "TitreErreur", QStringLiteral("Erreur"));
}
} // namespace

int TestProgPort(int mode, int port, SerialControl &control)
{
    // Cleared first so that a tag from an earlier probe does not survive a failed one; only the
    // success path below sets it again.
    control.tag.clear();
    if (OpenPort(mode, port, control) != 0) {
        ClosePort(control);
        return 1;
    }
    // A reply that came whole in time but does not check (line noise) is
    // asked for once more: the search must not pass over the programmer's
    // port for one damaged frame. Silence is not asked again, so ports
    // with nothing on them cost one wait.
    for (int essai = 0; essai < 2; ++essai) {
        // Drops leftovers such as an earlier reply or noise, so the read below sees only the
        // answer to this request.
        ViderEntree(control);
        const Cle key = LoadKey(1);
        quint8 challenge = 0;
        const int sent = SendInit(control, key, AdresseProgrammateur, Secrets().accessCode, challenge,
            Echelle(Attente::InitProgrammateur), InitReplyLength);
        // The retry is limited to the first pass by essai == 0; on the second pass the same status
        // goes straight back to the caller.
        if (sent == 1 && essai == 0 && control.line() && control.line()->bytesAvailable() > 0)
            continue; // part of a reply: cut by noise
        if (sent != 0)
            return sent;
        // Twenty-one bytes are not enough: they must be the programmer's
        // reply to this request (a chatty device on the port is not a
        // programmer).
        Trame reply;
        const int read = ReadMess(control, InitReplyLength, key, challenge, reply);
        ViderEntree(control);
        // A reply whose challenge does not match is still accepted, as long as it comes from the
        // programmer's address and answers Init.
        if ((read == ReadOk || read == ReadBadChallenge) && reply.adresse == AdresseProgrammateur
            && reply.commande == Commande::Init) {
            // Port and mode take two digits each: port 12 in mode 0 gives "12:00", and
            // tagSaysDirect reads the mode from characters 3 and 4.
            control.tag = QStringLiteral("%1:%2").arg(port, 2, 10, QChar(u'0')).arg(mode, 2, 10, QChar(u'0'));
            return 0;
        }
    }
    return 1;
}

bool SearchProg(int mode, SerialControl &control, QList<int> *tried)
{
    control.tag.clear();
    // Ports are listed by opening each one in direct mode (mode 1), whatever mode is then used to
    // probe; the listing also refills control.refusedPorts.
    const QList<int> ports = ListPorts(1, control);
    if (tried)
        *tried = ports;
    for (int port : ports) {
        const int result = TestProgPort(mode, port, control);
        // The line is closed even on success: only the number survives, in commPort, and
        // ReopenProg opens it again later.
        ClosePort(control);
        if (result == 0) {
            control.commPort = port;
            return true;
        }
    }
    return false;
}

QString NoteDroitsPorts(const SerialControl &control)
{
    QStringList notes;
    // One note per refused port, in listing order, so the text covers only the most recent
    // ListPorts.
    for (const SerialControl::Refused &refused : control.refusedPorts)
        notes.append(TexteErreurPort(refused.mode, refused.port, refused.error));
    return notes.join("\r\n");
}

bool LocateProg(SerialControl &control, bool showMessage)
{
    ParametresSysteme &p = Parametres();
    // The stored value "0", which is also the default, means no port is remembered and skips the
    // direct test.
    p.portProg = UserSettings::get("ProgPort", "0").toInt();
    if (p.portProg > 0) {
        const int result = TestProgPort(p.modeLiaison, p.portProg, control);
        ClosePort(control);
        if (result == 0) {
            control.commPort = p.portProg;
            return true;
        }
    }
    // A remembered port that does not answer is replaced only when the search finds another;
    // otherwise the setting is left as it was.
    if (SearchProg(p.modeLiaison, control)) {
        p.portProg = control.commPort;
        UserSettings::set("ProgPort", QString::number(p.portProg));
        return true;
    }
    if (showMessage) {
        QString text = LitTexte("MsgBox", "ProgPoTrouve",
            QStringLiteral("Le programmateur n'a pas été trouvé !!!*/*Vérifiez que le programmateur est*/*"
                           "correctement raccordé à un port série.*/*Vérifiez également que le "
                           "programmateur*/*est alimenté."));
        // This is empty unless the search's listing met ports refused for rights; when it is not,
        // their notes follow the warning after a blank line.
        const QString rights = NoteDroitsPorts(control);
        if (!rights.isEmpty())
            text += "\r\n\r\n" + rights;
        Boite().message(text, Prompter::Icone::Avertissement, Prompter::Boutons::Ok, titreErreur());
    }
    return false;
}

bool ReopenProg(int mode, SerialControl &control, bool showMessage)
{
    const int port = control.commPort;
    // OpenPort returns at once when this port is still open in the same mode, so reopening a line
    // that was kept open costs nothing.
    const int error = OpenPort(mode, port, control);
    if (error == 0)
        return true;
    if (showMessage) {
        QString text = LitMessage("MsgBox", "ProgPlusDispo",
            QStringLiteral("Le programmateur (branché sur le port série COMX1) n'est pas (plus) "
                           "disponible ! */*Vérifiez qu'auncun autre logiciel n'utilise ce port "
                           "série ou*/*raccordez le programmateur sur un autre port série "
                           "disponible"),
            { port });
        // Only a rights failure gets the detailed port text; other errors show the generic message
        // alone.
        if (IsPermissionError(mode, error))
            text += "\r\n\r\n" + TexteErreurPort(mode, port, error);
        Boite().message(text, Prompter::Icone::Erreur, Prompter::Boutons::Ok, titreErreur());
    }
    return false;
}
