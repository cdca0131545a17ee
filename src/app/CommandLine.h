#pragma once

#include <string>
#include <vector>

namespace tarnex {

// The window program's command line (tarnex-cli reads its own with getopt_long): "--help" and
// "--version" end the reading, "--" ends the options, "--open" lists the paths without
// converting them, and any other argument that starts with "-" and is longer than that is no
// option of the program's. Arguments are the system's bytes and are kept as they are.
struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    std::vector<std::string> paths;  // every argument that is no option, in order
    // "--open", as the desktop entry starts the program: the paths wait in the list for the
    // user's Start instead of being converted at once.
    bool listOnly = false;
    std::string badOption;  // with kUsageError: the argument that is no known option
};

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace tarnex
