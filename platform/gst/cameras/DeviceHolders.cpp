// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/DeviceHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

namespace gstplatform {

namespace {

// The kernel's major number of video4linux device nodes.
constexpr unsigned kVideo4LinuxMajor = 81;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// The paths an open of `node` shows in /proc/<pid>/fd: the node as named, in its folder with
// the folder's links resolved (the kernel shows that), and where the node is a symbolic link to
// a video device, that device. A link to anything else (a test's stand-in for a node) is not
// followed, or every process with that file open would be named.
std::vector<std::string> NamesOf(const std::string& node) {
    std::vector<std::string> names{node};
    char resolved[PATH_MAX];
    const std::size_t slash = node.rfind('/');
    if (slash != std::string::npos &&
        ::realpath(slash == 0 ? "/" : node.substr(0, slash).c_str(), resolved)) {
        std::string inFolder = std::string(resolved) + node.substr(slash);
        if (inFolder.rfind("//", 0) == 0) inFolder.erase(0, 1);
        if (inFolder != node) names.push_back(std::move(inFolder));
    }
    struct stat status;
    if (::realpath(node.c_str(), resolved) && node != resolved && ::stat(resolved, &status) == 0 &&
        S_ISCHR(status.st_mode) && major(status.st_rdev) == kVideo4LinuxMajor)
        names.emplace_back(resolved);
    return names;
}

bool IsNumber(const char* text) {
    return *text && std::all_of(text, text + std::char_traits<char>::length(text),
                                [](unsigned char c) { return std::isdigit(c); });
}

// Whether an fd of the process whose fd folder is `fds` links to one of `names`. A folder
// that cannot be read (another user's process, or one that just ended) holds nothing.
bool HasOpen(int fds, const std::vector<std::string>& names) {
    DirPtr dir(::fdopendir(fds));
    if (!dir) {
        ::close(fds);
        return false;
    }
    char target[PATH_MAX];
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsNumber(entry->d_name)) continue;
        const ssize_t length = ::readlinkat(fds, entry->d_name, target, sizeof target);
        if (length <= 0 || length == sizeof target) continue;
        const std::string_view link(target, static_cast<std::size_t>(length));
        if (std::find(names.begin(), names.end(), link) != names.end()) return true;
    }
    return false;
}

std::string CommandName(const std::string& process) {
    std::ifstream comm(process + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::vector<camera::CameraHolder> ProcessesHolding(const std::string& node) {
    std::vector<camera::CameraHolder> holders;
    if (node.empty()) return holders;
    const std::vector<std::string> names = NamesOf(node);
    DirPtr processes(::opendir("/proc"));
    if (!processes) return holders;
    while (const dirent* entry = ::readdir(processes.get())) {
        if (!IsNumber(entry->d_name)) continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        const int fds = ::open((process + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fds < 0 || !HasOpen(fds, names)) continue;
        holders.push_back({std::atoi(entry->d_name), CommandName(process)});
    }
    return holders;
}

}  // namespace gstplatform
