#pragma once

#include "CliCommands.h"

// dorvane-cli card … (build, read, write): backup cards of mini units.
CliCommand CardCommand();
