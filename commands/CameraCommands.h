// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// `stillframe --snap`, `--every` and `--list` without a window: the remembered camera (or the one named
// with --camera) starts with its remembered format and controls, unseen, and its picture is
// written as a JPEG of quality 70, once or as a series, each file whole or not at all. What
// went wrong is one line on stderr and a non-zero exit status. GUI thread; the toolkit and the
// camera backend are installed first.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "commands/CommandLine.h"

namespace app {

// Exit statuses of the commands.
constexpr int kCommandDone = 0;
constexpr int kCommandFailed = 1;
constexpr int kCommandMisused = 2;

// The Settings.txt a command reads: the current folder's when it has one, else the one in the
// configuration folder, where the desktop's launcher starts the window.
std::filesystem::path SettingsFileForCommands();

// The camera remembered as running in `settingsFile`, or nullopt with `problem` saying why there
// is none (no file, no camera remembered, a damaged file).
std::optional<std::string> RememberedCamera(const std::filesystem::path& settingsFile,
                                            std::string& problem);

// Prints the cameras, one per line, as the add dialog lists them, in its order.
int PrintCameraList(std::ostream& out);

// What becomes of the camera after a single snapshot: stopped, or left running because the
// process ends at once (std::_Exit), which closes it.
enum class AfterSnap { StopCamera, ProcessEnds };

// Runs a Snap command; prints each file written on `out`.
int SnapWithoutWindow(const CommandLine& line, std::ostream& out, std::ostream& err,
                      AfterSnap after = AfterSnap::StopCamera);

}  // namespace app
