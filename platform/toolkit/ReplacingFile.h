// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one way the program replaces a file (Settings.txt, a saved snapshot): the new content goes
// to a temporary file beside the target, is synced, and is then renamed over the target, so a
// failed write never leaves a cut-off file and never harms the file that was there.
// - A symbolic link is written through: its target is replaced and the link stays.
// - An existing file keeps its permission bits; a new one gets 0666 less the umask.
// - A file without write permission (one the user made read-only) is refused with EACCES.
// Paths are UTF-8 bytes as the file system takes them. Any thread; an object is used by one.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/toolkit/UniqueFd.h"

namespace toolkit {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file that will replace `path`. False with Error() set on failure.
    bool Open(const std::string& path);
    // Where the new content is written, between Open and Commit.
    std::FILE* Stream() const { return stream_; }
    // Flushes, syncs, closes and renames the temporary file over the target. False with Error()
    // set on failure; the target is then as it was and the temporary file is gone.
    bool Commit();
    // The errno of the last failure, 0 if none.
    int Error() const { return error_; }

private:
    // The temporary file's descriptor and the first write failure, behind Stream(); stdio
    // keeps only that a write failed, not why.
    struct Sink {
        UniqueFd descriptor;
        int writeError = 0;
    };
    // Stream()'s write and close functions (fopencookie); `cookie` is the Sink.
    static ssize_t WriteToSink(void* cookie, const char* bytes, std::size_t size);
    static int CloseSink(void* cookie);

    bool Fail(int error);
    void Discard();

    std::string target_;
    std::string temporary_;
    Sink sink_;
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};

// Replaces the file at `path` with `bytes` as above. Returns 0, or the errno of the failure.
int ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace toolkit
