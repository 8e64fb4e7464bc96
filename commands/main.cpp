// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Stillframe: one camera's live picture, snapshots, and snapshots saved as JPEG files. This
// program answers the commands on QtCore alone; a run that asks for the window becomes the
// window's program.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Messages.h"
#include "app/WindowBus.h"
#include "commands/CameraCommands.h"
#include "commands/CommandLine.h"
#include "commands/ServeCommand.h"
#include "commands/FilmCommand.h"
#include "commands/PictureStamp.h"
#include "commands/WindowProgram.h"
#include "platform/gst/GstBackend.h"
#include "platform/qtcore/QtProfileStore.h"
#include "platform/toolkit/ConsoleToolkit.h"

namespace {

void InstallPlatform() {
    toolkit::InstallToolkit(std::make_shared<toolkit::ConsoleToolkit>());
    gstplatform::InstallGstBackend({.profiles = qtplatform::QtProfileStore::OfUser()});
}

// Whether a session bus may be there to ask: a cron job or a system service has none, and
// looking for one would only print the bus library's complaints.
bool SessionBusMayRun() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && QFile::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

// A snapshot command: through the running window when there is one, else from the camera
// itself with no window.
// A stamp is drawn by this process on the camera's own picture, so a stamped snapshot is not
// asked of the window.
int RunSnapCommand(const app::CommandLine& line, const commands::PictureStamp* stamp) {
    if (!line.everySeconds && line.camera.isEmpty() && !line.stampFormat && SessionBusMayRun()) {
        const QString file =
            line.file.isEmpty() ? QString() : QDir::current().absoluteFilePath(line.file);
        if (const std::optional<app::BusSnapshot> answer = app::WindowBusClient().Snap(file)) {
            if (!answer->written) {
                std::cerr << "stillframe: " << answer->pathOrReason.toStdString() << '\n';
                return app::kCommandFailed;
            }
            std::cout << answer->pathOrReason.toStdString() << std::endl;
            return app::kCommandDone;
        }
    }
    InstallPlatform();
    // main ends the process with std::_Exit as soon as the command is done.
    return app::SnapWithoutWindow(line, std::cout, std::cerr, app::AfterSnap::ProcessEnds, stamp);
}

// Serving: the running window shares its camera when there is one (so window and clients use
// one capture, and the window shows it is shared); else the camera is served with no window.
int RunServeCommand(const app::CommandLine& line) {
    const bool off = line.serveAddress == QLatin1String("off");
    if (line.camera.isEmpty() && SessionBusMayRun()) {
        const auto absolute = [](const QString& file) {
            return file.isEmpty() ? file : QDir::current().absoluteFilePath(file);
        };
        if (const std::optional<app::BusServing> answer = app::WindowBusClient().Serve(
                {line.serveAddress, absolute(line.servePasswordFile),
                 absolute(line.serveCertificateFile), absolute(line.serveKeyFile)})) {
            if (!answer->done) {
                std::cerr << "stillframe: " << answer->urlOrReason.toStdString() << '\n';
                return app::kCommandFailed;
            }
            std::cout << (off ? std::string("The window no longer shares its camera.")
                              : "The window shares its camera at " +
                                    answer->urlOrReason.toStdString() +
                                    " until stillframe --serve off or the window closes.")
                      << std::endl;
            return app::kCommandDone;
        }
    }
    if (off) {
        std::cerr << "stillframe: no Stillframe window is running; a server without one stops "
                     "with Ctrl+C\n";
        return app::kCommandFailed;
    }
    InstallPlatform();
    return app::ServeWithoutWindow(line, std::cout, std::cerr);
}

int RunCommand(const app::CommandLine& line, const commands::PictureStamp* stamp) {
    switch (line.action) {
        case app::CommandLine::Action::List:
            InstallPlatform();
            return app::PrintCameraList(std::cout);
        case app::CommandLine::Action::Snap:
            return RunSnapCommand(line, stamp);
        case app::CommandLine::Action::Serve:
            return RunServeCommand(line);
        case app::CommandLine::Action::Film:
            return commands::MakeFilm(line, std::cout, std::cerr);
        default:
            return app::kCommandDone;
    }
}

int BecomeWindow(char** argv) {
    const std::optional<std::filesystem::path> program = commands::WindowProgram();
    if (program) commands::BecomeWindow(*program, argv);
    std::cerr << "stillframe: the window's program "
              << (program ? program->string() + " could not start: " + std::strerror(errno)
                          : std::string("stillframe-window is not installed"))
              << '\n';
    return app::kCommandFailed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(toolkit::kApplicationTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(STILLFRAME_VERSION));
    // The line is parsed once, before anything starts: the window is another program, and
    // help, version and mistakes need nothing else.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const app::CommandLine line = app::ParseCommandLine(arguments);
    switch (line.action) {
        case app::CommandLine::Action::Window:
            return BecomeWindow(argv);
        case app::CommandLine::Action::Help:
        case app::CommandLine::Action::Version:
            std::cout << line.text.toStdString();
            return app::kCommandDone;
        case app::CommandLine::Action::Invalid:
            std::cerr << "stillframe: " << line.text.toStdString() << '\n'
                      << "Try 'stillframe --help' for more information.\n";
            return app::kCommandMisused;
        default:
            break;
    }

    // A command says what went wrong in one line of its own; the log's warnings stay out of
    // the way unless the user asks for them.
    if (!std::getenv("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules(QStringLiteral("stillframe.*=false"));
    }
    // A stamp needs Qt GUI's text stack: its module makes the application object (a
    // QGuiApplication with no display), so it is loaded first, and only for a stamp.
    std::unique_ptr<commands::PictureStamp> stamp;
    if (line.stampFormat) {
        std::string problem;
        stamp = commands::PictureStamp::Load(&argc, argv, problem);
        if (!stamp) {
            std::cerr << "stillframe: " << problem << '\n';
            return app::kCommandFailed;
        }
    }
    // Qt's own translations are for its dialogs and its parser's texts, which the commands
    // never show once the line is parsed: none is loaded.
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    const int status = RunCommand(line, stamp.get());
    // The camera is stopped and every file is written and closed by now; the rest of the
    // teardown is not worth a script's wait.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}
