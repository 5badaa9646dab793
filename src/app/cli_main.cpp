// dorvane-cli: support tool that checks files and devices without the GUI.
#include "app/cli/CliCommands.h"

#include "startup/Parametres.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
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
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == "--version") {
        out << "dorvane-cli " << VersionTexte << "\n";
        return 0;
    }
    const QString group = args.takeFirst();
    for (const CliCommand &command : commands)
        if (command.name == group)
            return command.run(args, out, err);
    err << "dorvane-cli: unknown command '" << group << "'\n\n";
    printUsage(err);
    return 2;
}
