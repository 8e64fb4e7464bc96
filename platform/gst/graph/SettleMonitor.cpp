// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/SettleMonitor.h"

#include "platform/gst/core/GstLog.h"

namespace gstplatform {

namespace {

constexpr const char* kMonitorKey = "stillframe-settle-monitor";

void DeleteMonitorReference(gpointer reference) {
    delete static_cast<std::shared_ptr<SettleMonitor>*>(reference);
}

}  // namespace

SettleMonitor::SettleMonitor(camera::SettleRule rule) : watch_(rule) {}

SettleMonitor::~SettleMonitor() {
    EndReader();
}

void SettleMonitor::Started(const std::string& controlNode) {
    controlNode_ = controlNode;
    Restart(true);
}

void SettleMonitor::ControlChanged() {
    Restart(false);
}

void SettleMonitor::Stopped() {
    {
        std::lock_guard lock(mutex_);
        pending_ = false;
    }
    EndReader();
}

void SettleMonitor::EndReader() {
    std::unique_ptr<AutoControlReader> reader;
    {
        std::lock_guard lock(mutex_);
        reader = std::move(reader_);
    }
    reader.reset();
}

void SettleMonitor::Restart(bool afterStart) {
    // The last settle's reader ends first: none of its readings can reach the new settle.
    EndReader();
    std::lock_guard lock(mutex_);
    const camera::SettleClock::time_point now = camera::SettleClock::now();
    if (afterStart)
        watch_.Started(now);
    else
        watch_.ControlChanged(now);
    if (!controlNode_.empty()) {
        watch_.ReadsControls(true);
        reader_ = std::make_unique<AutoControlReader>(
            controlNode_,
            [this](const std::optional<camera::ControlReading>& reading) { AddControls(reading); });
    }
    pending_ = true;
}

void SettleMonitor::Finish() {
    pending_ = false;
    if (reader_) reader_->Stop();
}

void SettleMonitor::Observe(GstSample* sample, const toolkit::SharedBgrxPicture& pane) {
    if (!pending_.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    if (!pending_) return;
    const camera::SettleClock::time_point now = camera::SettleClock::now();
    const std::optional<double> mean = brightness_.Of(sample, pane.get());
    if (!mean) {
        // A frame whose brightness cannot be read gives no reason to hold a snapshot back.
        kGraphLog.Info("the picture's settling cannot be measured in this format");
        Finish();
        return;
    }
    watch_.Add(camera::PictureReading{now, *mean});
    if (watch_.VerdictAt(now) != camera::Settling::Settling) {
        Finish();
        return;
    }
    if (reader_) reader_->FrameArrived();
}

void SettleMonitor::AddControls(const std::optional<camera::ControlReading>& reading) {
    std::lock_guard lock(mutex_);
    if (!pending_) return;
    if (reading)
        watch_.Add(*reading);
    else
        watch_.ReadsControls(false);  // nothing to read: the picture alone decides
}

bool SettleMonitor::Settled() {
    if (!pending_) return true;
    std::lock_guard lock(mutex_);
    if (!pending_) return true;
    if (watch_.VerdictAt(camera::SettleClock::now()) == camera::Settling::Settling) return false;
    Finish();
    return true;
}

void SettleMonitor::AttachTo(GstElement* pipeline, std::shared_ptr<SettleMonitor> monitor) {
    // The pipeline holds a reference of its own: a control page may outlive the graph's core
    // for a moment while the pipeline's last reference is still held elsewhere.
    g_object_set_data_full(G_OBJECT(pipeline), kMonitorKey,
                           new std::shared_ptr<SettleMonitor>(std::move(monitor)),
                           &DeleteMonitorReference);
}

void SettleMonitor::ControlChangedIn(GstElement* element) {
    if (!element) return;
    GstObject* top = GST_OBJECT(gst_object_ref(element));
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    auto* monitor =
        static_cast<std::shared_ptr<SettleMonitor>*>(g_object_get_data(G_OBJECT(top), kMonitorKey));
    if (monitor && *monitor) (*monitor)->ControlChanged();
    gst_object_unref(top);
}

}  // namespace gstplatform
