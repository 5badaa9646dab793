#include "CliCommands.h"

#include "DbCommand.h"
#include "EventsCommand.h"
#include "FindCommand.h"
#include "ProgCommand.h"
#include "CardCommand.h"
#include "TransferCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), CardCommand(), ExportCommand(), ImportCommand(), EventsCommand(), FindCommand()};
}
