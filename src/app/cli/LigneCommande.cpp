/*
 * Holds the shared helpers of the CLI commands. LitLigneCommande splits the arguments into options
 * and positional words following a SyntaxeCommande. OptionsPresentes checks the options a command
 * requires. ChargeReglagesCli points the data folder at the right place and loads its settings.
 * LitFichierCli reads an input file under a size cap and reports any failure under the command's
 * name. ArbreJusquALaSortie gives the one tree that commands read into and keep until the process
 * exits.
 */
#include "LigneCommande.h"

#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "startup/FichierExterieur.h"
#include "startup/Parametres.h"

#include <QCoreApplication>

#include <cstring>

// Returns -1 when the command should go on, 0 after printing help and 2 after a usage error. Help
// wins only if it comes before the first bad argument.
int LitLigneCommande(
    const SyntaxeCommande &syntaxe, const QStringList &args, LigneCommande &ligne, QTextStream &out, QTextStream &err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << syntaxe.usage;
            return 0;
        }
        const QString nom = a.startsWith(QLatin1String("--")) ? a.mid(2) : QString();
        // A value option given last has no value to take. Being neither a switch nor a positional
        // word, it ends in the error branch.
        if (!nom.isEmpty() && syntaxe.avecValeur.contains(nom) && i + 1 < args.size()) {
            ligne.options.insert(nom, args[++i]);
        } else if (!nom.isEmpty() && syntaxe.interrupteurs.contains(nom)) {
            ligne.options.insert(nom, QString());
        } else if (!a.startsWith(QLatin1String("--")) && ligne.arguments.size() < syntaxe.maxArguments) {
            ligne.arguments.append(a);
        } else {
            err << "dorvane-cli " << syntaxe.commande << ": unexpected argument '" << a << "'\n\n" << syntaxe.usage;
            return 2;
        }
    }
    return -1;
}

bool OptionsPresentes(
    const SyntaxeCommande &syntaxe, const LigneCommande &ligne, const QStringList &requises, QTextStream &err)
{
    // Stops at the first missing option, so only one is reported even when several are missing.
    for (const QString &nom : requises) {
        if (!ligne.contient(nom)) {
            err << "dorvane-cli " << syntaxe.commande << ": --" << nom << " is missing\n\n" << syntaxe.usage;
            return false;
        }
    }
    return true;
}

void ChargeReglagesCli(const QString &dataDir)
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // The data folder must be set before the settings are loaded, since iniFile is taken from it.
    DataFolder::set(DataFolder::resolve(dataDir, exeDir));
    ChargeParametres(DataFolder::iniFile());
}

bool LitFichierCli(const QString &commande, const QString &chemin, qint64 max, QByteArray &octets, QTextStream &err)
{
    // The issue tells the cases apart: not a regular file, larger than max, or a read error with
    // errno. Only Ok hands back bytes, which are moved into octets.
    FichierExterieur lu = LitFichierExterieur(chemin, max);
    switch (lu.issue) {
    case IssueFichier::Ok:
        octets = std::move(lu.octets);
        return true;
    case IssueFichier::PasUnFichier:
        err << "dorvane-cli " << commande << ": " << chemin << " is not a regular file\n";
        break;
    case IssueFichier::TropGrand:
        err << "dorvane-cli " << commande << ": " << chemin << " is larger than " << max << " bytes\n";
        break;
    case IssueFichier::Illisible:
        err << "dorvane-cli " << commande << ": cannot read " << chemin << ": " << std::strerror(lu.numeroErreur)
            << "\n";
        break;
    }
    return false;
}

Residences &ArbreJusquALaSortie()
{
    // Reachable until the end: not a leak to a leak checker.
    static Residences *const arbre = new Residences;
    return *arbre;
}
