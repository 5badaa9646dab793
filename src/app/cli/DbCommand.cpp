/*
 * Implements `dorvane-cli db`, which has two sub-commands: check and convert. Both first parse
 * their options with analyse; note that `--code-page` sets the process-wide code page as it is
 * met. Both then read the file with LitBase into the tree from ArbreJusquALaSortie and count it
 * with compte. rapporte reports the legacy journals, the content above the caps and the read
 * error. check only reports. convert goes on to write, and only when the read was whole and
 * nothing was above the caps. It then takes VerrouBase on OUT before EcritBase.
 */
#include "DbCommand.h"
#include "LigneCommande.h"

#include "model/BaseFichier.h"
#include "startup/CodePage.h"
#include "startup/NomsFichiers.h"
#include "startup/VerrouBase.h"

#include <sys/stat.h>

namespace {
// The file exists (whatever its kind: the reader refuses what is not a
// regular file with its own message).
bool existe(const QString &chemin)
{
    // stat succeeds for directories and other non-regular entries too, so this test only tells
    // "absent" apart; NomNatif gives the path in the form stat takes.
    struct stat st;
    return ::stat(NomNatif(chemin).constData(), &st) == 0;
}

const char UsageDb[] = "Usage: dorvane-cli db <check|convert> [options] ...\n"
                       "\n"
                       "Database files (Base.sgbd and its backups base.sgbd).\n"
                       "\n"
                       "  check FILE       read FILE and report what it holds; changes nothing\n"
                       "  convert IN OUT   read IN (any version) and write it to OUT in the current layout\n"
                       "\n"
                       "`dorvane-cli db <command> --help` tells more.\n";

const char UsageCheck[] = "Usage: dorvane-cli db check [--code-page N] FILE\n"
                          "\n"
                          "Reads FILE and changes nothing. Prints:\n"
                          "  version: <version line of the file>\n"
                          "  residences: <n>\n"
                          "  units: <n>\n"
                          "  apartments: <n>\n"
                          "  keys: <n>\n"
                          "  records: <n>             (intercom records)\n"
                          "  journal operations: <n>\n"
                          "then any read error with the line where reading stopped, content above the\n"
                          "capacity caps that the program would not keep, and the legacy journal files\n"
                          "(RTC/<unit name>.jrl beside FILE) that were read; these are left in place.\n"
                          "\n"
                          "  --code-page N   single-byte code page of the file (default 1252)\n"
                          "\n"
                          "Exit status: 0 when the whole file was read and everything in it is kept,\n"
                          "1 otherwise, 2 on a usage error.\n";

const char UsageConvert[] = "Usage: dorvane-cli db convert [--code-page N] IN OUT\n"
                            "\n"
                            "Reads IN, written by any version, and writes the installation to OUT in the\n"
                            "current layout. OUT is replaced atomically; an existing OUT is kept as OUT.bak\n"
                            "(when OUT is a symbolic link, its target is replaced and kept as\n"
                            "<target>.bak beside it; OUT must be a regular file or a link to one).\n"
                            "OUT keeps its owner and permissions where the user may keep them.\n"
                            "A file named Base.sgbd is not written while the program works on its\n"
                            "data folder.\n"
                            "Legacy journal files (RTC/<unit name>.jrl beside IN) are read and left in\n"
                            "place; OUT holds the journals itself.\n"
                            "Nothing is written when IN cannot be read whole, or when it holds content\n"
                            "above the capacity caps that would be lost.\n"
                            "\n"
                            "  --code-page N   single-byte code page of both files (default 1252)\n"
                            "\n"
                            "Exit status: 0 when the whole input was read and OUT written, 1 otherwise,\n"
                            "2 on a usage error.\n";

// Totals over the whole tree, in 64-bit so large databases cannot overflow the counters.
struct Comptes {
    qint64 residences = 0, centrales = 0, apparts = 0, cles = 0, fiches = 0, operations = 0;
};

// Walks residence, unit and apartment with 1-based indices up to each count, so an empty residence
// adds to residences only and a unit without apartments adds to centrales (and its journal) only.
Comptes compte(const Residences &residences)
{
    Comptes n;
    for (const auto &residence : residences) {
        ++n.residences;
        for (qint32 c = 1; c <= residence->Get_QteCentrales(); ++c) {
            const CCentrale *centrale = residence->GetCentrale(c);
            ++n.centrales;
            // A unit may have no journal; then it adds no operations rather than being
            // dereferenced.
            if (const CJournal *journal = centrale->GetJournal())
                n.operations += journal->GetNBOperations();
            for (qint32 a = 1; a <= centrale->GetNbAppart(); ++a) {
                const CAppart *appart = centrale->GetAppart(a);
                ++n.apparts;
                n.cles += appart->GetNbCle();
                // Intercom records are counted from GetNbPlatine, which the check report prints as
                // "records".
                n.fiches += appart->GetNbPlatine();
            }
        }
    }
    return n;
}

// Options common to the commands; what is left are the file arguments.
struct Arguments {
    bool aide = false;
    QString erreur;
    QStringList fichiers;
};

// Options and file arguments may come in any order; the files are kept in order, so
// ["--code-page", "N", "a", "b"] and ["a", "--code-page", "N", "b"] both give fichiers ["a", "b"].
// A later error overwrites an earlier one, and parsing never stops early.
Arguments analyse(const QStringList &args)
{
    Arguments a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.aide = true;
        } else if (arg == QLatin1String("--code-page")) {
            bool ok = false;
            // When `--code-page` is the last argument there is no value; ok stays false and the
            // option is an error. When the value is not a number, it is consumed anyway, so it
            // never becomes a file argument.
            const int page = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            if (!ok)
                a.erreur = QStringLiteral("--code-page needs a number");
            else
                SetCurrentCodePage(page);
        } else if (arg.startsWith(u'-') && arg != QLatin1String("-")) {
            a.erreur = QStringLiteral("unknown option '%1'").arg(arg);
        } else {
            a.fichiers << arg;
        }
    }
    return a;
}

