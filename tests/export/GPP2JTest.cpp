// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "export/GPP2J.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/gdiplus/JpegEncode.h"
#include "platform/toolkit/SharedWorkers.h"
#include "tests/doubles/TempFolder.h"
#include "tests/platform/TestDib.h"
#include "tests/seams/GdiPlusProbe.h"
#include "tests/seams/PlatformFaults.h"

namespace {

// A bottom-up 32-bit picture with smooth gradients and some grain, and its pixels.
struct Frame {
    std::int32_t width, height;
    std::vector<std::uint8_t> rows;  // memory order: bottom row first, B, G, R, X
    std::shared_ptr<ole::IPictureDisp> picture;
};
// Builds the same picture on every run, because the grain comes from a fixed seed. Pixel 0 is the
// bottom left one, so y counts upwards here. The returned rows stay available for comparison with
// what an encoder made of the picture.
Frame MakeFrame(std::int32_t width, std::int32_t height) {
    // The cast comes first so that the whole product is computed as size_t. Rows of four-byte
    // pixels need no padding, so width * height * 4 is the exact size.
    Frame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4), nullptr};
    std::uint32_t grain = 12345;
    for (std::size_t i = 0; i < frame.rows.size(); i += 4) {
        std::size_t pixel = i / 4;
        int x = int(pixel % width), y = int(pixel / width);
        // The unsigned product wraps around, which the generator relies on; only its top four bits
        // are used below, adding 0 to 15 to the red value.
        grain = grain * 1103515245 + 12345;
        frame.rows[i] = std::uint8_t(x * 255 / width);
        frame.rows[i + 1] = std::uint8_t(y * 255 / height);
        // Red climbs by 3 for each step along either axis and wraps at 256, so the picture has
        // sharp edges as well as gradients.
        frame.rows[i + 2] = std::uint8_t((x + y) * 3 + (grain >> 28));
        frame.rows[i + 3] = 0;
    }
    gdi::HBITMAP dib = testdib::MakeDib(testdib::Header(width, height, 32), {}, frame.rows);
    // The true hands the bitmap to the picture, which frees it with itself; nothing here may
    // delete the handle as well.
    ole::OleCreatePictureIndirect({16, ole::PICTYPE_BITMAP, dib, 0}, ole::IID_IDispatch, true,
                                  frame.picture);
    return frame;
}

// The same pixels as a binary PPM (top row first, R, G, B), as cjpeg reads them.
void WritePpm(const Frame& frame, const std::string& path) {
    std::ofstream ppm(path, std::ios::binary);
    ppm << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
    // The rows are stored bottom first, so they are taken from the end: with 479 rows, y = 0 reads
    // memory row 478.
    for (std::int32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* row =
            frame.rows.data() + std::size_t(frame.height - 1 - y) * frame.width * 4;
        // Streaming a uint8_t writes one raw byte, not digits, as a P6 file needs. The step of 4
        // passes over the unused fourth byte.
        for (std::int32_t x = 0; x < frame.width; ++x, row += 4) ppm << row[2] << row[1] << row[0];
    }
}

// The JFIF density of a file: unit (0 none, 1 dots per inch), horizontal, vertical.
struct Density {
    // The -1 values remain when no JFIF header is found, so such a file equals none of the
    // densities a header can hold.
    int unit = -1, x = -1, y = -1;
    friend bool operator==(const Density&, const Density&) = default;
};
// Reads the header at fixed offsets: start marker at 0, APP0 marker at 2, its length at 4, the
// JFIF name at 6, the version at 11, then the unit at 13 and two big-endian values up to byte 17.
// Hence the minimum of 18 bytes.
Density JfifDensity(const std::string& jpeg) {
    Density density;
    if (jpeg.size() < 18 || jpeg.compare(0, 4, "\xFF\xD8\xFF\xE0") != 0 ||
        jpeg.compare(6, 5, "JFIF\0", 5) != 0)
        return density;
    // The cast stops a signed char from spreading its sign bit into the result. A density of 300
    // is stored as 1 and 44, and 1 * 256 + 44 gives it back.
    auto byte = [&](int at) { return static_cast<std::uint8_t>(jpeg[at]); };
    density.unit = byte(13);
    density.x = byte(14) << 8 | byte(15);
    density.y = byte(16) << 8 | byte(17);
    return density;
}

