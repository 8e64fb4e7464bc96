#pragma once
// Writes a file by way of a temporary file in the same folder that replaces the target only once
// it is complete and on disk, so a failed write never leaves a cut-off file and never harms the
// file that was there. A symbolic link is written through; an existing file keeps its
// permissions.

#include <cstdio>
#include <string>

namespace gdiplus {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file for `path` (UTF-8). False with Error() set on failure.
    bool Open(const std::string& path);
    std::FILE* Stream() const { return stream_; }
    // Flushes, syncs, closes and renames the temporary file over the target.
    bool Commit();
    // The errno of the last failure, 0 if none.
    int Error() const { return error_; }

private:
    bool Fail();
    void Discard();

    std::string target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};

}  // namespace gdiplus
