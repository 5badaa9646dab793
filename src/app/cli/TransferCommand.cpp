/*
 * Runs the export and import commands of dorvane-cli. Each handler parses its arguments with
 * analyse, loads the database into Residences through litBase, finds the named unit with
 * trouveCentrale, then passes the unit to the same export or import code the windows use. Export
 * writes one view of the unit with EcritExport and never saves the database. Import takes the
 * database lock first and checks the column setup against the unit's code. It then stages the text
 * file with ImportTexte, prints the refused lines and the counts, creates the entries, and saves
 * through the BaseDonnees object that loaded the data. Under --dry-run it creates them on a clone
 * instead and saves nothing.
 */
#include "TransferCommand.h"

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "startup/CodePage.h"
#include "startup/VerrouBase.h"
#include "transfer/ExportTexte.h"
#include "transfer/ImportTexte.h"

#include <QFileInfo>
#include <QHash>

namespace {
// Printed to standard output for --help (status 0), and to the error stream after a usage error
// (status 2).
const char UsageExport[] = "Usage: dorvane-cli export --db FILE --residence NAME --unit NAME [--view keys|records]\n"
                           "                          --out OUT [--code-page N]\n"
                           "\n"
                           "Writes the unit's keys (the default) or its intercom records to OUT exactly as the\n"
                           "export window does: one line per key or record of every apartment, fields joined\n"
                           "by TAB, lines ended by CR LF, numbers framed by blanks. FILE is only read.\n"
                           "\n"
                           "  --view keys      apartment, label, serial, week, ranges 1-3, door marks (doors 1-4\n"
                           "                   for a 1 to 4 door unit, door 1 otherwise), then the letter box\n"
                           "                   of a letter-box unit\n"
                           "  --view records   apartment, name, identifier, call number, handset number (code 2)\n"
                           "                   or telephone number (code 3), display group\n"
                           "  --code-page N    single-byte code page of the files (default 1252)\n"
                           "\n"
                           "Exit status: 0 when OUT was written, 1 for an unreadable database, an unknown\n"
                           "residence or unit, a records view on a unit without records or a write error,\n"
                           "2 on a usage error.\n";

// Shown the same way as UsageExport: to standard output for --help, after the error text for a
// usage error.
const char UsageImport[]
    = "Usage: dorvane-cli import --db FILE --residence NAME --unit NAME --in TXT\n"
      "                          --columns FIELD=N[,FIELD=N...] [--separator tab|semicolon|comma|C]\n"
      "                          [--dry-run] [--code-page N]\n"
      "\n"
      "Reads TXT (one line per person or apartment; lines end with CR, LF or CR LF) into\n"
      "the unit exactly as the import wizard does: every line is staged and checked within\n"
      "the unit's remaining capacity, the lines without error become apartments, keys and\n"
      "intercom records. A line is read whole or, once its key or its record no longer\n"
      "fits, not at all. Prints\n"
      "  line N: <error text>     for every refused line\n"
      "  imported: N\n"
      "  refused: N\n"
      "  not read: N (the unit holds M keys)   when lines were past the unit's capacity\n"
      "then (unless --dry-run) saves FILE atomically, the previous file kept as FILE.bak.\n"
      "\n"
      "FIELD (N is the column, from 1): apartment (required), label, serial, colour,\n"
      "keytype, maker, week, range1, range2, range3, door1, door2, door3, door4 (doors 2-4:\n"
      "1 to 4 door units), name, id, call, group (codes 2 and 3), handset (code 2), tel\n"
      "(code 3), box (code 4).\n"
      "\n"
      "  --separator S    tab (default), semicolon, comma, or any one character\n"
      "  --dry-run        check and count; FILE is not written\n"
      "  --code-page N    single-byte code page of the files (default 1252)\n"
      "\n"
      "Exit status: 0 when TXT was read (refused lines included), 1 for a missing file, no\n"
      "apartment field, a field not offered for the unit's family, a bad column number,\n"
      "an unreadable database, an unknown residence or unit or a write error (nothing is\n"
      "saved then), 2 on a usage error.\n";

// Result of analyse: a non-empty erreur means the command stops with status 2, and aide means the
// usage is printed, whichever other arguments came.
struct Options {
    bool aide = false;
    QString erreur;
    // QHash::insert replaces the value, so a repeated option keeps its last value.
    QHash<QString, QString> valeurs; // option name without dashes -> value
    bool essai = false; // --dry-run
};

// Walks the arguments left to right, keeping only options the caller lists in attendues. A value
// option always takes the next argument, even one starting with dashes: "--out --db" sets out to
// "--db". --help does not stop the walk, so a later bad argument still sets erreur, but callers
// test aide first.
Options analyse(const QStringList &args, const QStringList &attendues)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.aide = true;
        } else if (arg == QLatin1String("--dry-run") && attendues.contains(QStringLiteral("dry-run"))) {
            o.essai = true;
        } else if (arg.startsWith(QLatin1String("--")) && attendues.contains(arg.mid(2))) {
            // An option at the very end with no value is an error, and the remaining arguments are
            // not looked at.
            if (i + 1 >= args.size()) {
                o.erreur = QStringLiteral("%1 needs a value").arg(arg);
                return o;
            }
            o.valeurs.insert(arg.mid(2), args.at(++i));
        } else {
            o.erreur = QStringLiteral("unexpected argument '%1'").arg(arg);
            return o;
        }
    }
    // The code page is applied right away, as process-wide state, before any file is read. A value
    // such as "12a" fails toInt, so the current page is kept and a usage error is set.
    if (o.valeurs.contains(QStringLiteral("code-page"))) {
        bool ok = false;
        const int page = o.valeurs.value(QStringLiteral("code-page")).toInt(&ok);
        if (!ok)
            o.erreur = QStringLiteral("--code-page needs a number");
        else
            SetCurrentCodePage(page);
    }
    return o;
}

