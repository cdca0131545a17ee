#pragma once

#include <set>
#include <string>
#include <vector>

namespace tarnex {

// The window program's command line (tarnex-cli reads its own with getopt_long): "--help" and
// "--version" end the reading, "--"
// ends the options, and any other argument that starts with "-" and is longer than that must be
// one of the program's own flags. Arguments are the system's bytes and are kept as they are.
struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    std::set<std::string> flags;     // the flags given, among those the program knows
    std::vector<std::string> paths;  // every other argument, in order
    std::string badOption;           // with UsageError: the argument that is no known option
};

CommandLine parseCommandLine(int argc, const char* const* argv,
                             const std::set<std::string>& knownFlags = {});

}  // namespace tarnex
