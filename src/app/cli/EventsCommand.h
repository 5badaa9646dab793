#pragma once

#include "CliCommands.h"

// dorvane-cli events --dump FILE | --port COMn [--terminal]: the events of
// a mini unit, decoded as the event viewer lists them.
CliCommand EventsCommand();
