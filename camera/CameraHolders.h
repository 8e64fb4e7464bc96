// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The programs that hold a busy camera: which of those the platform found are worth naming, and
// the line that names them. Pure, any thread.

#include <string>
#include <vector>

namespace camera {

// A process that has the camera's device node open.
struct CameraHolder {
    int pid = 0;
    std::string program;  // its command name (/proc/<pid>/comm), at most 15 characters

    bool operator==(const CameraHolder&) const = default;
};

// The holders to name: every process but `ownPid` (this program's own leftovers are no other
// program's doing), each once, by process id.
std::vector<CameraHolder> OtherHolders(std::vector<CameraHolder> found, int ownPid);

// "It is in use by another program: firefox (process 4242)." for one holder; several are all
// named ("... by other programs: firefox (process 4242), obs (process 4300)."); empty for none.
std::string InUseByLine(const std::vector<CameraHolder>& holders);

}  // namespace camera