// The file's EXIF block, the APP1 marker right after the JFIF header (empty without one), and
// the file without it.
struct ExifSplit {
    // The payload alone, without the marker and the two length bytes.
    std::string exif;
    std::string rest;
};
ExifSplit SplitExif(const std::string& jpeg) {
    auto length = [&](std::size_t at) {
        return std::size_t(std::uint8_t(jpeg[at])) << 8 | std::uint8_t(jpeg[at + 1]);
    };
    // Six bytes are needed before the length at offset 4 can be read. A file without the expected
    // header comes back whole as the rest.
    if (jpeg.size() < 6 || jpeg.compare(2, 2, "\xFF\xE0") != 0) return {"", jpeg};
    // A segment's length counts its own two bytes but not the marker. With the usual JFIF length
    // of 16, the next marker is at 4 + 16 = 20.
    const std::size_t app1 = 4 + length(4);
    if (jpeg.size() < app1 + 4 || jpeg.compare(app1, 2, "\xFF\xE1") != 0) return {"", jpeg};
    // With app1 at 20 and a length of 100, the segment ends at 122 and its payload is the 98 bytes
    // from 24 on.
    const std::size_t end = app1 + 2 + length(app1 + 2);
    return {jpeg.substr(app1 + 4, end - app1 - 4), jpeg.substr(0, app1) + jpeg.substr(end)};
}

using Tags = std::map<std::string, std::string>;

// Every EXIF tag exiftool (an independent reader) finds in each of `paths`, by exiftool's tag
// name. One run for all: exiftool takes a while to start.
std::map<std::string, Tags> ExifToolTags(const std::vector<std::string>& paths) {
    std::map<std::string, Tags> found;
    // With -S each line is the bare tag name, a colon, a space and the value, which the loop below
    // splits.
    std::string command = "exiftool -S -EXIF:all";
    // The quotes keep a path with spaces or commas, as the case names produce, one argument. A
    // path must not contain a single quote itself.
    for (const std::string& path : paths) command += " '" + path + "'";
    FILE* output = ::popen(command.c_str(), "r");
    // An empty result makes the callers' tag comparisons fail instead of stopping the run here.
    if (!output) return found;
    // With several files each one's tags follow a "======== <path>" line.
    std::string current = paths.size() == 1 ? paths[0] : "";
    char line[512];
    while (std::fgets(line, sizeof line, output)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.rfind("======== ", 0) == 0) {
            // The mark before the path is 9 characters long: eight equals signs and a space.
            current = text.substr(9);
            continue;
        }
        // The first colon followed by a space ends the name. The colons inside a time such as
        // 2026:12:16 have no space after them, and a later separator stays in the value.
        const std::size_t colon = text.find(": ");
        if (colon != std::string::npos)
            found[current][text.substr(0, colon)] = text.substr(colon + 2);
    }
    ::pclose(output);
    return found;
}

