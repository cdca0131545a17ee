#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/serve/ListenAddress.h"
#include "cli/serve/LiveSuites.h"
#include "cli/serve/RequestHost.h"
#include "cli/serve/ServedSuites.h"

struct MHD_Daemon;

namespace tarnex::cli {

// What the server tells while it runs, from any of its threads, one call at a time.
struct ServerOutput {
    // An install report: the line to print (see notifyLine).
    std::function<void(const std::string& line)> notified;
    // A warning about a suite (its path, the text), a descriptor beside it that a phone would
    // refuse, say.
    std::function<void(const std::string& path, const std::string& text)> warning;
    // A suite whose descriptor could not be made (its path, why).
    std::function<void(const std::string& path, const Reason& why)> failed;
};

// The served suites over HTTP, on libmicrohttpd's threads: a pool of a few threads, each
// waiting with epoll on its share of the connections, so that thousands of idle ones cost
// little. No client can hold the server: connections are bounded in number, and in number for
// each client address; a request must come whole within a deadline that a byte now and then
// does not extend; a connection is closed after a while without progress. Only GET and HEAD
// reach pages, descriptors, archives and icons, and only a small POST reaches an install
// report's address; a request for anything else gets a 4xx. Each
// request is answered from the table of suites in force when it came.
class HttpServer {
public:
    HttpServer(const LiveSuites& suites, ServerOutput output);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens at `address` and starts serving; false, with the reason in `why` (the address and
    // the system's or the loader's words), when it cannot. `address` gets the port the system
    // chose when it asked for any.
    bool start(ListenAddress& address, Reason& why);
    // Stops taking connections (a new one is refused) and closes those that wait for a
    // request; the responses on their way go on, each connection closed when its own ends.
    void finish();
    // How many responses are on their way.
    std::size_t answering() const;
    // Ends every connection and the server's threads.
    void stop();
    // The address phones reach the server at besides its own (--url), before it starts: a
    // request may name it in its Host, and descriptors' URLs then use it.
    void setPublicAddress(const Authority& address);

    // What the request handler reaches: the suites and the output.
    struct Context;

private:
    std::unique_ptr<Context> m_context;
    MHD_Daemon* m_daemon = nullptr;
    bool m_listening = false;  // the daemon still has its listening socket
    int m_quiesced = -1;       // the listening socket the daemon gave back, to close at the end
};

}  // namespace tarnex::cli
