// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pictures of a film and their order: the .jpg and .jpeg files of one folder (not its
// subfolders), in the order they were taken. When a picture was taken is its EXIF
// DateTimeOriginal (whole seconds, local time), else the file's modification time; pictures of
// the same second keep the order of their modification times, then of their names, with numbers
// in names compared by value ("capture2" before "capture10"). Any thread.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace commands {

struct FilmPicture {
    std::filesystem::path file;
    std::optional<std::time_t> taken;  // EXIF DateTimeOriginal, when the file has it
    std::timespec modified{};          // the file's modification time
};

// Whether `name` is a JPEG file's name by its extension, in any case.
bool IsJpegName(const std::filesystem::path& name);

// Whether `a` comes before `b` in a name order that reads numbers as numbers; of two names equal
// by value, the one with fewer leading zeros first, so the film's order is the same every time.
bool NameBefore(const std::string& a, const std::string& b);

// Sorts `pictures` into the film's order.
void SortForFilm(std::vector<FilmPicture>& pictures);

// The JPEG files of `folder` with their times, unsorted; false with `problem` when the folder
// cannot be read.
bool ListFilmPictures(const std::filesystem::path& folder, std::vector<FilmPicture>& pictures,
                      std::string& problem);

// A JPEG file's EXIF DateTimeOriginal as a time, read with libexif; nullopt when it has none.
std::optional<std::time_t> ExifTakenTime(const std::filesystem::path& file);

}  // namespace commands
