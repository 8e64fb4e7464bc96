// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/HttpServer.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/toolkit/UniqueFd.h"
#include "serve/HeaderDeadlines.h"
#include "serve/RefusalLog.h"
#include "serve/Responses.h"

namespace serve {

using Clock = std::chrono::steady_clock;

// Holds the state that libmicrohttpd's callbacks share: each gets a raw pointer to this struct as
// its context, so it must outlive the daemon. A connection passes Accept, gets its deadline record
// in ConnectionChanged, and each of its requests then goes through Answer to a queued response and
// ends in Completed, which starts the wait for the next request. These callbacks run on
// libmicrohttpd's threads, several at once, so what changes while serving is guarded by a lock,
// here or in its own class.
struct HttpServer::Internals {
    std::shared_ptr<FrameHub> hub;
    ServerOptions options;
    RefusalLog refusals;
    std::function<void(const std::string&)> log;
    // Set from Start to Stop only. The callbacks use it without a null check, so it has to exist
    // before the daemon starts and go after the daemon has stopped.
    std::unique_ptr<HeaderDeadlines> deadlines;
    // Null whenever nothing is being served; Stop relies on this to return early.
    MHD_Daemon* daemon = nullptr;
    std::string url;
    // Failed logins are answered one at a time, a second apart; a stop ends their wait, so it
    // never waits behind a queue of them.
    std::mutex failedLogins;
    std::condition_variable stopping;
    // Guarded by `failedLogins`, as is `lastFailedAnswer`.
    bool stopped = false;
    Clock::time_point lastFailedAnswer;

