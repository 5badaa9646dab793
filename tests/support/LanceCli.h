#pragma once

#include "app/cli/CliCommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What a dorvane-cli command group gave: its exit status and what it wrote.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs a command group in this process, as `dorvane-cli GROUP args...`
// would run it.
inline CliRun LanceCli(const CliCommand &command, const QStringList &args)
{
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = command.run(args, out, err);
    out.flush();
    err.flush();
    return run;
}
