#include "cli/Options.h"

#include <getopt.h>

#include <charconv>
#include <span>
#include <string_view>

#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {
namespace {

// One row an option; a new option is one more row. `shortName` is 0 for a long-only option.
struct OptionRow {
    const char* longName;
    int argument;  // no_argument or required_argument
    char shortName;
    void (*apply)(Options& options, const char* value);
};

// A number of workers from 1 to 1024; 0 for anything else.
unsigned ParseWorkerCount(std::string_view text) {
    unsigned count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    const bool whole = error == std::errc{} && end == text.data() + text.size();
    return whole && count >= 1 && count <= 1024 ? count : 0;
}

void SetWorkers(Options& options, const char* value) {
    options.workers = ParseWorkerCount(value);
    if (options.workers == 0) {
        options.action = Options::Action::UsageError;
        options.problem = FormatString(kTextCliBadJobs, {PrintablePath(value)});
    }
}

constexpr OptionRow kOptionRows[] = {
    {"check", no_argument, 0, [](Options& o, const char*) { o.check = true; }},
    {"json", no_argument, 0, [](Options& o, const char*) { o.json = true; }},
    {"quiet", no_argument, 'q', [](Options& o, const char*) { o.quiet = true; }},
    {"strict", no_argument, 0, [](Options& o, const char*) { o.strict = true; }},
    {"files-from", required_argument, 0,
     [](Options& o, const char* value) { o.pathLists.emplace_back(value); }},
    {"null", no_argument, '0', [](Options& o, const char*) { o.nullSeparated = true; }},
    {"output-dir", required_argument, 'd',
     [](Options& o, const char* value) { o.outputFolder = value; }},
    {"jobs", required_argument, 'j', SetWorkers},
    {"sign", required_argument, 0, [](Options& o, const char* value) { o.signingKey = value; }},
    {"certificate", required_argument, 0,
     [](Options& o, const char* value) { o.certificates = value; }},
    {"passphrase-file", required_argument, 0,
     [](Options& o, const char* value) { o.passphraseFile = value; }},
    {"help", no_argument, 'h', [](Options& o, const char*) { o.action = Options::Action::Help; }},
    {"version", no_argument, 'V',
     [](Options& o, const char*) { o.action = Options::Action::Version; }},
};

// getopt_long's value for a row: its letter, or past every character for a long-only option.
constexpr int kLongOnlyBase = 256;

int ValueOf(std::size_t row) {
    const char shortName = kOptionRows[row].shortName;
    return shortName != 0 ? shortName : kLongOnlyBase + int(row);
}

const OptionRow* RowOf(int value) {
    for (std::size_t row = 0; row < std::size(kOptionRows); ++row) {
        if (ValueOf(row) == value) {
            return &kOptionRows[row];
        }
    }
    return nullptr;
}

// ':' first: a missing argument is told apart from an unknown option.
std::string ShortOptions() {
    std::string letters = ":";
    for (const OptionRow& row : kOptionRows) {
        if (row.shortName != 0) {
            letters += row.shortName;
            letters += row.argument == required_argument ? ":" : "";
        }
    }
    return letters;
}

std::vector<option> LongOptions() {
    std::vector<option> options;
    for (std::size_t row = 0; row < std::size(kOptionRows); ++row) {
        options.push_back(
            {kOptionRows[row].longName, kOptionRows[row].argument, nullptr, ValueOf(row)});
    }
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// A long option as the user wrote it: up to any "=".
std::string LongAsWritten(std::string_view argument) {
    return std::string(argument.substr(0, argument.find('=')));
}

bool IsAmbiguous(std::string_view written) {
    const std::string_view name = written.substr(2);
    int matches = 0;
    for (const OptionRow& row : kOptionRows) {
        if (std::string_view(row.longName) == name) {
            return false;
        }
        matches += std::string_view(row.longName).starts_with(name) ? 1 : 0;
    }
    return matches > 1;
}

// The message for what getopt_long refused. The argument it was reading is the one before
// `optind`, except inside a bundle of letters, where only the letter (optopt) counts.
std::string Refusal(int result, std::span<char*> arguments) {
    const std::string_view argument = optind > 0 && std::size_t(optind) <= arguments.size()
                                          ? arguments[std::size_t(optind) - 1]
                                          : "";
    const bool longForm = argument.starts_with("--") &&
                          (optopt == 0 || optopt >= kLongOnlyBase || RowOf(optopt) != nullptr);
    const std::string written =
        longForm ? LongAsWritten(argument) : std::string("-") + char(optopt);
    // Shown on standard error as the user wrote it, escaped as names are.
    const std::string shown = PrintablePath(written);
    if (result == ':') {
        return FormatString(kTextCliMissingArgument, {shown});
    }
    if (optopt != 0 && longForm) {
        return FormatString(kTextCliUnwantedArgument, {shown});
    }
    if (longForm && IsAmbiguous(written)) {
        return FormatString(kTextCliAmbiguousOption, {shown});
    }
    return FormatString(kTextCliUnknownOption, {shown});
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options options;
    const std::string shortOptions = ShortOptions();
    const std::vector<option> longOptions = LongOptions();
    opterr = 0;  // the messages are ours, in the user's language
    optind = 0;  // glibc: start afresh, whatever read the arguments before
    while (true) {
        const int result =
            getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (result == -1) {
            break;
        }
        if (result == '?' || result == ':') {
            options.action = Options::Action::UsageError;
            options.problem = Refusal(result, {argv, std::size_t(argc)});
            return options;
        }
        RowOf(result)->apply(options, optarg);
        if (options.action != Options::Action::Run) {
            return options;  // help and version end the reading
        }
    }
    options.paths.assign(argv + optind, argv + argc);
    return options;
}

}  // namespace tarnex::cli
