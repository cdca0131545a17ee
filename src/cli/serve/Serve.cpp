#include "cli/serve/Serve.h"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <ctime>

#include "cli/StandardOutput.h"
#include "cli/serve/HttpServer.h"
#include "cli/serve/ListenAddress.h"
#include "cli/serve/ServedSuites.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

// SIGINT and SIGTERM, which end the server: blocked in every thread (the server's threads take
// the mask of the thread that starts them) and waited for by the main thread.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Whatever cannot be served is said on standard error; the rest is served.
ServedSuites findSuites(const std::vector<std::string>& folders) {
    ServedSuites::Reports reports;
    reports.unreadableFolder = [](const std::string& folder, int error) {
        writeLine(stderr, formatString(kTextCliUnreadableFolder,
                                       {printablePath(folder), systemErrorText(error)}));
    };
    reports.leftOut = [](const std::string& path, const Reason& why) {
        writeLine(stderr, formatString(kTextCliReason, {printablePath(path), why.message()}));
    };
    ServedSuites suites = ServedSuites::find(folders, reports);
    flushLines();
    return suites;
}

ServerOutput serverOutput() {
    ServerOutput output;
    output.notified = [](const std::string& line) {
        writeLine(stdout, line);
        flushLines();
    };
    output.warning = [](const std::string& path, const std::string& text) {
        writeLine(stderr,
                  formatString(kTextCliWarning, {printablePath(path), printablePath(text)}));
        flushLines();
    };
    output.failed = [](const std::string& path, const std::string& why) {
        writeLine(stderr, formatString(kTextCliReason, {printablePath(path), printablePath(why)}));
        flushLines();
    };
    return output;
}

// After the first ending signal the downloads on their way get this long to end.
constexpr std::chrono::seconds kFinishTime{10};
// A wait that lasts longer than this is said: the last bytes of a response the client already
// has may take the server a moment to see to.
constexpr std::chrono::milliseconds kQuietWait{500};
// How often the finishing server looks whether they have ended.
constexpr timespec kFinishTick{0, 100'000'000};

// The first ending signal has come: no new connection is taken, and the downloads on their way
// may end, for at most kFinishTime. A second signal ends the server at once, its exit status
// the shell's for a program a signal ended.
int finishServing(HttpServer& server, const sigset_t& signals) {
    server.finish();
    const auto start = std::chrono::steady_clock::now();
    bool said = false;
    while (const std::size_t downloads = server.answering()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start >= kFinishTime) {
            break;
        }
        if (!said && now - start >= kQuietWait) {
            writeLine(stderr, formatString(kTextServeFinishing, {std::to_string(downloads)}));
            flushLines();
            said = true;
        }
        if (const int again = sigtimedwait(&signals, nullptr, &kFinishTick); again > 0) {
            server.stop();
            return 128 + again;
        }
    }
    server.stop();
    return 0;
}

}  // namespace

int serveUsageFailure(const std::string& problem) {
    writeLine(stderr, problem);
    writeLine(stderr, loadString(kTextServeTryHelp));
    return 2;
}

int serve(const Options& options) {
    std::optional<ListenAddress> address = parseListenAddress(options.listen.value_or(""));
    if (!address || (options.listen && options.listen->empty())) {
        return serveUsageFailure(
            formatString(kTextServeBadListen, {printablePath(*options.listen)}));
    }
    if (options.paths.empty()) {
        return serveUsageFailure(loadString(kTextServeNoFolder));
    }
    for (const std::string& path : options.paths) {
        if (path.empty()) {
            return serveUsageFailure(loadString(kTextCliEmptyPath));
        }
    }
    const ServedSuites suites = findSuites(options.paths);
    if (suites.size() == 0) {
        writeLine(stderr, loadString(kTextServeNoSuites));
        return 1;
    }
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A phone that goes away mid-download must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    HttpServer server(suites, serverOutput());
    const std::string asked = address->host();
    std::string why;
    if (!server.start(*address, why)) {
        writeLine(stderr, formatString(kTextServeCannotListen, {asked, why}));
        return 1;
    }
    writeLine(stderr, formatString(kTextServeListening, {std::to_string(suites.size())}));
    for (const std::string& url : addressesToOpen(*address)) {
        writeLine(stdout, url);
    }
    flushLines();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    return finishServing(server, signals);
}

}  // namespace tarnex::cli
