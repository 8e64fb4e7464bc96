// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Feeds arbitrary bytes to the frame conversion as the renderer's frame buffer. Any read outside
// the buffer, undefined behaviour, leaked GDI object or module state left set is a finding; so
// is a picture whose rows cannot all be read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/DibRows.h"
#include "tests/preview/DSDib2PicProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The buffer is exactly as long as the input, rounded up to whole elements.
    std::vector<std::int32_t> frameBuffer((size + 3) / 4);
    if (size) std::memcpy(frameBuffer.data(), data, size);
    const std::size_t liveBefore = gdi::LiveObjectCount();

    auto picture = DSDib2Pic::PackedDibToPicture(frameBuffer);
    using DSDib2Pic::ModuleStateProbe;
    if (ModuleStateProbe::MemoryDC() != 0 || ModuleStateProbe::PreviousBitmap() != 0) std::abort();
    if (picture) {
        auto dib = gdi::ShareDibSection(picture->Handle());
        if (!dib) std::abort();
        if (gdi::HasReadableRows(*dib)) {
            // Every row, as the JPEG encoder and the snapshot pane read them.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(dib->header.biWidth) * 4);
            const std::int32_t rows = std::abs(dib->header.biHeight);
            for (std::int32_t r = 0; r < rows; ++r)
                if (!gdi::RowToBgrx(*dib, r, row.data())) std::abort();
        }
    }
    picture.reset();
    if (gdi::LiveObjectCount() != liveBefore) std::abort();
    return 0;
}
