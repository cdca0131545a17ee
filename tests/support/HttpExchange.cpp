#include "HttpExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tarnex::testing {
namespace {

// Only ASCII A-Z change; any other byte passes through as it is.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return lower;
}

// Also drops a trailing CR, so a line ending in a stray "\r" still gives a clean value.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// The name must already be lower case, since keys are stored lowercased. A missing header looks
// the same as an empty one.
std::string HttpResponse::header(const std::string& lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string{} : found->second;
}

HttpResponse parseHttpResponse(std::string_view raw) {
    // Each round reads one head. After "HTTP/1.1 100 Continue\r\n\r\n", the loop parses the
    // "HTTP/1.1 200 OK..." that follows it.
    while (true) {
        HttpResponse response;
        const auto headEnd = raw.find("\r\n\r\n");
        if (!raw.starts_with("HTTP/") || headEnd == std::string_view::npos) {
            return {};
        }
        const std::string_view head = raw.substr(0, headEnd);
        std::size_t at = head.find("\r\n");
        const std::string_view statusLine = head.substr(0, at);
        const auto space = statusLine.find(' ');
        // "HTTP/1.1 200" has its space at 8 and size 12 = 8 + 4, so it passes; the three
        // characters after the space are the code.
        if (space == std::string_view::npos || statusLine.size() < space + 4) {
            return {};
        }
        response.status = std::stoi(std::string(statusLine.substr(space + 1, 3)));
        // at marks each CRLF. The last header line has none and runs to the end of the head.
        while (at != std::string_view::npos && at < head.size()) {
            at += 2;
            const auto end = head.find("\r\n", at);
            const std::string_view line =
                head.substr(at, end == std::string_view::npos ? head.npos : end - at);
            // Lines without a colon are skipped; a repeated name keeps its last value.
            if (const auto colon = line.find(':'); colon != std::string_view::npos) {
                response.headers[lowerCase(trimmed(line.substr(0, colon)))] =
                    std::string(trimmed(line.substr(colon + 1)));
            }
            at = end;
        }
        // The body is everything after the blank line, with no Content-Length or chunked decoding.
        raw.remove_prefix(headEnd + 4);
        if (response.status >= 200) {
            response.body = std::string(raw);
            return response;
        }
    }
}

RawConnection::RawConnection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // m_fd stays -1 on failure, so send returns false and readUntilClosed returns nothing.
    if (m_fd >= 0 &&
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool RawConnection::send(std::string_view bytes) {
    while (m_fd >= 0 && !bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer give an error instead of a SIGPIPE that would end the
        // test.
        const ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return m_fd >= 0;
}

std::string RawConnection::readUntilClosed(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole read; once it passes, poll waits 0 ms and the loop stops.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string received;
    while (m_fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd = {m_fd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, left > 0 ? int(left) : 0);
        // A timeout or a poll error keeps whatever bytes have arrived; EINTR retries.
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            break;
        }
        if (ready < 0) {
            continue;
        }
        char block[65536];
        const ssize_t count = ::recv(m_fd, block, sizeof block, 0);
        if (count > 0) {
            received.append(block, std::size_t(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    return received;
}

HttpResponse exchange(int port, std::string_view request, int timeoutMs) {
    RawConnection connection(port);
    if (!connection.send(request)) {
        return {};
    }
    return parseHttpResponse(connection.readUntilClosed(timeoutMs));
}

}  // namespace tarnex::testing
