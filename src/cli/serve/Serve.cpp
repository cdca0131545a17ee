#include "cli/serve/Serve.h"

#include <pthread.h>

#include <csignal>

#include "cli/StandardOutput.h"
#include "cli/serve/HttpServer.h"
#include "cli/serve/ListenAddress.h"
#include "cli/serve/RequestHost.h"
#include "cli/serve/ServedSuites.h"
#include "core/text/PrintableText.h"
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
                                       {printableText(folder), systemErrorText(error)}));
    };
    reports.leftOut = [](const std::string& path, const Reason& why) {
        writeLine(stderr, formatString(kTextCliReason, {printableText(path), why.message()}));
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
                  formatString(kTextCliWarning, {printableText(path), printableText(text)}));
        flushLines();
    };
    output.failed = [](const std::string& path, const std::string& why) {
        writeLine(stderr, formatString(kTextCliReason, {printableText(path), printableText(why)}));
        flushLines();
    };
    return output;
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
            formatString(kTextServeBadListen, {printableText(*options.listen)}));
    }
    std::optional<Authority> publicAddress;
    if (options.publicUrl) {
        publicAddress = parsePublicUrl(*options.publicUrl);
        if (!publicAddress) {
            return serveUsageFailure(
                formatString(kTextServeBadUrl, {printableText(*options.publicUrl)}));
        }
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
    if (publicAddress) {
        server.setPublicAddress(*publicAddress);
    }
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
    server.stop();
    return 0;
}

}  // namespace tarnex::cli
