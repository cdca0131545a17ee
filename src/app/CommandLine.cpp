/*
 * Walks the arguments once, sorting each into a path or an option; help, version and an unknown
 * option stop the walk, so later arguments are never read.
 */
#include "app/CommandLine.h"

namespace tarnex {

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" is a path, and after "--" every argument is one, even "--help".
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            line.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--open") {
            line.listOnly = true;
        } else if (argument == "--help") {
            line.action = CommandLine::Action::kHelp;
            return line;
        } else if (argument == "--version") {
            line.action = CommandLine::Action::kVersion;
            return line;
        } else {
            line.action = CommandLine::Action::kUsageError;
            line.badOption = argument;
            return line;
        }
    }
    return line;
}

}  // namespace tarnex
