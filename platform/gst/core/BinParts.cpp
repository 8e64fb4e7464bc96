// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/core/BinParts.h"

#include <string>

#include "platform/gst/core/GstErrors.h"

namespace gstplatform {

// Builds bins with clear ownership: a new bin's floating reference is sunk for the caller, while
// elements and pads come back as borrowed pointers.
ElementPtr NewBin() {
    return ElementPtr(GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr))));
}

GstElement* AddElement(GstElement* bin, const char* factory) {
    ElementPtr element = MakeElement(factory);
    if (!element)
        Fail(QuartzTypeLib::E_FAIL, std::string("the element ") + factory + " is missing");
    // The bin takes its own reference, which keeps the element alive after `element` drops its
    // one.
    gst_bin_add(GST_BIN(bin), element.get());
    return element.get();
}

GstPad* StaticPad(GstElement* element, const char* name) {
    PadPtr pad(gst_element_get_static_pad(element, name));
    return pad.get();
}

}  // namespace gstplatform
