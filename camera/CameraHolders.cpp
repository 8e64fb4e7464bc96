// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/CameraHolders.h"

#include <algorithm>

namespace camera {

// Example with ownPid 17: pids 4300, 17, 4242, 4300 become 4242, 4300.
std::vector<CameraHolder> OtherHolders(std::vector<CameraHolder> found, int ownPid) {
    std::erase_if(found, [ownPid](const CameraHolder& holder) { return holder.pid == ownPid; });
    // The sort must come before std::unique, which drops only neighbouring equals. It is not
    // stable, so if records of one pid differ in their program name, either name may be kept.
    std::sort(found.begin(), found.end(),
              [](const CameraHolder& a, const CameraHolder& b) { return a.pid < b.pid; });
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const CameraHolder& a, const CameraHolder& b) { return a.pid == b.pid; }),
        found.end());
    return found;
}

std::string InUseByLine(const std::vector<CameraHolder>& holders) {
    // Without this return an empty list would take the plural wording and name nobody: "It is in
    // use by other programs: .".
    if (holders.empty()) return "";
    std::string line = holders.size() == 1 ? "It is in use by another program: "
                                           : "It is in use by other programs: ";
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (i > 0) line += ", ";
        line += holders[i].program + " (process " + std::to_string(holders[i].pid) + ")";
    }
    return line + ".";
}

}  // namespace camera
