// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/ReplacingFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/toolkit/SharedWorkers.h"

namespace toolkit {

namespace {

// The kernel's own limit on links followed in one lookup (ELOOP beyond it).
constexpr int kMostLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that a write to `path` must replace: the end of its chain of symbolic links, which
// may not exist yet (a dangling link is written through too, so it is not turned into a plain
// file). A relative link is relative to the folder that holds it.
bool ResolveLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        struct stat status {};
        if (::lstat(resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::vector<char> target(
            static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = ::readlink(resolved.c_str(), target.data(), target.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;  // the link changed while it was read
            return false;
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        if (next.empty()) {
            errno = ENOENT;
            return false;
        }
        resolved = next.front() == '/' ? next : FolderOf(resolved) + next;
    }
    errno = ELOOP;
    return false;
}

// A name that no other writer picks: the process, a counter and the clock. A leading dot keeps
// it out of file listings for the moment it exists.
std::string TemporaryName(const std::string& target) {
    static unsigned counter = 0;
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(folder.size());
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) +
           "-" + std::to_string(now.tv_nsec) + ".tmp";
}

// A file without any write permission, or one this process may not write, is the user's to
// keep: root may write anything, so the permission bits are looked at too.
bool IsReadOnly(const struct stat& status, const std::string& path) {
    return (status.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    Discard();
}

ssize_t ReplacingFile::WriteToSink(void* cookie, const char* bytes, std::size_t size) {
    auto* sink = static_cast<Sink*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(sink->descriptor.Get(), bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (sink->writeError == 0) sink->writeError = written < 0 ? errno : ENOSPC;
            // stdio takes a short count for a failure.
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

int ReplacingFile::CloseSink(void* cookie) {
    // stdio reports what close says (a network file system may fail a write only then).
    return ::close(static_cast<Sink*>(cookie)->descriptor.Release());
}

bool ReplacingFile::Open(const std::string& path) {
    Discard();
    error_ = 0;
    if (path.empty() || path.back() == '/') {
        error_ = EISDIR;
        return false;
    }
    if (!ResolveLinks(path, target_)) {
        error_ = errno;
        return false;
    }
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode) && IsReadOnly(existing, target_)) {
        error_ = EACCES;
        return false;
    }

    UniqueFd descriptor;
    for (int attempt = 0; attempt < 100 && !descriptor.IsValid(); ++attempt) {
        temporary_ = TemporaryName(target_);
        descriptor =
            UniqueFd(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!descriptor.IsValid() && errno != EEXIST) break;
    }
    if (!descriptor.IsValid()) {
        error_ = errno;
        temporary_.clear();
        return false;
    }
    if (exists && S_ISREG(existing.st_mode) &&
        ::fchmod(descriptor.Get(), existing.st_mode & 0777) != 0) {
        error_ = errno;
        Discard();
        return false;
    }
    sink_ = Sink{std::move(descriptor), 0};
    stream_ = ::fopencookie(&sink_, "wb", {nullptr, &WriteToSink, nullptr, &CloseSink});
    if (!stream_) {
        error_ = errno;
        Discard();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!stream_) return false;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) return Fail(sink_.writeError);
    // The flush to disk leaves the cores idle: work kept for such a moment may run meanwhile.
    LetBackgroundWorkRun();
    if (::fsync(sink_.descriptor.Get()) != 0) return Fail(errno);
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) return Fail(errno);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
    temporary_.clear();
    return true;
}

bool ReplacingFile::Fail(int error) {
    error_ = error != 0 ? error : EIO;
    Discard();
    return false;
}

void ReplacingFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    sink_.descriptor = UniqueFd();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

int ReplaceFileContents(const std::string& path, std::string_view bytes) {
    ReplacingFile file;
    if (!file.Open(path)) return file.Error();
    std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
    // A failed write shows in Commit, with its reason; the temporary file is removed then.
    if (!file.Commit()) return file.Error();
    return 0;
}

}  // namespace toolkit
