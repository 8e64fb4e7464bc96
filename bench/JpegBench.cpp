// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The JPEG writer against a plain libjpeg-turbo encode of the same 1920x1080 frame at quality
// 70, both writing into the same folder. The writer's extra work is the bitmap wrapper, the
// temporary file, its sync to disk and the rename.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/PlainJpeg.h"
#include "export/GPP2J.h"
#include "session/DSDib2Pic.h"

namespace {

constexpr std::int32_t kWidth = 1920, kHeight = 1080;

// A packed DIB as the renderer hands it out: smooth gradients with a little sensor grain.
std::vector<std::int32_t> CameraLikeFrame() {
    std::vector<std::int32_t> buffer(std::size_t(kWidth) * kHeight + 40);
    gdi::BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    std::memcpy(buffer.data(), &header, sizeof header);
    auto* pixels = reinterpret_cast<std::uint8_t*>(buffer.data() + 10);
    std::uint32_t grain = 1;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x, pixels += 4) {
            grain = grain * 1664525 + 1013904223;
            int noise = int(grain >> 29) - 4;
            pixels[0] = std::uint8_t(std::clamp(x * 255 / kWidth + noise, 0, 255));
            pixels[1] = std::uint8_t(std::clamp(y * 255 / kHeight + noise, 0, 255));
            pixels[2] =
                std::uint8_t(std::clamp(((x / 64 + y / 64) % 2) * 160 + 40 + noise, 0, 255));
            pixels[3] = 0;
        }
    return buffer;
}

struct Fixture {
    Fixture() : frame(CameraLikeFrame()), picture(DSDib2Pic::PackedDibToPicture(frame)) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jpegbench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::vector<std::int32_t> frame;
    std::shared_ptr<ole::IPictureDisp> picture;
    std::filesystem::path folder;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void JpegSaveFromPicture(benchmark::State& state) {
    Fixture& fixture = Shared();
    GPP2J writer;
    const std::string path = (fixture.folder / "writer.jpg").string();
    for (auto _ : state)
        if (!writer.JpegSaveFromPicture(fixture.picture, 70, path)) state.SkipWithError("failed");
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

// The least any writer must do: encode the DIB's rows in place and write the file.
void PlainLibjpeg(benchmark::State& state) {
    Fixture& fixture = Shared();
    const std::string path = (fixture.folder / "plain.jpg").string();
    auto* bits = reinterpret_cast<std::uint8_t*>(fixture.frame.data() + 10);
    std::vector<JSAMPROW> rows(kHeight);
    for (std::int32_t y = 0; y < kHeight; ++y)
        rows[y] = bits + std::size_t(kHeight - 1 - y) * kWidth * 4;  // bottom-up
    for (auto _ : state) EncodePlainJpeg(path, rows, kWidth, 70);
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

}  // namespace

BENCHMARK(JpegSaveFromPicture)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(PlainLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_MAIN();
