#pragma once

#include "CliCommands.h"

// dorvane-cli db …
CliCommand DbCommand();
