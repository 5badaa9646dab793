#pragma once

#include "CliCommands.h"

// dorvane-cli remote …
CliCommand RemoteCommand();
