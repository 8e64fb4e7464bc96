// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Finds the processes that have a camera's device node open, as fuser does: every
// /proc/<pid>/fd entry whose link names the node. Processes of other users cannot be read and
// are left out, not guessed. Any thread; reads /proc once per call (a few milliseconds).

#include <string>
#include <vector>

#include "camera/CameraHolders.h"

namespace gstplatform {

// The processes, this one included, with `node` open: an fd whose link is `node` itself, or
// the video device a symbolic link `node` (a /dev/v4l/by-id name) points to. Empty for an empty
// node.
std::vector<camera::CameraHolder> ProcessesHolding(const std::string& node);

}  // namespace gstplatform
