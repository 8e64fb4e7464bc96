// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/FilmCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

#include "commands/CameraCommands.h"
#include "commands/FilmPictures.h"
#include "platform/gst/film/FilmWriter.h"

namespace commands {
namespace {

// A picture file larger than this is no camera's JPEG: it is left out rather than read whole.
constexpr std::uintmax_t kLargestPictureFile = 256u << 20;

// The only state shared with the signal handler, in the type a handler may write safely. StopFlag
// clears it and MakeFilm reads it through Asked, between pictures and in the callback it hands to
// the writer.
volatile std::sig_atomic_t stopAsked = 0;
void OnStop(int) {
    stopAsked = 1;
}

// SIGINT and SIGTERM only set a flag, read between two pictures, for as long as this lives.
class StopFlag {
public:
    StopFlag() {
        stopAsked = 0;
        struct sigaction action = {};
        action.sa_handler = OnStop;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes restartable calls after the signal instead of failing them with
        // EINTR, so the flag and not a failed read decides that the film stops.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, &previousInt_);
        ::sigaction(SIGTERM, &action, &previousTerm_);
    }
    // Puts back the handlers saved at construction, so Ctrl+C acts as before once MakeFilm has
    // returned.
    ~StopFlag() {
        ::sigaction(SIGINT, &previousInt_, nullptr);
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    bool Asked() const { return stopAsked != 0; }

private:
    struct sigaction previousInt_ = {};
    struct sigaction previousTerm_ = {};
};

// The film under its temporary name: removed unless it became OUT.
class UnfinishedFilm {
public:
    // The temporary name lies in the target's own folder because a rename or hard link cannot
    // cross file systems. For "/a/out.webm" the pattern is "/a/.out.webm.XXXXXX", and mkostemp
    // replaces the X's in place. On failure Fd() stays below 0 and path_ empty.
    explicit UnfinishedFilm(const std::filesystem::path& target) {
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) return;
        path_ = pattern;
        // mkstemp makes the file for its owner alone; a film is a file like any other.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    ~UnfinishedFilm() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    int Fd() const { return fd_; }

