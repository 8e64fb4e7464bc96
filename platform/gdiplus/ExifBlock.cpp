// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdiplus/ExifBlock.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace gdiplus {

namespace {

struct DataReleaser {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
// Drops one reference only. An entry added to a directory is also referenced there, so it outlives
// AddText.
struct EntryReleaser {
    void operator()(ExifEntry* entry) const { exif_entry_unref(entry); }
};
struct BytesReleaser {
    void operator()(unsigned char* bytes) const { std::free(bytes); }  // libexif's malloc
};

// The directory a tag belongs in, by the EXIF standard's tables.
ExifIfd DirectoryOf(std::uint32_t tag) {
    return tag == EXIF_TAG_DATE_TIME_ORIGINAL || tag == EXIF_TAG_DATE_TIME_DIGITIZED ? EXIF_IFD_EXIF
                                                                                     : EXIF_IFD_0;
}

// Adds an ASCII entry: the text and its terminating NUL, in memory the entry owns.
bool AddText(ExifData* data, std::uint32_t tag, const std::string& text) {
    ExifMem* memory = exif_mem_new_default();
    std::unique_ptr<ExifEntry, EntryReleaser> entry(exif_entry_new_mem(memory));
    const std::size_t size = text.size() + 1;
    auto* bytes = entry ? static_cast<unsigned char*>(exif_mem_alloc(memory, size)) : nullptr;
    // The entry holds its own reference to the allocator, so the local one can go, on the failure
    // path too. It must come after exif_mem_alloc, which still uses it.
    exif_mem_unref(memory);
    if (!bytes) return false;
    std::memcpy(bytes, text.c_str(), size);
    // From here the entry frees the buffer through that same allocator, which is why it is not
    // taken from new or malloc.
    entry->data = bytes;
    entry->size = static_cast<unsigned int>(size);
    // An ASCII component is one byte, so the count equals the size: "abcd" gives 5 with its NUL.
    entry->components = size;
    entry->format = EXIF_FORMAT_ASCII;
    entry->tag = static_cast<ExifTag>(tag);
    exif_content_add_entry(data->ifd[DirectoryOf(tag)], entry.get());
    return true;
}

}  // namespace

// Returns an empty vector for no tags and for any failure noticed here; one text that cannot be
// added drops the whole block rather than leaving a partial one.
std::vector<std::uint8_t> ExifBlock(const std::map<std::uint32_t, std::string>& asciiTags) {
    if (asciiTags.empty()) return {};
    std::unique_ptr<ExifData, DataReleaser> data(exif_data_new());
    if (!data) return {};
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_MOTOROLA);
    exif_data_set_data_type(data.get(), EXIF_DATA_TYPE_COMPRESSED);
    for (const auto& [tag, text] : asciiTags)
        if (!AddText(data.get(), tag, text)) return {};
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    // Takes ownership before the copy below, so the buffer is freed even if building the vector
    // throws.
    std::unique_ptr<unsigned char, BytesReleaser> owned(saved);
    if (!saved) return {};
    return std::vector<std::uint8_t>(saved, saved + size);
}

}  // namespace gdiplus