// The unit named in the options, or nullptr with the message written.
CCentrale *trouveCentrale(Residences &residences, const Options &o, QTextStream &err, const char *commande)
{
    const QString nomResidence = o.valeurs.value(QStringLiteral("residence"));
    const QString nomCentrale = o.valeurs.value(QStringLiteral("unit"));
    CResidence *residence = residences.ParNom(nomResidence);
    if (!residence) {
        err << "dorvane-cli " << commande << ": unknown residence: " << nomResidence << "\n";
        return nullptr;
    }
    // Units are numbered from 1. The names are compared exactly, so with two units of the same
    // name the lower number wins.
    for (qint32 c = 1; c <= residence->Get_QteCentrales(); ++c)
        if (residence->GetCentrale(c)->GetNom() == nomCentrale)
            return residence->GetCentrale(c);
    err << "dorvane-cli " << commande << ": unknown unit: " << nomCentrale << " in residence " << nomResidence << "\n";
    return nullptr;
}

// Refuses anything that is not a regular file, a directory included, before reading. When base is
// given, the load goes through it, so import can later save with the same object.
bool litBase(
    const QString &chemin, Residences &residences, QTextStream &err, const char *commande, BaseDonnees *base = nullptr)
{
    if (!QFileInfo(chemin).isFile()) {
        err << "dorvane-cli " << commande << ": no such file: " << chemin << "\n";
        return false;
    }
    const ResultatLecture lu = base ? base->Charge(residences) : LitBase(chemin, residences, { QString(), false });
    // Any warning counts as failure, so a database read only in part is never exported from, nor
    // changed and saved by import.
    if (!lu.ok || !lu.avertissements.isEmpty()) {
        // After a successful read the warnings are joined by "; "; after a failed read, the line
        // number and the error are shown.
        err << "dorvane-cli " << commande << ": " << chemin << " was not read whole: "
            << (lu.ok ? lu.avertissements.join(QStringLiteral("; "))
                      : QStringLiteral("line %1: %2").arg(lu.ligne).arg(lu.erreur))
            << "\n";
        return false;
    }
    return true;
}

