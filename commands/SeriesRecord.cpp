// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/SeriesRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/toolkit/ReplacingFile.h"
#include "platform/toolkit/UniqueFd.h"
#include "series/FileNames.h"

namespace app {
namespace {

// FNV-1a, 64 bits: a short stable name for a camera and pattern.
std::string KeyOf(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string LineOf(const SeriesRecord::Entry& entry) {
    return std::to_string(entry.written) + ' ' + std::to_string(entry.device) + ' ' +
           std::to_string(entry.inode) + ' ' + std::to_string(entry.owner) + ' ' +
           std::to_string(entry.bytes) + ' ' + entry.path + '\n';
}

// A record file that is anything but a plain file (a link someone made) is not used.
bool PlainFileOrMissing(const std::filesystem::path& path) {
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

}  // namespace

SeriesRecord::SeriesRecord(std::filesystem::path folder, std::string pattern,
                           const std::string& camera)
    : folder_(std::move(folder)),
      pattern_(std::move(pattern)),
      file_(folder_ / (".stillframe-series-" + KeyOf(camera + '\n' + pattern_) + ".record")) {}

SeriesRecord::~SeriesRecord() {
    if (staleLines_ > 0) Rewrite();
}

std::string SeriesRecord::Load() {
    entries_.clear();
    if (!PlainFileOrMissing(file_)) return file_.string() + " is not a plain file";
    std::ifstream in(file_);
    if (!in) return "";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry entry;
        if (!(fields >> entry.written >> entry.device >> entry.inode >> entry.owner >> entry.bytes))
            continue;
        fields.get();  // the space before the path
        std::getline(fields, entry.path);
        // A line cut off by a crash, or edited by hand into a name the pattern never gives, is
        // left out: what it names is never deleted.
        if (!series::CouldBeNamedBy(pattern_, entry.path)) continue;
        // A picture deleted since (by the series, whose record was not yet rewritten, or by
        // the user) is no longer counted.
        struct stat info = {};
        if (::lstat((folder_ / entry.path).c_str(), &info) != 0 && errno == ENOENT) continue;
        entries_.push_back(std::move(entry));
    }
    // Oldest first, as the keep rules read them, whatever order the lines came in.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.written < b.written; });
    return "";
}

std::string SeriesRecord::Add(const std::string& relative, series::Millis written) {
    if (relative.find('\n') != std::string::npos) return "its name has a line break";
    struct stat info = {};
    if (::lstat((folder_ / relative).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return (folder_ / relative).string() + ": " + std::strerror(errno);
    const Entry entry{written,
                      static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino),
                      static_cast<std::uint64_t>(info.st_size),
                      static_cast<std::uint64_t>(info.st_uid),
                      relative};
    const toolkit::UniqueFd fd(
        ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.IsValid()) return file_.string() + ": " + std::strerror(errno);
    const std::string line = LineOf(entry);
    if (::write(fd.Get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fsync(fd.Get()) != 0)
        return file_.string() + ": " + std::strerror(errno);
    entries_.push_back(entry);
    return "";
}

std::string SeriesRecord::DeleteOwn(const Entry& entry) const {
    const std::filesystem::path relative(entry.path);
    toolkit::UniqueFd directory(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsValid()) return folder_.string() + ": " + std::strerror(errno);
    // Each folder on the way opened without following a link: a link put in place of one of
    // the series' folders leads nowhere.
    for (const std::filesystem::path& part : relative.parent_path()) {
        toolkit::UniqueFd next(::openat(directory.Get(), part.c_str(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsValid()) return entry.path + ": " + std::strerror(errno);
        directory = std::move(next);
    }
    const std::string name = relative.filename().string();
    struct stat info = {};
    if (::fstatat(directory.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? "" : entry.path + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return entry.path + " is no longer a plain file: kept";
    if (static_cast<std::uint64_t>(info.st_dev) != entry.device ||
        static_cast<std::uint64_t>(info.st_ino) != entry.inode)
        return entry.path + " is another file than the series wrote: kept";
    if (info.st_uid != ::geteuid() || static_cast<std::uint64_t>(info.st_uid) != entry.owner)
        return entry.path + " belongs to another user: kept";
    if (::unlinkat(directory.Get(), name.c_str(), 0) != 0)
        return entry.path + ": " + std::strerror(errno);
    return "";
}

std::string SeriesRecord::Rewrite() {
    if (!PlainFileOrMissing(file_)) return file_.string() + " is not a plain file";
    std::string content;
    for (const Entry& entry : entries_) content += LineOf(entry);
    const int error = toolkit::ReplaceFileContents(file_.string(), content);
    return error ? file_.string() + ": " + std::strerror(error) : "";
}

std::vector<std::string> SeriesRecord::Remove(const std::vector<std::size_t>& indices) {
    std::vector<std::string> kept;
    std::vector<bool> drop(entries_.size(), false);
    for (const std::size_t i : indices) {
        if (i >= entries_.size()) continue;
        const std::string problem = DeleteOwn(entries_[i]);
        if (!problem.empty()) kept.push_back(problem);
        // A file that is not the series' own any more is dropped from the record all the same:
        // it is never looked at again.
        drop[i] = true;
    }
    std::vector<Entry> left;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!drop[i]) left.push_back(std::move(entries_[i]));
    staleLines_ += entries_.size() - left.size();
    entries_ = std::move(left);
    if (staleLines_ >= 64 && staleLines_ >= entries_.size() / 4) {
        if (const std::string problem = Rewrite(); !problem.empty()) kept.push_back(problem);
        staleLines_ = 0;
    }
    return kept;
}

}  // namespace app
