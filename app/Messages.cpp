// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Messages.h"

#include <QCoreApplication>
#include <string_view>

#include "camera/CameraHolders.h"
#include "session/CameraSession.h"

namespace app::messages {

namespace {

// Two CR LF pairs end the line and leave a blank one, so the parts of a message stand as separate
// paragraphs. FailureCauseInPlainWords searches for this same text, so a paragraph joined with any
// other break would stay broken in its one-line result.
constexpr const char* kBreak = "\r\n\r\n";

// A text in the user's language (English until a translation is installed); lupdate finds the
// texts by their QT_TRANSLATE_NOOP mark.
std::string Tr(const char* text) {
    // The context must be the same word as in the QT_TRANSLATE_NOOP marks; with another one the
    // lookup finds nothing and the English text comes back.
    return QCoreApplication::translate("Messages", text).toStdString();
}

// The same with its one %1 filled in.
std::string Tr(const char* text, const std::string& argument) {
    // The lookup comes before the filling: the catalogue knows the text with its %1, not with a
    // value in it, and a translation may put the %1 elsewhere in the sentence.
    return QCoreApplication::translate("Messages", text)
        .arg(QString::fromStdString(argument))
        .toStdString();
}

using QuartzTypeLib::FailureCause;

// A busy camera's line, and the programs found holding it on a last line of their own.
std::string WithHolders(std::string line, const std::vector<camera::CameraHolder>& holders) {
    // An empty text from InUseByLine adds no break either, so the message does not end in blank
    // lines.
    const std::string named = camera::InUseByLine(holders);
    return named.empty() ? line : line + kBreak + named;
}

// What the user can do about a failed camera, in plain words; empty when nothing is known.
std::string CauseInPlainWords(const QuartzTypeLib::GraphFailure& failure) {
    // Each named cause returns its own fixed text and leaves failure.reason unused; only Unknown
    // goes on to the code below the switch.
    switch (failure.cause) {
        case FailureCause::Busy:
            // The holders make this text two paragraphs when any are named, which is why
            // FailureCauseInPlainWords has breaks to take out.
            return WithHolders(
                Tr(QT_TRANSLATE_NOOP("Messages",
                                     "The camera is in use by another program (a video call, a "
                                     "browser tab, another camera program). Close that program, "
                                     "then start the camera again.")),
                failure.holders);
        case FailureCause::NotConnected:
            return Tr(QT_TRANSLATE_NOOP(
                "Messages", "The camera is not connected: it was unplugged or switched off."));
        case FailureCause::NoPermission:
            return Tr(QT_TRANSLATE_NOOP(
                "Messages",
                "You have no permission to use the camera. Add yourself to the video group "
                "(sudo adduser $USER video), then log out and in again."));
        case FailureCause::NoPicture:
            return Tr(QT_TRANSLATE_NOOP("Messages", "The camera sends no picture."));
        case FailureCause::NoBandwidth:
            return Tr(QT_TRANSLATE_NOOP(
                "Messages",
                "The USB connection cannot carry this picture format. Choose a smaller size "
                "or MJPEG (Configure capture properties on start), or plug the camera into "
                "another USB port."));
        case FailureCause::Ended:
            return Tr(QT_TRANSLATE_NOOP("Messages", "The camera stopped sending pictures."));
        case FailureCause::NotLinked:
            return Tr(QT_TRANSLATE_NOOP(
                "Messages",
                "The desktop's media service (PipeWire) did not connect the camera. Is "
                "WirePlumber running? (systemctl --user status wireplumber)"));
        case FailureCause::NoShowableFormat:
            return Tr(QT_TRANSLATE_NOOP(
                "Messages", "The camera offers no picture format Stillframe can show."));
        case FailureCause::Unknown:
            break;
    }
    // The reason is shown as it was reported, with only the words around it translated. Without a
    // reason the result is empty, and WithCause then adds nothing.
    return failure.reason.empty()
               ? ""
               : Tr(QT_TRANSLATE_NOOP("Messages", "The camera reported: %1"), failure.reason);
}

// The cause line after the codes that are the preview's own (a start that failed, a camera that
// failed while running); the builder's codes speak for themselves.
std::string WithCause(std::string text, std::int32_t code,
                      const QuartzTypeLib::GraphFailure& failure) {
    // For any other code the failure is not looked at, so callers can leave it at its empty
    // default.
    if (code != session::CameraSession::kStartFailed &&
        code != session::CameraSession::kGraphFailed) return text;
    const std::string cause = CauseInPlainWords(failure);
    return cause.empty() ? text : text + kBreak + cause;
}

}  // namespace

// The name is joined with + and not through Tr's %1, so its bytes skip the conversion to QString
// and back, which would replace those that are not valid UTF-8.
std::string AlreadyInMenu(const std::string& name) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "Camera:")) + name + kBreak +
           Tr(QT_TRANSLATE_NOOP("Messages", "Is already in the menu."));
}

