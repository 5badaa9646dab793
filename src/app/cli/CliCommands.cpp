#include "CliCommands.h"

#include "DbCommand.h"
#include "ProgCommand.h"
#include "UnitCommand.h"
#include "CardCommand.h"
#include "TransferCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), CardCommand(), UnitCommand(), ExportCommand(), ImportCommand()};
}
