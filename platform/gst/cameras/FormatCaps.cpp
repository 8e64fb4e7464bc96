// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/FormatCaps.h"

#include <algorithm>

#include "camera/FormatRanges.h"

namespace gstplatform {

namespace {

// The ints of an int field that holds an int or a list of ints (a range gives none: see
// SizesOf).
std::vector<int> IntChoices(const GValue* value) {
    std::vector<int> out;
    if (!value) return out;
    if (G_VALUE_HOLDS_INT(value)) {
        out.push_back(g_value_get_int(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            // Items of another type, such as a range nested in the list, are skipped.
            if (G_VALUE_HOLDS_INT(item)) out.push_back(g_value_get_int(item));
        }
    }
    return out;
}

// An int field as ranges: an int is a range of one value, a list one range per int.
std::vector<camera::IntRange> RangesOf(const GValue* value) {
    std::vector<camera::IntRange> ranges;
    // A null value takes the else branch, where IntChoices gives nothing, so the result is no
    // ranges.
    if (value && GST_VALUE_HOLDS_INT_RANGE(value))
        ranges.push_back({gst_value_get_int_range_min(value), gst_value_get_int_range_max(value),
                          gst_value_get_int_range_step(value)});
    else
        for (int v : IntChoices(value)) ranges.push_back({v, v, 1});
    return ranges;
}

// The sizes of a structure's width and height: where either is a range, the common sizes
// inside (camera::SizesInRange), never a cross of what a range holds; else every width with
// every height.
std::vector<camera::FrameSize> SizesOf(const GValue* widths, const GValue* heights) {
    std::vector<camera::FrameSize> sizes;
    // Different pairs of ranges can give the same size; it is kept once, at its first position.
    auto add = [&](camera::FrameSize size) {
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    };
    // One ranged side is enough: a width of 640 with a range of heights becomes the range {640,
    // 640, 1} and is paired with the height range in SizesInRange.
    const bool ranged = (widths && GST_VALUE_HOLDS_INT_RANGE(widths)) ||
                        (heights && GST_VALUE_HOLDS_INT_RANGE(heights));
    if (ranged) {
        for (const camera::IntRange& w : RangesOf(widths))
            for (const camera::IntRange& h : RangesOf(heights))
                for (const camera::FrameSize& size : camera::SizesInRange(w, h)) add(size);
    } else {
        for (int w : IntChoices(widths))
            for (int h : IntChoices(heights)) add({w, h});
    }
    return sizes;
}

// Adds a rate unless one of equal value is there. With 30/1 in the list, 60/2 is dropped because
// 30 * 2 == 60 * 1, and the first spelling stays. The products are taken in 64 bits, since two
// large ints would overflow 32. Rates with a zero or negative part, such as 0/1, are left out.
void AddRate(std::vector<camera::FrameRate>& rates, camera::FrameRate rate) {
    if (rate.numerator <= 0 || rate.denominator <= 0) return;
    for (const camera::FrameRate& r : rates)
        if (gint64(r.numerator) * rate.denominator == gint64(rate.numerator) * r.denominator)
            return;
    rates.push_back(rate);
}

camera::FrameRate FractionOf(const GValue* value) {
    return {gst_value_get_fraction_numerator(value), gst_value_get_fraction_denominator(value)};
}

// A single fraction and the fractions of a list go through AddRate, which drops unusable and
// repeated rates; a range is left to RatesInRange, and its result is taken as it is. A range
// inside a list is skipped. A missing field gives no rates, and then FormatsFromCaps makes no
// format of that structure.
std::vector<camera::FrameRate> RateChoices(const GValue* value) {
    std::vector<camera::FrameRate> out;
    if (!value) return out;
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        AddRate(out, FractionOf(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (GST_VALUE_HOLDS_FRACTION(item)) AddRate(out, FractionOf(item));
        }
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        out = camera::RatesInRange(FractionOf(gst_value_get_fraction_range_min(value)),
                                   FractionOf(gst_value_get_fraction_range_max(value)));
    }
    return out;
}

// A raw structure without a "format" string or list gives no names, and so no formats.
std::vector<std::string> RawFormatChoices(const GValue* value) {
    std::vector<std::string> out;
    if (!value) return out;
    if (G_VALUE_HOLDS_STRING(value)) {
        out.emplace_back(g_value_get_string(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (G_VALUE_HOLDS_STRING(item)) out.emplace_back(g_value_get_string(item));
        }
    }
    return out;
}

}  // namespace

// The fields are variable arguments: each value must have the type named just before it, and the
// closing nullptr ends the list. The JPEG caps carry no "format" field, since rawFormat has a
// meaning only for raw video. The returned CapsPtr owns the new caps.
CapsPtr ToCaps(const VideoFormat& format) {
    GstCaps* caps =
        format.IsMjpeg()
            ? gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, format.width, "height",
                                  G_TYPE_INT, format.height, "framerate", GST_TYPE_FRACTION,
                                  format.fpsNumerator, format.fpsDenominator, nullptr)
            : gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format.rawFormat.c_str(),
                                  "width", G_TYPE_INT, format.width, "height", G_TYPE_INT,
                                  format.height, "framerate", GST_TYPE_FRACTION,
                                  format.fpsNumerator, format.fpsDenominator, nullptr);
    return CapsPtr(caps);
}

// Each structure gives every encoding with every size and every rate. For example, raw video in
// YUY2 with widths {640, 1280}, height 480 and rates {30/1, 15/1} makes 1 * 2 * 2 = 4 formats. If
// one of the three is empty, the structure adds nothing.
std::vector<VideoFormat> FormatsFromCaps(const GstCaps* caps) {
    std::vector<VideoFormat> out;
    // ANY caps hold no structures to read formats from, so they are treated like null.
    if (!caps || gst_caps_is_any(caps)) return out;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        GstCapsFeatures* features = gst_caps_get_features(caps, i);
        // Structures bound to another kind of memory, such as DMABuf, are passed over: ToCaps
        // names no caps features, so its caps stand for system memory and would not match them.
        if (features && !gst_caps_features_is_any(features) &&
            !gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue;
        // JPEG puts in one empty encoding, so the loops below run once for it and leave the
        // format's last field empty. Any other media type leaves the list empty and is thereby
        // skipped.
        std::vector<std::string> encodings;
        if (gst_structure_has_name(s, "image/jpeg"))
            encodings.emplace_back();
        else if (gst_structure_has_name(s, "video/x-raw"))
            encodings = RawFormatChoices(gst_structure_get_value(s, "format"));
        const std::vector<camera::FrameSize> sizes =
            SizesOf(gst_structure_get_value(s, "width"), gst_structure_get_value(s, "height"));
        const std::vector<camera::FrameRate> rates =
            RateChoices(gst_structure_get_value(s, "framerate"));
        for (const std::string& encoding : encodings)
            for (const camera::FrameSize& size : sizes)
                for (const camera::FrameRate& rate : rates) {
                    VideoFormat f{size.width, size.height, rate.numerator, rate.denominator,
                                  encoding};
                    // The search covers the formats of earlier structures too, so a format that
                    // two structures describe keeps its first place.
                    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
                }
    }
    return out;
}

}  // namespace gstplatform
