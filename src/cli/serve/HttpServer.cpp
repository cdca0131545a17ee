#include "cli/serve/HttpServer.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/serve/ByteRange.h"
#include "cli/serve/DescriptorCache.h"
#include "cli/serve/DescriptorOnRequest.h"
#include "cli/serve/HttpLibrary.h"
#include "cli/serve/IndexPage.h"
#include "cli/serve/InstallNotify.h"
#include "cli/serve/RequestDeadlines.h"
#include "cli/serve/RequestHost.h"
#include "cli/serve/Routes.h"
#include "cli/serve/SuiteReading.h"
#include "cli/serve/Validators.h"
#include "core/files/UniqueFd.h"
#include "core/text/AsciiCase.h"
#include "core/text/PercentEncoding.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

// Seconds a connection may wait for a whole request, from its start or from the end of its
// last response. A phone sends a request of a few hundred bytes in well under a second even on
// GPRS; a browser that keeps its connection for a later click opens another.
constexpr int kRequestDeadlineSeconds = 10;

}  // namespace

struct HttpServer::Context {
    const LiveSuites& suites;
    ServerOutput output;
    std::mutex outputLock;                   // the output's calls come one at a time
    std::optional<Authority> publicAddress;  // what --url gives
    // A descriptor is made by this run, with its URLs: none is older than the run.
    std::time_t startedAt = 0;
    RequestDeadlines deadlines{std::chrono::seconds(kRequestDeadlineSeconds)};
    DescriptorCache descriptors{};
};

namespace {

using Context = HttpServer::Context;

// libmicrohttpd, which HttpServer::start loads before the server makes any call of it.
const HttpLibrary& http() {
    Reason unused;
    return *httpLibrary(unused);
}

// Bounds on what clients may hold: connections at once (shared among the threads; fewer when
// the system allows fewer open files), connections from one address, seconds a connection may
// go without progress, threads at most. Phones behind one carrier's or one school's NAT share
// an address, each with a connection or two, so the bound for an address is generous; it keeps
// one client from taking every connection.
constexpr unsigned kMostConnections = 8192;
constexpr unsigned kConnectionsPerAddress = 256;
constexpr unsigned kConnectionTimeoutSeconds = 30;
constexpr unsigned kMaxThreads = 8;
constexpr int kListenBacklog = 1024;
// Open files the program needs besides its connections: standard streams, libraries, the
// folders it watches, a margin.
constexpr rlim_t kOtherFiles = 64;

constexpr const char* kDescriptorType = "text/vnd.sun.j2me.app-descriptor";
constexpr const char* kArchiveType = "application/java-archive";

// An install report being received: its body so far.
struct Upload {
    std::string body;
    bool tooLarge = false;
};

// What a request other than an install report holds between libmicrohttpd's calls: only that
// its headers have been seen.
char kRequestSeen = 0;

// What RequestDeadlines knows of a connection.
RequestDeadlines::Connection* deadlineOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        http().getConnectionInfo(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<RequestDeadlines::Connection*>(info->socket_context) : nullptr;
}

// Every response goes out through here: from now the connection waits for its client to read,
// not for a request, and no deadline cuts it short.
MHD_Result queue(MHD_Connection* connection, unsigned status, MHD_Response* response) {
    if (!response) {
        return MHD_NO;
    }
    RequestDeadlines::answering(deadlineOf(connection));
    const MHD_Result queued = http().queueResponse(connection, status, response);
    http().destroyResponse(response);
    return queued;
}

MHD_Response* bufferResponse(std::string_view body, const char* type) {
    MHD_Response* response = http().createResponseFromBuffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response && type) {
        http().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    }
    return response;
}

MHD_Result sendText(MHD_Connection* connection, unsigned status, std::string_view text) {
    return queue(connection, status, bufferResponse(text, "text/plain; charset=utf-8"));
}

MHD_Result notAllowed(MHD_Connection* connection, const char* allowed) {
    MHD_Response* response = bufferResponse("Method Not Allowed\n", "text/plain; charset=utf-8");
    if (response) {
        http().addResponseHeader(response, MHD_HTTP_HEADER_ALLOW, allowed);
    }
    return queue(connection, MHD_HTTP_METHOD_NOT_ALLOWED, response);
}

const char* header(MHD_Connection* connection, const char* name) {
    return http().lookupConnectionValue(connection, MHD_HEADER_KIND, name);
}

MHD_Result countHost(void* count, MHD_ValueKind /*kind*/, const char* key, const char* /*value*/) {
    if (key && equalsIgnoringAsciiCase(key, MHD_HTTP_HEADER_HOST)) {
        ++*static_cast<int*>(count);
    }
    return MHD_YES;
}

