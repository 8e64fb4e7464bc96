// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SettingsFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>

#include "app/FreeName.h"
#include "platform/toolkit/ReplacingFile.h"

namespace app {

namespace {

constexpr std::string_view kTrue = "#TRUE#";
constexpr std::string_view kFalse = "#FALSE#";
constexpr std::size_t kMostNames = std::numeric_limits<std::int16_t>::max();
// Copies taken by other programs between two tries of one name.
constexpr int kMostBackupTries = 100;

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

// Index lines may carry spaces around the number, as a hand edit leaves them.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Moves `from` to `to` unless something is called `to` already (errno EEXIST then).
bool MoveWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that kind of rename: a new hard link fails as well when the name
    // is taken.
    if (::link(from, to) != 0) return false;
    ::unlink(from);
    return true;
}

bool NameTaken(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0;
}

}  // namespace

SettingsContent ParseSettings(std::string_view bytes) {
    SettingsContent content;
    std::vector<Line> lines = SplitLines(bytes);
    // Empty lines at the end are no damage: an editor may leave one.
    while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
    if (lines.empty()) {
        content.problem = "The file is empty.";
        return content;
    }
    // The first problem is the one reported; reading goes on, so that every line that is valid
    // is kept.
    auto note = [&content](std::string problem) {
        if (content.problem.empty()) content.problem = std::move(problem);
    };
    auto keepName = [&](std::size_t i, std::string name) {
        if (content.names.size() == kMostNames) {
            note("Line " + LineNumber(i) + " is one camera more than the menu can hold.");
            return;
        }
        content.names.push_back(std::move(name));
    };

    if (lines[0].text == kTrue || lines[0].text == kFalse) {
        content.configPin = lines[0].text == kTrue;
    } else {
        note("Line 1 is neither #TRUE# nor #FALSE#.");
        // A name line stays a name line wherever it stands (a file whose first lines were lost).
        if (auto name = ParseName(lines[0].text)) keepName(0, std::move(*name));
    }
    if (lines.size() < 2) {
        note("The file ends after line 1.");
    } else {
        content.currentCamera = ParseInt16(TrimBlanks(lines[1].text));
        if (!content.currentCamera) {
            note("Line 2 is not a whole number from -32768 to 32767.");
            if (auto name = ParseName(lines[1].text)) keepName(1, std::move(*name));
        }
    }
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (auto name = ParseName(lines[i].text)) {
            keepName(i, std::move(*name));
        } else {
            note(lines[i].ended
                     ? "Line " + LineNumber(i) + " is not a camera name between double quotes."
                     : "The file ends inside line " + LineNumber(i) + ".");
        }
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

LoadedSettings SettingsFile::LoadSettings() {
    LoadedSettings loaded;
    // Any failure of the existence test means that there is no file.
    struct stat attributes {};
    if (::stat(kSettingsFileName, &attributes) != 0) return loaded;

    std::string bytes;
    SettingsContent content;
    content.problem = ReadFile(kSettingsFileName, bytes);
    if (content.problem.empty()) content = ParseSettings(bytes);

    loaded.configPin = content.configPin.value_or(false);
    // Any index below 0 remembers no camera.
    std::int16_t current = std::max<std::int16_t>(content.currentCamera.value_or(-1), -1);
    const auto count = static_cast<std::int32_t>(content.names.size());
    if (content.problem.empty() && current >= count) {
        content.problem =
            "Line 2 remembers camera " + std::to_string(current) + ", but the file lists " +
            (count == 0 ? std::string("no camera") : std::to_string(count) + " only") + ".";
    }
    // A damaged file starts no camera: what it remembers may not be what the user chose.
    if (!content.problem.empty()) current = -1;
    loaded.currentCamera = current;
    loaded.names = std::move(content.names);
    loaded.problem = std::move(content.problem);

    damaged_ = !loaded.problem.empty();
    if (damaged_) backupName_ = FirstFreeName(kSettingsBackupName, "", NameTaken);
    return loaded;
}

std::string SettingsFile::KeepDamagedCopy() {
    if (!damaged_) return {};
    // An older copy is never replaced: the name is counted up past every one that is taken,
    // also one taken since the file was read.
    std::string backup = backupName_;
    for (int attempt = 0; !MoveWithoutReplacing(kSettingsFileName, backup.c_str()); ++attempt) {
        if (errno == ENOENT) break;  // the file is gone: nothing to keep
        if (errno != EEXIST || attempt == kMostBackupTries) {
            const int error = errno;
            return "The unreadable file could not be kept as " + backup + ": " +
                   SystemReason(error);
        }
        backup = FirstFreeName(CountUp(backup), "", NameTaken);
    }
    damaged_ = false;
    return {};
}

std::string SettingsFile::SaveSettings(bool configPin, std::int16_t currentCamera,
                                       const std::vector<std::string>& names) {
    if (std::string failure = KeepDamagedCopy(); !failure.empty()) return failure;
    const int error = toolkit::ReplaceFileContents(kSettingsFileName,
                                                   FormatSettings(configPin, currentCamera, names));
    if (error != 0) return "It could not be written: " + SystemReason(error);
    return {};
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