// The system's time zone for one scope.
class TimeZoneFor {
public:
    explicit TimeZoneFor(const char* zone) {
        // The value is copied at once, because the pointer from getenv may not survive the setenv
        // that follows.
        if (const char* before = std::getenv("TZ")) before_ = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts the variable back, or removes it if it was not set, and runs tzset again so that the C
    // library's local time follows. Objects of this class must therefore end in reverse order of
    // their making.
    ~TimeZoneFor() {
        if (before_)
            ::setenv("TZ", before_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty optional means TZ was not set at all, which is not the same as set to an empty string.
    std::optional<std::string> before_;
};

// Gives each test its own folder, so the checks on the exact set of names see only what that test
// made.
class JpegWriter : public ::testing::Test {
protected:
    fakes::TempFolder folder_;
};

TEST_F(JpegWriter, WritesTheFileTheReferenceEncoderWritesAtTheSameQuality) {
    Frame frame = MakeFrame(641, 479);  // odd sizes: partial blocks at both edges
    GPP2J writer;
    const std::string saved = folder_.File("capture.jpg");
    ASSERT_TRUE(writer.JpegSaveFromPicture(frame.picture, 70, saved));

    WritePpm(frame, folder_.File("same.ppm"));
    // On a processor with several cores the picture is encoded in strips side by side, joined at
    // restart markers: the reference encoder then writes the same file with a restart marker
    // after each strip's rows.
    const gdiplus::JpegStrips strips =
        gdiplus::PlanJpegStrips(641, 479, toolkit::SharedWorkParticipants());
    // A plain number after cjpeg's -restart counts rows of MCUs, the same unit as mcuRowsEach. A
    // single strip has no joins, so the option is left out.
    const std::string restarts =
        strips.count > 1 ? " -restart " + std::to_string(strips.mcuRowsEach) : "";
    ASSERT_EQ(std::system(("cjpeg -quality 70" + restarts + " -outfile '" +
                           folder_.File("reference.jpg") + "' '" + folder_.File("same.ppm") + "'")
                              .c_str()),
              0);
    const std::string file = fakes::FileContent(saved);
    ASSERT_GT(file.size(), 1000u);
    const ExifSplit split = SplitExif(file);
    EXPECT_FALSE(split.exif.empty()) << "every saved file carries EXIF";
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
    EXPECT_TRUE(split.rest == fakes::FileContent(folder_.File("reference.jpg")))
        << "apart from its EXIF block, the files differ";
    // The exact set also shows that the save left no temporary file behind.
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"capture.jpg", "same.ppm", "reference.jpg"}));
}

TEST_F(JpegWriter, TheExifTagsSayWhenWhichCameraAndWhichProgram) {
    using namespace std::chrono;
    Frame frame = MakeFrame(64, 48);
    GPP2J writer;
    // New York is five hours behind UTC in December, so this moment reads 12:53:20 there and
    // 17:53:20 in UTC.
    const system_clock::time_point taken = sys_days{year{2026} / 12 / 16} + 17h + 53min + 20s;
    struct Case {
        const char* what;
        const char* zone;
        GPP2J::PictureFacts facts;
        const char* time;   // DateTimeOriginal and DateTime (exiftool's ModifyDate)
        const char* model;  // nullptr: no Model tag
    };
    const Case cases[] = {
        {"a camera, in UTC",
         "UTC",
         {"HD Pro Webcam C920 #2", taken},
         "2026:12:16 17:53:20",
         "HD Pro Webcam C920 #2"},
        {"local time",
         "America/New_York",
         {"USB Camera", taken},
         "2026:12:16 12:53:20",
         "USB Camera"},
        {"no camera name", "UTC", {"", taken}, "2026:12:16 17:53:20", nullptr},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        // The zone must be in force during the save, which turns the time point into local time.
        // It ends with each pass, so the save without facts runs in the system's own zone.
        TimeZoneFor zone(c.zone);
        paths.push_back(folder_.File(std::string(c.what) + ".jpg"));
        ASSERT_TRUE(writer.JpegSaveFromPicture(frame.picture, 70, paths.back(), 0, 0, c.facts));
    }
    // Without facts the time is the save's own.
    paths.push_back(folder_.File("now.jpg"));
    // EXIF times here have whole seconds. Without rounding down, a save at 10.7 s that is recorded
    // as 10 would seem to come before a start at 10.5 s.
    const auto before = floor<seconds>(system_clock::now());
    ASSERT_TRUE(writer.JpegSaveFromPicture(frame.picture, 70, paths.back()));
    const auto after = system_clock::now();

    std::map<std::string, Tags> read = ExifToolTags(paths);
    // Stops at the number of cases, since the last path, now.jpg, has no case and is checked after
    // the loop.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A file exiftool reported nothing for yields an empty set of tags, so the comparisons
        // fail with its name in the trace.
        Tags& tags = read[paths[i]];
        EXPECT_EQ(tags["Software"], "Stillframe " STILLFRAME_VERSION);
        EXPECT_EQ(tags["DateTimeOriginal"], c.time);
        EXPECT_EQ(tags["ModifyDate"], c.time);
        // Counting comes before any tags["Model"], because operator[] would insert the tag it
        // looks for.
        EXPECT_EQ(tags.count("Model"), c.model ? 1u : 0u);
        if (c.model) {
            EXPECT_EQ(tags["Model"], c.model);
        }
    }
    const std::string written = read[paths.back()]["DateTimeOriginal"];
    std::tm parsed{};
    ASSERT_NE(strptime(written.c_str(), "%Y:%m:%d %H:%M:%S", &parsed), nullptr) << written;
    // Lets mktime work out whether daylight saving time applied; the zero from the initialiser
    // would claim that it did not.
    parsed.tm_isdst = -1;
    const auto saved = system_clock::from_time_t(std::mktime(&parsed));
    EXPECT_GE(saved, before);
    EXPECT_LE(saved, after);
}

