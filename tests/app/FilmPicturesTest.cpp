// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A film's pictures and their order: JPEG names, names with numbers in them, and the time each
// picture was taken (EXIF first, then the file's time, then the name).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "commands/FilmPictures.h"
#include "export/GPP2J.h"
#include "platform/ole/Ole.h"
#include "tests/platform/TestDib.h"

namespace {

using commands::FilmPicture;

// Checks how a film's pictures are put in order and where their times come from. The tables give
// names and picture lists with the result expected of IsJpegName, NameBefore and SortForFilm,
// which need no files on disk. The last test goes through real files: it writes a JPEG with
// Stillframe's own writer under several time zones and reads the time back with ExifTakenTime.
// TimeZoneFor changes the zone of the whole process, so each object of it puts the old one back
// before the next is made.
TEST(FilmPictures, JpegNames) {
    const std::pair<const char*, bool> cases[] = {
        {"a.jpg", true},       {"a.JPG", true},  {"a.jpeg", true}, {"a.JpEg", true},
        {"a.jpg.part", false}, {"a.png", false}, {"jpg", false},   {".jpg", false},
        {"a.jpe", false},      {"a", false},
    };
    for (const auto& [name, jpeg] : cases) EXPECT_EQ(commands::IsJpegName(name), jpeg) << name;
}

// "capture2" comes before "capture02" because equal values fall back on the leading zero, and
// "capture10.jpg" before "capture10a.jpg" because "." sorts before "a". The two "photo" numbers
// are too long for a 64-bit integer, so a comparison that converts digits to an integer would fail
// here.
TEST(FilmPictures, NumbersInNamesAreReadAsNumbers) {
    // Each name comes before the next.
    const std::vector<std::string> ordered = {
        "",
        "capture.jpg",
        "capture0.jpg",
        "capture2.jpg",
        "capture02.jpg",
        "capture10.jpg",
        "capture10a.jpg",
        "capture11.jpg",
        "capture100.jpg",
        "garden-20260101-0900.jpg",
        "garden-20260101-1000.jpg",
        "garden-20260102-0800.jpg",
        "photo9999999999999999999999.jpg",
        "photo10000000000000000000000.jpg",
    };
    // Writing i + 1 < size() avoids size() - 1, which would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(commands::NameBefore(ordered[i], ordered[i + 1]))
            << ordered[i] << " < " << ordered[i + 1];
        // The reverse is checked too, so that two names that count as equal do not pass as
        // ordered.
        EXPECT_FALSE(commands::NameBefore(ordered[i + 1], ordered[i]))
            << ordered[i + 1] << " !< " << ordered[i];
    }
    // No name comes before itself: std::sort requires a strict order of its comparison.
    for (const std::string& name : ordered) EXPECT_FALSE(commands::NameBefore(name, name)) << name;
}