    // Flushes the film and gives it `target`'s name, never replacing a file that has it.
    bool BecomeTarget(const std::filesystem::path& target, std::string& problem) {
        // The data reaches the disk before the file gets its final name. The exchange sets fd_ to
        // -1 before close reports, so the destructor cannot close the same number twice; if fsync
        // fails, fd_ is kept and the destructor closes it.
        if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0) {
            problem = std::string("it could not be written: ") + std::strerror(errno);
            return false;
        }
        // Check and rename are one step here: a file that took the name after MakeFilm's lstat
        // gives EEXIST instead of being overwritten.
        int result =
            ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        // File systems without an exclusive rename: a hard link fails as well when the name
        // is taken.
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            result = ::link(path_.c_str(), target.c_str());
            if (result == 0) ::unlink(path_.c_str());
        }
        if (result != 0) {
            problem = errno == EEXIST
                          ? std::string("it exists now, and is not replaced")
                          : std::string("it could not be named: ") + std::strerror(errno);
            return false;
        }
        // An empty path_ tells the destructor that there is no temporary file left to remove.
        path_.clear();
        return true;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Replaces the contents of `bytes` with the whole file. The size is checked before anything is
// read, so an oversized file costs no memory; a false return makes MakeFilm leave the picture out
// and go on.
bool ReadPicture(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes,
                 std::string& why) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        why = error.message();
        return false;
    }
    if (size > kLargestPictureFile) {
        why = "the file is larger than any camera's picture";
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // A file that could not be opened has failbit set without eofbit, which this catches.
    if (!stream.eof() && stream.fail()) {
        why = "the file cannot be read";
        return false;
    }
    return true;
}

// Said when Ctrl+C or SIGTERM stopped the film; the temporary file goes with its owner.
int Stopped(std::ostream& err, bool afterProgress) {
    // The progress line has no newline of its own, so it is ended before the message.
    if (afterProgress) err << '\n';
    err << "stillframe: stopped; no film was written\n";
    return app::kCommandFailed;
}

}  // namespace

// Cheap checks come first, then the pictures are fed in order to a writer on the temporary file,
// which is renamed last. Every return before that rename leaves the removal to `film`. Locals are
// destroyed in reverse order: the writer goes before `film` closes its descriptor, and `film`
// before `stop` restores the signals.
int MakeFilm(const app::CommandLine& line, std::ostream& out, std::ostream& err) {
    // From before the temporary file exists until it is gone or renamed.
    const StopFlag stop;
    const std::filesystem::path folder = line.filmFolder.toStdString();
    const std::filesystem::path target = std::filesystem::absolute(line.file.toStdString());
    struct stat existing {};
    // lstat does not follow links, so even a dangling link counts as taken. This only refuses
    // early, before the work; BecomeTarget has the final say.
    if (::lstat(target.c_str(), &existing) == 0) {
        err << "stillframe: " << target.string()
            << " exists; a film never replaces a file: choose another name\n";
        return app::kCommandFailed;
    }
    std::vector<FilmPicture> pictures;
    std::string problem;
    if (!ListFilmPictures(folder, pictures, problem)) {
        err << "stillframe: " << problem << '\n';
        return app::kCommandFailed;
    }
    if (pictures.empty()) {
        err << "stillframe: " << folder.string() << " holds no .jpg or .jpeg picture\n";
        return app::kCommandFailed;
    }
    SortForFilm(pictures);

    UnfinishedFilm film(target);
    if (film.Fd() < 0) {
        err << "stillframe: " << target.string() << " cannot be written: " << std::strerror(errno)
            << '\n';
        return app::kCommandFailed;
    }
    // The callback holds a reference to `stop`, which is declared earlier and so outlives the
    // writer.
    const std::unique_ptr<gstplatform::FilmWriter> writer = gstplatform::FilmWriter::Make(
        film.Fd(), line.filmFps, [&stop] { return stop.Asked(); }, problem);
    if (!writer) {
        err << "stillframe: no film can be made: " << problem << '\n';
        return app::kCommandFailed;
    }
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    std::vector<std::uint8_t> bytes;
    long skipped = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (stop.Asked()) return Stopped(err, showProgress);
        const std::filesystem::path& file = pictures[i].file;
        std::string why;
        // Starting as Damaged sends a file that ReadPicture refuses down the same path as one the
        // writer rejects, with `why` already filled in.
        gstplatform::FilmWriter::Added added = gstplatform::FilmWriter::Added::Damaged;
        if (ReadPicture(file, bytes, why)) added = writer->Add(bytes.data(), bytes.size(), why);
        // Covers a stop noticed while the writer was at work, which the check at the top of the
        // loop would see only later.
        if (added == gstplatform::FilmWriter::Added::Stopped) return Stopped(err, showProgress);
        if (added == gstplatform::FilmWriter::Added::Failed) {
            if (showProgress) err << '\n';
            err << "stillframe: " << target.string() << " was not written: " << why << '\n';
            return app::kCommandFailed;
        }
        if (added == gstplatform::FilmWriter::Added::Damaged) {
            ++skipped;
            // Returns to the line's start and erases it, so the message does not mix with the
            // progress text.
            if (showProgress) err << "\r\33[K";
            err << "stillframe: left out " << file.string() << ": " << why << '\n';
        }
        if (showProgress) {
            // Counts pictures handled, not frames: with one of three left out, the last line still
            // says "3 of 3".
            err << "\rstillframe: film " << (i + 1) << " of " << pictures.size() << " pictures"
                << std::flush;
        }
    }
    if (showProgress) err << '\n';
    if (writer->Frames() == 0) {
        err << "stillframe: none of the " << pictures.size() << " pictures in " << folder.string()
            << " could be read; no film was written\n";
        return app::kCommandFailed;
    }
    // A stop during Finish also arrives as a failure, so the flag is asked before `problem` is
    // reported. Stopped gets false because the progress line was ended above.
    if (!writer->Finish(problem)) {
        if (stop.Asked()) return Stopped(err, false);
        err << "stillframe: " << target.string() << " was not written: " << problem << '\n';
        return app::kCommandFailed;
    }
    if (!film.BecomeTarget(target, problem)) {
        err << "stillframe: " << target.string() << " was not written: " << problem << '\n';
        return app::kCommandFailed;
    }
    if (skipped > 0) {
        err << "stillframe: " << skipped << " of " << pictures.size()
            << " pictures were left out\n";
    }
    // The path goes alone to `out` while all messages go to `err`, so a script can read it
    // directly.
    out << target.string() << std::endl;
    return app::kCommandDone;
}

}  // namespace commands