// What the request's Host header makes of it (see requestOrigin); a request with two Host
// lines is malformed. The value is taken with its length, so that a NUL kept within it is
// refused; libmicrohttpd 0.9.75 ends a value at a NUL, and what precedes it must then name the
// server (no byte of it reaches a URL either way). A connection whose own address cannot be
// had names no address of the server.
RequestOrigin originOf(MHD_Connection* connection, const Context& context, const char* version) {
    int hosts = 0;
    http().getConnectionValues(connection, MHD_HEADER_KIND, &countHost, &hosts);
    if (hosts > 1) {
        return {RequestOrigin::Kind::kMalformed, {}};
    }
    std::optional<std::string_view> host;
    const char* value = nullptr;
    std::size_t length = 0;
    if (http().lookupConnectionValueN(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST,
                                      std::strlen(MHD_HTTP_HEADER_HOST), &value,
                                      &length) == MHD_YES &&
        value) {
        host = std::string_view(value, length);
    }
    const MHD_ConnectionInfo* info =
        http().getConnectionInfo(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    ListenAddress local;
    local.length = sizeof local.socket;
    if (!info || ::getsockname(info->connect_fd, reinterpret_cast<sockaddr*>(&local.socket),
                               &local.length) != 0) {
        return {RequestOrigin::Kind::kMisdirected, {}};
    }
    return requestOrigin(host, std::string_view(version ? version : "") == MHD_HTTP_VERSION_1_1,
                         reinterpret_cast<const sockaddr*>(&local.socket), context.publicAddress);
}

Conditions conditionsOf(MHD_Connection* connection) {
    Conditions conditions;
    conditions.ifMatch = header(connection, MHD_HTTP_HEADER_IF_MATCH);
    conditions.ifNoneMatch = header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    conditions.ifModifiedSince = header(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE);
    conditions.ifUnmodifiedSince = header(connection, MHD_HTTP_HEADER_IF_UNMODIFIED_SINCE);
    conditions.ifRange = header(connection, MHD_HTTP_HEADER_IF_RANGE);
    return conditions;
}

void addValidators(MHD_Response* response, const FileVersion& version) {
    if (response) {
        http().addResponseHeader(response, MHD_HTTP_HEADER_ETAG, version.etag.c_str());
        http().addResponseHeader(response, MHD_HTTP_HEADER_LAST_MODIFIED,
                                 httpDate(version.modified).c_str());
    }
}

// The answer to a request whose conditions stop it (see evaluateConditions); nothing when
// they let it go on.
std::optional<MHD_Result> answerConditions(MHD_Connection* connection, const Conditions& conditions,
                                           const FileVersion& version) {
    switch (evaluateConditions(conditions, version)) {
        case Precondition::kProceed:
            return std::nullopt;
        case Precondition::kFailed:
            return sendText(connection, MHD_HTTP_PRECONDITION_FAILED, "Precondition Failed\n");
        case Precondition::kNotModified:
            break;
    }
    MHD_Response* response = bufferResponse("", nullptr);
    addValidators(response, version);
    return queue(connection, MHD_HTTP_NOT_MODIFIED, response);
}

// XHTML Mobile Profile as WAP browsers ask for it; a desktop browser that does not ask gets
// the same page as HTML.
const char* pageType(MHD_Connection* connection) {
    const char* accept = header(connection, MHD_HTTP_HEADER_ACCEPT);
    const std::string_view accepted = accept ? accept : "";
    if (accepted.find("application/vnd.wap.xhtml+xml") != std::string_view::npos) {
        return "application/vnd.wap.xhtml+xml; charset=utf-8";
    }
    if (accepted.find("application/xhtml+xml") != std::string_view::npos) {
        return "application/xhtml+xml; charset=utf-8";
    }
    return "text/html; charset=utf-8";
}

MHD_Result sendIndex(MHD_Connection* connection, const ServedSuites& suites) {
    std::size_t page = 1;
    if (const char* asked =
            http().lookupConnectionValue(connection, MHD_GET_ARGUMENT_KIND, "page")) {
        const std::string_view text = asked;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
        if (error != std::errc{} || end != text.data() + text.size()) {
            page = 0;
        }
    }
    const std::optional<std::string> html = indexPage(suites, page);
    if (!html) {
        return sendText(connection, MHD_HTTP_NOT_FOUND, "Not Found\n");
    }
    MHD_Response* response = bufferResponse(*html, pageType(connection));
    if (response) {
        http().addResponseHeader(response, MHD_HTTP_HEADER_VARY, "Accept");
        http().addResponseHeader(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    }
    return queue(connection, MHD_HTTP_OK, response);
}

MHD_Result sendDescriptor(MHD_Connection* connection, Context& context, const ServedSuites& suites,
                          std::size_t suite, const std::string& base) {
    const ServedDescriptor descriptor = context.descriptors.descriptor(
        suites, suite, base + archivePath(suites.number(suite), suites[suite]),
        base + notifyPath(suites.number(suite)));
    if (!descriptor.warning.empty() || descriptor.bytes.empty()) {
        const std::lock_guard lock(context.outputLock);
        if (!descriptor.warning.empty()) {
            context.output.warning(suites.path(suite), descriptor.warning);
        }
        if (descriptor.bytes.empty()) {
            context.output.failed(suites.path(suite), descriptor.why);
        }
    }
    if (descriptor.bytes.empty()) {
        return sendText(connection, MHD_HTTP_NOT_FOUND, descriptor.why.message() + "\n");
    }
    const FileVersion version =
        versionOfBytes(descriptor.bytes, std::max(descriptor.modified, context.startedAt));
    if (const std::optional<MHD_Result> stopped =
            answerConditions(connection, conditionsOf(connection), version)) {
        return *stopped;
    }
    MHD_Response* response = bufferResponse(descriptor.bytes, kDescriptorType);
    addValidators(response, version);
    return queue(connection, MHD_HTTP_OK, response);
}

MHD_Result sendArchive(MHD_Connection* connection, const ServedSuites& suites, std::size_t suite) {
    std::uint64_t size = 0;
    Reason why;
    UniqueFd file = suites.openInside(suites.path(suite), size, why);
    // The validators are those of the file opened, whose bytes are sent, whatever has been
    // put in its place since.
    const std::optional<FileVersion> version = file ? versionOfOpen(file.get()) : std::nullopt;
    if (!version) {
        return sendText(connection, MHD_HTTP_NOT_FOUND, "Not Found\n");
    }
    const Conditions conditions = conditionsOf(connection);
    if (const std::optional<MHD_Result> stopped =
            answerConditions(connection, conditions, *version)) {
        return *stopped;
    }
    // A range is sent only of the version the client has: a resumed download of a file that
    // has changed since gets the whole new file.
    const ByteRange range = byteRangeOf(rangeStillApplies(conditions, *version)
                                            ? header(connection, MHD_HTTP_HEADER_RANGE)
                                            : nullptr,
                                        size);
    if (range.kind == ByteRange::Kind::kUnsatisfiable) {
        MHD_Response* response = bufferResponse("", nullptr);
        if (response) {
            http().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_RANGE,
                                     ("bytes */" + std::to_string(size)).c_str());
        }
        return queue(connection, MHD_HTTP_RANGE_NOT_SATISFIABLE, response);
    }
    // The response owns the file from here on and closes it when it is done.
    MHD_Response* response =
        http().createResponseFromFdAtOffset64(range.length, file.get(), range.first);
    if (!response) {
        return MHD_NO;
    }
    file.release();
    http().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, kArchiveType);
    http().addResponseHeader(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    addValidators(response, *version);
    if (range.kind == ByteRange::Kind::kPart) {
        const std::string contentRange = "bytes " + std::to_string(range.first) + "-" +
                                         std::to_string(range.first + range.length - 1) + "/" +
                                         std::to_string(size);
        http().addResponseHeader(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.c_str());
        return queue(connection, MHD_HTTP_PARTIAL_CONTENT, response);
    }
    return queue(connection, MHD_HTTP_OK, response);
}

MHD_Result sendIcon(MHD_Connection* connection, const ServedSuites& suites, std::size_t suite) {
    const std::optional<std::string> icon = readSuiteIcon(suites, suite);
    if (!icon) {
        return sendText(connection, MHD_HTTP_NOT_FOUND, "Not Found\n");
    }
    return queue(connection, MHD_HTTP_OK, bufferResponse(*icon, "image/png"));
}

// An install report, once its whole body has come: printed, and answered as MIDP asks.
MHD_Result finishNotify(MHD_Connection* connection, Context& context, const ServedSuites& suites,
                        std::size_t suite, const Upload& upload) {
    if (upload.tooLarge) {
        return sendText(connection, MHD_HTTP_CONTENT_TOO_LARGE, "Content Too Large\n");
    }
    const std::optional<std::string> status = installStatus(upload.body);
    if (!status) {
        return sendText(connection, MHD_HTTP_BAD_REQUEST, "Bad Request\n");
    }
    const char* agent = header(connection, MHD_HTTP_HEADER_USER_AGENT);
    {
        const std::lock_guard lock(context.outputLock);
        context.output.notified(notifyLine(*status, suites.path(suite), agent ? agent : ""));
    }
    return queue(connection, MHD_HTTP_OK, bufferResponse("", nullptr));
}

// A POST to an install report's address: the body is gathered, up to its bound, over the
// calls libmicrohttpd makes while it comes in.
MHD_Result receiveNotify(MHD_Connection* connection, Context& context, const ServedSuites& suites,
                         std::size_t suite, const char* data, std::size_t* size, void** state) {
    if (!*state) {
        // A body announced as too large is refused before it is read.
        const char* length = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
        std::uint64_t announced = 0;
        if (length) {
            const std::string_view text = length;
            std::from_chars(text.data(), text.data() + text.size(), announced);
        }
        if (announced > kMaxNotifyBytes) {
            return sendText(connection, MHD_HTTP_CONTENT_TOO_LARGE, "Content Too Large\n");
        }
        *state = new Upload;
        return MHD_YES;
    }
    auto* upload = static_cast<Upload*>(*state);
    if (*size > 0) {
        if (upload->body.size() + *size > kMaxNotifyBytes) {
            upload->tooLarge = true;
        } else {
            upload->body.append(data, *size);
        }
        *size = 0;
        return MHD_YES;
    }
    return finishNotify(connection, context, suites, suite, *upload);
}

MHD_Result handleRequest(void* closure, MHD_Connection* connection, const char* url,
                         const char* method, const char* version, const char* data,
                         std::size_t* size, void** state) {
    auto& context = *static_cast<Context*>(closure);
    const std::string_view verb = method;
    const RequestOrigin origin = originOf(connection, context, version);
    if (origin.kind == RequestOrigin::Kind::kMalformed) {
        return sendText(connection, MHD_HTTP_BAD_REQUEST, "Bad Request\n");
    }
    if (origin.kind == RequestOrigin::Kind::kMisdirected) {
        return sendText(connection, MHD_HTTP_MISDIRECTED_REQUEST, "Misdirected Request\n");
    }
    // The table in force now, for the whole of this call.
    const std::shared_ptr<const ServedSuites> suites = context.suites.current();
    const Route route = routeOf(url, *suites);
    const bool reading = verb == MHD_HTTP_METHOD_GET || verb == MHD_HTTP_METHOD_HEAD;
    // What is not there is not there, whatever is asked of it: a report for no suite too.
    if (route.kind == Route::Kind::kNothing && !reading) {
        return sendText(connection, MHD_HTTP_NOT_FOUND, "Not Found\n");
    }
    if (route.kind == Route::Kind::kNotify) {
        return verb == MHD_HTTP_METHOD_POST
                   ? receiveNotify(connection, context, *suites, route.suite, data, size, state)
                   : notAllowed(connection, MHD_HTTP_METHOD_POST);
    }
    if (!reading) {
        return notAllowed(connection, "GET, HEAD");
    }
    // Answered once the whole request has come: a connection answered before that cannot be
    // kept open for the client's next request.
    if (!*state) {
        *state = &kRequestSeen;
        return MHD_YES;
    }
    switch (route.kind) {
        case Route::Kind::kIndex:
            return sendIndex(connection, *suites);
        case Route::Kind::kDescriptor:
            return sendDescriptor(connection, context, *suites, route.suite, origin.baseUrl);
        case Route::Kind::kArchive:
            return sendArchive(connection, *suites, route.suite);
        case Route::Kind::kIcon:
            return sendIcon(connection, *suites, route.suite);
        case Route::Kind::kNotify:
        case Route::Kind::kNothing:
            break;
    }
    return sendText(connection, MHD_HTTP_NOT_FOUND, "Not Found\n");
}

void requestEnded(void* closure, MHD_Connection* connection, void** state,
                  MHD_RequestTerminationCode /*why*/) {
    if (*state != &kRequestSeen) {
        delete static_cast<Upload*>(*state);
    }
    *state = nullptr;
    static_cast<Context*>(closure)->deadlines.waiting(deadlineOf(connection));
}

// A connection's start and end, on the thread that serves it: it gets a deadline for its first
// request, and leaves the deadlines before its socket is closed.
void connectionEvent(void* closure, MHD_Connection* connection, void** socketContext,
                     MHD_ConnectionNotificationCode event) {
    RequestDeadlines& deadlines = static_cast<Context*>(closure)->deadlines;
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            http().getConnectionInfo(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *socketContext = info ? deadlines.opened(info->connect_fd) : nullptr;
    } else if (event == MHD_CONNECTION_NOTIFY_CLOSED) {
        deadlines.closed(static_cast<RequestDeadlines::Connection*>(*socketContext));
        *socketContext = nullptr;
    }
}

// Decodes a request's path (and its arguments) in place: every "%XX" but "%00", which stays as
// it is written. A NUL would end the path where the handler reads it, and "/s/0/game.jar%00.txt"
// would reach the archive under a name that is not its own.
std::size_t unescape(void* /*closure*/, MHD_Connection* /*connection*/, char* text) {
    // Decoding never lengthens the text, so it fits where it was.
    const std::string decoded = percentDecode(text, EncodedNul::kKept);
    std::memcpy(text, decoded.c_str(), decoded.size() + 1);
    return decoded.size();
}

// A listening socket at the address; the system's error number when there is none.
UniqueFd listenAt(ListenAddress& address, int& error) {
    UniqueFd socket(
        ::socket(address.socket.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int on = 1;
    if (!socket || ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.socket), address.length) !=
            0 ||
        ::listen(socket.get(), kListenBacklog) != 0) {
        error = errno;
        return UniqueFd{};
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        address.socket = bound;
        address.length = length;
    }
    return socket;
}

// How many connections the server takes at once: as many as the open files allow, each
// connection counted with the archive it may be sending, up to kMostConnections. The soft limit
// on open files is first raised to the hard one.
unsigned connectionLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return 512;
    }
    if (files.rlim_cur != files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = raised.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            files = raised;
        }
    }
    if (files.rlim_cur == RLIM_INFINITY) {
        return kMostConnections;
    }
    const rlim_t spare = files.rlim_cur > kOtherFiles * 2 ? files.rlim_cur - kOtherFiles : 64;
    return unsigned(std::min<rlim_t>(spare / 2, kMostConnections));
}

}  // namespace

