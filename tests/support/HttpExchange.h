#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tarnex::testing {

// An HTTP response as it came: the status code, the headers (names in lower case; a header
// given twice keeps the last) and the body's bytes.
struct HttpResponse {
    int status = 0;  // 0: no response could be read
    std::map<std::string, std::string> headers;
    std::string body;

    // The header's value, or an empty text.
    std::string header(const std::string& lowerCaseName) const;
};

// Parses a response as a client reads it off the wire (or as curl -i prints it): the status
// line, the headers, then the body. Interim responses (100 Continue) before it are passed over.
HttpResponse parseHttpResponse(std::string_view raw);

// A TCP connection to a port of 127.0.0.1 on which a test writes requests byte for byte, well
// formed or not, and reads what comes back, each wait bounded.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }
    // Writes all the bytes; false when they could not be written.
    bool send(std::string_view bytes);
    // Reads until the server closes the connection or `timeoutMs` milliseconds pass.
    std::string readUntilClosed(int timeoutMs);

private:
    int m_fd = -1;
};

// Sends one request on a connection of its own and reads the response up to the server's close
// (a request of HTTP/1.0, or one that says "Connection: close", gets one), for at most
// `timeoutMs` milliseconds.
HttpResponse exchange(int port, std::string_view request, int timeoutMs = 10000);

}  // namespace tarnex::testing