// The legacy journals read, then what was not kept or not read; problems go
// to the stream given (the check's own report, or the convert's errors).
void rapporte(const ResultatLecture &lu, QTextStream &out, QTextStream &problemes)
{
    for (const QString &journal : lu.journauxHerites)
        out << "legacy journal: " << journal << "\n";
    // Flushed before any problem is written, so that when the two streams differ the legacy
    // journal lines have left before the errors.
    out.flush();
    for (const QString &avertissement : lu.avertissements)
        problemes << "above the caps: " << avertissement << "\n";
    if (!lu.ok)
        problemes << "read error: line " << lu.ligne << ": " << lu.erreur << "\n";
}

// The reading of a command that ends once it has read the file: nothing
// set aside, the heap for the tree on large pages.
OptionsLecture lectureSeule()
{
    // Nothing is kept for a later write; the tree is only read and counted before the process
    // ends.
    OptionsLecture options;
    options.garderCopie = false;
    options.tasEnGrandesPages = true;
    return options;
}

int check(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Arguments a = analyse(args);
    if (a.aide) {
        out << UsageCheck;
        return 0;
    }
    // Usage errors exit with 2, before any file is touched: for example no file, two files, or a
    // bad option.
    if (!a.erreur.isEmpty() || a.fichiers.size() != 1) {
        err << "dorvane-cli db check: " << (a.erreur.isEmpty() ? QStringLiteral("one FILE expected") : a.erreur)
            << "\n\n"
            << UsageCheck;
        return 2;
    }
    const QString chemin = a.fichiers.first();
    // A missing file gives status 1 with its own message instead of a read error from LitBase.
    if (!existe(chemin)) {
        err << "dorvane-cli db check: no such file: " << chemin << "\n";
        return 1;
    }
    Residences &residences = ArbreJusquALaSortie();
    const ResultatLecture lu = LitBase(chemin, residences, lectureSeule());
    // Counts whatever LitBase put in the tree, so after a read error the totals cover the part
    // read before the stop line.
    const Comptes n = compte(residences);
    out << "version: " << lu.version << "\n"
        << "residences: " << n.residences << "\n"
        << "units: " << n.centrales << "\n"
        << "apartments: " << n.apparts << "\n"
        << "keys: " << n.cles << "\n"
        << "records: " << n.fiches << "\n"
        << "journal operations: " << n.operations << "\n";
    // The report and its problems share one stream here, so check prints everything to out and
    // nothing to err after the usage stage.
    rapporte(lu, out, out);
    // Status 1 for a partial read or for any warning about content above the caps, even when the
    // read itself succeeded.
    return lu.ok && lu.avertissements.isEmpty() ? 0 : 1;
}

