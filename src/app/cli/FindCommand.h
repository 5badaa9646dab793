#pragma once

#include "CliCommands.h"

// dorvane-cli find SERIAL [--db FILE]: every key whose serial starts with
// SERIAL, in every residence and unit.
CliCommand FindCommand();