    // Members are initialized in the order of their declaration, so `refusals` copies `l` before
    // `log` moves from it. Declaring `log` above `refusals` would leave the refusal log with an
    // emptied function.
    Internals(std::shared_ptr<FrameHub> h, ServerOptions o,
              std::function<void(const std::string&)> l)
        : hub(std::move(h)), options(std::move(o)), refusals(l), log(std::move(l)) {}
};

namespace {

using Internals = HttpServer::Internals;

// A connection that waits this long for its turn to hear of a failed login is closed instead.
constexpr auto kLongestLoginQueue = std::chrono::seconds(30);

// Takes over the caller's reference to `response`: a queued response is kept alive by
// libmicrohttpd until it is sent, so ours is dropped whether queueing worked or not. A null
// response gives MHD_NO, which closes the connection, so callers can pass a builder's result
// unchecked.
MHD_Result Queue(MHD_Connection* connection, unsigned status, MHD_Response* response) {
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result QueueText(MHD_Connection* connection, unsigned status, const std::string& text) {
    return Queue(connection, status, TextResponse(text + "\n", "text/plain; charset=utf-8"));
}

// True when the request carries the right user and password; otherwise the 401 is queued (a
// wrong password's a second later, after the failed logins before it) and `result` set.
bool Authorized(Internals& server, MHD_Connection* connection, MHD_Result& result) {
    // Without credentials nothing is asked, since Accept has let in loopback clients only.
    if (!server.options.credentials) return true;
    char* password = nullptr;
    char* user = MHD_basic_auth_get_username_password(connection, &password);
    const Credentials& expected = *server.options.credentials;
    bool right = false;
    if (user) {
        // Both compared in full, whatever the first one says.
        const bool userRight = ConstantTimeEquals(user, expected.user);
        const bool passwordRight = ConstantTimeEquals(password ? password : "", expected.password);
        right = userRight && passwordRight;
    }
    // Tells a wrong login from a request that carried none. A browser's first request normally has
    // no credentials, so it is asked for them at once; only an actual attempt has to wait its
    // turn.
    const bool attempted = user != nullptr;
    if (password) {
        // Overwritten first, so the password does not linger in freed memory.
        std::memset(password, 0, std::strlen(password));
        MHD_free(password);
    }
    if (user) MHD_free(user);
    if (right) return true;
    if (attempted) {
        server.refusals.Note(Refusal::WrongCredentials,
                             "refused a request with a wrong user or password");
        std::unique_lock lock(server.failedLogins);
        // Each failure books the second after the last booked one. Three wrong logins at time 0
        // are answered at 1, 2 and 3 seconds; a 31st at that moment would be due at 31, over the
        // limit of 30, and is closed at once. After a quiet spell the earlier booking lies in the
        // past, so the wait is one second from now.
        const Clock::time_point answerAt =
            std::max(Clock::now(), server.lastFailedAnswer) + std::chrono::seconds(1);
        server.lastFailedAnswer = answerAt;
        // The wait releases the lock, so other failures can book their turns meanwhile. It gives
        // false when the turn has come and true when the server stops.
        if (answerAt - Clock::now() > kLongestLoginQueue ||
            server.stopping.wait_until(lock, answerAt, [&] { return server.stopped; })) {
            // Closed without an answer: too long a queue, or the server stops.
            result = MHD_NO;
            return false;
        }
    } else {
        server.refusals.Note(Refusal::NoCredentials, "asked a client for the user and password");
    }
    MHD_Response* response = TextResponse("A user and password are needed.\n", "text/plain");
    // This call sets the 401 status and the WWW-Authenticate header itself, so the answer does not
    // go through Queue and its reference is dropped here.
    result =
        response ? MHD_queue_basic_auth_fail_response(connection, "Stillframe", response) : MHD_NO;
    if (response) MHD_destroy_response(response);
    return false;
}

// The watch lasts for this call, so the camera runs while the settled frame is awaited. The
// response holds its own reference to the frame and needs no watch afterwards. Without a frame in
// time the client gets a 503 with the hub's reason.
MHD_Result Snapshot(Internals& server, MHD_Connection* connection) {
    FrameHub::Watch watch(server.hub);
    std::string problem;
    FramePtr frame = server.hub->SettledFrame(server.options.limits.snapshotWait, problem);
    if (!frame) return QueueText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, problem);
    return Queue(connection, MHD_HTTP_OK, JpegResponse(std::move(frame)));
}

MHD_Result Answer(void* context, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, std::size_t*, void** requestContext) {
    auto& server = *static_cast<Internals*>(context);
    // The first call of a request has its headers; the deadline for them is met.
    if (!*requestContext) {
        *requestContext = &server;
        // The record ConnectionChanged stored for this connection. Once it is marked, the time
        // spent on a login's wait, a snapshot or a long stream does not count against the header
        // limit.
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
            server.deadlines->HeadersCame(
                static_cast<HeaderDeadlines::Connection*>(info->socket_context));
    }
    const std::string_view verb(method);
    // Checked before the password, so another method gets its 405 without a login.
    if (verb != MHD_HTTP_METHOD_GET && verb != MHD_HTTP_METHOD_HEAD) {
        // The method is the client's own text, so only its first 32 characters reach the log.
        server.refusals.Note(Refusal::Method, "refused a request of method " +
                                                  std::string(verb.substr(0, 32)) +
                                                  " (only GET and HEAD are answered)");
        MHD_Response* response = TextResponse("Only GET and HEAD are answered.\n", "text/plain");
        if (response) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
        return Queue(connection, MHD_HTTP_METHOD_NOT_ALLOWED, response);
    }
    MHD_Result result = MHD_NO;
    if (!Authorized(server, connection, result)) return result;

    const std::string_view path(url);
    std::string_view action;
    // Both forms of a URL end in the same action: "/stream" and "/?action=stream" each give
    // "stream", and "/" without an action gives "page". Any other path leaves the action empty and
    // falls through to the 404.
    if (path == "/") {
        const char* value =
            MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "action");
        action = value ? value : "page";
    } else if (path == "/snapshot" || path == "/stream" || path == "/state") {
        action = path.substr(1);
    }
    if (action == "snapshot") return Snapshot(server, connection);
    if (action == "stream")
        return Queue(connection, MHD_HTTP_OK,
                     StreamResponse(server.hub, server.options.limits.streamKeepAlive,
                                    server.options.limits.streamPatience));
    if (action == "state")
        return Queue(connection, MHD_HTTP_OK,
                     TextResponse(StateJson(server.hub->Report()), "application/json"));
    if (action == "page")
        return Queue(
            connection, MHD_HTTP_OK,
            TextResponse(PageHtml(server.hub->Report().camera), "text/html; charset=utf-8"));
    server.refusals.Note(Refusal::NotFound, "answered 404 to a request for something not served (" +
                                                std::string(path.substr(0, 64)) + ")");
    return QueueText(connection, MHD_HTTP_NOT_FOUND,
                     "Not found. Served here: /snapshot, /stream, /state and /.");
}

// Runs at the end of a request however it ended. On a connection kept open, the header limit
// counts anew from here, so time between requests counts too.
void Completed(void* context, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
    auto& server = *static_cast<Internals*>(context);
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
        server.deadlines->ResponseDone(
            static_cast<HeaderDeadlines::Connection*>(info->socket_context));
}

// Ties a deadline record to the connection's life: made at its start, kept in the socket context
// where Answer and Completed find it, and deleted at its close. The record must be gone before the
// socket's number can be reused, or the watch could shut down a stranger's connection.
void ConnectionChanged(void* context, MHD_Connection* connection, void** socketContext,
                       MHD_ConnectionNotificationCode code) {
    auto& server = *static_cast<Internals*>(context);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        // With no descriptor known the record gets -1, which the watch skips.
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *socketContext = server.deadlines->Started(info ? info->connect_fd : -1);
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        server.deadlines->Closed(static_cast<HeaderDeadlines::Connection*>(*socketContext));
        *socketContext = nullptr;
    }
}

