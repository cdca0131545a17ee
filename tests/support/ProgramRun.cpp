/*
 * Starts child programs with fork and execvpe and collects their output for tests. The constructor
 * builds the argument and environment arrays before forking, connects two close-on-exec pipes to
 * the child's standard output and error, and keeps their read ends. readLine pulls lines from
 * standard output through the m_outRead buffer; wait hands that buffer on, drains both pipes with
 * poll, closes them and reaps the child. The destructor kills and reaps a child nobody waited for.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

extern char** environ;

namespace tarnex::testing {
namespace {

// This process's environment with `changes` made: built before forking, as the child may only
// make async-signal-safe calls.
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        entries.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        // The prefix is the name with its '=', so both "PATH" and "PATH=/bin" remove every entry
        // starting with "PATH=" but not one for PATHX. A bare name only removes; a change with '='
        // is then added at the end.
        const std::string prefix = change.substr(0, change.find('=')) + "=";
        std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
        if (change.find('=') != std::string::npos) {
            entries.push_back(change);
        }
    }
    return entries;
}

// The null-ended array of C strings that exec takes; the strings stay `texts`'s.
std::vector<char*> cStrings(std::vector<std::string>& texts) {
    std::vector<char*> strings;
    for (std::string& text : texts) {
        // data() of a non-const string gives the writable char* that exec's signature wants; the
        // pointers hold only while `texts` is neither changed nor destroyed.
        strings.push_back(text.data());
    }
    strings.push_back(nullptr);
    return strings;
}

void closeBoth(int ends[2]) {
    ::close(ends[0]);
    ::close(ends[1]);
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline` (none: -1, for ever), never below 0.
int millisecondsLeft(std::optional<Clock::time_point> deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // A deadline already passed gives 0, so poll returns at once instead of blocking.
    return left > 0 ? int(left) : 0;
}

// Reads both descriptors to their end, whichever has something, so that neither pipe fills
// while the other is read; false when the deadline came first.
bool readBoth(int outFd, int errFd, std::string& out, std::string& err,
              std::optional<Clock::time_point> deadline = std::nullopt) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        const int ready = ::poll(fds, 2, millisecondsLeft(deadline));
        if (ready == 0) {
            return false;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char block[4096];
            // POLLHUP also sets revents, so a pipe whose writer has gone is read here, gives 0 and
            // drops out of the loop.
            const ssize_t count = ::read(fds[i].fd, block, sizeof block);
            if (count > 0) {
                into[i]->append(block, std::size_t(count));
            } else if (count == 0 || errno != EINTR) {
                fds[i].fd = -1;  // poll passes over a negative descriptor
                --open;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> shellCommand(const std::string& command) {
    return {"/bin/sh", "-c", command};
}

StartedProgram::StartedProgram(const std::vector<std::string>& arguments,
                               const ProgramOptions& options) {
    // argv and envp point into these local copies, which are built before the fork because the
    // child may only use what already exists.
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = changedEnvironment(options.environment);
    const std::vector<char*> argv = cStrings(argumentTexts);
    const std::vector<char*> envp = cStrings(environmentTexts);
    int out[2];
    int err[2];
    // With no arguments there is no program to name: m_pid stays -1 and the object is not started.
    if (arguments.empty() || ::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        closeBoth(out);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // The copies on 1 and 2 survive the exec; the pipes' own descriptors close with it.
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // Exit code 127 after a failed chdir or exec is what wait then reports as the status.
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) {
            ::_exit(127);
        }
        if (options.beforeExec) {
            options.beforeExec();
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed its write ends, so the pipes reach end of file once the child and its
    // heirs are gone; if fork failed, the read ends go too and the object stays not started.
    if (m_pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return;
    }
    m_out = out[0];
    m_err = err[0];
}

StartedProgram::~StartedProgram() {
    if (started()) {
        // wait drains the pipes and reaps the killed child, so no zombie is left behind.
        signal(SIGKILL);
        wait();
    }
}

bool StartedProgram::signal(int signal) const {
    return started() && ::kill(m_pid, signal) == 0;
}

std::optional<std::string> StartedProgram::readLine(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (started()) {
        // Lines already buffered are handed out without a read; when one block held several lines,
        // later calls take them one at a time.
        if (const auto end = m_outRead.find('\n'); end != std::string::npos) {
            std::string line = m_outRead.substr(0, end);
            m_outRead.erase(0, end + 1);
            return line;
        }
        pollfd fd = {m_out, POLLIN, 0};
        const int ready = ::poll(&fd, 1, millisecondsLeft(deadline));
        // On timeout, end of output or a read error, any partial line stays in m_outRead for wait.
        if (ready == 0) {
            break;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        char block[4096];
        const ssize_t count = ::read(m_out, block, sizeof block);
        if (count > 0) {
            m_outRead.append(block, std::size_t(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    return std::nullopt;
}

ProgramRun StartedProgram::wait(int timeoutMs) {
    ProgramRun run;
    if (!started()) {
        return run;
    }
    // Output that readLine buffered but did not hand out goes first, keeping the order the program
    // wrote it; clear() then empties the moved-from buffer.
    run.out = std::move(m_outRead);
    m_outRead.clear();
    std::optional<Clock::time_point> deadline;
    if (timeoutMs >= 0) {
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    if (!readBoth(m_out, m_err, run.out, run.err, deadline)) {
        signal(SIGKILL);  // it did not end in time: it ends now, and says so by its status
        readBoth(m_out, m_err, run.out, run.err);
    }
    ::close(m_out);
    ::close(m_err);
    int status = 0;
    // waitpid is retried only when a signal interrupts it.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // A program ended by a signal, including the SIGKILL after a timeout, gets -1; otherwise its
    // exit code, 0 to 255.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options) {
    // wait sets m_pid to -1, so the temporary's destructor sends no signal.
    return StartedProgram(arguments, options).wait();
}

}  // namespace tarnex::testing
