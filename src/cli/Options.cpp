#include "cli/Options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

#include "core/descriptor/SignatureAttributes.h"
#include "core/text/AsciiCase.h"
#include "core/text/PrintableText.h"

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
unsigned parseWorkerCount(std::string_view text) {
    unsigned count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    const bool whole = error == std::errc{} && end == text.data() + text.size();
    return whole && count >= 1 && count <= 1024 ? count : 0;
}

void setWorkers(Options& options, const char* value) {
    options.workers = parseWorkerCount(value);
    if (options.workers == 0) {
        options.action = Options::Action::kUsageError;
        fail(&options.problem, ReasonText::kCliBadJobs, printableText(value));
    }
}

// The passphrase comes from one place: the last option that names one.
void forgetPassphraseSource(Options& options) {
    options.passphraseFile.reset();
    options.passphraseFd.reset();
    options.passphraseVariable.reset();
}

// Neither the value of a passphrase option nor anything else of it is ever put in a message:
// a passphrase given there by mistake would be shown.
void refuse(Options& options, ReasonText text) {
    options.action = Options::Action::kUsageError;
    fail(&options.problem, text);
}

void setPassphraseFd(Options& options, const char* value) {
    const std::string_view text = value;
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (error != std::errc{} || end != text.data() + text.size() || fd < 0) {
        refuse(options, ReasonText::kCliBadPassphraseFd);
        return;
    }
    forgetPassphraseSource(options);
    options.passphraseFd = fd;
}

void setPassphraseVariable(Options& options, const char* value) {
    const std::string_view name = value;
    if (name.empty() || name.find('=') != std::string_view::npos) {
        refuse(options, ReasonText::kCliBadPassphraseEnv);
        return;
    }
    forgetPassphraseSource(options);
    options.passphraseVariable = value;
}

// An attribute name as a manifest writes one: a letter or digit, then letters, digits, "-" and
// "_", 70 bytes at most.
bool isAttributeName(std::string_view name) {
    const auto alphanumeric = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (name.empty() || name.size() > 70 || !alphanumeric(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return alphanumeric(c) || c == '-' || c == '_'; });
}

// The attributes tarnex-cli writes itself: the size and URL lines and the signature's.
bool isOwnAttribute(std::string_view name) {
    return equalsIgnoringAsciiCase(name, "MIDlet-Jar-Size") ||
           equalsIgnoringAsciiCase(name, "MIDlet-Jar-URL") || isSignatureAttribute(name);
}

void addAttribute(Options& options, const char* value) {
    const std::string_view given = value;
    const std::size_t equals = given.find('=');
    const std::string_view name = given.substr(0, equals);
    if (equals == std::string_view::npos || !isAttributeName(name)) {
        options.action = Options::Action::kUsageError;
        fail(&options.problem, ReasonText::kCliBadAttribute, printableText(given));
        return;
    }
    const std::string_view attributeValue = given.substr(equals + 1);
    const ReasonText refusal = attributeValue.find_first_of("\r\n") != std::string_view::npos
                                   ? ReasonText::kCliAttributeLineBreak
                               : isOwnAttribute(name) ? ReasonText::kCliAttributeOwn
                                                      : ReasonText::kNone;
    if (refusal != ReasonText::kNone) {
        options.action = Options::Action::kUsageError;
        fail(&options.problem, refusal, name);
        return;
    }
    options.attributes.emplace_back(name, attributeValue);
}

// A URL is one line of printable text: a control character (a line break above all) would
// break the descriptor's lines.
void setUrlPrefix(Options& options, const char* value) {
    const std::string_view prefix = value;
    if (std::any_of(prefix.begin(), prefix.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        refuse(options, ReasonText::kCliBadUrlPrefix);
        return;
    }
    options.urlPrefix = value;
}

// A passphrase on the command line is open to every user of the machine (ps, /proc) and kept in
// the shell's history: there is no such option, and what would have been it is refused.
constexpr std::string_view kRefusedSecretOption = "passphrase";

constexpr OptionRow kOptionRows[] = {
    {"check", no_argument, 0, [](Options& o, const char*) { o.check = true; }},
    {"json", no_argument, 0, [](Options& o, const char*) { o.json = true; }},
    {"quiet", no_argument, 'q', [](Options& o, const char*) { o.quiet = true; }},
    {"strict", no_argument, 0, [](Options& o, const char*) { o.strict = true; }},
    {"files-from", required_argument, 0,
     [](Options& o, const char* value) { o.pathLists.emplace_back(value); }},
    {"null", no_argument, '0', [](Options& o, const char*) { o.nullSeparated = true; }},
    {"follow", no_argument, 'L', [](Options& o, const char*) { o.followLinks = true; }},
    {"output-dir", required_argument, 'd',
     [](Options& o, const char* value) { o.outputFolder = value; }},
    {"jobs", required_argument, 'j', setWorkers},
    {"sign", required_argument, 0, [](Options& o, const char* value) { o.signingKey = value; }},
    {"certificate", required_argument, 0,
     [](Options& o, const char* value) { o.certificates = value; }},
    {"passphrase-file", required_argument, 0,
     [](Options& o, const char* value) {
         forgetPassphraseSource(o);
         o.passphraseFile = value;
     }},
    {"passphrase-fd", required_argument, 0, setPassphraseFd},
    {"passphrase-env", required_argument, 0, setPassphraseVariable},
    {kRefusedSecretOption.data(), required_argument, 0,
     [](Options& o, const char*) { refuse(o, ReasonText::kCliPassphraseArgument); }},
    {"trust", required_argument, 0,
     [](Options& o, const char* value) { o.trustedRoots.emplace_back(value); }},
    {"update", no_argument, 0, [](Options& o, const char*) { o.update = true; }},
    {"url-prefix", required_argument, 0, setUrlPrefix},
    {"attribute", required_argument, 0, addAttribute},
    {"whole-stem", no_argument, 0, [](Options& o, const char*) { o.wholeStem = true; }},
    {"output", required_argument, 'o', [](Options& o, const char* value) { o.outputFile = value; }},
    {"help", no_argument, 'h', [](Options& o, const char*) { o.action = Options::Action::kHelp; }},
    {"version", no_argument, 'V',
     [](Options& o, const char*) { o.action = Options::Action::kVersion; }},
};

// The server's options: where it listens, where phones reach it, and help.
constexpr OptionRow kServeOptionRows[] = {
    {"listen", required_argument, 0, [](Options& o, const char* value) { o.listen = value; }},
    {"help", no_argument, 'h', [](Options& o, const char*) { o.action = Options::Action::kHelp; }},
    {"version", no_argument, 'V',
     [](Options& o, const char*) { o.action = Options::Action::kVersion; }},
    {"url", required_argument, 0, [](Options& o, const char* value) { o.publicUrl = value; }},
    {"qr", no_argument, 0, [](Options& o, const char*) { o.qr = true; }},
};

using OptionRows = std::span<const OptionRow>;

// getopt_long's value for a row: its letter, or past every character for a long-only option.
constexpr int kLongOnlyBase = 256;

int valueOf(OptionRows rows, std::size_t row) {
    const char shortName = rows[row].shortName;
    return shortName != 0 ? shortName : kLongOnlyBase + int(row);
}

const OptionRow* rowOf(OptionRows rows, int value) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (valueOf(rows, row) == value) {
            return &rows[row];
        }
    }
    return nullptr;
}

