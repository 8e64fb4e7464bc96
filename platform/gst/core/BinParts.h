// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small steps of building a filter's bin. GUI thread.

#include <gst/gst.h>

#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

// A new, empty bin for a filter's elements, owned by the caller (not floating).
ElementPtr NewBin();

// Makes an element of `factory` and adds it to `bin`, which owns it; the pointer is borrowed.
// Throws ComError(E_FAIL) when the element is not installed.
GstElement* AddElement(GstElement* bin, const char* factory);

// The element's static pad `name`, borrowed (the element keeps it alive).
GstPad* StaticPad(GstElement* element, const char* name);

}  // namespace gstplatform
