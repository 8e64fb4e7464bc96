// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window is a program of its own, `stillframe-window`, so that the commands load no Qt GUI,
// fonts or GL: `stillframe` becomes it (exec, the same process) for a run that asks for the
// window. It lies beside `stillframe` in the build tree, and in the package's private folder of
// programs (/usr/libexec/stillframe) once installed.

#include <filesystem>
#include <optional>

namespace commands {

// The window's program for the running `stillframe`, or nullopt when none is there.
std::optional<std::filesystem::path> WindowProgram();

// Replaces this process with the window's program, passing `argv` on unchanged. Returns only
// when that failed, with errno set.
void BecomeWindow(const std::filesystem::path& program, char** argv);

}  // namespace commands
