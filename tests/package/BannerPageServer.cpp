// A stand-in for the remote banner host, for the package check: serves /fwad/cn/ad.htm, a page
// that names itself as the banner's own, which asks for /seen.css while it loads. Listens on
// 127.0.0.1 at a free port, prints "port N" and then the path of every request, one a line, as
// it comes, so that the check sees the page load. Runs until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const std::string kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<title>HALVERTON_AD_HTML package check</title>"
    "<link rel=\"stylesheet\" href=\"/seen.css\"></head><body>banner</body></html>";

std::string answer(const std::string& path) {
    std::string status = "200 OK";
    std::string type = "text/html; charset=utf-8";
    std::string body = kPage;
    if (path == "/seen.css") {
        type = "text/css";
        body = "body { margin: 0; }";
    } else if (path != "/fwad/cn/ad.htm") {
        status = "404 Not Found";
        body = "not here";
    }
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

void serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        request.append(buffer, std::size_t(got));
    }
    // "GET /path HTTP/1.1"
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    const std::string reply = answer(path);
    for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t wrote = ::write(client, reply.data() + sent, reply.size() - sent);
        if (wrote <= 0) {
            return;
        }
        sent += std::size_t(wrote);
    }
}

}  // namespace

int main() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("banner page server");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            serve(client);
            ::close(client);
        }
    }
}
