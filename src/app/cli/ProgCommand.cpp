/*
 * Implements the "prog" command of dorvane-cli. ProgCommand returns a handler that parses its
 * arguments by hand and then calls one of four commands. info and update find the programmer with
 * LocateProg on a SerialControl, query it over that link and close it with ClosePort. A
 * StreamPrompter on the error stream stays alive for the rest of the function while they run.
 * ChargeReglagesCli is called before every command that reads Parametres or the port table;
 * image-version only reads the file, so it skips that call. update installs a serial pump to print
 * write progress and removes it as soon as the write returns.
 */
#include "ProgCommand.h"
#include "LigneCommande.h"
#include "StreamPrompter.h"

#include "programmer/DeviceSecrets.h"
#include "programmer/Identification.h"
#include "programmer/PortTable.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialControl.h"
#include "programmer/SerialLine.h"
#include "programmer/VerifieProgrammateur.h"
#include "startup/EtatCom.h"
#include "update/ImageMemoire.h"

#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const char usage[] = "Usage: dorvane-cli prog <command> [--data-dir DIR]\n\n"
                     "Commands:\n"
                     "  info   locate the programmer as the program does (remembered port, else\n"
                     "         every port of the port table) and tell its port, firmware version,\n"
                     "         the badge in its field and the card in its slot. Exit status 0 when\n"
                     "         a programmer answered, 1 when none did.\n"
                     "  ports  list the port table (COM number, device) and whether each port opens\n"
                     "  update --image FILE\n"
                     "         rewrite the programmer's firmware from FILE (a prog.prg image of\n"
                     "         114688 bytes) as the start-up check does, progress on standard\n"
                     "         error; exit status 1 when the image or the write fails\n"
                     "  image-version FILE\n"
                     "         print the version text of a firmware image (V81.08; empty when\n"
                     "         unset, (non disponible) when the file is too short)\n\n"
                     "--data-dir DIR: the data folder whose Dorvane.ini to use (default as the program).\n";

// Lists the ports LocateProg tried, for the error line. For example, ports {1, 3} give "COM1
// (<device of 1>), COM3 (<device of 3>)". An empty list gives "none" rather than an empty string,
// so the line never ends on a bare colon.
QString portList(const QList<int> &ports)
{
    QStringList parts;
    for (int port : ports)
        parts.append(QStringLiteral("COM%1 (%2)").arg(port).arg(PortTable::devicePath(port)));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(", ");
}

// Turns the result of ReadBadge into one line. 0 prints the whole badge. 2 with type 0 means no
// badge is in the field; 2 with any other type is a refused kind. Every other code reads as
// unreadable.
QString badgeLine(SerialControl &control)
{
    BadgeLu badge;
    switch (ReadBadge(control, badge)) {
    case 0:
        return QStringLiteral("badge: %1 %2 %3 %4").arg(badge.type).arg(badge.serie, badge.libelle).arg(badge.couleur);
    case 2:
        return badge.type == 0 ? QStringLiteral("badge: none")
                               : QStringLiteral("badge: refused kind %1 %2").arg(badge.type).arg(badge.serie);
    default:
        return QStringLiteral("badge: unreadable");
    }
}

// Turns the result of DetecteCarte into lines: 0 for a card, -1 for none, 3 for upside down, 2 for
// unknown, and anything else for unreadable. Only a flash card gets a second line, which comes
// from CheckBackupCard.
QStringList cardLines(SerialControl &control)
{
    CarteLue card;
    switch (DetecteCarte(control, card)) {
    case 0: {
        QStringList lines { QStringLiteral("card: %1 %2").arg(card.type).arg(card.serie) };
        if (card.type == TypeCarte::Flash) {
            const char *backup[]
                = { "backup: none", "backup: present", "backup: not a backup card", "backup: unreadable" };
            const int check = CheckBackupCard(control);
            // CheckBackupCard returns -1, 0 or 1, which map to indexes 0, 1 and 2. Any other value
            // goes to index 3 ("unreadable"), so the index always stays inside the four-entry
            // array.
            lines.append(QString::fromLatin1(backup[check == -1 ? 0 : check == 0 ? 1 : check == 1 ? 2 : 3]));
        }
        return lines;
    }
    case -1:
        return { QStringLiteral("card: none") };
    case 3:
        return { QStringLiteral("card: upside down") };
    case 2:
        return { QStringLiteral("card: unknown") };
    default:
        return { QStringLiteral("card: unreadable") };
    }
}

