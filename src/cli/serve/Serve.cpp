#include "cli/serve/Serve.h"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "cli/serve/HttpServer.h"
#include "cli/serve/ListenAddress.h"
#include "cli/serve/LiveSuites.h"
#include "cli/serve/QrCode.h"
#include "cli/serve/RequestHost.h"
#include "cli/serve/ServedSuites.h"
#include "core/files/Paths.h"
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

// What the server and the folders' watch say comes from several threads: one line at a time.
std::mutex& outputLock() {
    static std::mutex lock;
    return lock;
}

// Whatever cannot be served or followed is said on standard error, at the start and whenever a
// change in the folders brings it; the rest is served.
LiveSuites::Reports suiteReports() {
    LiveSuites::Reports reports;
    reports.unreadableFolder = [](const std::string& folder, int error) {
        const std::lock_guard lock(outputLock());
        writeLine(stderr, formatString(kTextCliUnreadableFolder,
                                       {printableText(folder), systemErrorText(error)}));
        flushLines();
    };
    reports.leftOut = [](const std::string& path, const Reason& why) {
        const std::lock_guard lock(outputLock());
        writeLine(stderr, formatString(kTextCliReason,
                                       {printableText(path), printableText(why.message())}));
        flushLines();
    };
    reports.cannotWatch = [](const std::string& folder, int error) {
        const std::lock_guard lock(outputLock());
        writeLine(stderr, formatString(kTextServeCannotWatch,
                                       {printableText(folder), systemErrorText(error)}));
        flushLines();
    };
    return reports;
}

// A server on a loopback address is out of a phone's reach: how to reach it from one instead,
// with the addresses it would have.
void tellHowToReach(const ListenAddress& address) {
    const std::string host = address.host();
    const std::vector<std::string> urls = networkAddresses(address.port(), address.isIpv6());
    if (urls.empty()) {
        writeLine(stderr, formatString(kTextServeNoNetworkAddress, {host}));
        return;
    }
    const std::string port = std::to_string(address.port());
    writeLine(stderr, formatString(kTextServeLoopbackOnly,
                                   {host, (address.isIpv6() ? "[::]:" : "0.0.0.0:") + port}));
    for (const std::string& url : urls) {
        writeLine(stderr, "  " + url);
    }
}

// The address to open and, with --qr, the same as a QR code below it. Loopback addresses get
// none: a phone cannot reach them.
void printAddress(const std::string& url, bool qr) {
    writeLine(stdout, url);
    if (!qr || isLoopbackUrl(url)) {
        return;
    }
    Reason why;
    const std::optional<std::vector<std::string>> lines = qrCodeLines(url, why);
    if (!lines) {
        writeLine(stderr, why.message());
        return;
    }
    for (const std::string& line : *lines) {
        writeLine(stdout, line);
    }
}

ServerOutput serverOutput() {
    ServerOutput output;
    output.notified = [](const std::string& line) {
        const std::lock_guard lock(outputLock());
        writeLine(stdout, line);
        flushLines();
    };
    output.warning = [](const std::string& path, const std::string& text) {
        const std::lock_guard lock(outputLock());
        writeLine(stderr,
                  formatString(kTextCliWarning, {printableText(path), printableText(text)}));
        flushLines();
    };
    output.failed = [](const std::string& path, const Reason& why) {
        const std::lock_guard lock(outputLock());
        writeLine(stderr, formatString(kTextCliReason,
                                       {printableText(path), printableText(why.message())}));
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
    return kExitDone;
}

}  // namespace

int serveUsageFailure(const Reason& why) {
    writeLine(stderr, why.message());
    writeLine(stderr, loadString(kTextServeTryHelp));
    return kExitRefused;
}

int serve(const Options& options) {
    std::optional<ListenAddress> address = parseListenAddress(options.listen.value_or(""));
    if (!address || (options.listen && options.listen->empty())) {
        return serveUsageFailure({ReasonText::kServeBadListen, {printableText(*options.listen)}});
    }
    std::optional<Authority> publicAddress;
    if (options.publicUrl) {
        publicAddress = parsePublicUrl(*options.publicUrl);
        if (!publicAddress) {
            return serveUsageFailure(
                {ReasonText::kServeBadUrl, {printableText(*options.publicUrl)}});
        }
    }
    if (options.paths.empty()) {
        return serveUsageFailure({ReasonText::kServeNoFolder, {}});
    }
    for (const std::string& path : options.paths) {
        if (path.empty()) {
            return serveUsageFailure({ReasonText::kCliEmptyPath, {}});
        }
    }
    LiveSuites suites(options.paths, suiteReports());
    if (suites.current()->size() == 0) {
        writeLine(stderr, loadString(kTextServeNoSuites));
        return kExitFailed;
    }
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A phone that goes away mid-download must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    suites.start();  // after the mask: the watching thread takes it
    HttpServer server(suites, serverOutput());
    if (publicAddress) {
        server.setPublicAddress(*publicAddress);
    }
    Reason why;
    if (!server.start(*address, why)) {
        writeLine(stderr, why.message());
        return kExitFailed;
    }
    {
        const std::lock_guard lock(outputLock());
        writeLine(stderr,
                  formatString(kTextServeListening, {std::to_string(suites.current()->size())}));
        if (address->isLoopback()) {
            tellHowToReach(*address);
        }
        for (const std::string& url : addressesToOpen(*address)) {
            printAddress(url, options.qr);
        }
        flushLines();
    }
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    const int status = finishServing(server, signals);
    suites.stop();
    return status;
}

}  // namespace tarnex::cli
