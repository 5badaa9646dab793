#include "CliCommands.h"

#include "DbCommand.h"
#include "EventsCommand.h"
#include "ProgCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), EventsCommand()};
}