TEST_F(JpegWriter, TheExifBlockLeavesThePictureAsIndependentDecodersSeeIt) {
    Frame frame = MakeFrame(320, 240);
    GPP2J writer;
    const std::string saved = folder_.File("tagged.jpg");
    ASSERT_TRUE(writer.JpegSaveFromPicture(frame.picture, 70, saved, 0, 0, {"USB Camera"}));
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before djpeg opens it.
    std::ofstream(folder_.File("untagged.jpg"), std::ios::binary)
        << SplitExif(fakes::FileContent(saved)).rest;
    for (const char* file : {"tagged", "untagged"})
        ASSERT_EQ(std::system(("djpeg -outfile '" + folder_.File(std::string(file) + ".ppm") +
                               "' '" + folder_.File(std::string(file) + ".jpg") + "'")
                                  .c_str()),
                  0)
            << file;
    const std::string pixels = fakes::FileContent(folder_.File("tagged.ppm"));
    // The pixels alone take 230400 bytes and the PPM header adds some. This also rules out two
    // unreadable files, which would compare equal as empty strings.
    EXPECT_GT(pixels.size(), 320u * 240 * 3);
    EXPECT_TRUE(pixels == fakes::FileContent(folder_.File("untagged.ppm")))
        << "the decoded pictures differ";
}

