#include "ProgCommand.h"

#include "programmer/DeviceSecrets.h"
#include "programmer/Identification.h"
#include "programmer/PortTable.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialControl.h"

#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const char usage[] =
    "Usage: dorvane-cli prog <command> [--data-dir DIR]\n\n"
    "Commands:\n"
    "  info   locate the programmer as the program does (remembered port, else\n"
    "         every port of the port table) and tell its port, firmware version,\n"
    "         the badge in its field and the card in its slot. Exit status 0 when\n"
    "         a programmer answered, 1 when none did.\n"
    "  ports  list the port table (COM number, device) and whether each port opens\n\n"
    "--data-dir DIR: the data folder whose Dorvane.ini to use (default as the program).\n";

// Messages the operations would show in a window go to the error stream.
class StreamPrompter final : public Prompter
{
public:
    explicit StreamPrompter(QTextStream &err)
        : m_err(err)
    {
        InstalleBoite(this);
    }
    ~StreamPrompter() override { InstalleBoite(nullptr); }

    Reponse message(const QString &texte, Icone, Boutons boutons, const QString &) override
    {
        m_err << "message: " << QString(texte).replace("\r\n", " ").replace(u'\r', u' ') << "\n";
        return boutons == Boutons::OuiNon ? Reponse::Non : Reponse::Ok;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }

private:
    QTextStream &m_err;
};

void loadSettings(const QString &dataDir)
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    DataFolder::set(DataFolder::resolve(dataDir, exeDir));
    ChargeParametres(DataFolder::iniFile());
}

QString portList(const QList<int> &ports)
{
    QStringList parts;
    for (int port : ports)
        parts.append(QStringLiteral("COM%1 (%2)").arg(port).arg(PortTable::devicePath(port)));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(", ");
}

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

QStringList cardLines(SerialControl &control)
{
    CarteLue card;
    switch (DetecteCarte(control, card)) {
    case 0: {
        QStringList lines{QStringLiteral("card: %1 %2").arg(card.type).arg(card.serie)};
        if (card.type == TypeCarte::Flash) {
            const char *backup[]
                = { "backup: none", "backup: present", "backup: not a backup card", "backup: unreadable" };
            const int check = CheckBackupCard(control);
            lines.append(QString::fromLatin1(backup[check == -1 ? 0 : check == 0 ? 1 : check == 1 ? 2 : 3]));
        }
        return lines;
    }
    case -1: return {QStringLiteral("card: none")};
    case 3: return {QStringLiteral("card: upside down")};
    case 2: return {QStringLiteral("card: unknown")};
    default: return {QStringLiteral("card: unreadable")};
    }
}

int info(QTextStream &out, QTextStream &err)
{
    for (const QString &name : RefusedSecretEntries())
        err << "warning: [Device] " << name << " of Dorvane.ini ignored: not of the expected form\n";
    StreamPrompter prompter(err);
    SerialControl control;
    if (!LocateProg(control, false)) {
        err << "dorvane-cli prog: no programmer answered; ports tried: " << portList(control.listedPorts) << "\n";
        const QString rights = NoteDroitsPorts(control);
        if (!rights.isEmpty())
            err << QString(rights).replace("\r\n", " ") << "\n";
        return 1;
    }
    const ParametresSysteme &p = Parametres();
    out << "port: COM" << control.commPort << "\n";
    out.flush();
    const QString version = GetProgVersion(p.modeLiaison, control);
    out << "version: " << (version.isEmpty() ? QStringLiteral("(no answer)") : version) << "\n";
    out << badgeLine(control) << "\n";
    for (const QString &line : cardLines(control))
        out << line << "\n";
    ClosePort(control);
    return 0;
}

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
} // namespace

CliCommand ProgCommand()
{
    return {"prog", "programmer link: info (is my programmer seen?), ports",
            [](const QStringList &args, QTextStream &out, QTextStream &err) {
                QString command;
                QString dataDir;
                for (qsizetype i = 0; i < args.size(); ++i) {
                    if (args[i] == "--help" || args[i] == "-h") {
                        out << usage;
                        return 0;
                    }
                    if (args[i] == "--data-dir" && i + 1 < args.size()) {
                        dataDir = args[++i];
                    } else if (command.isEmpty() && !args[i].startsWith('-')) {
                        command = args[i];
                    } else {
                        err << "dorvane-cli prog: unexpected argument '" << args[i] << "'\n\n" << usage;
                        return 2;
                    }
                }
                if (command != "info" && command != "ports") {
                    err << usage;
                    return 2;
                }
                loadSettings(dataDir);
                return command == "info" ? info(out, err) : ports(out);
            }};
}
