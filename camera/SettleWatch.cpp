// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/SettleWatch.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace camera {
namespace {

// The spread of one measure across the readings, or nullopt when some reading lacks it.
template <typename Iterator, typename Measure>
std::optional<double> Spread(Iterator first, Iterator last, Measure measure) {
    std::optional<double> low;
    std::optional<double> high;
    for (; first != last; ++first) {
        const std::optional<double> value = measure(*first);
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
bool ControlAgrees(std::deque<ControlReading>::const_iterator first,
                   std::deque<ControlReading>::const_iterator last,
                   std::optional<long> ControlReading::*control, double tolerance) {
    const auto value = [control](const ControlReading& reading) -> std::optional<double> {
        const std::optional<long>& raw = reading.*control;
        return raw ? std::optional<double>(static_cast<double>(*raw)) : std::nullopt;
    };
    const std::optional<double> spread = Spread(first, last, value);
    if (!spread) return true;
    const double size = std::abs(static_cast<double>(*((*(last - 1)).*control)));
    return *spread <= std::max(1.0, tolerance * size);
}

bool ControlsAgree(std::deque<ControlReading>::const_iterator first,
                   std::deque<ControlReading>::const_iterator last, double tolerance) {
    return ControlAgrees(first, last, &ControlReading::exposure, tolerance) &&
           ControlAgrees(first, last, &ControlReading::whiteBalance, tolerance) &&
           ControlAgrees(first, last, &ControlReading::gain, tolerance);
}

}  // namespace

SettleWatch::SettleWatch(SettleRule rule) : rule_(rule) {}

void SettleWatch::Started(SettleClock::time_point now) {
    Restart(now);
    streamStart_ = now;
}

void SettleWatch::ControlChanged(SettleClock::time_point now) {
    Restart(now);
}

void SettleWatch::Restart(SettleClock::time_point now) {
    since_ = now;
    readsControls_ = false;
    pictures_.clear();
    controls_.clear();
    firstControls_.reset();
    controlsMoved_ = false;
}

void SettleWatch::ReadsControls(bool reads) {
    readsControls_ = reads;
}

void SettleWatch::Add(const PictureReading& reading) {
    if (reading.at < since_) return;  // from before the restart
    pictures_.push_back(reading);
    while (pictures_.size() > rule_.framesInAgreement) pictures_.pop_front();
}

void SettleWatch::Add(const ControlReading& reading) {
    if (reading.at < since_) return;  // from before the restart
    if (!firstControls_) firstControls_ = reading;
    if (!controlsMoved_) {
        const std::deque<ControlReading> firstAndNewest{*firstControls_, reading};
        controlsMoved_ = !ControlsAgree(firstAndNewest.begin(), firstAndNewest.end(),
                                        rule_.controlTolerance);
    }
    controls_.push_back(reading);
    // Kept: the readings of the steady time before the newest, and the last one before them,
    // which tells that the time is covered.
    while (controls_.size() > 1 && controls_[1].at <= reading.at - rule_.controlsSteadyFor)
        controls_.pop_front();
}

bool SettleWatch::PictureAgrees() const {
    if (pictures_.size() < std::max<std::size_t>(1, rule_.framesInAgreement)) return false;
    const auto brightness = [](const PictureReading& reading) -> std::optional<double> {
        return reading.meanBrightness;
    };
    return *Spread(pictures_.begin(), pictures_.end(), brightness) <= rule_.brightnessTolerance;
}

// The readings from the newest one at least the steady time old to the newest must agree: the
// controls have stayed within their tolerance all that time, however often they were read.
bool SettleWatch::ControlsSteady(SettleClock::time_point now) const {
    if (!readsControls_) return true;
    // Controls that have not moved since they were first read, before the agreeing frames
    // came, were at rest all along: the frames' agreement is time enough. A camera whose
    // automatic modes had nothing to adjust then costs a snapshot no more than its pictures.
    if (!controlsMoved_ && firstControls_ && !pictures_.empty() &&
        firstControls_->at <= pictures_.front().at)
        return true;
    const auto fromStart = std::find_if(controls_.rbegin(), controls_.rend(), [&](const auto& r) {
        return r.at <= now - rule_.controlsSteadyFor;
    });
    if (fromStart == controls_.rend()) return false;
    // Time without reads is no proof of rest: reads follow frames, and a stream that stalls
    // (a starved machine, a camera that drops frames) reads nothing while its camera may go on
    // adjusting. As many reads as agreeing frames must cover the steady time.
    const auto readings = fromStart.base() - 1;
    if (static_cast<std::size_t>(controls_.end() - readings) < rule_.framesInAgreement)
        return false;
    return ControlsAgree(readings, controls_.end(), rule_.controlTolerance);
}

bool SettleWatch::StreamOlderThanLimit(SettleClock::time_point now) const {
    return !streamStart_ || now - *streamStart_ >= rule_.limit;
}

Settling SettleWatch::VerdictAt(SettleClock::time_point now) const {
    if (PictureAgrees() && ControlsSteady(now)) {
        const bool black = pictures_.back().meanBrightness < rule_.blackBrightness;
        if (!black || StreamOlderThanLimit(now)) return Settling::Settled;
    }
    if (now - since_ >= rule_.limit) return Settling::GaveUp;
    return Settling::Settling;
}

}  // namespace camera
