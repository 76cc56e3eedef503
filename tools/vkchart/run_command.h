// Runs one subcommand the way every program of the song pipeline does: a usage error prints the usage
// and exits 2, any other failure one line and exits 1.
#pragma once

#include "args.h"

namespace vkchart {

int runCommand(const char* program, const char* name, const char* usage, int (*run)(const Words&),
               const Words& words);

} // namespace vkchart
