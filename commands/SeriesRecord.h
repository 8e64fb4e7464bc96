// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record of the pictures a series wrote, so that its keep rules delete those and nothing
// else: a hidden file in the series' folder (".stillframe-series-<key>.record", the key made of
// the camera and the name pattern, so a series started again finds its own), one line per
// picture, appended whole and synced. A picture is deleted only when its name is one the
// pattern could give, its record line names it, and the file found there now is the same file
// (device, inode), a plain file of this user: never through a symbolic link (each folder on the
// way is opened without following one), never a file someone else put in its place. Folders are
// never removed. The GUI thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "series/Duration.h"

namespace app {

class SeriesRecord {
public:
    struct Entry {
        series::Millis written = 0;  // UTC milliseconds
        std::uint64_t device = 0, inode = 0, bytes = 0;
        std::uint64_t owner = 0;
        std::string path;  // relative to the folder
    };

    SeriesRecord(std::filesystem::path folder, std::string pattern, const std::string& camera);
    ~SeriesRecord();  // writes the record without the lines of deleted pictures

    const std::filesystem::path& File() const { return file_; }
    // Reads the record left by an earlier run; lines it cannot use are left out. Empty, or why
    // it could not be read (a missing record is no problem).
    std::string Load();
    const std::vector<Entry>& Entries() const { return entries_; }

    // Notes a picture just written at `relative`. Empty, or why it could not be noted (the
    // picture is then never deleted).
    std::string Add(const std::string& relative, series::Millis written);

    // Deletes the pictures at these indices (ascending) when each is still the file the series
    // wrote, and drops them from the record. Returns one problem per picture kept. The file is
    // rewritten once some lines are stale, not at each picture: a line whose file is gone
    // deletes nothing (a new file of that name is another inode) and is left out at the next
    // Load.
    std::vector<std::string> Remove(const std::vector<std::size_t>& indices);

private:
    // Deletes the entry's file when it is the series' own: empty, or why it was not deleted.
    std::string DeleteOwn(const Entry& entry) const;
    std::string Rewrite();

    std::filesystem::path folder_;
    std::string pattern_;
    std::filesystem::path file_;
    std::vector<Entry> entries_;
    std::size_t staleLines_ = 0;
};

}  // namespace app
