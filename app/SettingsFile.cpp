#include "app/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>

namespace app {

namespace {

constexpr std::string_view kTrue = "#TRUE#";
constexpr std::string_view kFalse = "#FALSE#";
constexpr std::size_t kMostNames = std::numeric_limits<std::int16_t>::max();

std::string LineNumber(std::size_t index) {
    return std::to_string(index + 1);
}

std::string SystemReason(int error) {
    std::string reason = std::strerror(error);
    return reason + ".";
}

std::optional<std::int16_t> ParseInt16(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int16_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A name line is the name between two double quotes; the name holds no double quote itself.
std::optional<std::string> ParseName(std::string_view line) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') return std::nullopt;
    std::string_view name = line.substr(1, line.size() - 2);
    if (name.find('"') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

struct Line {
    std::string_view text;
    bool ended;  // false for a last line that has no line end
};

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back({bytes, false});
            break;
        }
        std::string_view text = bytes.substr(0, end);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lines.push_back({text, true});
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// Reads the whole file; empty or why it failed.
std::string ReadFile(const char* path, std::string& bytes) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "It cannot be opened: " + SystemReason(errno);
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            return "It cannot be read: " + SystemReason(error);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return {};
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`.
std::string ReplaceFile(const char* path, std::string_view bytes) {
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return "It could not be written: " + SystemReason(errno);
    struct stat old {};
    mode_t mode = ::stat(path, &old) == 0 ? (old.st_mode & 0777) : NewFileMode();
    bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), path) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return "It could not be written: " + SystemReason(error);
    }
    return {};
}

}  // namespace

SettingsContent ParseSettings(std::string_view bytes) {
    SettingsContent content;
    const std::vector<Line> lines = SplitLines(bytes);
    if (lines.empty()) {
        content.problem = "The file is empty.";
        return content;
    }
    if (lines[0].text == kTrue || lines[0].text == kFalse) {
        content.configPin = lines[0].text == kTrue;
    } else {
        content.problem = "Line 1 is neither #TRUE# nor #FALSE#.";
        return content;
    }
    if (lines.size() < 2) {
        content.problem = "The file ends after line 1.";
        return content;
    }
    content.currentCamera = ParseInt16(lines[1].text);
    if (!content.currentCamera) {
        content.problem = "Line 2 is not a whole number from -32768 to 32767.";
        return content;
    }
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::optional<std::string> name = ParseName(lines[i].text);
        if (!name) {
            content.problem = lines[i].ended ? "Line " + LineNumber(i) +
                                                   " is not a camera name between double quotes."
                                             : "The file ends inside line " + LineNumber(i) + ".";
            return content;
        }
        if (content.names.size() == kMostNames) {
            content.problem =
                "Line " + LineNumber(i) + " is one camera more than the menu can hold.";
            return content;
        }
        content.names.push_back(std::move(*name));
    }
    return content;
}

std::string FormatSettings(bool configPin, std::int16_t currentCamera,
                           const std::vector<std::string>& names) {
    std::string bytes(configPin ? kTrue : kFalse);
    bytes += "\r\n";
    bytes += std::to_string(currentCamera);
    bytes += "\r\n";
    for (const auto& name : names) {
        bytes += '"';
        bytes += name;
        bytes += "\"\r\n";
    }
    return bytes;
}

std::string SettingsFile::LoadSettings(CameraList& list) {
    list.SetCurrentCamera(-1);
    // Any failure of the existence test means that there is no file.
    struct stat attributes {};
    if (::stat(kSettingsFileName, &attributes) != 0) return {};

    std::string bytes;
    SettingsContent content;
    content.problem = ReadFile(kSettingsFileName, bytes);
    if (content.problem.empty()) content = ParseSettings(bytes);

    CameraMenu& menu = list.Menu();
    if (content.configPin) menu.SetChecked(MenuItem::ConfigPin, *content.configPin);
    std::int16_t current = content.currentCamera.value_or(-1);
    const auto count = static_cast<std::int32_t>(content.names.size());
    if (content.problem.empty() && (current < -1 || current >= count)) {
        content.problem =
            "Line 2 remembers camera " + std::to_string(current) + ", but the file lists " +
            (count == 0 ? std::string("no camera") : std::to_string(count) + " only") + ".";
    }
    // A damaged file starts no camera: what it remembers may not be what the user chose.
    if (!content.problem.empty()) current = -1;
    list.SetCurrentCamera(current);

    for (const auto& name : content.names) {
        menu.SetEnabled(MenuItem::Remove, true);
        std::int16_t i = list.Append(name);
        menu.SetCameraEnabled(i, i != current);
        menu.SetCameraChecked(i, i == current);
        if (i == current) menu.SetEnabled(MenuItem::Stop, true);
    }
    damaged_ = !content.problem.empty();
    return content.problem;
}

std::string SettingsFile::KeepDamagedCopy() {
    if (!damaged_) return {};
    if (::rename(kSettingsFileName, kSettingsBackupName) != 0 && errno != ENOENT) {
        const int error = errno;
        return std::string("The unreadable file could not be kept as ") + kSettingsBackupName +
               ": " + SystemReason(error);
    }
    damaged_ = false;
    return {};
}

std::string SettingsFile::SaveSettings(const CameraList& list) {
    if (std::string failure = KeepDamagedCopy(); !failure.empty()) return failure;
    return ReplaceFile(kSettingsFileName, FormatSettings(list.Menu().Checked(MenuItem::ConfigPin),
                                                         list.CurrentCamera(), list.Names()));
}

void SettingsFile::DeleteSettings() {
    if (damaged_) {
        KeepDamagedCopy();
        return;
    }
    ::unlink(kSettingsFileName);
}

std::string SettingsFile::FullPath() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return kSettingsFileName;
    return (folder / kSettingsFileName).string();
}

}  // namespace app