std::string NameHasQuote(const std::string& name) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "Camera:")) + name + kBreak +
           Tr(QT_TRANSLATE_NOOP("Messages",
                                "Cannot be added: its name holds a double-quote character, which "
                                "the settings file cannot store."));
}

std::string CameraDidNotStart(const std::string& name, std::int32_t code,
                              const QuartzTypeLib::GraphFailure& failure) {
    // The code is used twice: as the number in the text, and by WithCause to decide whether a
    // cause follows. With code -5 and the name "Cam" the paragraphs are the heading, "Cam" and
    // "BuildGraph error -5"; a preview code can add the cause as a further one.
    return WithCause(
        Tr(QT_TRANSLATE_NOOP("Messages", "Camera may not be connected or not a valid webcam:")) +
            kBreak + name + kBreak +
            Tr(QT_TRANSLATE_NOOP("Messages", "BuildGraph error %1"), std::to_string(code)),
        code, failure);
}

std::string SelectedCameraFailed(const std::string& caption, std::int32_t code,
                                 const QuartzTypeLib::GraphFailure& failure) {
    // Same layout as CameraDidNotStart, with the caption in place of the device name.
    return WithCause(
        Tr(QT_TRANSLATE_NOOP("Messages", "Selected camera failed, may not be connected:")) +
            kBreak + caption + kBreak +
            Tr(QT_TRANSLATE_NOOP("Messages", "BuildGraph error %1"), std::to_string(code)),
        code, failure);
}

std::string FailureCauseInPlainWords(const QuartzTypeLib::GraphFailure& failure) {
    std::string cause = CauseInPlainWords(failure);
    // The view supplies the length that replace() needs: four characters, the two CR LF pairs.
    const std::string_view lineBreak = kBreak;
    // Each break shrinks to one space at `at`, so the search goes on at the character just after
    // that space and passes over nothing. In "A\r\n\r\nB" the break is found at 1, the text
    // becomes "A B", and the next search starts at 2. An empty cause skips the loop; a single CR
    // LF, as a reported reason might hold, stays.
    for (std::size_t at = cause.find(lineBreak); at != std::string::npos;
         at = cause.find(lineBreak, at + 1)) {
        cause.replace(at, lineBreak.size(), " ");
    }
    return cause;
}

// std::to_string writes the sign itself, so code -5 reads "Error -5".
std::string SnapFailed(std::int32_t code) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "Snap failed.")) + kBreak +
           Tr(QT_TRANSLATE_NOOP("Messages", "Error %1"), std::to_string(code));
}

std::string SnapSaveFailed(std::int32_t code) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "Snap+Save failed.")) + kBreak +
           Tr(QT_TRANSLATE_NOOP("Messages", "Error %1"), std::to_string(code));
}

std::string JpegNotWritten(const std::string& path) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "Snap+Save could not write the file:")) + kBreak + path;
}

// Path and problem are joined on as they are, each as its own paragraph, while backupName fills
// the %1 of a translated sentence. The message only announces the copy; nothing here makes it.
std::string SettingsUnreadable(const std::string& path, const std::string& problem,
                               const std::string& backupName) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "The settings file could not be read:")) + kBreak +
           path + kBreak + problem + kBreak +
           Tr(QT_TRANSLATE_NOOP("Messages", "No camera was started. The file will be kept as %1."),
              backupName);
}

// The reason appears in the words the caller passes; only the heading is looked up for
// translation.
std::string SettingsNotSaved(const std::string& path, const std::string& reason) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "The settings could not be saved:")) + kBreak + path +
           kBreak + reason;
}

std::string CameraSettingsNotSaved(const std::string& path) {
    return Tr(QT_TRANSLATE_NOOP("Messages", "The camera settings could not be saved:")) + kBreak +
           path + kBreak +
           Tr(QT_TRANSLATE_NOOP("Messages",
                                "The camera keeps them only until it is started again."));
}

// The list is put in unchanged, so its own line breaks keep one element to a line between the two
// translated paragraphs.
std::string MissingElements(const std::string& list) {
    return Tr(QT_TRANSLATE_NOOP("Messages",
                                "Some GStreamer parts that Stillframe needs are not installed:")) +
           kBreak + list + kBreak +
           Tr(QT_TRANSLATE_NOOP(
               "Messages", "Install the packages named above; until then cameras may not start."));
}

}  // namespace app::messages
