#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnex::testing {

// What a finished program left: its exit status and what it wrote on its standard output and
// standard error.
struct ProgramRun {
    int status = -1;  // -1: it never started, or a signal ended it
    std::string out;
    std::string err;
};

// How a program starts, besides its arguments.
struct ProgramOptions {
    std::string folder;  // its working folder; empty: this process's
    // What changes in the environment it inherits: "NAME=value" sets, a bare "NAME" unsets.
    std::vector<std::string> environment;
    // Runs in the child just before the program takes its place, for what the options cannot
    // say (standard output broken, say). Only async-signal-safe calls belong there.
    std::function<void()> beforeExec;
};

// The options of a run in `folder`, with nothing else changed.
inline ProgramOptions inFolder(std::string folder) {
    ProgramOptions options;
    options.folder = std::move(folder);
    return options;
}

// The arguments that run `command` as a shell command line (its words, pipes and redirections).
std::vector<std::string> shellCommand(const std::string& command);

// A program started with `arguments` (the first one names it, looked up in PATH when it has no
// slash), its standard output and standard error going into pipes that Wait reads. Whatever it
// writes past a pipe's capacity waits for Wait. A program nobody waited for is killed when the
// object goes.
class StartedProgram {
public:
    explicit StartedProgram(const std::vector<std::string>& arguments,
                            const ProgramOptions& options = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return m_pid > 0; }
    // The program's process id, for the tools that find its windows.
    pid_t pid() const { return m_pid; }
    // Sends `signal` to the program; false when it could not be sent.
    bool signal(int signal) const;
    // The next line the program writes on its standard output, without its line break, waited
    // for at most `timeoutMs` milliseconds; nothing when none came by then or the output ended.
    // What it wrote after that line is kept for Wait.
    std::optional<std::string> readLine(int timeoutMs);
    // Reads both outputs to their end and waits for the program to end. With `timeoutMs` not
    // negative, a program still running after that many milliseconds is killed (status -1).
    ProgramRun wait(int timeoutMs = -1);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outRead;  // read by readLine and not yet handed out
};

// Starts the program and waits for it to end.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const ProgramOptions& options = {});

}  // namespace tarnex::testing
