// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Stillframe's window: one camera's live picture, snapshots, and snapshots saved as JPEG files.
// `stillframe` (commands/main.cpp) parsed the command line and became this program for it.
#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Form1.h"
#include "app/Messages.h"
#include "app/Translations.h"
#include "app/WindowBus.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/PropertyPageDialogs.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtSaveFileDialog.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qtcore/QtProfileStore.h"

namespace {

void InstallPlatform() {
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    qtplatform::InstallQtSaveFileDialog();
    gstplatform::InstallGstBackend(
        {.profiles = qtplatform::QtProfileStore::OfUser(),
         .pageDialogs = std::make_shared<qtplatform::QtPropertyPageDialogs>(),
         .rendererWindows = qtplatform::MakeRendererWindow});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(toolkit::kApplicationTitle);
    application.setApplicationVersion(QStringLiteral(STILLFRAME_VERSION));
    // No display name: X11 window managers would add it to every dialog's title. Each window
    // has its own title instead; the desktop entry tells a Wayland shell which icon and group
    // the windows belong to.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(toolkit::kDesktopFileName));
    app::LoadQtTranslations(application);
    application.setWindowIcon(QIcon(QStringLiteral(":/app/stillframe.png")));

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
             },
         .serve =
             [&](const QStringList& request) {
                 if (!window) return app::BusServing{false, QStringLiteral("No window.")};
                 return window->ServeForCommand(request);
             }});
    if (bus.ClaimName() == app::WindowBusService::Claim::Taken) {
        if (app::WindowBusClient().Activate()) return EXIT_SUCCESS;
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
