// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/FormatCaps.h"

#include <algorithm>

namespace gstplatform {

namespace {

struct Size {
    int width, height;
};
// Offered when a camera reports a size range rather than discrete sizes.
constexpr Size kCommonSizes[] = {{160, 120},  {320, 240},  {640, 480},  {800, 600},
                                 {1024, 768}, {1280, 720}, {1280, 960}, {1920, 1080}};
// Offered from inside a frame-rate range, besides its top rate.
constexpr int kCommonRates[] = {5, 10, 15, 20, 25, 30, 60};
// No webcam streams faster. A camera that lists no frame intervals is reported with the range
// [0, 2147483647] fps; its top is no rate anybody can choose.
constexpr double kHighestRealRate = 240.0;

// The values of an int field that holds an int, a list of ints or an int range.
std::vector<int> IntChoices(const GValue* value, bool widthNotHeight) {
    std::vector<int> out;
    if (!value) return out;
    if (G_VALUE_HOLDS_INT(value)) {
        out.push_back(g_value_get_int(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (G_VALUE_HOLDS_INT(item)) out.push_back(g_value_get_int(item));
        }
    } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        int low = gst_value_get_int_range_min(value), high = gst_value_get_int_range_max(value);
        int step = std::max(1, gst_value_get_int_range_step(value));
        for (const Size& size : kCommonSizes) {
            int v = widthNotHeight ? size.width : size.height;
            if (v >= low && v <= high && (v - low) % step == 0) out.push_back(v);
        }
    }
    return out;
}

struct Rate {
    int numerator, denominator;
};

void AddRate(std::vector<Rate>& rates, int numerator, int denominator) {
    if (numerator <= 0 || denominator <= 0) return;
    for (const Rate& r : rates)
        if (gint64(r.numerator) * denominator == gint64(numerator) * r.denominator) return;
    rates.push_back({numerator, denominator});
}

std::vector<Rate> RateChoices(const GValue* value) {
    std::vector<Rate> out;
    if (!value) return out;
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        AddRate(out, gst_value_get_fraction_numerator(value),
                gst_value_get_fraction_denominator(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (GST_VALUE_HOLDS_FRACTION(item))
                AddRate(out, gst_value_get_fraction_numerator(item),
                        gst_value_get_fraction_denominator(item));
        }
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        const GValue* low = gst_value_get_fraction_range_min(value);
        const GValue* high = gst_value_get_fraction_range_max(value);
        int highN = gst_value_get_fraction_numerator(high);
        int highD = gst_value_get_fraction_denominator(high);
        double lowRate = double(gst_value_get_fraction_numerator(low)) /
                         std::max(1, gst_value_get_fraction_denominator(low));
        double highRate = double(highN) / std::max(1, highD);
        if (highRate <= kHighestRealRate) AddRate(out, highN, highD);
        for (int rate : kCommonRates)
            if (rate >= lowRate && rate <= highRate) AddRate(out, rate, 1);
    }
    return out;
}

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

std::vector<VideoFormat> FormatsFromCaps(const GstCaps* caps) {
    std::vector<VideoFormat> out;
    if (!caps || gst_caps_is_any(caps)) return out;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        GstCapsFeatures* features = gst_caps_get_features(caps, i);
        if (features && !gst_caps_features_is_any(features) &&
            !gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue;
        std::vector<std::string> encodings;
        if (gst_structure_has_name(s, "image/jpeg"))
            encodings.emplace_back();
        else if (gst_structure_has_name(s, "video/x-raw"))
            encodings = RawFormatChoices(gst_structure_get_value(s, "format"));
        std::vector<int> widths = IntChoices(gst_structure_get_value(s, "width"), true);
        std::vector<int> heights = IntChoices(gst_structure_get_value(s, "height"), false);
        std::vector<Rate> rates = RateChoices(gst_structure_get_value(s, "framerate"));
        bool sizeRange = GST_VALUE_HOLDS_INT_RANGE(gst_structure_get_value(s, "width"));
        for (const std::string& encoding : encodings)
            for (int w : widths)
                for (int h : heights) {
                    // A range gives the common sizes inside it, never a cross of two lists.
                    if (sizeRange &&
                        std::none_of(std::begin(kCommonSizes), std::end(kCommonSizes),
                                     [&](const Size& c) { return c.width == w && c.height == h; }))
                        continue;
                    for (const Rate& rate : rates) {
                        VideoFormat f{w, h, rate.numerator, rate.denominator, encoding};
                        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
                    }
                }
    }
    return out;
}

}  // namespace gstplatform
