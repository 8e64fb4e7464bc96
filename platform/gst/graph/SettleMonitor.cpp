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

void SettleMonitor::Started() {
    Restart(true);
}

void SettleMonitor::ControlChanged() {
    Restart(false);
}

void SettleMonitor::Restart(bool afterStart) {
    std::lock_guard lock(mutex_);
    const camera::SettleClock::time_point now = camera::SettleClock::now();
    if (afterStart)
        watch_.Started(now);
    else
        watch_.ControlChanged(now);
    pending_ = true;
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
        pending_ = false;
        return;
    }
    watch_.Add({now, *mean, std::nullopt, std::nullopt});
    if (watch_.VerdictAt(now) != camera::Settling::Settling) pending_ = false;
}

bool SettleMonitor::Settled() {
    if (!pending_) return true;
    std::lock_guard lock(mutex_);
    if (!pending_) return true;
    if (watch_.VerdictAt(camera::SettleClock::now()) != camera::Settling::GaveUp) return false;
    pending_ = false;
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
