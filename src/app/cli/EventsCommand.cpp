/*
 * Implements `dorvane-cli events`. It prints the event records of a mini unit in one of two ways:
 * from a backup-card dump file with LitEvenementsDump, or live through the programmer on a COM
 * port with LitEvenements. When the unit is identified, affiche reads the database only to look up
 * the residence and unit names for its serial. It then prints the events and the viewer's message,
 * and maps the read outcome to the exit status. The settings are loaded with ChargeReglagesCli
 * before the default database path is taken from the data folder.
 */
#include "EventsCommand.h"
#include "LigneCommande.h"
#include "StreamPrompter.h"

#include "events/LectureEvenements.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "programmer/SerialControl.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "update/LiaisonCarte.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const char usage[] = "Usage: dorvane-cli events --dump FILE [--db FILE] [--data-dir DIR]\n"
                     "       dorvane-cli events --port COMn [--terminal] [--db FILE] [--data-dir DIR]\n\n"
                     "Prints the event records of a mini unit as the event viewer lists them:\n"
                     "first a line \"unit: <serial>TAB<residence>TAB<unit>\" (\"Inconnue du logiciel\"\n"
                     "when the database has no unit of that serial), then one event a line,\n"
                     "tab-separated as the print file: key, date, event text, type.\n\n"
                     "  --dump FILE   a backup-card dump (card addresses 0 to 64151)\n"
                     "  --port COMn   read through the programmer on that port: the backup card\n"
                     "                in its slot, or with --terminal the portable terminal\n"
                     "  --db FILE     the database that names the unit (default: the data\n"
                     "                folder's Base.sgbd)\n\n"
                     "Exit status 1, with the viewer's message, for a blank card or a new unit, a\n"
                     "unit that is not a Pro, or a read failure.\n";

// The header line is printed only when the reading identified the unit. The events follow in the
// order the reading returned them. The message and status come from releve.issue, whatever was
// printed.
int affiche(
    const ReleveEvenements &releve, SourceEvenements source, const QString &base, QTextStream &out, QTextStream &err)
{
    if (releve.identifiee) {
        Residences residences;
        // A missing database is not an error. The tree stays empty, so both names print as the
        // unknown text.
        if (QFileInfo::exists(base)) {
            OptionsLecture options;
            options.garderCopie = false;
            const ResultatLecture lu = LitBase(base, residences, options);
            // A read error is only warned about; the lookup still uses whatever part of the tree
            // was read.
            if (!lu.ok)
                err << "warning: " << base << ": " << lu.erreur << "\n";
        }
        const CentraleTrouvee trouvee = TrouveCentrale(residences, releve.serie);
        // Taken from the loaded language settings, with the French text as the fallback, so
        // ChargeReglagesCli must already have run.
        const QString inconnue
            = LitTexte(QStringLiteral("P0027"), QStringLiteral("Inconnue"), QStringLiteral("Inconnue du logiciel"));
        out << "unit: " << releve.serie << '\t' << (trouvee.residence ? trouvee.residence->GetNom() : inconnue) << '\t'
            << (trouvee.centrale ? trouvee.centrale->GetNom() : inconnue) << "\n";
    }
    for (const Evenement &e : releve.evenements)
        out << e.cle << '\t' << e.date << '\t' << e.texte << '\t' << e.type << "\n";
    const QString message = MessageEvenements(releve.issue, source);
    if (!message.isEmpty())
        err << QString(message).replace("\r\n", " ") << "\n";
    // Ok and AucunEvenement (no events) both succeed. Every other outcome exits with 1, and for
    // Abandon a line is added when the viewer has no message of its own.
    switch (releve.issue) {
    case IssueLecture::Ok:
    case IssueLecture::AucunEvenement:
        return 0;
    case IssueLecture::Abandon:
        if (message.isEmpty())
            err << "dorvane-cli events: no answer from the programmer\n";
        return 1;
    default:
        return 1;
    }
}
} // namespace

CliCommand EventsCommand()
{
    return { "events", "event records of a mini unit: from a backup-card dump or through the programmer",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            const SyntaxeCommande syntaxe { "events", usage, { "dump", "port", "db", "data-dir" }, { "terminal" } };
            LigneCommande ligne;
            // A status of 0 or above means help was printed (0) or the line was wrong (2); -1
            // means go on.
            if (const int statut = LitLigneCommande(syntaxe, args, ligne, out, err); statut >= 0)
                return statut;
            const QString dump = ligne.valeur("dump");
            const QString port = ligne.valeur("port");
            QString base = ligne.valeur("db");
            const bool terminal = ligne.contient("terminal");
            // Exactly one source is needed, and --terminal only makes sense with a port. Both
            // --dump and --port, or neither, give equal isEmpty values and the usage; `--dump f
            // --terminal` fails the second test.
            if (dump.isEmpty() == port.isEmpty() || (terminal && port.isEmpty())) {
                err << usage;
                return 2;
            }
            ChargeReglagesCli(ligne.valeur("data-dir"));
            if (base.isEmpty())
                base = DataFolder::databaseFile();
            StreamPrompter prompter(err);

            if (!dump.isEmpty()) {
                QByteArray carte;
                // The dump may hold at most the card's addresses up to
                // CarteSauvegarde::FinEvenements; a larger or non-regular file is refused before
                // decoding.
                if (!LitFichierCli("events", dump, CarteSauvegarde::FinEvenements, carte, err))
                    return 1;
                return affiche(LitEvenementsDump(carte), SourceEvenements::Carte, base, out, err);
            }
            bool nombre = false;
            // "COM" is removed without regard to case, so "com3" gives 3. "COM0", "COM256" and a
            // bare name all fail the range or number test with status 2.
            const int numero = QString(port).remove(QStringLiteral("COM"), Qt::CaseInsensitive).toInt(&nombre);
            if (!nombre || numero < 1 || numero > 255) {
                err << "dorvane-cli events: --port takes COM1 ... COM255\n";
                return 2;
            }
            SerialControl control;
            control.commPort = numero;
            const SourceEvenements source = terminal ? SourceEvenements::Terminal : SourceEvenements::Carte;
            std::unique_ptr<AccesEvenements> acces = AccesProgrammateur(control);
            const ReleveEvenements releve = LitEvenements(control, source, *acces);
            // The port is closed as soon as the reading ends, whatever its outcome, before the
            // database is read and the result printed.
            ClosePort(control);
            return affiche(releve, source, base, out, err);
        } };
}
