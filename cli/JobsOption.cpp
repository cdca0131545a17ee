/*
 * Walks argv once, taking out the four jobs forms up to "--" and passing every other argument,
 * argv[0] and "--" included, into rest in order. Each jobs argument overwrites workers, while
 * badValue keeps only the first unusable one.
 */
#include "JobsOption.h"

#include <charconv>
#include <string>
#include <string_view>

namespace tarnex::cli {
namespace {

// A count from 1 to 1024; 0 for anything else.
unsigned ParseCount(std::string_view text) {
    unsigned count = 0;
    // from_chars takes no sign or spaces and flags overflow; "8x" stops before 'x', so the
    // whole-text test makes it, like empty text, 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    const bool whole = error == std::errc{} && end == text.data() + text.size();
    return whole && count >= 1 && count <= 1024 ? count : 0;
}

}  // namespace

JobsOption TakeJobsOption(int argc, char** argv) {
    JobsOption option;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        bool isJobs = false;
        if (i > 0 && !optionsEnded) {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "-j" || argument == "--jobs") {
                isJobs = true;
                // Takes the next argument whatever it looks like; with none left, the empty value
                // is bad.
                value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            } else if (argument.starts_with("--jobs=")) {
                isJobs = true;
                value = argument.substr(7);
            } else if (argument.starts_with("-j")) {
                isJobs = true;
                value = argument.substr(2);
            }
        }
        if (!isJobs) {
            option.rest.push_back(argv[i]);
            continue;
        }
        option.workers = ParseCount(value);
        if (option.workers == 0 && option.badValue.empty()) {
            // The separate form is shown with its value, e.g. "-j 0"; a joined form already holds
            // it, e.g. "--jobs=abc".
            const bool separate = argument == "-j" || argument == "--jobs";
            option.badValue =
                separate ? std::string(argument) + " " + std::string(value) : std::string(argument);
        }
    }
    return option;
}

}  // namespace tarnex::cli
