#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tarnex {

// While it lives, SIGTERM, SIGINT and SIGHUP call `close` on the UI thread instead of ending the
// process at once, so that a pass stops cleanly and shutdown still saves what it saves. The
// handler only writes a byte into a pipe; the event loop reads it and calls `close`.
class SignalClose {
public:
    explicit SignalClose(std::function<void()> close);
    ~SignalClose();
    SignalClose(const SignalClose&) = delete;
    SignalClose& operator=(const SignalClose&) = delete;

private:
    std::function<void()> m_close;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace tarnex