// Decides on the peer's address before any request is read. With credentials set everyone may
// connect, and Authorized decides for each request.
MHD_Result Accept(void* context, const sockaddr* address, socklen_t) {
    auto& server = *static_cast<Internals*>(context);
    if (server.options.credentials || IsLoopback(address)) return MHD_YES;
    server.refusals.Note(Refusal::NotLoopback,
                         "refused a connection from " + AddressForUrl(address) +
                             ": without a password only this computer's programs are served");
    return MHD_NO;
}

// libmicrohttpd's own complaints: the connection limit and oversized requests are refusals of
// ours; the rest (a client gone mid-frame, say) is no news for the terminal.
void LibraryLog(void* context, const char* format, va_list arguments) {
    auto& server = *static_cast<Internals*>(context);
    char line[512];
    // A message over 511 characters is cut but still ends in a zero, so the view below is well
    // formed. The causes are told apart by the library's wording alone.
    std::vsnprintf(line, sizeof line, format, arguments);
    const std::string_view text(line);
    if (text.find("connection limit") != std::string_view::npos ||
        text.find("limit reached") != std::string_view::npos)
        server.refusals.Note(
            Refusal::TooManyClients,
            "refused a connection: " + std::to_string(server.options.limits.maxClients) +
                " clients are connected already");
    else if (text.find("too large") != std::string_view::npos ||
             text.find("too long") != std::string_view::npos)
        server.refusals.Note(Refusal::RequestTooLarge,
                             "refused a request larger than " +
                                 std::to_string(server.options.limits.requestBytes) + " bytes");
}

}  // namespace

HttpServer::HttpServer(std::shared_ptr<FrameHub> hub, ServerOptions options,
                       std::function<void(const std::string& line)> log)
    : internals_(std::make_unique<Internals>(std::move(hub), std::move(options), std::move(log))) {}

HttpServer::~HttpServer() {
    Stop();
}

