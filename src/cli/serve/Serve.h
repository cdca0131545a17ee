#pragma once

#include "cli/Options.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// tarnex-cli serve: finds the suites in the folders, serves them until SIGINT or SIGTERM, and
// gives the exit status: 0 after a clean end, 1 when it cannot listen or finds no suite, 2 for
// a usage error.
int serve(const Options& options);

// A usage error of serve: the problem and where serve's help is, on standard error; exit status 2.
int serveUsageFailure(const Reason& why);

}  // namespace tarnex::cli
