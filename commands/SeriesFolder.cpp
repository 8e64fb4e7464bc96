// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/SeriesFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/FreeName.h"
#include "series/FileNames.h"

namespace app {
namespace {

constexpr const char* kOfferedTitle = "capture.jpg";
// Tries of "-2", "-3", ... before a shot gives up on a name.
constexpr int kAlternatives = 1000;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Gives `from` the name `to` unless `to` exists: 0, or the errno. renameat2 with
// RENAME_NOREPLACE where the file system has it, else a hard link (which never replaces
// either) and the temporary name removed.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

SeriesFolder::SeriesFolder(std::filesystem::path folder, std::string pattern)
    : folder_(std::move(folder)), pattern_(std::move(pattern)) {}

std::string SeriesFolder::Problem() const {
    struct stat info = {};
    if (::stat(folder_.c_str(), &info) != 0) return folder_.string() + ": " + ErrnoText(errno);
    if (!S_ISDIR(info.st_mode)) return folder_.string() + " is not a folder";
    if (::access(folder_.c_str(), W_OK | X_OK) != 0)
        return folder_.string() + ": " + ErrnoText(errno);
    return "";
}

std::string SeriesFolder::MakeFoldersFor(const std::filesystem::path& relative) {
    std::filesystem::path directory = folder_;
    for (const std::filesystem::path& part : relative.parent_path()) {
        directory /= part;
        if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
            return directory.string() + " could not be made: " + ErrnoText(errno);
        // A name in the way that is no folder, or a link that leads elsewhere, is not used.
        struct stat info = {};
        if (::lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return directory.string() + " is not a folder";
    }
    return "";
}

std::string SeriesFolder::WhyNotWritten(const std::filesystem::path& directory) const {
    const std::string problem = Problem();
    if (!problem.empty()) return problem;
    struct statvfs space = {};
    if (::statvfs(directory.c_str(), &space) == 0 &&
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < 4u << 20)
        return "the disk is full";
    return "the JPEG could not be written";
}

SeriesFolder::Written SeriesFolder::Write(const std::function<bool(const std::string& path)>& write,
                                          const std::tm& shotTime) {
    std::string name;
    if (pattern_.empty()) {
        name = OfferedFileTitle(folder_.string(), kOfferedTitle, ".jpg");
    } else if (const std::optional<std::string> filled = series::NameFor(pattern_, shotTime)) {
        name = *filled;
    } else {
        return {{}, "the name pattern gives no usable name at this time"};
    }
    if (const std::string problem = Problem(); !problem.empty()) return {{}, problem};
    if (const std::string problem = MakeFoldersFor(name); !problem.empty()) return {{}, problem};

    const std::filesystem::path target = folder_ / name;
    const std::filesystem::path directory = target.parent_path();
    // Hidden, so a folder watcher that skips dot files never takes it for a picture.
    const std::filesystem::path temporary =
        directory / ("." + target.filename().string() + ".part-" + std::to_string(::getpid()) +
                     "-" + std::to_string(++temporaries_));
    // The temporary name is taken first, as a new plain file of the series' own: the writer
    // writes through a link, so a link someone put at that name must not be there.
    const int placeholder = ::open(temporary.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (placeholder < 0) {
        if (errno == ENOSPC || errno == EDQUOT) return {{}, "the disk is full"};
        return {{}, temporary.string() + ": " + ErrnoText(errno)};
    }
    ::close(placeholder);
    if (!write(temporary.string())) {
        ::unlink(temporary.c_str());
        return {{}, WhyNotWritten(directory)};
    }

    for (int n = 1; n <= kAlternatives; ++n) {
        const std::filesystem::path path = n == 1 ? target : folder_ / series::Alternative(name, n);
        const int error = MoveWithoutReplacing(temporary.string(), path.string());
        if (error == 0) return {path, ""};
        if (error != EEXIST) {
            ::unlink(temporary.c_str());
            return {{}, path.string() + ": " + ErrnoText(error)};
        }
    }
    ::unlink(temporary.c_str());
    return {{},
            target.string() + " and its next " + std::to_string(kAlternatives - 1) +
                " alternatives are taken"};
}

}  // namespace app
