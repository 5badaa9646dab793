// dorvane-cli: support tool that checks files and devices without the GUI.
#include "app/cli/CliCommands.h"

#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Everything written to standard output must have reached it: a report cut
// by a full disk or a closed pipe is a failure, not a success.
int sortieEcrite(QTextStream &out, int status)
{
    out.flush();
    errno = 0;
    const bool echec = out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!echec)
        return status;
    const int erreur = errno ? errno : EIO;
    std::fprintf(stderr, "dorvane-cli: standard output could not be written: %s\n", std::strerror(erreur));
    return status == 0 ? 1 : status;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // File names are taken as the system gives them, bytes that are not
    // UTF-8 included (QCoreApplication::arguments() would replace those).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << NomDepuisNatif(QByteArray(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const auto commands = CliCommands();
    auto printUsage = [&](QTextStream &stream) {
        stream << "Usage: dorvane-cli <command> [arguments]\n\nCommands:\n";
        for (const CliCommand &command : commands)
            stream << "  " << command.name << "  " << command.summary << "\n";
        stream << "\n`dorvane-cli <command> --help` tells more about a command.\n";
    };

    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        printUsage(args.isEmpty() ? err : out);
        return sortieEcrite(out, args.isEmpty() ? 2 : 0);
    }
    if (args.first() == "--version") {
        out << "dorvane-cli " << VersionTexte << "\n";
        return sortieEcrite(out, 0);
    }
    const QString group = args.takeFirst();
    for (const CliCommand &command : commands)
        if (command.name == group)
            return sortieEcrite(out, command.run(args, out, err));
    err << "dorvane-cli: unknown command '" << group << "'\n\n";
    printUsage(err);
    return 2;
}
