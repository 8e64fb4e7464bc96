// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Stillframe: one camera's live picture, snapshots, and snapshots saved as JPEG files.
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "app/CommandLine.h"
#include "app/CommandSnapshots.h"
#include "app/Form1.h"
#include "app/Messages.h"
#include "app/Translations.h"
#include "app/WindowBus.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/PropertyPageDialogs.h"
#include "platform/qt/QtProfileStore.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtSaveFileDialog.h"
#include "platform/qt/QtToolkit.h"

namespace {

// True when the arguments ask for a command that shows no window (a snapshot, the camera list,
// help), or for something the command line refuses: such a run needs no display, so it runs on
// Qt's offscreen platform unless the user chose one. Looked at before Qt starts, since the
// platform is chosen then; Qt's own options start with one dash.
bool AsksForCommand(int argc, char** argv) {
    // Qt's own options that take a value.
    static const std::set<std::string> kQtOptionsWithValue = {
        "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
        "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
        "-display",     "-geometry",           "-title",         "-name",   "-visual"};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "-v" || argument.rfind("--", 0) == 0) return true;
        if (argument.rfind('-', 0) != 0) return true;  // a file name, or a stray word
        if (kQtOptionsWithValue.count(argument)) ++i;
    }
    return false;
}

void InstallPlatform() {
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    qtplatform::InstallQtSaveFileDialog();
    gstplatform::InstallGstBackend(
        {.profiles = qtplatform::QtProfileStore::OfUser(),
         .pageDialogs = std::make_shared<qtplatform::QtPropertyPageDialogs>(),
         .rendererWindows = qtplatform::MakeRendererWindow});
}

// A snapshot command: through the running window when there is one, else from the camera
// itself with no window.
int RunSnapCommand(const app::CommandLine& line) {
    if (!line.everySeconds && line.camera.isEmpty()) {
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
    return app::SnapWithoutWindow(line, std::cout, std::cerr);
}

int RunCommand(const app::CommandLine& line) {
    switch (line.action) {
        case app::CommandLine::Action::Help:
        case app::CommandLine::Action::Version:
            std::cout << line.text.toStdString();
            return app::kCommandDone;
        case app::CommandLine::Action::Invalid:
            std::cerr << "stillframe: " << line.text.toStdString() << '\n'
                      << "Try 'stillframe --help' for more information.\n";
            return app::kCommandMisused;
        case app::CommandLine::Action::List:
            InstallPlatform();
            return app::ListCameras(std::cout);
        case app::CommandLine::Action::Snap:
            return RunSnapCommand(line);
        case app::CommandLine::Action::Window:
            break;
    }
    return app::kCommandDone;
}

}  // namespace

int main(int argc, char** argv) {
    const bool command = AsksForCommand(argc, argv);
    if (command && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A command says what went wrong in one line of its own; the log's warnings stay out of
    // the way unless the user asks for them.
    if (command && !std::getenv("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules(QStringLiteral("stillframe.*=false"));
    }
    QApplication application(argc, argv);
    application.setApplicationName(toolkit::kApplicationTitle);
    application.setApplicationVersion(QStringLiteral(STILLFRAME_VERSION));
    // No display name: X11 window managers would add it to every dialog's title. Each window
    // has its own title instead; the desktop entry tells a Wayland shell which icon and group
    // the windows belong to.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(toolkit::kDesktopFileName));
    app::LoadQtTranslations(application);
    application.setWindowIcon(QIcon(QStringLiteral(":/app/stillframe.png")));

    const app::CommandLine line = app::ParseCommandLine(application.arguments());
    if (line.action != app::CommandLine::Action::Window) {
        const int status = RunCommand(line);
        // The camera is stopped and every file is written and closed by now. Qt's own teardown
        // would start the font system only to close it again, a quarter of a second that a
        // script calling the command waits for.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(status);
    }

    // One window per session: a second start brings the first to the front, since a second
    // window would only fight it for the camera.
    Form1* window = nullptr;
    app::WindowBusService bus(
        {.activate =
             [&] {
                 if (window) window->BringToFront();
             },
         .snap =
             [&](const QString& file) {
                 if (!window) return app::BusSnapshot{false, QStringLiteral("No window.")};
                 return window->SnapForCommand(file);
             }});
    if (bus.ClaimName() == app::WindowBusService::Claim::Taken) {
        if (app::WindowBusClient().Activate()) return app::kCommandDone;
        // The other window did not answer: it is stuck or just went away; this one starts.
    }

    InstallPlatform();
    // A missing GStreamer plugin is named with its package; the program goes on, since a camera
    // that needs no missing part may still work.
    const std::vector<std::string> missing = gstplatform::MissingElements();
    if (!missing.empty()) {
        std::string list;
        for (const auto& element : missing) list += (list.empty() ? "" : "\r\n") + element;
        toolkit::CurrentToolkit().MessageBox(app::messages::MissingElements(list),
                                             toolkit::MessageIcon::None);
    }

    Form1 form;
    window = &form;
    form.Load();
    form.show();
    const int status = application.exec();
    window = nullptr;
    return status;
}
