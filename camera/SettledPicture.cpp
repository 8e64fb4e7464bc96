// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/SettledPicture.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace camera {
namespace {

// The spread of one measure across the readings, or nullopt when some reading lacks it.
template <typename Measure>
std::optional<double> Spread(const std::deque<PictureReading>& readings, Measure measure) {
    std::optional<double> low;
    std::optional<double> high;
    for (const PictureReading& reading : readings) {
        const std::optional<double> value = measure(reading);
        if (!value) return std::nullopt;
        low = std::min(low.value_or(*value), *value);
        high = std::max(high.value_or(*value), *value);
    }
    if (!low) return std::nullopt;
    return *high - *low;
}

// A control value that moves within the tolerance of its own size agrees; one that some
// reading lacks is not reported by the camera and has no say.
bool ControlAgrees(const std::deque<PictureReading>& readings,
                   std::optional<long> PictureReading::*control, double tolerance) {
    const auto value = [control](const PictureReading& reading) -> std::optional<double> {
        const std::optional<long>& raw = reading.*control;
        return raw ? std::optional<double>(static_cast<double>(*raw)) : std::nullopt;
    };
    const std::optional<double> spread = Spread(readings, value);
    if (!spread) return true;
    const double size = std::abs(static_cast<double>(*(readings.back().*control)));
    return *spread <= std::max(1.0, tolerance * size);
}

}  // namespace

SettleWatch::SettleWatch(SettleRule rule) : rule_(rule) {}

void SettleWatch::Started(SettleClock::time_point now) {
    Restart(now, true);
}

void SettleWatch::ControlChanged(SettleClock::time_point now) {
    Restart(now, false);
}

void SettleWatch::Restart(SettleClock::time_point now, bool afterStart) {
    since_ = now;
    afterStart_ = afterStart;
    newest_.clear();
}

void SettleWatch::Add(const PictureReading& reading) {
    if (reading.at < since_) return;  // a frame from before the restart
    newest_.push_back(reading);
    while (newest_.size() > rule_.framesInAgreement) newest_.pop_front();
}

bool SettleWatch::ReadingsAgree() const {
    if (newest_.size() < std::max<std::size_t>(1, rule_.framesInAgreement)) return false;
    const auto brightness = [](const PictureReading& reading) -> std::optional<double> {
        return reading.meanBrightness;
    };
    if (*Spread(newest_, brightness) > rule_.brightnessTolerance) return false;
    return ControlAgrees(newest_, &PictureReading::exposure, rule_.controlTolerance) &&
           ControlAgrees(newest_, &PictureReading::whiteBalance, rule_.controlTolerance);
}

Settling SettleWatch::VerdictAt(SettleClock::time_point now) const {
    if (ReadingsAgree()) {
        const bool stillBlackAfterStart = afterStart_ &&
                                          newest_.back().meanBrightness < rule_.blackBrightness &&
                                          newest_.back().at - since_ < rule_.blackAfterStart;
        if (!stillBlackAfterStart) return Settling::Settled;
    }
    if (now - since_ >= rule_.limit) return Settling::GaveUp;
    return Settling::Settling;
}

}  // namespace camera
