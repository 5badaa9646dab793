#include "CliCommands.h"

#include "DbCommand.h"
#include "ProgCommand.h"
#include "RemoteCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), RemoteCommand()};
}