TEST(FilmPictures, TheOrderTheyWereTakenIn) {
    struct Case {
        const char* what;
        // Each picture is given as its file, its EXIF second ({} for none) and its file time.
        std::vector<FilmPicture> pictures;
        std::vector<std::string> order;
    };
    const auto at = [](std::time_t seconds, long nanoseconds = 0) {
        return std::timespec{seconds, nanoseconds};
    };
    // In the EXIF case the times that count are 50, 100 and, for want of EXIF, the file's 200; by
    // file times alone late.jpg (200) would come first. In the nanosecond case the names run
    // against the times, so a fallback to names would show. In the folder case "/b/1.jpg" is first
    // because "1" is compared with "2", not "/b" with "/a".
    const Case cases[] = {
        {"the files' times, without EXIF",
         {{"b.jpg", {}, at(300)}, {"a.jpg", {}, at(200)}, {"c.jpg", {}, at(100)}},
         {"c.jpg", "a.jpg", "b.jpg"}},
        {"EXIF outranks a file's time (a copy made later)",
         {{"copied.jpg", 100, at(900)}, {"late.jpg", {}, at(200)}, {"early.jpg", 50, at(950)}},
         {"early.jpg", "copied.jpg", "late.jpg"}},
        {"within one EXIF second, the files' times to the nanosecond",
         {{"x2.jpg", 100, at(101, 500)},
          {"x1.jpg", 100, at(101, 900)},
          {"x3.jpg", 100, at(101, 100)}},
         {"x3.jpg", "x2.jpg", "x1.jpg"}},
        {"the same time: the name, numbers as numbers",
         {{"capture10.jpg", 100, at(5)}, {"capture2.jpg", 100, at(5)}, {"capture.jpg", 100, at(5)}},
         {"capture.jpg", "capture2.jpg", "capture10.jpg"}},
        {"the folder does not change the order",
         {{"/b/1.jpg", {}, at(7)}, {"/a/2.jpg", {}, at(7)}},
         {"/b/1.jpg", "/a/2.jpg"}},
    };
    for (const Case& c : cases) {
        // SortForFilm sorts in place and the table is const, so each case sorts a copy.
        std::vector<FilmPicture> pictures = c.pictures;
        commands::SortForFilm(pictures);
        std::vector<std::string> order;
        for (const FilmPicture& picture : pictures) order.push_back(picture.file.string());
        EXPECT_EQ(order, c.order) << c.what;
    }
}

// The process's time zone for the life of the object.
class TimeZoneFor {
public:
    explicit TimeZoneFor(const char* zone) {
        // The value is copied into a string at once, since the setenv below may invalidate the
        // pointer getenv returned.
        if (const char* before = std::getenv("TZ")) before_ = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // not there is removed again instead of being set to "". The tzset call makes the change take
    // effect.
    ~TimeZoneFor() {
        if (before_)
            ::setenv("TZ", before_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> before_;
};

// The time a snapshot was taken, as Stillframe's JPEG writer puts it into the file (local time,
// whole seconds), is the time the film reads back, in any time zone; a file without it has none.
TEST(FilmPictures, TheTimeTheJpegWriterRecordsIsReadBack) {
    using namespace std::chrono;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::shared_ptr<ole::IPictureDisp> picture;
    const std::vector<std::uint8_t> pixels(32 * 24 * 4, 0x80);
    ole::OleCreatePictureIndirect(
        {16, ole::PICTYPE_BITMAP, testdib::MakeDib(testdib::Header(32, 24, 32), {}, pixels), 0},
        ole::IID_IDispatch, true, picture);
    ASSERT_TRUE(picture);
    // The 700 ms are there to be lost: EXIF's time has whole seconds, so 06:30:15.7 must come back
    // as 06:30:15, not rounded up to 16.
    const system_clock::time_point taken =
        sys_days{year{2026} / 12 / 18} + 6h + 30min + 15s + 700ms;
    // In December these zones are 0, -5 and +5:30 hours from UTC, so the same instant is 06:30:15,
    // 01:30:15 and 12:00:15 in local time. A reader that took the recorded time for UTC would pass
    // in the first zone and fail in the others.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        const TimeZoneFor local(zone);
        // The "/" in a zone's name would otherwise name a subfolder that does not exist.
        const std::string file =
            folder.filePath(QString::fromLatin1(zone).replace('/', '-') + QStringLiteral(".jpg"))
                .toStdString();
        ASSERT_TRUE(GPP2J::SharedWriter().JpegSaveFromPicture(picture, 70, file, 0, 0,
                                                              {"USB Camera", taken}))
            << zone;
        EXPECT_EQ(commands::ExifTakenTime(file), system_clock::to_time_t(floor<seconds>(taken)))
            << zone;
    }
    const std::string notAPicture = folder.filePath(QStringLiteral("notes.jpg")).toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(notAPicture) << "not a picture";
    EXPECT_EQ(commands::ExifTakenTime(notAPicture), std::nullopt);
    EXPECT_EQ(commands::ExifTakenTime(folder.filePath(QStringLiteral("missing.jpg")).toStdString()),
              std::nullopt);
}

}  // namespace
