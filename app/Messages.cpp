#include "app/Messages.h"

namespace app::messages {

namespace {
constexpr const char* kBreak = "\r\n\r\n";
}

std::string AlreadyInMenu(const std::string& name) {
    return "Camera:" + name + kBreak + "Is already in the menu.";
}

std::string NameHasQuote(const std::string& name) {
    return "Camera:" + name + kBreak +
           "Cannot be added: its name holds a double-quote character, which the settings file "
           "cannot store.";
}

std::string CameraDidNotStart(const std::string& name, std::int32_t code) {
    return std::string("Camera may not be connected or not a valid webcam:") + kBreak + name +
           kBreak + "BuildGraph error " + std::to_string(code);
}

std::string SelectedCameraFailed(const std::string& caption, std::int32_t code) {
    return std::string("Selected camera failed, may not be connected:") + kBreak + caption +
           kBreak + "BuildGraph error " + std::to_string(code);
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

std::string MissingElements(const std::string& list) {
    return std::string("Some GStreamer parts that Stillframe needs are not installed:") + kBreak +
           list + kBreak + "Install the packages named above; until then cameras may not start.";
}

}  // namespace app::messages
