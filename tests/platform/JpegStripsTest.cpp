// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A large image is encoded in strips on several threads and the strips joined at restart
// markers. The joined file must be the very file that libjpeg-turbo's own cjpeg writes in one run
// with a restart marker after each strip's rows: byte for byte, so every decoder reads it as it
// reads cjpeg's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdiplus/JpegEncode.h"
#include "tests/doubles/TempFolder.h"

namespace {

using gdiplus::JpegJob;
using gdiplus::JpegStrips;

// A picture with detail everywhere (gradients and a fine check), so every strip's coded data
// and every DC prediction matters. Rows of B, G, R, X.
struct Picture {
    std::uint32_t width, height;
    std::vector<std::uint8_t> bgrx;

    Picture(std::uint32_t w, std::uint32_t h) : width(w), height(h), bgrx(std::size_t{w} * h * 4) {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint8_t* pixel = &bgrx[(std::size_t{y} * w + x) * 4];
                pixel[0] = static_cast<std::uint8_t>(x * 255 / w);
                pixel[1] = static_cast<std::uint8_t>(y * 255 / h);
                pixel[2] = ((x / 3 + y / 5) % 2) ? 220 : 30;
                pixel[3] = 0;
            }
    }

    static void RowsAt(void* context, std::uint32_t first, std::uint32_t count,
                       std::uint8_t** rows) {
        auto* picture = static_cast<Picture*>(context);
        for (std::uint32_t i = 0; i < count; ++i)
            rows[i] = &picture->bgrx[std::size_t{first + i} * picture->width * 4];
    }

    void WritePpm(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (std::size_t i = 0; i < bgrx.size(); i += 4)
            out << bgrx[i + 2] << bgrx[i + 1] << bgrx[i];
    }
};

std::string Encode(Picture& picture, const JpegJob& settings, const std::string& path) {
    JpegJob job = settings;
    job.width = picture.width;
    job.height = picture.height;
    job.rowsAt = &Picture::RowsAt;
    job.context = &picture;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    char error[200];
    const bool encoded = gdiplus::EncodeJpeg(job, file, error);
    std::fclose(file);
    EXPECT_TRUE(encoded) << error;
    return fakes::FileContent(path);
}

std::string Cjpeg(const Picture& picture, const std::string& options,
                  const fakes::TempFolder& folder) {
    picture.WritePpm(folder.File("picture.ppm"));
    const std::string out = folder.File("cjpeg.jpg");
    const std::string command =
        "cjpeg " + options + " -outfile '" + out + "' '" + folder.File("picture.ppm") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return fakes::FileContent(out);
}

int Count(const std::string& bytes, const std::string& what) {
    int count = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++count;
    return count;
}

TEST(JpegStrips, ArePlannedInWholeMcuRowsWithinWhatARestartIntervalHolds) {
    struct Case {
        std::uint32_t width, height;
        unsigned most;
        unsigned count;
        std::uint32_t mcuRowsEach;
    };
    const Case cases[] = {
        {1920, 1080, 2, 2, 34},   // 68 MCU rows (the last half row padded by the encoder)
        {1920, 1080, 16, 4, 17},  // no more than four strips
        {641, 479, 4, 3, 10},     // strips of at least 8 MCU rows: 30 rows give three
        {640, 127, 4, 1, 0},      // 8 MCU rows: one strip
        {640, 480, 1, 1, 0},      // one core
        {65500, 2000, 2, 1, 0},   // a strip would need a restart interval over 65535 MCUs
        {640, 70000, 4, 1, 0},    // taller than JPEG allows: libjpeg's own refusal stands
    };
    for (const Case& c : cases) {
        const JpegStrips plan = gdiplus::PlanJpegStrips(c.width, c.height, c.most);
        EXPECT_EQ(plan.count, c.count) << c.width << "x" << c.height << " on " << c.most;
        if (c.count > 1) {
            EXPECT_EQ(plan.mcuRowsEach, c.mcuRowsEach) << c.width << "x" << c.height;
        }
    }
}

TEST(JpegStrips, JoinedStripsAreTheFileCjpegWritesWithThoseRestartMarkers) {
    struct Case {
        std::uint32_t width, height;
        unsigned strips;
    };
    // Odd sizes leave partial MCUs at the right and bottom edges; 1920 x 1080 ends in a half MCU
    // row; four strips number their restart markers past RST0.
    const Case cases[] = {{1920, 1080, 2}, {641, 479, 3}, {333, 555, 4}, {1024, 256, 2}};
    fakes::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Picture picture(c.width, c.height);
        JpegJob job;
        job.quality = 70;
        job.rowsFromAnyThread = true;
        job.mostStrips = c.strips;
        const JpegStrips plan = gdiplus::PlanJpegStrips(c.width, c.height, c.strips);
        ASSERT_EQ(plan.count, c.strips);
        const std::string joined = Encode(picture, job, folder.File("joined.jpg"));
        EXPECT_TRUE(joined == Cjpeg(picture,
                                    "-quality 70 -restart " + std::to_string(plan.mcuRowsEach),
                                    folder))
            << "the joined file differs from cjpeg's";
        EXPECT_EQ(Count(joined, std::string("\xFF\xDD", 2)), 1) << "one restart interval";
        for (unsigned marker = 0; marker + 1 < c.strips; ++marker)
            EXPECT_EQ(Count(joined, std::string{'\xFF', char(0xD0 + marker)}), 1);
    }
}

TEST(JpegStrips, RowsThatOneThreadMustReadAreEncodedInOneRun) {
    fakes::TempFolder folder;
    Picture picture(1920, 1080);
    JpegJob job;
    job.quality = 70;
    job.mostStrips = 4;
    job.rowsFromAnyThread = false;
    EXPECT_TRUE(Encode(picture, job, folder.File("one.jpg")) ==
                Cjpeg(picture, "-quality 70", folder));
}

TEST(JpegStrips, TheHeadersAreWrittenOnceInTheFirstStrip) {
    fakes::TempFolder folder;
    Picture picture(1280, 720);
    const std::string exif = std::string("Exif\0\0", 6) + "a block of tags";
    JpegJob job;
    job.quality = 70;
    job.rowsFromAnyThread = true;
    job.mostStrips = 3;
    job.hasDensity = true;
    job.xDensity = job.yDensity = 96;
    job.exif = reinterpret_cast<const std::uint8_t*>(exif.data());
    job.exifLength = exif.size();
    const std::string joined = Encode(picture, job, folder.File("headers.jpg"));
    EXPECT_EQ(Count(joined, "JFIF"), 1);
    EXPECT_EQ(Count(joined, exif), 1);
    EXPECT_EQ(Count(joined, std::string("\xFF\xD8", 2)), 1) << "one start of image";
    EXPECT_EQ(Count(joined, std::string("\xFF\xC0", 2)), 1) << "one frame header";
    EXPECT_EQ(joined.substr(joined.size() - 2), std::string("\xFF\xD9", 2));
    // The frame header carries the whole image's height, not the first strip's.
    const std::size_t frame = joined.find(std::string("\xFF\xC0", 2));
    EXPECT_EQ((std::uint8_t(joined[frame + 5]) << 8) | std::uint8_t(joined[frame + 6]), 720);
}

}  // namespace
