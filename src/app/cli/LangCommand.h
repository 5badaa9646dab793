#pragma once

#include "CliCommands.h"

// dorvane-cli lang check FILE [--reference FILE] [--code-page N]: the keys
// of a language file that the program does not know, the keys it lacks
// (with the French text to translate) and the texts too long to be read.
CliCommand LangCommand();
