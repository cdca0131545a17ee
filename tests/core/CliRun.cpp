/*
 * Runs the built tarnex-cli for the tests in two ways. RunCli goes through a shell with popen,
 * reading standard output from the pipe and standard error from a file in the temporary home.
 * RunCliBroken forks and execs the program directly with its standard output broken on purpose, so
 * it keeps only the exit status and standard error. A global test environment switches the
 * catalogue to English before any test, so expected texts built with LoadString match what the
 * C-locale runs print. Both helpers write the same stderr.txt, so each run overwrites the last
 * one's errors.
 */
#include "CliRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex::testing {
namespace {

// A child killed by a signal, such as SIGPIPE, has no exit code and yields -1, which no expected
// status matches.
int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In the child, between fork and exec: standard output as `output` breaks it.
void BreakStandardOutput(BrokenOutput output) {
    // Each case leaves a different errno for the program's first write to standard output:
    // /dev/full refuses writes with ENOSPC, a closed descriptor gives EBADF, and a pipe with no
    // reader gives EPIPE.
    switch (output) {
        case BrokenOutput::Full:
            ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
            break;
        case BrokenOutput::Closed:
            ::close(STDOUT_FILENO);
            break;
        case BrokenOutput::PipeWithoutReader: {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                ::dup2(ends[1], STDOUT_FILENO);
                ::close(ends[1]);
            }
            // An ignored signal stays ignored across execv, so the write fails with EPIPE instead
            // of SIGPIPE ending the program before it can report the error.
            std::signal(SIGPIPE, SIG_IGN);
            break;
        }
    }
}

// The tests' own texts are the catalogue's English, as the C locale's runs print them.
class EnglishTexts : public ::testing::Environment {
    void SetUp() override { SetLanguage(Language::English); }
};
[[maybe_unused]] const auto* const kEnglishTexts =
    ::testing::AddGlobalTestEnvironment(new EnglishTexts);

}  // namespace

CliRun RunShell(const TempHome& home, const std::string& folder, const std::string& command) {
    const std::string errFile = home / "stderr.txt";
    // The folder is single-quoted for the shell. The 2> applies only to the last command in the
    // chain, which is the CLI when RunCli builds the command.
    const std::string line = "cd '" + folder + "' && " + command + " 2>'" + errFile + "'";
    CliRun run;
    FILE* pipe = popen(line.c_str(), "r");
    char block[4096];
    // Reads until end of file, so the whole report is captured before pclose waits for the shell
    // and returns its wait status.
    while (size_t count = fread(block, 1, sizeof block, pipe)) {
        run.out.append(block, count);
    }
    run.status = ExitStatus(pclose(pipe));
    run.err = ReadFile(errFile);
    return run;
}

CliRun RunCli(const TempHome& home, const std::string& folder, const std::string& arguments,
              const std::string& before, const std::string& locale, const std::string& launcher) {
    return RunShell(
        home, folder,
        before + " && " + locale + " " + launcher + " '" TARNEX_CLI_PATH "' " + arguments);
}

CliRun RunCliBroken(const TempHome& home, const std::string& folder,
                    const std::vector<std::string>& arguments, BrokenOutput output) {
    const std::string errFile = home / "stderr.txt";
    // The pointers borrow from `arguments`, which outlives execv. argv[0] is also the path handed
    // to execv.
    std::vector<const char*> argv = {TARNEX_CLI_PATH};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Standard error is redirected first, so anything the program prints lands in the file. A
        // failed chdir exits with 127, the same code as a failed exec.
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        // Standard output is broken only after chdir succeeds, so the setup itself never writes to
        // it. Unsetting LANGUAGE and setting LC_ALL to C select the English texts the tests
        // expect.
        BreakStandardOutput(output);
        ::unsetenv("LANGUAGE");
        ::setenv("LC_ALL", "C", 1);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    // Standard output is never captured here, so run.out stays empty.
    int status = 0;
    ::waitpid(child, &status, 0);
    CliRun run;
    run.status = ExitStatus(status);
    run.err = ReadFile(errFile);
    return run;
}

}  // namespace tarnex::testing
