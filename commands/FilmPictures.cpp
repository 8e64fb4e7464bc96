// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/FilmPictures.h"

#include <libexif/exif-data.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>
#include <tuple>

#include "camera/NaturalOrder.h"

namespace commands {

// Collects the JPEG files of one folder and puts them in film order. ListFilmPictures filters
// entries by name and type and records two times for each, the one from ExifTakenTime and the
// file's modification time. It leaves them in directory order, which is arbitrary, so the caller
// runs SortForFilm afterwards; NameBefore settles its last ties.
bool IsJpegName(const std::filesystem::path& name) {
    std::string extension = name.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char can give for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg";
}

bool NameBefore(const std::string& a, const std::string& b) {
    return camera::NaturalLess(a, b, camera::LeadingZeros::FewerFirst);
}

void SortForFilm(std::vector<FilmPicture>& pictures) {
    const auto key = [](const FilmPicture& picture) {
        // With EXIF time 100 and modification time 160 the key is (100, 160, ...); a file without
        // EXIF modified at 100 has (100, 100, ...) and comes first.
        return std::make_tuple(picture.taken.value_or(picture.modified.tv_sec),
                               picture.modified.tv_sec, picture.modified.tv_nsec);
    };
    std::stable_sort(pictures.begin(), pictures.end(),
                     [&key](const FilmPicture& a, const FilmPicture& b) {
                         if (key(a) != key(b)) return key(a) < key(b);
                         return NameBefore(a.file.filename().string(), b.file.filename().string());
                     });
}

std::optional<std::time_t> ExifTakenTime(const std::filesystem::path& file) {
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(
        exif_data_new_from_file(file.c_str()), &exif_data_unref);
    if (!data) return std::nullopt;
    ExifEntry* entry =
        exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    if (!entry) return std::nullopt;
    char text[64] = "";
    exif_entry_get_value(entry, text, sizeof text);
    std::tm local{};
    const char* end = ::strptime(text, "%Y:%m:%d %H:%M:%S", &local);
    // The whole text must match: "2026:03:01 12:00:00" passes, while a blank date or trailing
    // characters count as no time.
    if (!end || *end != '\0') return std::nullopt;
    // Makes mktime work out whether daylight saving time applied; the 0 left by the initializer
    // would shift summer pictures.
    local.tm_isdst = -1;
    const std::time_t taken = std::mktime(&local);
    if (taken == std::time_t(-1)) return std::nullopt;
    return taken;
}

bool ListFilmPictures(const std::filesystem::path& folder, std::vector<FilmPicture>& pictures,
                      std::string& problem) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        problem = folder.string() + " cannot be read: " + error.message();
        return false;
    }
    // increment reports through `error` rather than throwing, and becomes the end iterator on
    // failure. The check after the loop tells that from a normal end.
    for (const auto end = std::filesystem::directory_iterator(); entries != end;
         entries.increment(error)) {
        const std::filesystem::path& file = entries->path();
        if (!IsJpegName(file.filename())) continue;
        struct stat status {};
        // A link to a picture is read as the picture; anything but a regular file is no picture.
        if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        pictures.push_back({file, ExifTakenTime(file), status.st_mtim});
    }
    if (error) {
        problem = folder.string() + " cannot be read: " + error.message();
        return false;
    }
    return true;
}

}  // namespace commands
