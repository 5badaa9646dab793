#pragma once

#include "CliCommands.h"

// dorvane-cli db check FILE | db convert IN OUT: checks and rewrites
// database files without the program.
CliCommand DbCommand();
