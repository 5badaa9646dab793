#pragma once

#include "CliCommands.h"

// dorvane-cli prog …
CliCommand ProgCommand();