// Returns 1 when no programmer answered and 0 otherwise. Badge and card read failures still return
// 0, because they only change the printed text.
int info(QTextStream &out, QTextStream &err)
{
    for (const QString &name : RefusedSecretEntries())
        err << "warning: [Device] " << name << " of Dorvane.ini ignored: not of the expected form\n";
    StreamPrompter prompter(err);
    SerialControl control;
    if (!LocateProg(control, false)) {
        err << "dorvane-cli prog: no programmer answered; ports tried: " << portList(control.listedPorts) << "\n";
        // The note on port rights may hold CRLF pairs. They are replaced by spaces so the note
        // stays on one line of the error stream.
        const QString rights = NoteDroitsPorts(control);
        if (!rights.isEmpty())
            err << QString(rights).replace("\r\n", " ") << "\n";
        return 1;
    }
    const ParametresSysteme &p = Parametres();
    out << "port: COM" << control.commPort << "\n";
    // Flushes the port line before the serial queries begin, so the port found is already on
    // standard output while GetProgVersion and the badge and card reads run.
    out.flush();
    const QString version = GetProgVersion(p.modeLiaison, control);
    out << "version: " << (version.isEmpty() ? QStringLiteral("(no answer)") : version) << "\n";
    out << badgeLine(control) << "\n";
    for (const QString &line : cardLines(control))
        out << line << "\n";
    ClosePort(control);
    return 0;
}

// Opens and closes each port of the table in turn, in the current link mode. Each port gets
// "opens" or its error text, on one line. Always returns 0, even when the table is empty or no
// port opens.
int ports(QTextStream &out)
{
    const QMap<int, QString> table = PortTable::entries();
    if (table.isEmpty())
        out << "no port: add COMn=/dev/... entries to section [Ports] of Dorvane.ini\n";
    SerialControl control;
    const int mode = Parametres().modeLiaison;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const int error = OpenPort(mode, it.key(), control);
        ClosePort(control);
        out << "COM" << it.key() << "  " << it.value() << "  "
            << (error == 0 ? QStringLiteral("opens") : TexteErreurPort(mode, it.key(), error).replace("\r\n", " "))
            << "\n";
    }
    return 0;
}
// A firmware image is 114688 bytes: nothing longer is read.
bool readImage(const QString &path, QByteArray &image, QTextStream &err)
{
    // Passing TailleFirmware as the limit makes LitFichierCli refuse any file larger than one
    // image. A shorter file passes here; update then refuses it through ImageFirmwareComplete.
    return LitFichierCli("prog", path, TailleFirmware, image, err);
}

int imageVersion(const QString &path, QTextStream &out, QTextStream &err)
{
    QByteArray image;
    if (!readImage(path, image, err))
        return 1;
    out << VersionImage(image) << "\n";
    return 0;
}

