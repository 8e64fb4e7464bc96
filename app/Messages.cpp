// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Messages.h"

#include <string_view>

#include "camera/CameraHolders.h"
#include "preview/DSPreview.h"

namespace app::messages {

namespace {

constexpr const char* kBreak = "\r\n\r\n";

using QuartzTypeLib::FailureCause;

// A busy camera's line, and the programs found holding it on a last line of their own.
std::string WithHolders(std::string line, const std::vector<camera::CameraHolder>& holders) {
    const std::string named = camera::InUseByLine(holders);
    return named.empty() ? line : line + kBreak + named;
}

// What the user can do about a failed camera, in plain words; empty when nothing is known.
std::string CauseInPlainWords(const QuartzTypeLib::GraphFailure& failure) {
    switch (failure.cause) {
        case FailureCause::Busy:
            return WithHolders(
                "The camera is in use by another program (a video call, a browser tab, another "
                "camera program). Close that program, then start the camera again.",
                failure.holders);
        case FailureCause::NotConnected:
            return "The camera is not connected: it was unplugged or switched off.";
        case FailureCause::NoPermission:
            return "You have no permission to use the camera. Add yourself to the video group "
                   "(sudo adduser $USER video), then log out and in again.";
        case FailureCause::NoPicture:
            return "The camera sends no picture.";
        case FailureCause::NoBandwidth:
            return "The USB connection cannot carry this picture format. Choose a smaller size "
                   "or MJPEG (Configure capture properties on start), or plug the camera into "
                   "another USB port.";
        case FailureCause::Ended:
            return "The camera stopped sending pictures.";
        case FailureCause::NotLinked:
            return "The desktop's media service (PipeWire) did not connect the camera. Is "
                   "WirePlumber running? (systemctl --user status wireplumber)";
        case FailureCause::NoShowableFormat:
            return "The camera offers no picture format Stillframe can show.";
        case FailureCause::Unknown:
            break;
    }
    return failure.reason.empty() ? "" : "The camera reported: " + failure.reason;
}

// The cause line after the codes that are the preview's own (a start that failed, a camera that
// failed while running); the builder's codes speak for themselves.
std::string WithCause(std::string text, std::int32_t code,
                      const QuartzTypeLib::GraphFailure& failure) {
    if (code != DSPreview::kStartFailed && code != DSPreview::kGraphFailed) return text;
    const std::string cause = CauseInPlainWords(failure);
    return cause.empty() ? text : text + kBreak + cause;
}

}  // namespace

std::string AlreadyInMenu(const std::string& name) {
    return "Camera:" + name + kBreak + "Is already in the menu.";
}

std::string NameHasQuote(const std::string& name) {
    return "Camera:" + name + kBreak +
           "Cannot be added: its name holds a double-quote character, which the settings file "
           "cannot store.";
}

std::string CameraDidNotStart(const std::string& name, std::int32_t code,
                              const QuartzTypeLib::GraphFailure& failure) {
    return WithCause(std::string("Camera may not be connected or not a valid webcam:") + kBreak +
                         name + kBreak + "BuildGraph error " + std::to_string(code),
                     code, failure);
}

std::string SelectedCameraFailed(const std::string& caption, std::int32_t code,
                                 const QuartzTypeLib::GraphFailure& failure) {
    return WithCause(std::string("Selected camera failed, may not be connected:") + kBreak +
                         caption + kBreak + "BuildGraph error " + std::to_string(code),
                     code, failure);
}

std::string FailureCauseInPlainWords(const QuartzTypeLib::GraphFailure& failure) {
    std::string cause = CauseInPlainWords(failure);
    const std::string_view lineBreak = kBreak;
    for (std::size_t at = cause.find(lineBreak); at != std::string::npos;
         at = cause.find(lineBreak, at + 1)) {
        cause.replace(at, lineBreak.size(), " ");
    }
    return cause;
}

std::string SnapFailed(std::int32_t code) {
    return std::string("Snap failed.") + kBreak + "Error " + std::to_string(code);
}

std::string SnapSaveFailed(std::int32_t code) {
    return std::string("Snap+Save failed.") + kBreak + "Error " + std::to_string(code);
}

std::string JpegNotWritten(const std::string& path) {
    return std::string("Snap+Save could not write the file:") + kBreak + path;
}

std::string SettingsUnreadable(const std::string& path, const std::string& problem,
                               const std::string& backupName) {
    return std::string("The settings file could not be read:") + kBreak + path + kBreak + problem +
           kBreak + "No camera was started. The file will be kept as " + backupName + ".";
}

std::string SettingsNotSaved(const std::string& path, const std::string& reason) {
    return std::string("The settings could not be saved:") + kBreak + path + kBreak + reason;
}

std::string CameraSettingsNotSaved(const std::string& path) {
    return std::string("The camera settings could not be saved:") + kBreak + path + kBreak +
           "The camera keeps them only until it is started again.";
}

std::string MissingElements(const std::string& list) {
    return std::string("Some GStreamer parts that Stillframe needs are not installed:") + kBreak +
           list + kBreak + "Install the packages named above; until then cameras may not start.";
}

}  // namespace app::messages
