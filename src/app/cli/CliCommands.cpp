#include "CliCommands.h"

#include "DbCommand.h"
#include "ProgCommand.h"
#include "TransferCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), ExportCommand(), ImportCommand()};
}
