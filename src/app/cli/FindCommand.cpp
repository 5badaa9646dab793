/*
 * Implements `dorvane-cli find`. It lists every key whose serial starts with a given prefix,
 * across the whole database. LitBase reads the file with seulementSeries set, so the tree holds
 * only the matching keys and what contains them. IndexCles is then built over that tree and
 * searched up to the limit. LignesRecherche turns the places found into printable rows.
 */
#include "FindCommand.h"
#include "LigneCommande.h"

#include "editing/RechercheCles.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"

#include <QCoreApplication>

namespace {
const char usage[] = "Usage: dorvane-cli find SERIAL [--db FILE] [--data-dir DIR] [--limit N]\n\n"
                     "Lists every key whose serial number starts with SERIAL (letter case does not\n"
                     "matter), in every residence and unit of the database, one key a line,\n"
                     "tab-separated: serial as held, residence, unit, apartment, rights (week,\n"
                     "time ranges, doors of an autonomous unit or box of a letter-box unit).\n"
                     "Keys come in serial order, then in database order. The database is only read.\n\n"
                     "  --db FILE      the database (default: the data folder's Base.sgbd)\n"
                     "  --data-dir DIR the data folder (settings, language file)\n"
                     "  --limit N      at most N lines (default: all); a last line\n"
                     "                 \"... M more\" tells how many were left out\n\n"
                     "Exit status 0 when a key was found, 1 when none was or the database could\n"
                     "not be read whole, 2 on a usage error.\n";
}

CliCommand FindCommand()
{
    return { "find", "find a badge by its serial (or its beginning) in every residence and unit",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            // At most one positional argument, the serial; a second one is a usage error from
            // LitLigneCommande.
            const SyntaxeCommande syntaxe { "find", usage, { "db", "data-dir", "limit" }, {}, 1 };
            LigneCommande ligne;
            if (const int statut = LitLigneCommande(syntaxe, args, ligne, out, err); statut >= 0)
                return statut;
            const QString serie = ligne.arguments.value(0);
            QString base = ligne.valeur("db");
            // The largest size_t stands for "no limit" when --limit is absent.
            std::size_t limite = std::size_t(-1);
            if (ligne.contient("limit")) {
                bool ok = false;
                const qulonglong n = ligne.valeur("limit").toULongLong(&ok);
                // A value that is not a number, and a zero limit, are both rejected with status 2.
                if (!ok || n == 0) {
                    err << "dorvane-cli find: --limit wants a number above 0\n";
                    return 2;
                }
                limite = std::size_t(n);
            }
            // The serial is checked only after the options, so `find --limit 0` reports the limit
            // and not the missing serial; blank serials such as "  " are refused.
            if (serie.trimmed().isEmpty()) {
                err << usage;
                return 2;
            }
            ChargeReglagesCli(ligne.valeur("data-dir"));
            if (base.isEmpty())
                base = DataFolder::databaseFile();

            // Only the keys that match are made (and the apartments and
            // units that hold them): the file is read and checked whole,
            // the tree stays small.
            OptionsLecture options;
            options.garderCopie = false;
            options.seulementSeries = serie;
            Residences &residences = ArbreJusquALaSortie();
            const ResultatLecture lu = LitBase(base, residences, options);
            // A missing file has its own message; it is told apart from a file that exists but
            // fails to read.
            if (lu.absent) {
                err << "dorvane-cli find: no database file " << base << "\n";
                return 1;
            }
            if (!lu.ok) {
                err << "dorvane-cli find: " << base << " could not be read whole (line " << lu.ligne
                    << "): " << lu.erreur << "\n";
                return 1;
            }
            IndexCles index;
            index.construit(residences);
            // places holds at most limite matches, while total counts them all.
            const IndexCles::Resultat trouve = index.cherche(residences, serie, limite);
            for (const LigneRecherche &l : LignesRecherche(residences, trouve.places))
                out << l.serie << '\t' << l.residence << '\t' << l.centrale << '\t' << l.appart << '\t' << l.droits
                    << '\n';
            // For example 12 matches with --limit 5 print 5 rows, then "... 7 more".
            if (trouve.total > trouve.places.size())
                out << "... " << (trouve.total - trouve.places.size()) << " more\n";
            // The status depends on total, not on the rows printed, so a limited listing of found
            // keys still exits with 0.
            return trouve.total > 0 ? 0 : 1;
        } };
}