// The horizontal value decides. At zero the vertical one is not looked at and the file gets unit 0
// with a 1:1 ratio; above zero, a missing vertical value refuses the whole save and no file
// appears.
TEST_F(JpegWriter, RecordsAResolutionOnlyWhenAHorizontalOneIsGiven) {
    Frame frame = MakeFrame(16, 16);
    GPP2J writer;
    struct Case {
        const char* name;
        float xdpi, ydpi;
        bool written;
        Density density;
    };
    const Case cases[] = {
        {"none", 0, 0, true, {0, 1, 1}},
        {"vertical alone is ignored", 0, 300, true, {0, 1, 1}},
        {"both", 300, 150, true, {1, 300, 150}},
        {"rounded to whole dots, halves to even", 72.5f, 95.6f, true, {1, 72, 96}},
        {"horizontal alone is refused", 300, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File(std::string(c.name) + ".jpg");
        EXPECT_EQ(writer.JpegSaveFromPicture(frame.picture, 70, path, c.xdpi, c.ydpi), c.written);
        if (c.written)
            EXPECT_EQ(JfifDensity(fakes::FileContent(path)), c.density);
        else
            EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(JpegWriter, WithoutAStartItAnswersFalseWithoutReadingThePicture) {
    struct SpyPicture : ole::IPictureDisp {
        explicit SpyPicture(ole::OLE_HANDLE handle) : handle(handle) {}
        // The comma counts the read and then returns the handle. The counter is mutable because
        // the interface's methods are const.
        ole::OLE_HANDLE Handle() const override { return ++reads, handle; }
        ole::OLE_HANDLE hPal() const override { return ++reads, 0; }
        ole::OLE_HANDLE handle;
        mutable int reads = 0;
    };
    Frame frame = MakeFrame(8, 8);
    // The spy only borrows the bitmap's handle, so frame has to outlive every save made through
    // it.
    auto spy = std::make_shared<SpyPicture>(frame.picture->Handle());

    // The fault hits one start-up only and must be set before the writer it is meant for is made;
    // the writer made later in this test starts normally.
    gdiplus::FailNextStartup(gdiplus::GenericError);
    GPP2J unstarted;
    EXPECT_FALSE(unstarted.JpegSaveFromPicture(spy, 70, folder_.File("a.jpg")));
    EXPECT_FALSE(unstarted.JpegSaveFromPicture(spy, 70, folder_.File("a.jpg")))
        << "start-up is not tried again";
    EXPECT_EQ(spy->reads, 0);
    EXPECT_TRUE(folder_.Names().empty());

    GPP2J started;
    EXPECT_TRUE(started.JpegSaveFromPicture(spy, 70, folder_.File("b.jpg")));
    // The count is still 0 from the refused saves, so both reads belong to this one.
    EXPECT_EQ(spy->reads, 2) << "Handle, then hPal";
}

// A save that fails answers false, disposes of its bitmap, and leaves the folder as it was: no
// new file, no partial file, and an existing file of that name untouched.
TEST_F(JpegWriter, EveryFailureAnswersFalseAndLeavesTheFolderAsItWas) {
    // Large enough that the file at quality 100 outgrows the 4 KiB limit of the full-disk case.
    Frame frame = MakeFrame(256, 256);
    auto opaqueHeader = testdib::Header(4, 2, 16, 0x32595559);
    // Two rows of four pixels at 2 bytes each make 16 bytes.
    opaqueHeader.biSizeImage = 16;
    std::shared_ptr<ole::IPictureDisp> opaque, deleted;
    ole::OleCreatePictureIndirect(
        {16, ole::PICTYPE_BITMAP, testdib::MakeDib(opaqueHeader, {}, {}), 0}, ole::IID_IDispatch,
        true, opaque);
    gdi::HBITMAP gone = testdib::MakeDib(testdib::Header(4, 4, 32), {}, {});
    // The false leaves the bitmap with the test, so the DeleteObject below leaves the picture
    // holding a dead handle, and the picture will not free it a second time.
    ole::OleCreatePictureIndirect({16, ole::PICTYPE_BITMAP, gone, 0}, ole::IID_IDispatch, false,
                                  deleted);
    gdi::DeleteObject(gone);
    // Shows that an exception from the picture ends as a false answer and does not leave the
    // writer.
    struct ThrowingPicture : ole::IPictureDisp {
        ole::OLE_HANDLE Handle() const override { throw std::runtime_error("gone"); }
        ole::OLE_HANDLE hPal() const override { return 0; }
    };
    auto throwing = std::make_shared<ThrowingPicture>();

    const std::string existing = folder_.File("old.jpg");
    // A directory under the target name is an obstacle that the writer must neither replace nor
    // remove.
    std::filesystem::create_directory(folder_.File("folder.jpg"));
    GPP2J writer;
    struct Case {
        const char* name;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"no picture", [&] { return writer.JpegSaveFromPicture(nullptr, 70, existing); }},
        {"a picture whose bitmap is gone",
         [&] { return writer.JpegSaveFromPicture(deleted, 70, existing); }},
        {"a picture that fails when read",
         [&] { return writer.JpegSaveFromPicture(throwing, 70, existing); }},
        {"a picture in a format the encoder cannot read",
         [&] { return writer.JpegSaveFromPicture(opaque, 70, existing); }},
        {"a resolution refused",
         [&] { return writer.JpegSaveFromPicture(frame.picture, 70, existing, 96, 0); }},
        {"a quality above 100",
         [&] { return writer.JpegSaveFromPicture(frame.picture, 101, existing); }},
        {"a name that is not UTF-8",
         [&] {
             // The byte C3 opens a two-byte UTF-8 sequence, but an opening bracket cannot continue
             // one.
             return writer.JpegSaveFromPicture(frame.picture, 70, folder_.File("bad\xC3(.jpg"));
         }},
        {"a folder that does not exist",
         [&] {
             return writer.JpegSaveFromPicture(frame.picture, 70, folder_.File("missing/a.jpg"));
         }},
        {"a folder in the file's place",
         [&] { return writer.JpegSaveFromPicture(frame.picture, 70, folder_.File("folder.jpg")); }},
        {"the disk fills up while writing",
         [&] {
             // Files may grow to 4 KiB only: the encoder's writes fail part-way.
             rlimit saved{};
             getrlimit(RLIMIT_FSIZE, &saved);
             rlimit small = saved;
             // Only the soft limit is lowered. The hard limit stays, so the process may raise the
             // soft one again without special rights.
             small.rlim_cur = 4096;
             // By default this signal ends the process when a write passes the limit; ignored, the
             // write fails with an error that the encoder can report.
             auto previous = signal(SIGXFSZ, SIG_IGN);
             setrlimit(RLIMIT_FSIZE, &small);
             bool result = writer.JpegSaveFromPicture(frame.picture, 100, existing);
             // The limit goes back before the signal's handling, so no write can meet the small
             // limit with the default action in place.
             setrlimit(RLIMIT_FSIZE, &saved);
             signal(SIGXFSZ, previous);
             return result;
         }},
    };
    // The baseline is taken after the set-up; a case that leaked its bitmap would raise the count
    // above it.
    const std::size_t imagesBefore = gdiplus::GpImageProbe::LiveImageCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so damage done by one case cannot spoil the next. The
        // temporary stream closes here, before the save.
        std::ofstream(existing) << "old";
        EXPECT_FALSE(c.save());
        EXPECT_EQ(fakes::FileContent(existing), "old");
        EXPECT_EQ(folder_.Names(), (std::set<std::string>{"old.jpg", "folder.jpg"}));
        EXPECT_EQ(gdiplus::GpImageProbe::LiveImageCount(), imagesBefore);
    }
    // And with nothing in the way the same writer saves.
    EXPECT_TRUE(writer.JpegSaveFromPicture(frame.picture, 100, existing));
    // FF D8 opens every JPEG file, so the old content has been replaced.
    EXPECT_EQ(fakes::FileContent(existing).substr(0, 2), "\xFF\xD8");
}

// Each false is logged once by the writer, with its cause; the encoder adds what only it knows.
TEST_F(JpegWriter, EveryFalseIsLoggedOnceWithItsCause) {
    Frame frame = MakeFrame(8, 8);
    // Must be made before the fault is set below, or this writer would take the failed start-up
    // meant for the other one.
    GPP2J writer;
    gdiplus::FailNextStartup(gdiplus::GenericError);
    GPP2J unstarted;
    const struct {
        const char* name;
        std::function<bool()> save;
        // A part of the expected line, not the whole. In GDI+, status 2 is InvalidParameter and
        // status 10 is FileNotFound.
        const char* cause;
        const char* encoderCause;  // nullptr: the encoder says nothing
    } cases[] = {
        {"no start", [&] { return unstarted.JpegSaveFromPicture(frame.picture, 70, "a.jpg"); },
         "GDI+ did not start", nullptr},
        {"no picture", [&] { return writer.JpegSaveFromPicture(nullptr, 70, "a.jpg"); },
         "there is no picture", nullptr},
        {"a quality above 100",
         [&] { return writer.JpegSaveFromPicture(frame.picture, 101, "a.jpg"); },
         "GdipSaveImageToFile failed with GDI+ status 2", nullptr},
        {"a name that is not UTF-8",
         [&] { return writer.JpegSaveFromPicture(frame.picture, 70, "bad\xC3(.jpg"); },
         "Invalid procedure call or argument", nullptr},
        {"a folder that does not exist",
         [&] {
             return writer.JpegSaveFromPicture(frame.picture, 70, folder_.File("missing/a.jpg"));
         },
         "GdipSaveImageToFile failed with GDI+ status 10", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(c.save());
        const std::string logged = ::testing::internal::GetCapturedStderr();
        std::istringstream lines(logged);
        int writerLines = 0, encoderLines = 0;
        for (std::string line; std::getline(lines, line);) {
            // A search that may only match at position 0 is a test for the start of the line. The
            // two prefixes tell the writer's lines from the encoder's; other lines are not
            // counted.
            if (line.rfind("stillframe: GPP2J: ", 0) == 0) {
                ++writerLines;
                EXPECT_NE(line.find(c.cause), std::string::npos) << line;
            } else if (line.rfind("stillframe: GDI+: ", 0) == 0) {
                ++encoderLines;
                // The null check comes first, both to keep find from a null pointer and to fail a
                // case where the encoder should have been silent.
                EXPECT_TRUE(c.encoderCause && line.find(c.encoderCause) != std::string::npos)
                    << line;
            }
        }
        // Exactly one: a missing line would hide the cause, and a second would mean that two
        // places report the same failure.
        EXPECT_EQ(writerLines, 1) << logged;
        EXPECT_EQ(encoderLines, c.encoderCause ? 1 : 0) << logged;
    }
}

// Whether GDI+ has a live start-up: its calls answer GdiplusNotInitialized without one.
bool GdiPlusStarted() {
    gdiplus::GpBitmap* bitmap = nullptr;
    return gdiplus::GdipCreateBitmapFromHBITMAP(0, 0, &bitmap) != gdiplus::GdiplusNotInitialized;
}

// The program's one writer is made at its first use, not at start-up, so a run that never saves
// never starts GDI+; then it keeps its start-up while other writers come and go, and is the same
// writer at every use. Seen in a process of its own, since another test of this run may have used
// the writer already.
TEST(SharedJpegWriter, IsMadeAtItsFirstUseAndKept) {
    // In this style the child runs the test program anew up to this test, instead of forking from
    // a process in which earlier tests may have made the writer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (GdiPlusStarted()) {
                // The standard error stream is unbuffered, so the text gets out although _Exit
                // flushes nothing.
                std::fputs("GDI+ started before the writer's first use\n", stderr);
                std::_Exit(1);
            }
            GPP2J& first = GPP2J::SharedWriter();
            { GPP2J other; }
            if (!GdiPlusStarted() || &GPP2J::SharedWriter() != &first) {
                // Covers two failures: the other writer's end shut GDI+ down, or a second call
                // returned a different object.
                std::fputs("the writer was not kept\n", stderr);
                std::_Exit(2);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Uses the shared writer in the test process itself, where it stays for the rest of the run; the
// folder is gone when the test ends.
TEST(SharedJpegWriter, Saves) {
    Frame frame = MakeFrame(8, 8);
    fakes::TempFolder folder;
    ASSERT_TRUE(GPP2J::SharedWriter().JpegSaveFromPicture(frame.picture, 70, folder.File("a.jpg")));
    EXPECT_EQ(fakes::FileContent(folder.File("a.jpg")).substr(0, 2), "\xFF\xD8");
}

}  // namespace
