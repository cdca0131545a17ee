#include "cli/serve/RequestDeadlines.h"

#include <sys/socket.h>

#include <algorithm>
#include <limits>

namespace tarnex::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A connection's deadline while its response is on its way: none.
constexpr std::int64_t kAnswering = std::numeric_limits<std::int64_t>::max();
// The least time between two looks at the deadlines: thousands of connections opened one after
// another need not wake the thread thousands of times.
constexpr std::chrono::milliseconds kLeastSleep{250};

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// Ends the connection's both ways: its thread in the server reads the end at once and closes
// it. The socket stays open until then, so it cannot be another connection's meanwhile.
void shutDown(int socket) {
    ::shutdown(socket, SHUT_RDWR);
}

}  // namespace

struct RequestDeadlines::Connection {
    int socket = -1;
    std::atomic<std::int64_t> deadline = 0;  // milliseconds of the steady clock, or kAnswering
    bool shut = false;                       // guarded by m_lock
};

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds wait) : m_wait(wait) {}

RequestDeadlines::~RequestDeadlines() {
    stop();
    for (Connection* connection : m_connections) {
        delete connection;
    }
}

void RequestDeadlines::start() {
    m_thread = std::thread([this] { watch(); });
}

void RequestDeadlines::stop() {
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

RequestDeadlines::Connection* RequestDeadlines::opened(int socket) {
    auto* connection = new Connection;
    connection->socket = socket;
    connection->deadline = nowMs() + m_wait.count();
    {
        const std::lock_guard lock(m_lock);
        m_connections.insert(connection);
    }
    // Taken just before the server stopped taking connections: it gets no request in.
    if (m_finishing) {
        shutDown(socket);
    }
    return connection;
}

void RequestDeadlines::answering(Connection* connection) {
    if (connection) {
        connection->deadline = kAnswering;
    }
}

void RequestDeadlines::waiting(Connection* connection) {
    if (!connection) {
        return;
    }
    connection->deadline = nowMs() + m_wait.count();
    // Called on the connection's own thread, so its socket is still open.
    if (m_finishing) {
        shutDown(connection->socket);
    }
}

void RequestDeadlines::closed(Connection* connection) {
    if (!connection) {
        return;
    }
    {
        const std::lock_guard lock(m_lock);
        m_connections.erase(connection);
    }
    delete connection;
}

void RequestDeadlines::finish() {
    m_finishing = true;
    const std::lock_guard lock(m_lock);
    for (Connection* connection : m_connections) {
        if (connection->deadline != kAnswering && !connection->shut) {
            shutDown(connection->socket);
            connection->shut = true;
        }
    }
}

std::size_t RequestDeadlines::answeringCount() const {
    const std::lock_guard lock(m_lock);
    return std::size_t(
        std::count_if(m_connections.begin(), m_connections.end(),
                      [](const Connection* c) { return c->deadline == kAnswering; }));
}

void RequestDeadlines::watch() {
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        const std::int64_t now = nowMs();
        std::int64_t next = now + m_wait.count();
        for (Connection* connection : m_connections) {
            const std::int64_t deadline = connection->deadline;
            if (connection->shut || deadline == kAnswering) {
                continue;
            }
            if (deadline <= now) {
                shutDown(connection->socket);
                connection->shut = true;
            } else {
                next = std::min(next, deadline);
            }
        }
        const auto sleep = std::max(std::chrono::milliseconds(next - now), kLeastSleep);
        m_wake.wait_for(lock, sleep, [this] { return m_stopping; });
    }
}

}  // namespace tarnex::cli
