#include "CliCommands.h"

#include "DbCommand.h"
#include "ProgCommand.h"
#include "UnitCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), UnitCommand()};
}
