/*
 * Gathers the dorvane-cli command groups into one list, in the order written here, building each
 * group again on every call.
 */
#include "CliCommands.h"

#include "CardCommand.h"
#include "DbCommand.h"
#include "EventsCommand.h"
#include "FindCommand.h"
#include "ProgCommand.h"
#include "RemoteCommand.h"
#include "TransferCommand.h"
#include "UnitCommand.h"

QList<CliCommand> CliCommands()
{
    return { DbCommand(), ProgCommand(), CardCommand(), UnitCommand(), ExportCommand(), ImportCommand(),
        EventsCommand(), RemoteCommand(), FindCommand() };
}
