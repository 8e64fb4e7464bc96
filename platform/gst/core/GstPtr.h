// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Owning wrappers for the GStreamer and GLib handles the backend holds: one deleter per kind, so
// no bare unref is scattered around. Adopt a reference the caller owns ("transfer full");
// RefElement/RefPad take a new reference to a borrowed pointer.

#include <gst/gst.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gstplatform {

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object) gst_object_unref(object);
    }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const {
        if (caps) gst_caps_unref(caps);
    }
};
struct SampleUnref {
    void operator()(GstSample* sample) const {
        if (sample) gst_sample_unref(sample);
    }
};
struct BufferUnref {
    void operator()(GstBuffer* buffer) const {
        if (buffer) gst_buffer_unref(buffer);
    }
};
struct MessageUnref {
    void operator()(GstMessage* message) const {
        if (message) gst_message_unref(message);
    }
};
struct StructureFree {
    void operator()(GstStructure* structure) const {
        if (structure) gst_structure_free(structure);
    }
};
struct ErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

using ElementPtr = std::unique_ptr<GstElement, ObjectUnref>;
using PadPtr = std::unique_ptr<GstPad, ObjectUnref>;
using BusPtr = std::unique_ptr<GstBus, ObjectUnref>;
using DevicePtr = std::unique_ptr<GstDevice, ObjectUnref>;
using DeviceMonitorPtr = std::unique_ptr<GstDeviceMonitor, ObjectUnref>;
using PluginFeaturePtr = std::unique_ptr<GstElementFactory, ObjectUnref>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;
using BufferPtr = std::unique_ptr<GstBuffer, BufferUnref>;
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;
using StructurePtr = std::unique_ptr<GstStructure, StructureFree>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;

// A buffer mapped for reading until this goes; Mapped() is false for a null buffer or one that
// cannot be mapped.
class MappedBuffer {
public:
    explicit MappedBuffer(GstBuffer* buffer) : buffer_(buffer) {
        mapped_ = buffer && gst_buffer_map(buffer, &map_, GST_MAP_READ);
    }
    ~MappedBuffer() {
        if (mapped_) gst_buffer_unmap(buffer_, &map_);
    }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;
    bool Mapped() const { return mapped_; }
    const std::uint8_t* Data() const { return map_.data; }
    std::size_t Size() const { return map_.size; }

private:
    GstBuffer* buffer_;
    GstMapInfo map_{};
    bool mapped_ = false;
};

inline ElementPtr RefElement(GstElement* element) {
    return ElementPtr(element ? GST_ELEMENT(gst_object_ref(element)) : nullptr);
}
inline PadPtr RefPad(GstPad* pad) {
    return PadPtr(pad ? GST_PAD(gst_object_ref(pad)) : nullptr);
}

// gst_element_factory_make gives a floating reference; the bin that adds the element sinks it.
// Elements made here are either added to a bin at once or dropped with this deleter.
inline ElementPtr MakeElement(const char* factory, const char* name = nullptr) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (element) gst_object_ref_sink(element);
    return ElementPtr(element);
}

}  // namespace gstplatform
