#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

class Residences;

// The command line of one dorvane-cli command: "--name VALUE" options,
// "--name" switches and plain arguments, with the usage and error lines
// every command prints the same way.
struct LigneCommande {
    QMap<QString, QString> options; // by name without "--"; a switch holds ""
    QStringList arguments; // plain arguments, in order

    bool contient(const QString &nom) const { return options.contains(nom); }
    QString valeur(const QString &nom) const { return options.value(nom); }
};

struct SyntaxeCommande {
    QString commande; // "card build", printed before each error
    const char *usage; // printed for --help and after a usage error
    QStringList avecValeur; // option names taking the next argument
    QStringList interrupteurs = {}; // option names taking none
    int maxArguments = 0; // plain arguments allowed
};

// Reads args. Returns -1 when the command goes on with `ligne` filled;
// otherwise the exit status to end with: 0 after --help / -h (usage on out),
// 2 after an unexpected or incomplete argument (its error line and the
// usage on err).
int LitLigneCommande(
    const SyntaxeCommande &syntaxe, const QStringList &args, LigneCommande &ligne, QTextStream &out, QTextStream &err);

// False, with "--name is missing" and the usage on err, when one of the
// options in `requises` was not given.
bool OptionsPresentes(
    const SyntaxeCommande &syntaxe, const LigneCommande &ligne, const QStringList &requises, QTextStream &err);

// Points the program's data folder at dataDir (or the default one, as the
// program finds it) and reads its Dorvane.ini.
void ChargeReglagesCli(const QString &dataDir);

// Reads a file named on the command line: a regular file of at most max
// bytes. False, with "dorvane-cli <commande>: <file> is not a regular file"
// (larger than …, cannot be read: …) on err, otherwise.
bool LitFichierCli(const QString &commande, const QString &chemin, qint64 max, QByteArray &octets, QTextStream &err);

// The tree of a command that ends once it has read and used it: one tree
// for the process, never destroyed, so that the process does not spend a
// tenth of its time freeing objects one by one when the system takes its
// memory back at once. A reader empties it before filling it.
Residences &ArbreJusquALaSortie();
