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
template <typename Reading, typename Measure>
std::optional<double> Spread(const std::deque<Reading>& readings, Measure measure) {
    // Both stay empty until the first reading, which then seeds low and high through value_or, so
    // no starting extreme is needed. Still empty after the loop means there were no readings.
    std::optional<double> low;
    std::optional<double> high;
    for (const Reading& reading : readings) {
        const std::optional<double> value = measure(reading);
        if (!value) return std::nullopt;
        low = std::min(low.value_or(*value), *value);
        high = std::max(high.value_or(*value), *value);
    }
    if (!low) return std::nullopt;
    return *high - *low;
}

// A control value that moves within the tolerance of its own size agrees; one that some reading
// lacks was not read all along (its automatic mode is off, or the camera stopped answering) and
// has no say.
bool ControlAgrees(const std::deque<ControlReading>& readings,
                   std::optional<long> ControlReading::*control, double tolerance) {
    const auto value = [control](const ControlReading& reading) -> std::optional<double> {
        const std::optional<long>& raw = reading.*control;
        return raw ? std::optional<double>(static_cast<double>(*raw)) : std::nullopt;
    };
    const std::optional<double> spread = Spread(readings, value);
    if (!spread) return true;
    // The tolerance scales with the newest value, but never drops below one unit. At a tolerance
    // of 0.02, a newest value of 200 allows a spread of 4, while 10 would allow only 0.2 and gets
    // 1, so a single step of a small integer still agrees.
    const double size = std::abs(static_cast<double>(*(readings.back().*control)));
    return *spread <= std::max(1.0, tolerance * size);
}

template <typename Reading>
void Keep(std::deque<Reading>& readings, const Reading& reading, SettleClock::time_point since,
          std::size_t newest) {
    if (reading.at < since) return;  // from before the restart
    readings.push_back(reading);
    while (readings.size() > newest) readings.pop_front();
}

}  // namespace

SettleWatch::SettleWatch(SettleRule rule) : rule_(rule) {}

// Only a start moves streamStart_. A control change leaves it alone, so the wait on a black
// picture is not begun again.
void SettleWatch::Started(SettleClock::time_point now) {
    Restart(now);
    streamStart_ = now;
}

void SettleWatch::ControlChanged(SettleClock::time_point now) {
    Restart(now);
}

// Also forgets that controls are read: ReadsControls(true) has to follow each restart, or
// brightness alone decides.
void SettleWatch::Restart(SettleClock::time_point now) {
    since_ = now;
    readsControls_ = false;
    pictures_.clear();
    controls_.clear();
}

void SettleWatch::ReadsControls(bool reads) {
    readsControls_ = reads;
}

void SettleWatch::Add(const PictureReading& reading) {
    Keep(pictures_, reading, since_, rule_.framesInAgreement);
}

void SettleWatch::Add(const ControlReading& reading) {
    Keep(controls_, reading, since_, rule_.framesInAgreement);
}

bool SettleWatch::PictureAgrees() const {
    // At least one reading is required even if the rule says 0. That keeps the dereference below
    // and pictures_.back() in VerdictAt valid.
    if (pictures_.size() < std::max<std::size_t>(1, rule_.framesInAgreement)) return false;
    const auto brightness = [](const PictureReading& reading) -> std::optional<double> {
        return reading.meanBrightness;
    };
    return *Spread(pictures_, brightness) <= rule_.brightnessTolerance;
}

bool SettleWatch::ControlsAgree() const {
    if (!readsControls_) return true;
    if (controls_.size() < std::max<std::size_t>(1, rule_.framesInAgreement)) return false;
    return ControlAgrees(controls_, &ControlReading::exposure, rule_.controlTolerance) &&
           ControlAgrees(controls_, &ControlReading::whiteBalance, rule_.controlTolerance) &&
           ControlAgrees(controls_, &ControlReading::gain, rule_.controlTolerance);
}

bool SettleWatch::StreamOlderThanLimit(SettleClock::time_point now) const {
    // With no start recorded, the stream counts as old and a steady black picture is accepted.
    return !streamStart_ || now - *streamStart_ >= rule_.limit;
}

Settling SettleWatch::VerdictAt(SettleClock::time_point now) const {
    // Agreement is tested before the limit, so a steady black picture reaching the limit after a
    // start is Settled, not GaveUp.
    if (PictureAgrees() && ControlsAgree()) {
        const bool black = pictures_.back().meanBrightness < rule_.blackBrightness;
        if (!black || StreamOlderThanLimit(now)) return Settling::Settled;
    }
    // Counted from the last restart, so a control change grants the full limit again.
    if (now - since_ >= rule_.limit) return Settling::GaveUp;
    return Settling::Settling;
}

}  // namespace camera
