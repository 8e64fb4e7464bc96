// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The module's C entry points over the stamp painter.
#include "stamp/StampModule.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <QByteArray>
#include <memory>

#include "stamp/StampPainter.h"

namespace {

// The offscreen platform needs no display, so a stamp works from cron and in a service; its
// fonts come from fontconfig, as the desktop's do.
char kProgram[] = "stillframe";
char kPlatformOption[] = "-platform";
char kThemeOption[] = "-platformtheme";
char kOffscreen[] = "offscreen";

// Qt 6.4's QGuiApplication looks for a Wayland display's socket in the runtime folder before it
// reads its -platform argument, and QStandardPaths warns on stderr when XDG_RUNTIME_DIR is not
// set, as in cron or a system service, where the offscreen platform needs no such folder. That
// one warning is dropped while the application is made; every other message passes.
QtMessageHandler previousHandler = nullptr;

void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    previousHandler(type, context, message);
}

std::unique_ptr<QGuiApplication>& Application() {
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

int Fail(char* problem, std::size_t size, const char* why) {
    // Qt's copy, which always ends the text: the module then calls no libc string function
    // that the hardening checks expect in its fortified form.
    if (problem && size > 0) qstrncpy(problem, why, size);
    return 1;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int stillframe_stamp_interface(void) {
    return STILLFRAME_STAMP_INTERFACE;
}

__attribute__((visibility("default"))) int stillframe_stamp_start(int* argc, char** argv,
                                                                  char* problem,
                                                                  std::size_t problemSize) {
    if (QCoreApplication::instance())
        return Fail(problem, problemSize, "an application object exists already");
    // The application gets the program's name and the platform only: the rest of the line is
    // the commands' (parsed before), and Qt's window options on it (-platform, -style,
    // -platformpluginpath, ...) are the window's, never the stamp's. Qt reads its platform from
    // the arguments, which outrank QT_QPA_PLATFORM, and the offscreen platform's own theme, so
    // that a desktop's QT_QPA_PLATFORMTHEME (gtk3, kde, ...) loads no theme plugin and toolkit.
    // They are kept for the application's lifetime.
    static char* arguments[] = {*argc > 0 ? argv[0] : kProgram,
                                kPlatformOption,
                                kOffscreen,
                                kThemeOption,
                                kOffscreen,
                                nullptr};
    static int count = 5;
    previousHandler = qInstallMessageHandler(DropRuntimeFolderWarning);
    Application() = std::make_unique<QGuiApplication>(count, arguments);
    qInstallMessageHandler(previousHandler);
    return 0;
}

__attribute__((visibility("default"))) int stillframe_stamp_paint(
    const StillframeStampPixels* pixels, const char* utf8Text, char* problem,
    std::size_t problemSize) {
    if (!Application()) return Fail(problem, problemSize, "the stamp module was not started");
    if (!pixels || !pixels->firstRow || !utf8Text || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->stride == 0 || std::abs(pixels->stride) < std::ptrdiff_t(pixels->width) * 4)
        return Fail(problem, problemSize, "the picture cannot be stamped");
    const bool bottomUp = pixels->stride < 0;
    // The image is the picture's memory itself, rows in memory order, so nothing is copied.
    unsigned char* lowest =
        bottomUp ? pixels->firstRow + pixels->stride * std::ptrdiff_t(pixels->height - 1)
                 : pixels->firstRow;
    QImage image(lowest, pixels->width, pixels->height, std::abs(pixels->stride),
                 QImage::Format_RGB32);
    stamp::PaintStamp(image, bottomUp, QString::fromUtf8(utf8Text));
    return 0;
}

}  // extern "C"