// ':' first: a missing argument is distinguished from an unknown option.
std::string shortOptionLetters(OptionRows rows) {
    std::string letters = ":";
    for (const OptionRow& row : rows) {
        if (row.shortName != 0) {
            letters += row.shortName;
            letters += row.argument == required_argument ? ":" : "";
        }
    }
    return letters;
}

std::vector<option> longOptionTable(OptionRows rows) {
    std::vector<option> options;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        options.push_back({rows[row].longName, rows[row].argument, nullptr, valueOf(rows, row)});
    }
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// A long option as the user wrote it: up to any "=".
std::string longAsWritten(std::string_view argument) {
    return std::string(argument.substr(0, argument.find('=')));
}

bool isAmbiguous(OptionRows rows, std::string_view written) {
    const std::string_view name = written.substr(2);
    int matches = 0;
    for (const OptionRow& row : rows) {
        if (std::string_view(row.longName) == name) {
            return false;
        }
        matches += std::string_view(row.longName).starts_with(name) ? 1 : 0;
    }
    return matches > 1;
}

// Why getopt_long refused what it read. The argument it was reading is the one before `optind`,
// except inside a bundle of letters, where only the letter (optopt) counts.
Reason refusal(OptionRows rows, int result, std::span<char*> arguments) {
    const std::string_view argument = optind > 0 && std::size_t(optind) <= arguments.size()
                                          ? arguments[std::size_t(optind) - 1]
                                          : "";
    const bool longForm = argument.starts_with("--") && (optopt == 0 || optopt >= kLongOnlyBase ||
                                                         rowOf(rows, optopt) != nullptr);
    const std::string written =
        longForm ? longAsWritten(argument) : std::string("-") + char(optopt);
    // Every spelling that could mean the refused option, with its value missing or ambiguous
    // among the passphrase options ("--pass"), gets its refusal: the next argument may well be
    // a passphrase, and the user learns where one goes instead.
    if (longForm && written.size() > 2 && kRefusedSecretOption.starts_with(written.substr(2))) {
        return {ReasonText::kCliPassphraseArgument, {}};
    }
    // Shown on standard error as the user wrote it, escaped as names are.
    const std::string shown = printableText(written);
    if (result == ':') {
        return {ReasonText::kCliMissingArgument, {shown}};
    }
    if (optopt != 0 && longForm) {
        return {ReasonText::kCliUnwantedArgument, {shown}};
    }
    if (longForm && isAmbiguous(rows, written)) {
        return {ReasonText::kCliAmbiguousOption, {shown}};
    }
    return {ReasonText::kCliUnknownOption, {shown}};
}

// Reads the options of `rows` from `argv` (whose first one names the program or the command)
// into `options`, and the rest as paths.
void parseWith(OptionRows rows, int argc, char** argv, Options& options) {
    const std::string shortOptions = shortOptionLetters(rows);
    const std::vector<option> longOptions = longOptionTable(rows);
    opterr = 0;  // the messages are ours, in the user's language
    optind = 0;  // glibc: start afresh, whatever read the arguments before
    while (true) {
        const int result =
            getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (result == -1) {
            break;
        }
        if (result == '?' || result == ':') {
            options.action = Options::Action::kUsageError;
            options.problem = refusal(rows, result, {argv, std::size_t(argc)});
            return;
        }
        rowOf(rows, result)->apply(options, optarg);
        if (options.action != Options::Action::kRun) {
            return;  // help and version end the reading
        }
    }
    options.paths.assign(argv + optind, argv + argc);
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    Options options;
    // Only the very first argument names the command: "tarnex-cli -- serve" and
    // "tarnex-cli ./serve" still convert a file of that name.
    if (argc > 1 && std::string_view(argv[1]) == "serve") {
        options.serve = true;
        parseWith(kServeOptionRows, argc - 1, argv + 1, options);
    } else {
        parseWith(kOptionRows, argc, argv, options);
    }
    return options;
}

}  // namespace tarnex::cli