// Checks the address, makes the listening socket itself so that each failure has its own reason,
// then starts the deadlines and last the daemon, whose callbacks may run before this returns.
HttpServer::StartResult HttpServer::Start(std::string& problem) {
    Internals& server = *internals_;
    const ServeAddress& address = server.options.address;
    if (!address.loopback && !server.options.credentials) {
        problem = "refusing to serve on " +
                  AddressForUrl(reinterpret_cast<const sockaddr*>(&address.socket)) +
                  ": anyone on the network could see the camera; set a password with "
                  "--serve-password-file, or serve on a loopback address (127.0.0.1)";
        return StartResult::Refused;
    }
    const int family = address.socket.ss_family;
    toolkit::UniqueFd socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid()) {
        problem = std::string("no socket: ") + std::strerror(errno);
        return StartResult::Failed;
    }
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps an IPv6 socket to IPv6, so that serving on "::" does not take IPv4 connections as
    // well.
    if (family == AF_INET6) ::setsockopt(socket.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    const std::string where = AddressForUrl(reinterpret_cast<const sockaddr*>(&address.socket));
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address.socket), address.length) !=
        0) {
        // Saved at once, because building the text may change errno.
        const int error = errno;
        problem = where + (error == EADDRINUSE
                               ? " is in use by another program; choose another port"
                               : std::string(" cannot be served: ") + std::strerror(error));
        return error == EADDRINUSE ? StartResult::AddressInUse : StartResult::Failed;
    }
    if (::listen(socket.Get(), server.options.limits.maxClients) != 0) {
        problem = where + " cannot be served: " + std::strerror(errno);
        return StartResult::Failed;
    }
    // Asked back from the socket, so that for port 0 the URL names the port the system chose.
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const bool tls = !server.options.certificatePem.empty() && !server.options.keyPem.empty();
    server.url = std::string(tls ? "https://" : "http://") +
                 AddressForUrl(reinterpret_cast<const sockaddr*>(&bound)) + "/";

    server.deadlines =
        std::make_unique<HeaderDeadlines>(server.options.limits.headerTime, [&server] {
            server.refusals.Note(Refusal::SlowHeaders,
                                 "dropped a connection whose request took longer than " +
                                     std::to_string(server.options.limits.headerTime.count()) +
                                     " s to arrive");
        });
    // A thread per connection is what lets Answer and the stream reader block while they wait. The
    // error log flag is needed for LibraryLog to be called.
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD |
                     MHD_USE_POLL | MHD_USE_ERROR_LOG;
    if (tls) flags |= MHD_USE_TLS;
    // From here `socket` no longer closes the descriptor: the daemon takes it over, and the
    // failure path below closes it by hand.
    const int listening = socket.Release();
    // Without TLS the first item is already the end marker, so the list counts as empty. The
    // pointers lead into `options`, which lives as long as the daemon.
    MHD_OptionItem tlsOptions[] = {
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0,
         const_cast<char*>(server.options.keyPem.c_str())},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0,
         const_cast<char*>(server.options.certificatePem.c_str())},
        {MHD_OPTION_END, 0, nullptr},
    };
    // The options are variadic, so nothing converts them: the casts give each value the exact type
    // libmicrohttpd reads. The port is 0 because the listening socket is supplied.
    server.daemon = MHD_start_daemon(
        flags, 0, &Accept, &server, &Answer, &server, MHD_OPTION_LISTEN_SOCKET, listening,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(server.options.limits.maxClients),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(server.options.limits.idleTime.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, server.options.limits.requestBytes,
        MHD_OPTION_THREAD_STACK_SIZE, std::size_t(256 * 1024), MHD_OPTION_NOTIFY_COMPLETED,
        &Completed, &server, MHD_OPTION_NOTIFY_CONNECTION, &ConnectionChanged, &server,
        MHD_OPTION_EXTERNAL_LOGGER, &LibraryLog, &server, MHD_OPTION_ARRAY, tlsOptions,
        MHD_OPTION_END);
    if (!server.daemon) {
        ::close(listening);
        // Ends the watch's thread here, since Stop returns early while there is no daemon.
        server.deadlines.reset();
        problem = where + (tls ? " cannot be served: the TLS certificate or key was not accepted"
                               : " cannot be served");
        return StartResult::Failed;
    }
    return StartResult::Started;
}

std::string HttpServer::Url() const {
    return internals_->url;
}

// The order matters: first everything that blocks is woken, then the daemon joins its threads, and
// only then do the deadlines go, because closing connections still report to them. A second call
// does nothing.
void HttpServer::Stop() {
    Internals& server = *internals_;
    if (!server.daemon) return;
    // Streams waiting for a frame and failed logins waiting for their turn return at once, so
    // their threads can be joined.
    server.hub->Close();
    {
        // Set under the lock, so a login about to wait cannot miss both the flag and the
        // notification.
        std::lock_guard lock(server.failedLogins);
        server.stopped = true;
    }
    server.stopping.notify_all();
    MHD_stop_daemon(server.daemon);
    server.daemon = nullptr;
    server.deadlines.reset();
}

}  // namespace serve
