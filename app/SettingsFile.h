// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Settings.txt in the current directory: the option flag, the running camera's index and the
// camera names, one item per line, each line ended by CR LF:
//     #TRUE# or #FALSE#
//     the index in decimal (-1 for none)
//     "name"            (one line per camera, item 0 first; none while the list is empty)
// A file that cannot be read is reported, never fatal: every valid line is kept, no camera is
// remembered, and the damaged file is kept as Settings.txt.bak (or Settings.txt.bak2, ... when
// that name is taken) before anything replaces it. Empty lines at the end and blanks around the
// index are no damage; an index below -1 remembers no camera, as -1 does.
// Writes go through toolkit::ReplacingFile, so the file is always whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

constexpr const char* kSettingsFileName = "Settings.txt";
constexpr const char* kSettingsBackupName = "Settings.txt.bak";

// What a settings file holds, as far as it could be read.
struct SettingsContent {
    std::optional<bool> configPin;              // line 1, when it was valid
    std::optional<std::int16_t> currentCamera;  // line 2, when it was valid
    std::vector<std::string> names;             // every valid name line, in order
    std::string problem;                        // the first thing wrong; empty when all was read
};

SettingsContent ParseSettings(std::string_view bytes);
std::string FormatSettings(bool configPin, std::int16_t currentCamera,
                           const std::vector<std::string>& names);

// What LoadSettings read, as the window takes it over.
struct LoadedSettings {
    bool configPin = false;           // also false when line 1 was not valid
    std::int16_t currentCamera = -1;  // -1 also for an index below -1, past the list or damage
    std::vector<std::string> names;   // every valid name line, in order
    std::string problem;              // empty when the file was read whole or does not exist
};

class SettingsFile {
public:
    // Reads the file; it changes nothing else.
    LoadedSettings LoadSettings();
    // Rewrites the file. Returns why it could not be written (empty on success); the old file
    // is then unchanged.
    std::string SaveSettings(bool configPin, std::int16_t currentCamera,
                             const std::vector<std::string>& names);
    // Deletes the file, ignoring every failure (a damaged file is moved aside instead).
    void DeleteSettings();
    // The name the damaged file that LoadSettings found will be kept under.
    const std::string& BackupName() const { return backupName_; }

    // The file's full name, for messages.
    static std::string FullPath();

private:
    // Moves a file that could not be read to a free backup name; empty or why it failed.
    std::string KeepDamagedCopy();

    bool damaged_ = false;
    std::string backupName_ = kSettingsBackupName;
};

}  // namespace app
