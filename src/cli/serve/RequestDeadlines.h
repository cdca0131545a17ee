#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace tarnex::cli {

// The server's open connections and, for each that waits for a request, the time by which the
// whole request must have come. A client that sends a byte now and then keeps a connection
// from timing out for want of progress, but not past this deadline: a thread of its own shuts
// down every connection that is still without a request when its time is up. A connection
// whose response is on its way has no deadline; when the response ends, the wait for the next
// request starts afresh.
//
// The server's threads tell of each connection; the calls about one connection come from one
// thread, in order: opened, then any number of answering and waiting, then closed, which comes
// before the connection's socket is closed.
class RequestDeadlines {
public:
    struct Connection;

    explicit RequestDeadlines(std::chrono::milliseconds wait);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // Starts the thread that shuts connections whose time is up.
    void start();
    // Ends that thread; the connections stay as they are.
    void stop();

    // A connection just accepted on `socket`, waiting for its first request.
    Connection* opened(int socket);
    // Its request has come and its response is queued: it may take as long as the client
    // needs to read it.
    static void answering(Connection* connection);
    // Its response has ended and it waits for the next request. While the server finishes,
    // the connection is shut down instead.
    void waiting(Connection* connection);
    // It is being closed.
    void closed(Connection* connection);

    // From now on no connection waits for a request: those that wait are shut down at once and
    // the others once their response has ended.
    void finish();
    // How many connections have a response on its way.
    std::size_t answeringCount() const;

private:
    void watch();

    const std::chrono::milliseconds m_wait;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::unordered_set<Connection*> m_connections;  // guarded by m_lock
    std::atomic<bool> m_finishing = false;
    bool m_stopping = false;  // guarded by m_lock
    std::thread m_thread;
};

}  // namespace tarnex::cli
