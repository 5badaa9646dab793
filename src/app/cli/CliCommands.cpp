#include "CliCommands.h"

#include "DbCommand.h"
#include "LangCommand.h"
#include "ProgCommand.h"

QList<CliCommand> CliCommands()
{
    return {DbCommand(), ProgCommand(), LangCommand()};
}