int convert(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Arguments a = analyse(args);
    if (a.aide) {
        out << UsageConvert;
        return 0;
    }
    if (!a.erreur.isEmpty() || a.fichiers.size() != 2) {
        err << "dorvane-cli db convert: " << (a.erreur.isEmpty() ? QStringLiteral("IN and OUT expected") : a.erreur)
            << "\n\n"
            << UsageConvert;
        return 2;
    }
    const QString entree = a.fichiers.at(0);
    const QString sortie = a.fichiers.at(1);
    if (!existe(entree)) {
        err << "dorvane-cli db convert: no such file: " << entree << "\n";
        return 1;
    }
    Residences &residences = ArbreJusquALaSortie();
    const ResultatLecture lu = LitBase(entree, residences, lectureSeule());
    // Unlike check, problems go to err so that out carries only the legacy journal lines and the
    // final summary.
    rapporte(lu, out, err);
    // Writing a partial tree, or one with content dropped at the caps, would lose data in OUT; so
    // OUT stays untouched.
    if (!lu.ok || !lu.avertissements.isEmpty()) {
        err << "dorvane-cli db convert: " << sortie << " not written\n";
        return 1;
    }
    // The program may have OUT open as its database: one writer at a time.
    VerrouBase verrou(sortie);
    // The lock is taken only after a good read, so a failed read never waits on or blocks the
    // program's database.
    if (!verrou.prend()) {
        err << "dorvane-cli db convert: " << sortie << " not written: " << verrou.raison() << "\n";
        return 1;
    }
    const ResultatEcriture ecrit = EcritBase(sortie, residences);
    if (!ecrit.ok) {
        err << "dorvane-cli db convert: " << ecrit.erreur << "\n";
        return 1;
    }
    // A warning from the write does not change the status: OUT was written.
    if (!ecrit.avertissement.isEmpty())
        err << "dorvane-cli db convert: " << ecrit.avertissement << "\n";
    // Counted after the write from the same tree, so the summary reports what was written.
    const Comptes n = compte(residences);
    out << "converted " << entree << " (" << lu.version << ") to " << sortie << ": " << n.residences << " residences, "
        << n.centrales << " units, " << n.cles << " keys, " << n.fiches << " records\n";
    return 0;
}
} // namespace

CliCommand DbCommand()
{
    return { "db", "check and convert database files (Base.sgbd)",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            // value(0) gives an empty string when no sub-command is given; that case prints the
            // usage to err with status 2, as an unknown sub-command does.
            const QString commande = args.value(0);
            if (commande == QLatin1String("check"))
                return check(args.mid(1), out, err);
            if (commande == QLatin1String("convert"))
                return convert(args.mid(1), out, err);
            if (commande == QLatin1String("--help") || commande == QLatin1String("-h")) {
                out << UsageDb;
                return 0;
            }
            if (commande.isEmpty())
                err << UsageDb;
            else
                err << "dorvane-cli db: unknown command '" << commande << "'\n\n" << UsageDb;
            return 2;
        } };
}
