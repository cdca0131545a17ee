/*
 * Turns termination signals into a call on the event loop: the handler writes a byte to a global
 * pipe, and a socket notifier on its read end drains it and calls the close function.
 */
#include "app/SignalClose.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tarnex {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};

void onSignal(int) {
    // write may change errno, and the handler can interrupt code that is about to read it.
    const int saved = errno;
    const char byte = 1;
    // Full or not, the event loop learns of it: one byte waiting is enough.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

SignalClose::SignalClose(std::function<void()> close) : m_close(std::move(close)) {
    // Non-blocking so the handler never stalls on a full pipe; close-on-exec keeps the pipe out of
    // child processes.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the signals keep their default action
    }
    m_notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
        }
        m_close();
    });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

SignalClose::~SignalClose() {
    if (!m_notifier) {
        return;
    }
    // Default actions come back before the pipe closes, so no handler writes to a closed or reused
    // descriptor.
    for (const int signal : kSignals) {
        std::signal(signal, SIG_DFL);
    }
    m_notifier.reset();
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

}  // namespace tarnex
