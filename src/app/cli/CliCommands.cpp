#include "CliCommands.h"

#include "DbCommand.h"
#include "ProgCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand()};
}