// Reads the image, checks that it is whole, finds the programmer, prints the version before the
// write, writes with progress, then prints the version the programmer reports after the write.
// Returns 1 at the first step that fails.
int update(const QString &path, QTextStream &out, QTextStream &err)
{
    QByteArray image;
    if (!readImage(path, image, err))
        return 1;
    // This check comes before LocateProg, so a short image never opens a port or starts a write.
    if (!ImageFirmwareComplete(image)) {
        err << "dorvane-cli prog: " << path << " is not a whole firmware image (" << image.size() << " bytes, "
            << TailleFirmware << " expected): nothing written\n";
        return 1;
    }
    StreamPrompter prompter(err);
    SerialControl control;
    if (!LocateProg(control, false)) {
        err << "dorvane-cli prog: no programmer answered; ports tried: " << portList(control.listedPorts) << "\n";
        return 1;
    }
    const ParametresSysteme &p = Parametres();
    const QString before = GetProgVersion(p.modeLiaison, control);
    out << "port: COM" << control.commPort << "\n"
        << "version: " << (before.isEmpty() ? QStringLiteral("(no answer)") : before) << "\n"
        << "image: " << VersionImage(image) << "\n";
    out.flush();
    // Starts at -1 so the first pump call prints even 0%. After that, a line is written only when
    // the whole percentage changes.
    int shown = -1;
    SetSerialPump([&] {
        const EtatCommunication &etat = EtatCom();
        // The product is computed in qint64 so that octetsFaits * 100 cannot overflow int. For
        // example, 57344 of 114688 bytes gives 50. A total of 0 shows 0% instead of dividing by
        // zero.
        const int percent = etat.octetsTotal > 0 ? int(qint64(etat.octetsFaits) * 100 / etat.octetsTotal) : 0;
        if (percent != shown) {
            shown = percent;
            err << "\rwriting firmware: " << percent << "%";
            err.flush();
        }
    });
    const int result = EcritFirmware(control, image);
    // The pump lambda holds references to the locals shown and err. Clearing it here, before any
    // return, keeps later serial calls from running it after this function has ended.
    SetSerialPump({});
    // Ends the line that the \r progress updates kept rewriting, so the messages that follow start
    // on a fresh line.
    err << "\n";
    if (result != 0) {
        err << "dorvane-cli prog: the firmware write failed after " << EtatCom().octetsFaits
            << " bytes; the programmer is left without whole firmware (it reports 255.255): run the update again\n";
        ClosePort(control);
        return 1;
    }
    const QString after = GetProgVersion(p.modeLiaison, control);
    out << "written; version now: " << (after.isEmpty() ? QStringLiteral("(no answer)") : after) << "\n";
    ClosePort(control);
    return 0;
}
} // namespace

// Each argument goes to the first rule it fits. --help or -h returns 0 at once. --data-dir and
// --image take the next argument. The first plain argument is the command, and a second plain one
// is kept only for image-version. Anything else ends with status 2.
CliCommand ProgCommand()
{
    return { "prog", "programmer link: info (is my programmer seen?), ports, update, image-version",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            QString command;
            QString dataDir;
            QString imagePath;
            QString operand;
            for (qsizetype i = 0; i < args.size(); ++i) {
                if (args[i] == "--help" || args[i] == "-h") {
                    out << usage;
                    return 0;
                }
                // When --data-dir or --image is the last argument, there is no value to take. It
                // then fails both tests and, since it starts with '-', is reported as unexpected.
                if (args[i] == "--data-dir" && i + 1 < args.size()) {
                    dataDir = args[++i];
                } else if (args[i] == "--image" && i + 1 < args.size()) {
                    imagePath = args[++i];
                } else if (command.isEmpty() && !args[i].startsWith('-')) {
                    command = args[i];
                } else if (command == "image-version" && operand.isEmpty() && !args[i].startsWith('-')) {
                    operand = args[i];
                } else {
                    err << "dorvane-cli prog: unexpected argument '" << args[i] << "'\n\n" << usage;
                    return 2;
                }
            }
            // image-version never loads settings, so it works without a data folder.
            if (command == "image-version" && !operand.isEmpty())
                return imageVersion(operand, out, err);
            if (command == "update" && !imagePath.isEmpty()) {
                ChargeReglagesCli(dataDir);
                return update(imagePath, out, err);
            }
            // This branch also catches update without --image, image-version without a file and a
            // missing command, all with status 2.
            if (command != "info" && command != "ports") {
                err << usage;
                return 2;
            }
            ChargeReglagesCli(dataDir);
            return command == "info" ? info(out, err) : ports(out);
        } };
}