// Checks run in this order: parse error, then required options, then view. Only the first problem
// is reported.
int exporte(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Options o = analyse(args, { "db", "residence", "unit", "view", "out", "code-page" });
    if (o.aide) {
        out << UsageExport;
        return 0;
    }
    QString erreur = o.erreur;
    // The required options are checked in the order db, residence, unit, out, and only the first
    // missing one is named.
    for (const char *requise : { "db", "residence", "unit", "out" })
        if (erreur.isEmpty() && !o.valeurs.contains(QString::fromLatin1(requise)))
            erreur = QStringLiteral("--%1 is required").arg(QString::fromLatin1(requise));
    // Without --view the keys are exported.
    const QString vue = o.valeurs.value(QStringLiteral("view"), QStringLiteral("keys"));
    if (erreur.isEmpty() && vue != QLatin1String("keys") && vue != QLatin1String("records"))
        erreur = QStringLiteral("--view is keys or records");
    if (!erreur.isEmpty()) {
        err << "dorvane-cli export: " << erreur << "\n\n" << UsageExport;
        return 2;
    }
    Residences residences;
    if (!litBase(o.valeurs.value(QStringLiteral("db")), residences, err, "export"))
        return 1;
    const CCentrale *centrale = trouveCentrale(residences, o, err, "export");
    if (!centrale)
        return 1;
    // A negative view number is taken to mean the unit has no intercom records; that is status 1,
    // not a usage error.
    const int numeroVue = vue == QLatin1String("keys") ? VueClesDe(*centrale) : VueFichesDe(*centrale);
    if (numeroVue < 0) {
        err << "dorvane-cli export: the unit " << centrale->GetNom() << " (code " << centrale->GetCentrale()
            << ") has no intercom records\n";
        return 1;
    }
    const QString sortie = o.valeurs.value(QStringLiteral("out"));
    // EcritExport writes the file itself; its error text is passed on unchanged.
    const ResultatExport r = EcritExport(sortie, *centrale, numeroVue);
    if (!r.ok) {
        err << "dorvane-cli export: " << sortie << ": " << r.erreur << "\n";
        return 1;
    }
    return 0;
}

