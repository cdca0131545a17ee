/*
 * Sorts argv into paths, known flags and known options with values, reading left to right from
 * argv[1] and stopping at the first argument that decides the whole run: help, version or a usage
 * error. After "--" every argument is a path, and a lone "-" is too short to be an option, so it
 * is a path as well.
 */
#include "CommandLine.h"

namespace tarnex {

CommandLine ParseCommandLine(int argc, const char* const* argv,
                             const std::set<std::string>& knownFlags,
                             const std::set<std::string>& knownValueOptions) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            line.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (knownFlags.contains(argument)) {
            // A repeated flag is stored once, as flags is a set.
            line.flags.insert(argument);
        } else if (const std::string name = argument.substr(0, argument.find('='));
                   knownValueOptions.contains(name)) {
            // Both "--name=value" and "--name value" work; the name ends at the first "=", so
            // "--out=a=b" gives out the value "a=b", and a later repeat of the option overwrites
            // an earlier value.
            if (name.size() < argument.size()) {
                line.values[name] = argument.substr(name.size() + 1);
            } else if (i + 1 < argc) {
                // The next argument is taken as the value even when it starts with "-", and i
                // skips past it.
                line.values[name] = argv[++i];
            } else {
                line.action = CommandLine::Action::UsageError;
                line.badOption = argument;
                line.missingValue = true;
                return line;
            }
        } else {
            line.action = CommandLine::Action::UsageError;
            line.badOption = argument;
            return line;
        }
    }
    return line;
}

}  // namespace tarnex
