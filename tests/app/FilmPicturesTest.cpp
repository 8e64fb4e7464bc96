// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A film's pictures and their order: JPEG names, names with numbers in them, and the time each
// picture was taken (EXIF first, then the file's time, then the name).
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/FilmPictures.h"

namespace {

using commands::FilmPicture;

TEST(FilmPictures, JpegNames) {
    const std::pair<const char*, bool> cases[] = {
        {"a.jpg", true},       {"a.JPG", true},  {"a.jpeg", true}, {"a.JpEg", true},
        {"a.jpg.part", false}, {"a.png", false}, {"jpg", false},   {".jpg", false},
        {"a.jpe", false},      {"a", false},
    };
    for (const auto& [name, jpeg] : cases) EXPECT_EQ(commands::IsJpegName(name), jpeg) << name;
}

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
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(commands::NameBefore(ordered[i], ordered[i + 1]))
            << ordered[i] << " < " << ordered[i + 1];
        EXPECT_FALSE(commands::NameBefore(ordered[i + 1], ordered[i]))
            << ordered[i + 1] << " !< " << ordered[i];
    }
    for (const std::string& name : ordered) EXPECT_FALSE(commands::NameBefore(name, name)) << name;
}

TEST(FilmPictures, TheOrderTheyWereTakenIn) {
    struct Case {
        const char* what;
        std::vector<FilmPicture> pictures;
        std::vector<std::string> order;
    };
    const auto at = [](std::time_t seconds, long nanoseconds = 0) {
        return std::timespec{seconds, nanoseconds};
    };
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
        std::vector<FilmPicture> pictures = c.pictures;
        commands::SortForFilm(pictures);
        std::vector<std::string> order;
        for (const FilmPicture& picture : pictures) order.push_back(picture.file.string());
        EXPECT_EQ(order, c.order) << c.what;
    }
}

}  // namespace