// Usage errors (status 2) are settled before the database is touched. A bad --columns entry is
// status 1 and also leaves the database untouched.
int importe(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Options o
        = analyse(args, { "db", "residence", "unit", "in", "columns", "separator", "dry-run", "code-page" });
    if (o.aide) {
        out << UsageImport;
        return 0;
    }
    QString erreur = o.erreur;
    for (const char *requise : { "db", "residence", "unit", "in", "columns" })
        if (erreur.isEmpty() && !o.valeurs.contains(QString::fromLatin1(requise)))
            erreur = QStringLiteral("--%1 is required").arg(QString::fromLatin1(requise));
    ConfigImport config;
    // The names are tried first, so "tab" means a TAB character. Any other single character is
    // used as it is ("|" splits on '|'), and longer text is an error unless an earlier error
    // already stands.
    const QString separateur = o.valeurs.value(QStringLiteral("separator"), QStringLiteral("tab"));
    if (separateur == QLatin1String("tab"))
        config.separateur = QLatin1Char('\t');
    else if (separateur == QLatin1String("semicolon"))
        config.separateur = QLatin1Char(';');
    else if (separateur == QLatin1String("comma"))
        config.separateur = QLatin1Char(',');
    else if (separateur.size() == 1)
        config.separateur = separateur.at(0);
    else if (erreur.isEmpty())
        erreur = QStringLiteral("--separator is tab, semicolon, comma or one character");
    if (!erreur.isEmpty()) {
        err << "dorvane-cli import: " << erreur << "\n\n" << UsageImport;
        return 2;
    }
    // Columns: FIELD=N pairs. An unknown field or a column that is not a
    // number from 1 is a page-1 error of the wizard.
    for (const QString &paire :
        o.valeurs.value(QStringLiteral("columns")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The field name is the text before the first '='. With no '=', the whole pair is taken as
        // the name and the column is empty.
        const QString nom = paire.section(QLatin1Char('='), 0, 0).trimmed();
        // An unknown name stops at once with status 1, before the lock or the database.
        const int champ = ChampParNomCli(nom);
        if (champ < 0) {
            err << "dorvane-cli import: unknown field '" << nom << "' in --columns\n";
            return 1;
        }
        bool ok = false;
        const int colonne = paire.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        // A column that is not a number, or lies outside 1..ColonneMax, is stored as -1 and not
        // rejected here ("label=0" gives -1). A repeated field keeps its last column.
        config.positions[size_t(champ)] = ok && colonne >= 1 && colonne <= ColonneMax ? colonne : -1;
    }
    config.fichier = o.valeurs.value(QStringLiteral("in"));

    const QString chemin = o.valeurs.value(QStringLiteral("db"));
    // The program or another command may have this database open: one writer.
    VerrouBase verrou(chemin);
    // The lock is taken before reading, so the data loaded cannot be changed by another writer
    // before the save. The lock object lives until the function returns, covering the read, the
    // import and the save.
    if (!verrou.prend()) {
        err << "dorvane-cli import: " << verrou.raison() << "\n";
        return 1;
    }
    // The same BaseDonnees object loads and saves, so the save goes back to the file that was
    // read.
    BaseDonnees base(chemin);
    Residences residences;
    if (!litBase(chemin, residences, err, "import", &base))
        return 1;
    CCentrale *centrale = trouveCentrale(residences, o, err, "import");
    if (!centrale)
        return 1;
    // The configuration is judged against the unit's code before the text file is opened.
    const Refus refus = VerifieConfigImport(config, centrale->GetCentrale());
    if (!refus.accepte()) {
        // The refusal text has its CR LF replaced so the message stays on one line.
        err << "dorvane-cli import: " << refus.texte().replace(QLatin1String("\r\n"), QLatin1String(" "));
        for (int i = 0; i < NbChampsImport; ++i) // which field, in the command's words
            if (refus.cle == QLatin1String("ChampNonOffert") && refus.champ == QLatin1String(Champ(i).caseACocher))
                err << " (" << Champ(i).nomCli << ")";
        err << "\n";
        return 1;
    }
    ImportTexte import(*centrale);
    QString raison;
    // lit reads and checks the file; failing to read it at all is status 1 with the reason.
    if (!import.lit(config, &raison)) {
        err << "dorvane-cli import: " << config.fichier << ": " << raison << "\n";
        return 1;
    }
    // Refused lines are listed with their line number in the file, before the counts.
    for (const LigneImport &ligne : import.lignes())
        if (!ligne.erreur.isEmpty())
            out << "line " << ligne.ligneFichier << ": " << ligne.erreur << "\n";
    int importees = 0;
    // On a dry run the entries are created on a clone. The counts then come from a real creation,
    // while the unit in residences stays unchanged and the clone is freed at the end of the
    // branch.
    if (o.essai) {
        const std::unique_ptr<CCentrale> copie = centrale->Clone();
        importees = import.cree(*copie);
    } else {
        importees = import.cree(*centrale);
    }
    out << "imported: " << importees << "\n"
        << "refused: " << import.nombreRefuses() << "\n";
    // Shown only when lines were left unread; limite says whether the capacity was counted in
    // records or keys.
    if (import.nonLues() > 0)
        out << "not read: " << import.nonLues() << " (the unit holds " << import.capacite()
            << (import.limite() == ImportTexte::Limite::Fiches ? " records)" : " keys)") << "\n";
    // Flushed so the report reaches standard output before any save error is written to the error
    // stream.
    out.flush();
    if (o.essai)
        return 0;
    // A failed save is status 1 even though the lines were imported in memory.
    const ResultatEcriture ecrit = base.Sauve(residences);
    if (!ecrit.ok) {
        err << "dorvane-cli import: " << chemin << " not saved: " << ecrit.erreur << "\n";
        return 1;
    }
    return 0;
}
} // namespace

// Name, summary and handler, as listed in the main usage and matched against the first argument.
CliCommand ExportCommand()
{
    return { "export", "write a unit's keys or intercom records to a text file", exporte };
}

// Same form as ExportCommand, for the import handler.
CliCommand ImportCommand()
{
    return { "import", "read a delimited text file into a unit", importe };
}
