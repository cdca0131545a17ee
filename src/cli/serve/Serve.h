#pragma once

#include "cli/Options.h"

namespace tarnex::cli {

// tarnex-cli serve: finds the suites in the folders, serves them until SIGINT or SIGTERM, and
// gives the exit status: 0 after a clean end, 1 when it cannot listen or finds no suite, 2 for
// a usage error.
int serve(const Options& options);

}  // namespace tarnex::cli
