/*
 * Runs dorvane-cli unit: read copies an autonomous unit's keys over the direct serial cable into a
 * text file, and write puts a database unit's keys into the unit. The handler parses the line,
 * checks the options the subcommand needs, loads settings from the data folder, then calls read or
 * write. Both check their inputs before opening the port, install a StreamPrompter so prompts go
 * to the error stream, and run the transfer inside a Progress scope. Then they close the port and
 * turn a nonzero result into a message and status 1. Progress reads the shared EtatCom state,
 * which both reset to Repos after the transfer.
 */
#include "UnitCommand.h"
#include "LigneCommande.h"
#include "StreamPrompter.h"

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "programmer/SerialControl.h"
#include "programmer/SerialLine.h"
#include "startup/DataFolder.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "update/CentraleDirecte.h"

#include <QCoreApplication>
#include <QMap>
#include <QSaveFile>

namespace {
// Printed on the error stream when the subcommand is unknown or missing, and given to the
// command-line parser.
const char usage[] = "Usage: dorvane-cli unit <command> [options] [--data-dir DIR]\n\n"
                     "An autonomous (1 to 4 door) unit on the direct serial cable.\n\n"
                     "Commands:\n"
                     "  read --port COMn --address A --code C --out FILE\n"
                     "         read the unit's memory and write its keys to FILE, one line per\n"
                     "         key (serial, week, three ranges, four doors, tab-separated)\n"
                     "  write --port COMn --db FILE --residence NAME --unit NAME\n"
                     "         update the unit from the database: its keys replace the unit's\n"
                     "         key table (address and code from the database)\n\n"
                     "Progress goes to standard error; exit status 1 with the reason on any failure,\n"
                     "2 for a wrong command line.\n"
                     "--data-dir DIR: the data folder whose Dorvane.ini to use (default as the program).\n";

// Progress on the error stream while a transfer runs.
class Progress {
public:
    // While the object lives, every serial pump call runs show, so progress is printed during a
    // transfer that otherwise blocks.
    explicit Progress(QTextStream &err)
        : m_err(err)
    {
        SetSerialPump([this] { show(); });
    }
    // The hook is removed first, so the pump never calls show on a destroyed object. The newline
    // ends the line rewritten with CR, and is written only if something was shown.
    ~Progress()
    {
        SetSerialPump({});
        if (m_shown >= 0)
            m_err << "\n";
        m_err.flush();
    }

private:
    // Prints only while reading or writing with a known total. The value is clamped to 0..100 and
    // reprinted only when the percentage or the state changes: 512 of 2048 bytes gives 25%. The CR
    // rewrites the same terminal line.
    void show()
    {
        const EtatCommunication &etat = EtatCom();
        const char *what = etat.etat == EtatEchange::Lecture ? "reading"
            : etat.etat == EtatEchange::Ecriture             ? "writing"
                                                             : nullptr;
        if (!what || etat.octetsTotal <= 0)
            return;
        // Computed in 64 bits so octetsFaits times 100 cannot overflow an int.
        const int percent = int(qBound(qint64(0), qint64(etat.octetsFaits) * 100 / etat.octetsTotal, qint64(100)));
        if (percent == m_shown && etat.etat == m_state)
            return;
        m_shown = percent;
        m_state = etat.etat;
        m_err << "\r" << what << ": " << percent << "%   ";
        m_err.flush();
    }

