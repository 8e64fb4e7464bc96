// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/WindowProgram.h"

#include <unistd.h>

#include <system_error>

namespace commands {

std::optional<std::filesystem::path> WindowProgram() {
    // The running program's own file, not argv[0], which a caller may set to anything.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "stillframe-window", folder / STILLFRAME_WINDOW_FROM_BINDIR}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    }
    return std::nullopt;
}

void BecomeWindow(const std::filesystem::path& program, char** argv) {
    ::execv(program.c_str(), argv);
}

}  // namespace commands
