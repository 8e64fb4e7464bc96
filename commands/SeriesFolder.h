// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a series puts its pictures: the folder (--into, or the save folder) and the name of
// each (a strftime pattern filled in with the shot's time, or the next free "capture.jpg"
// name). Subfolders the pattern names are made as needed inside the folder; the folder itself
// is never made (a missing one may be a disk not mounted yet). An existing file is never
// replaced: a taken name gets "-2", "-3", ... before its extension. A picture is written under
// a hidden temporary name in its folder and only then given its name, in one step that fails
// rather than replace, so an uploader watching the folder never sees a part of a file.
// The GUI thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace app {

class SeriesFolder {
public:
    SeriesFolder(std::filesystem::path folder, std::string pattern);

    const std::filesystem::path& Folder() const { return folder_; }
    // Why no picture can be written into the folder now (it is missing, no folder, not
    // writable), or empty.
    std::string Problem() const;

    // Writes one picture: `write` writes a whole file at the path it is given (false when it
    // could not). `shotTime` names the file (local time, as the pattern's fields show it).
    struct Written {
        std::filesystem::path path;  // empty when nothing was written
        std::string problem;         // why not
    };
    Written Write(const std::function<bool(const std::string& path)>& write,
                  const std::tm& shotTime);

private:
    // The folders of `relative`'s parent made inside the folder; empty, or why not.
    std::string MakeFoldersFor(const std::filesystem::path& relative);
    std::string WhyNotWritten(const std::filesystem::path& directory) const;

    std::filesystem::path folder_;
    std::string pattern_;
    unsigned temporaries_ = 0;
};

}  // namespace app
