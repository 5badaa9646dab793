#include "CliCommands.h"

QList<CliCommand> CliCommands()
{
    QList<CliCommand> commands;
    return commands;
}
