#pragma once

#include "CliCommands.h"

// dorvane-cli export / import: a unit's keys or intercom records to a
// tab-separated text file, and a delimited text file into a unit, through
// the same code as the export dialog and the import wizard.
CliCommand ExportCommand();
CliCommand ImportCommand();
