// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/ServeCommand.h"

#include <QEventLoop>
#include <csignal>
#include <memory>
#include <mutex>
#include <ostream>

#include "commands/CameraCommands.h"
#include "commands/StopSignals.h"
#include "serve/FrameHub.h"
#include "serve/HttpServer.h"
#include "serve/ServeOptions.h"
#include "serve/ServedCamera.h"

namespace app {
namespace {

// The camera's name, the server's options: false with the reason on `err`.
bool PrepareOptions(const CommandLine& line, std::string& camera, serve::ServerOptions& options,
                    std::ostream& err) {
    camera = line.camera.toStdString();
    // A camera named on the command line wins; the settings are read only when none is given.
    if (camera.empty()) {
        std::string problem;
        const std::optional<std::string> remembered =
            RememberedCamera(SettingsFileForCommands(), problem);
        if (!remembered) {
            err << "stillframe: " << problem << "; name one with --camera (see --list)\n";
            return false;
        }
        camera = *remembered;
    }
    std::string problem;
    std::optional<serve::ServerOptions> prepared = serve::PrepareServerOptions(
        {line.serveAddress.toStdString(), line.servePasswordFile.toStdString(),
         line.serveCertificateFile.toStdString(), line.serveKeyFile.toStdString()},
        problem);
    // `options` is left untouched on failure, so the caller must not go on with it.
    if (!prepared) {
        err << "stillframe: " << problem << '\n';
        return false;
    }
    options = std::move(*prepared);
    return true;
}

}  // namespace

int ServeWithoutWindow(const CommandLine& line, std::ostream& out, std::ostream& err) {
    std::string camera;
    serve::ServerOptions options;
    if (!PrepareOptions(line, camera, options, err)) return kCommandFailed;
    // A client that goes mid-frame must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    // Shared by the camera and the server, so it lives until the last of them lets go.
    auto hub = std::make_shared<serve::FrameHub>(camera);
    serve::ServedCamera served(camera, hub);
    // Declared before the server, whose callback holds a reference to it, so it is destroyed after
    // the server. It keeps lines written from different threads from mixing.
    std::mutex errLock;
    serve::HttpServer server(hub, options, [&err, &errLock](const std::string& refused) {
        std::lock_guard lock(errLock);
        err << "stillframe: " << refused << std::endl;
    });
    std::string problem;
    // Each outcome has its own exit status, so a script can tell an address in use from refused
    // options and from other failures.
    switch (server.Start(problem)) {
        case serve::HttpServer::StartResult::Started:
            break;
        case serve::HttpServer::StartResult::AddressInUse:
            err << "stillframe: " << problem << '\n';
            return kServeAddressInUse;
        case serve::HttpServer::StartResult::Refused:
            err << "stillframe: " << problem << '\n';
            return kCommandMisused;
        case serve::HttpServer::StartResult::Failed:
            err << "stillframe: " << problem << '\n';
            return kCommandFailed;
    }
    const std::string url = server.Url();
    // "snapshot" and "stream" are put straight after the address, which therefore has to end in a
    // slash.
    out << "Serving \"" << camera << "\" at " << url << " (snapshot: " << url
        << "snapshot, stream: " << url << "stream); Ctrl+C stops" << std::endl;
    // Needed only when both hold: on loopback nothing leaves the machine, and with a certificate
    // the password is encrypted. The lock is taken because the server is already running and may
    // report a refusal at the same moment.
    if (!options.address.loopback && options.certificatePem.empty()) {
        std::lock_guard lock(errLock);
        err << "stillframe: without --serve-cert the password crosses the network unencrypted"
            << std::endl;
    }

    StopSignals stop;
    QEventLoop loop;
    if (stop.Notifier())
        QObject::connect(stop.Notifier(), &QSocketNotifier::activated, &loop, [&] { loop.quit(); });
    // The serving goes on beside this loop, which waits here for the stop signal.
    loop.exec();
    // The clients' threads end first (their waits return at once), then the camera.
    server.Stop();
    // On return the locals go in reverse order: the server, then the lock its callback uses, then
    // the camera.
    return kCommandDone;
}

}  // namespace app
