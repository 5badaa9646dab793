#pragma once

#include "CliCommands.h"

// dorvane-cli unit …: an autonomous unit on the direct cable.
CliCommand UnitCommand();