    QTextStream &m_err;
    // -1 means nothing was printed yet, which the destructor checks.
    int m_shown = -1;
    EtatEchange m_state = EtatEchange::Repos;
};

// -1 is the stopped transfer; every other nonzero result gets the general communication message.
QString failure(int result)
{
    if (result == -1)
        return QStringLiteral("the transfer was stopped (the unit cannot send its data, or a stop was asked)");
    return QStringLiteral("communication error: check the port, the code and the address");
}

// Returns the error from OuvreCableDirect, 0 on success; the port's error text has its CR LF
// flattened to one line.
int openCable(SerialControl &control, int port, QTextStream &err)
{
    const int error = OuvreCableDirect(control, port);
    if (error != 0)
        err << "dorvane-cli unit: COM" << port << ": " << TexteErreurPort(0, port, error).replace("\r\n", " ") << "\n";
    return error;
}

// The port, address and code are checked in that order, all before the port is opened, so a typing
// mistake never touches the cable.
int read(const QMap<QString, QString> &o, QTextStream &out, QTextStream &err)
{
    int port = 0, address = 0;
    QString saved;
    if (!LitPortSaisi(o["port"], port, saved)) {
        err << "dorvane-cli unit: the port must be COMn or a number\n";
        return 1;
    }
    if (!AdresseCentraleValide(o["address"], address)) {
        err << "dorvane-cli unit: the address must be a number from 1 to 250\n";
        return 1;
    }
    if (!CodeCentraleValide(o["code"])) {
        err << "dorvane-cli unit: the code must be 4 to 8 digits\n";
        return 1;
    }
    // Installed for the rest of the function: any message the serial code would show in a window
    // goes to the error stream, and questions answer No.
    StreamPrompter prompter(err);
    SerialControl control;
    if (openCable(control, port, err) != 0)
        return 1;
    QByteArray image;
    int result = 0;
    {
        // Scoped so the pump hook is removed and the progress line ended before the port is closed
        // and the result is reported.
        Progress progress(err);
        // read sets Lecture itself so show prints "reading", and sets Repos again once the
        // transfer returns.
        EtatCom().etat = EtatEchange::Lecture;
        result = LitCentraleDirecte(control, address, o["code"], image);
        EtatCom().etat = EtatEchange::Repos;
    }
    ClosePort(control);
    if (result != 0) {
        err << "dorvane-cli unit: " << failure(result) << "\n";
        return 1;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile file(o["out"]);
    const QByteArray text = TexteClesVirdel(image);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        err << "dorvane-cli unit: cannot write " << o["out"] << ": " << file.errorString() << "\n";
        return 1;
    }
    // The count is taken from the same image that was written.
    out << LignesClesVirdel(image).size() << " keys written to " << o["out"] << "\n";
    return 0;
}

// The unit must come from the database. Its address and code are taken from there, not from the
// command line.
int write(const QMap<QString, QString> &o, QTextStream &out, QTextStream &err)
{
    int port = 0;
    QString saved;
    if (!LitPortSaisi(o["port"], port, saved)) {
        err << "dorvane-cli unit: the port must be COMn or a number\n";
        return 1;
    }
    Residences residences;
    const ResultatLecture lecture = LitBase(o["db"], residences);
    // A database reported absent is refused just like one that could not be read.
    if (!lecture.ok || lecture.absent) {
        err << "dorvane-cli unit: cannot read the database " << o["db"] << "\n";
        return 1;
    }
    const CResidence *residence = residences.ParNom(o["residence"]);
    const CCentrale *unit = nullptr;
    // When the residence is unknown the loop does not run, and the message is the same as for an
    // unknown unit.
    for (qint32 i = 1; residence && i <= residence->Get_QteCentrales() && !unit; ++i)
        if (residence->GetCentrale(i)->GetNom() == o["unit"])
            unit = residence->GetCentrale(i);
    if (!unit) {
        err << "dorvane-cli unit: no unit '" << o["unit"] << "' in residence '" << o["residence"] << "'\n";
        return 1;
    }
    // Only units with code CodeVirdel go over the direct cable; any other code is refused before
    // the port is opened.
    if (unit->GetCentrale() != CodeVirdel) {
        err << "dorvane-cli unit: '" << o["unit"] << "' is not an autonomous unit (code " << unit->GetCentrale()
            << "): it is updated through its backup card\n";
        return 1;
    }
    int address = 0;
    if (!AdresseCentraleValide(unit->GetAdresse(), address) || !CodeCentraleValide(unit->GetMotdepasse())) {
        err << "dorvane-cli unit: the unit's address (1 to 250) or code (4 to 8 digits) in the database is wrong\n";
        return 1;
    }
    StreamPrompter prompter(err);
    SerialControl control;
    if (openCable(control, port, err) != 0)
        return 1;
    int written = 0;
    int result = 0;
    {
        Progress progress(err);
        // write does not set EtatCom before this call; it only resets it to Repos afterwards.
        // written receives the number of keys sent.
        result = MetAJourCentraleDirecte(control, address, unit->GetMotdepasse(), *unit, &written);
        EtatCom().etat = EtatEchange::Repos;
    }
    ClosePort(control);
    if (result != 0) {
        err << "dorvane-cli unit: " << failure(result) << "\n";
        return 1;
    }
    out << written << " keys written into unit '" << unit->GetNom() << "' (address " << address << ")\n";
    return 0;
}
} // namespace

CliCommand UnitCommand()
{
    return { "unit", "autonomous unit on the direct cable: read (keys to a text file), write (update)",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            const SyntaxeCommande syntaxe { "unit", usage,
                { "port", "address", "code", "out", "db", "residence", "unit", "data-dir" }, {}, 1 };
            LigneCommande ligne;
            // A status of 0 or more from LitLigneCommande is final (help or a bad line); a
            // negative one goes on.
            if (const int statut = LitLigneCommande(syntaxe, args, ligne, out, err); statut >= 0)
                return statut;
            const QString command = ligne.arguments.value(0);
            const QMap<QString, QString> &options = ligne.options;
            // An unknown or missing subcommand gets an empty list, which prints the usage with
            // status 2.
            const QStringList needed = command == "read" ? QStringList { "port", "address", "code", "out" }
                : command == "write"                     ? QStringList { "port", "db", "residence", "unit" }
                                                         : QStringList {};
            if (needed.isEmpty()) {
                err << usage;
                return 2;
            }
            // A missing required option is a usage error, reported under "unit read" or "unit
            // write".
            if (!OptionsPresentes(SyntaxeCommande { "unit " + command, usage, {} }, ligne, needed, err))
                return 2;
            // Settings are loaded only once the command line is valid, before any port work.
            ChargeReglagesCli(options.value("data-dir"));
            return command == "read" ? read(options, out, err) : write(options, out, err);
        } };
}
