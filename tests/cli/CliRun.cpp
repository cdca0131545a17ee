/*
 * Starts tarnex-cli or a shell command as a child process through runProgram, in a given folder,
 * with standard output and standard error collected apart. runShell hands one command line to the
 * shell, runCli builds that line from the setup commands, the locale and the program path, and
 * runCliBroken runs the program with no shell after breaking its standard output between fork and
 * exec. A global test environment puts the catalogue in English before any test, so expected texts
 * built with loadString match what C-locale runs print.
 */
#include "CliRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "core/text/StringTable.h"

namespace tarnex::testing {
namespace {

// In the child, between fork and exec: standard output as `output` breaks it.
void breakStandardOutput(BrokenOutput output) {
    switch (output) {
        case BrokenOutput::kFull:
            ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
            break;
        case BrokenOutput::kClosed:
            ::close(STDOUT_FILENO);
            break;
        // With the read end closed, writes to the pipe fail; SIGPIPE is ignored so they fail with
        // EPIPE and do not kill the child, and an ignored signal stays ignored across exec.
        case BrokenOutput::kPipeWithoutReader: {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                ::dup2(ends[1], STDOUT_FILENO);
                ::close(ends[1]);
            }
            std::signal(SIGPIPE, SIG_IGN);
            break;
        }
    }
}

// The tests' own texts are the catalogue's English, as the C locale's runs print them.
class EnglishTexts : public ::testing::Environment {
    void SetUp() override { setLanguage(Language::kEnglish); }
};
[[maybe_unused]] const auto* const kEnglishTexts =
    ::testing::AddGlobalTestEnvironment(new EnglishTexts);

}  // namespace

CliRun runShell(const std::string& folder, const std::string& command) {
    return runProgram(shellCommand(command), inFolder(folder));
}

CliRun runCli(const std::string& folder, const std::string& arguments, const std::string& before,
              const std::string& locale, const std::string& launcher) {
    // The commands in `before` run first, and the program only runs when they succeed. With the
    // defaults the line reads "true && LANGUAGE= LC_ALL=C  '<program>' one.jar".
    return runShell(
        folder, before + " && " + locale + " " + launcher + " '" TARNEX_CLI_PATH "' " + arguments);
}

CliRun runCliBroken(const std::string& folder, const std::vector<std::string>& arguments,
                    BrokenOutput output) {
    // The arguments go to the program as separate words with no shell, so they need no quoting.
    std::vector<std::string> command = {TARNEX_CLI_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramOptions options = inFolder(folder);
    options.environment = {"LANGUAGE", "LC_ALL=C"};
    options.beforeExec = [output] { breakStandardOutput(output); };
    return runProgram(command, options);
}

}  // namespace tarnex::testing
