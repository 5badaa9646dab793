/*
 * Implements `dorvane-cli lang check`, which compares a language file with a reference language
 * file. The reference by default is Lang/French.lng beside the executable. Both files are read in
 * order with LitFichierLangueOrdonne, and CompareLangue sorts the keys into missing, unknown and
 * too long. Each group is printed, then a summary line.
 */
#include "LangCommand.h"

#include "startup/ClesLangue.h"
#include "startup/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const char usage[] = "Usage: dorvane-cli lang check FILE [--reference FILE] [--code-page N]\n"
                     "Compares a language file with the keys the program uses (the shipped\n"
                     "Lang/French.lng, which holds every key with its French text):\n"
                     "  missing [Section] Key = French text   a key the file lacks\n"
                     "  unknown [Section] Key                 a key the program does not use\n"
                     "  too long [Section] Key (N characters) only 254 are read\n"
                     "Sections and keys are compared without regard to case. Exit status 0 when\n"
                     "the file has every key and no other, 1 otherwise, 2 on a usage or read error.\n";

QString referenceParDefaut()
{
    // Without a QCoreApplication the executable's folder is unknown, so the current directory is
    // used instead.
    const QString dossier = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dossier).filePath(QStringLiteral("Lang/French.lng"));
}

// Formats a key as "[Section] Key", the form every report line uses.
QString une(const CleLangue &c)
{
    return QLatin1Char('[') + c.section + QStringLiteral("] ") + c.cle;
}

int verifie(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString fichier;
    QString reference = referenceParDefaut();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // An option given as the last argument has no value. It then fails both option tests, and
        // since it starts with "--" it falls to the usage error with status 2.
        if (a == QLatin1String("--reference") && i + 1 < args.size()) {
            reference = args.at(++i);
        } else if (a == QLatin1String("--code-page") && i + 1 < args.size()) {
            SetCurrentCodePage(args.at(++i).toInt());
        } else if (fichier.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            fichier = a;
        } else {
            err << usage;
            return 2;
        }
    }
    if (fichier.isEmpty()) {
        err << usage;
        return 2;
    }
    bool ok = false;
    // Failing to read either file is status 2, the same as a usage error, so status 1 is left to
    // mean a file that does not match.
    const QList<SectionLangue> connues = LitFichierLangueOrdonne(reference, &ok);
    if (!ok) {
        err << "dorvane-cli: cannot read the reference file " << reference << "\n";
        return 2;
    }
    const QList<SectionLangue> lues = LitFichierLangueOrdonne(fichier, &ok);
    if (!ok) {
        err << "dorvane-cli: cannot read " << fichier << "\n";
        return 2;
    }
    const ComparaisonLangue r = CompareLangue(ToutesLesCles(connues), lues);
    for (const CleLangue &c : r.manquantes)
        out << "missing " << une(c) << " = " << c.texte << "\n";
    for (const CleLangue &c : r.inconnues)
        out << "unknown " << une(c) << "\n";
    for (const CleLangue &c : r.tropLongues)
        out << "too long " << une(c) << " (" << c.texte.size() << " characters)\n";
    out << QFileInfo(fichier).fileName() << ": " << r.manquantes.size() << " missing, " << r.inconnues.size()
        << " unknown, " << r.tropLongues.size() << " too long, of " << ToutesLesCles(connues).size() << " keys\n";
    // Texts that are too long are reported but do not change the status; only missing or unknown
    // keys give 1.
    return r.manquantes.isEmpty() && r.inconnues.isEmpty() ? 0 : 1;
}
} // namespace

CliCommand LangCommand()
{
    return { QStringLiteral("lang"), QStringLiteral("check a language file against the keys the program uses"),
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            // No argument prints the usage to err with status 2, while an explicit help request
            // prints it to out with status 0.
            if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
                (args.isEmpty() ? err : out) << usage;
                return args.isEmpty() ? 2 : 0;
            }
            if (args.first() == QLatin1String("check"))
                return verifie(args.mid(1), out, err);
            err << "dorvane-cli lang: unknown sub-command '" << args.first() << "'\n" << usage;
            return 2;
        } };
}
