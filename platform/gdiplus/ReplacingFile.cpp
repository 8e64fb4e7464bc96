/*
 * Replaces a file in one step: Open creates a temporary file beside the target, the caller writes
 * to its stream, and Commit flushes it to disk and renames it over the target. Until that rename
 * the old file stays as it was. Discard, which failures, a new Open and the destructor all run,
 * closes the stream and removes the temporary file, so work that was not committed disappears.
 */
#include "platform/gdiplus/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace gdiplus {

namespace {

// The file that a write to `path` must replace: the target of a symbolic link, else `path`.
std::string ResolveTarget(const std::string& path) {
    struct stat status;
    // lstat looks at the link itself, where stat would follow it. If the link cannot be resolved,
    // the path is used as given.
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

// A name that no other writer picks: the process, a counter and the clock.
std::string TemporaryName(const std::string& target) {
    static unsigned counter = 0;
    std::string::size_type slash = target.rfind('/');
    // Kept in the target's folder because rename cannot cross file systems. "/a/b.jpg" gives a
    // name such as "/a/.b.jpg.812-1-5077.tmp".
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) +
           "-" + std::to_string(now.tv_nsec) + ".tmp";
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open(const std::string& path) {
    Discard();
    error_ = 0;
    if (path.empty() || path.back() == '/') {
        error_ = EISDIR;
        return false;
    }
    target_ = ResolveTarget(path);
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary_ = TemporaryName(target_);
        // O_EXCL refuses a name that already exists instead of opening that file. Only this clash
        // is retried, with a new name; another error ends the loop with errno kept for below.
        descriptor = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        error_ = errno;
        temporary_.clear();
        return false;
    }
    struct stat existing;
    // The rename would otherwise give the file fresh permissions, so an existing regular file's
    // mode is carried over.
    if (stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(descriptor, existing.st_mode & 07777);
    stream_ = fdopen(descriptor, "wb");
    if (!stream_) {
        error_ = errno;
        close(descriptor);
        Discard();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!stream_) return false;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) return Fail();
    if (fsync(fileno(stream_)) != 0) return Fail();
    std::FILE* stream = stream_;
    // Cleared first because fclose ends the stream even when it fails; Discard would otherwise
    // close it twice.
    stream_ = nullptr;
    if (std::fclose(stream) != 0) return Fail();
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail();
    temporary_.clear();
    return true;
}

bool ReplacingFile::Fail() {
    // Read before Discard, whose calls may change errno.
    error_ = errno ? errno : EIO;
    Discard();
    return false;
}

void ReplacingFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace gdiplus
