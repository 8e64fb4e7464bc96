// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The HTTP server of a served camera, on GNU libmicrohttpd: one thread per connection (a stream
// client's thread waits for the hub's next frame; nothing waits on the Qt event loop), at most
// `maxClients` connections, requests limited in size and in the time their headers may take,
// GET and HEAD only, HTTP Basic when credentials are set, TLS when a certificate is. The URLs:
//   /snapshot, /?action=snapshot   a settled JPEG of the newest frame
//   /stream, /?action=stream       multipart/x-mixed-replace JPEG parts, each with its length
//   /state                         JSON: camera, size, frame rate, clients
//   /                              a page showing the stream
// Anything else is 404; no file is ever read from disk. Refusals are logged once per cause.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "serve/Credentials.h"
#include "serve/FrameHub.h"
#include "serve/ServeAddress.h"

namespace serve {

struct ServerLimits {
    // Enough for a house full of consumers (a printer server, a home automation, browsers);
    // each connection has a thread of its own.
    int maxClients = 64;
    // From a connection's start (or its previous response) to the end of its request's headers.
    std::chrono::seconds headerTime{5};
    // A connection that sends or takes nothing this long is closed.
    std::chrono::seconds idleTime{10};
    // Request line and headers together.
    std::size_t requestBytes = 16 * 1024;
    // A snapshot waits this long at most for the camera's start and its settled picture.
    std::chrono::milliseconds snapshotWait{8000};
    // A stream repeats its last frame this often while the camera sends none, so the connection
    // stays alive while a camera is unplugged; after `streamPatience` without a new frame the
    // stream ends.
    std::chrono::milliseconds streamKeepAlive{2000};
    std::chrono::milliseconds streamPatience{60000};
};

struct ServerOptions {
    ServeAddress address;
    std::optional<Credentials> credentials;  // none: loopback addresses only
    std::string certificatePem, keyPem;      // both set: TLS
    ServerLimits limits;
};

class HttpServer {
public:
    // `log` gets the lines worth a terminal (refusals, once per cause), from any thread.
    HttpServer(std::shared_ptr<FrameHub> hub, ServerOptions options,
               std::function<void(const std::string& line)> log);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    enum class StartResult { Started, AddressInUse, Refused, Failed };
    // Binds the address and starts serving; otherwise `problem` says why, in one line.
    StartResult Start(std::string& problem);
    // The server's own address: "http://127.0.0.1:8080/".
    std::string Url() const;
    // Ends every connection (streams end, waits return) and joins the server's threads.
    void Stop();

    struct Internals;

private:
    std::unique_ptr<Internals> internals_;
};

}  // namespace serve