HttpServer::HttpServer(const LiveSuites& suites, ServerOutput output)
    : m_context(new Context{suites, std::move(output), {}, {}, std::time(nullptr)}) {}

void HttpServer::setPublicAddress(const Authority& address) {
    m_context->publicAddress = address;
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(ListenAddress& address, Reason& why) {
    const std::string asked = address.host();
    Reason loading;
    if (!httpLibrary(loading)) {
        return fail(&why, ReasonText::kServeCannotListen, asked, loading.message());
    }
    int error = 0;
    UniqueFd socket = listenAt(address, error);
    if (!socket) {
        return fail(&why, ReasonText::kServeCannotListen, asked, systemErrorText(error));
    }
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kMaxThreads);
    const unsigned connections = connectionLimit();
    // epoll, which waits on thousands of connections as cheaply as on a few; the channel
    // between threads lets finish() take the listening socket back.
    const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC |
                           (address.isIpv6() ? unsigned(MHD_USE_IPv6) : 0u);
    Context* context = m_context.get();
    m_daemon = http().startDaemon(
        flags, address.port(), nullptr, nullptr, &handleRequest, context, MHD_OPTION_LISTEN_SOCKET,
        socket.get(), MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT,
        connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        std::min(kConnectionsPerAddress, connections), MHD_OPTION_CONNECTION_TIMEOUT,
        kConnectionTimeoutSeconds, MHD_OPTION_NOTIFY_COMPLETED, &requestEnded, context,
        MHD_OPTION_NOTIFY_CONNECTION, &connectionEvent, context, MHD_OPTION_UNESCAPE_CALLBACK,
        &unescape, nullptr, MHD_OPTION_END);
    if (!m_daemon) {
        error = errno != 0 ? errno : EINVAL;
        return fail(&why, ReasonText::kServeCannotListen, asked, systemErrorText(error));
    }
    socket.release();  // the server closes it when it stops
    m_listening = true;
    context->deadlines.start();
    return true;
}

void HttpServer::finish() {
    if (!m_daemon || !m_listening) {
        return;
    }
    m_listening = false;
    // The socket is ours again. Shut down, it stops listening: a new connection is refused
    // instead of waiting in its queue for a server that no longer takes it. It is closed only
    // once the server's threads have ended, as one of them may still hold it.
    m_quiesced = http().quiesceDaemon(m_daemon);
    if (m_quiesced != MHD_INVALID_SOCKET) {
        ::shutdown(m_quiesced, SHUT_RDWR);
    }
    m_context->deadlines.finish();
}

std::size_t HttpServer::answering() const {
    return m_context->deadlines.answeringCount();
}

void HttpServer::stop() {
    m_context->deadlines.stop();
    if (m_daemon) {
        http().stopDaemon(m_daemon);
        m_daemon = nullptr;
    }
    if (m_quiesced >= 0) {
        ::close(m_quiesced);
        m_quiesced = -1;
    }
}

}  // namespace tarnex::cli
