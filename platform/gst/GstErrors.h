#pragma once
// Result codes the GStreamer graph raises besides those QuartzTypeLib names.

#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

using QuartzTypeLib::ComError;
using QuartzTypeLib::HRESULT;

constexpr HRESULT VFW_E_INVALID_DIRECTION = static_cast<HRESULT>(0x80040208);
constexpr HRESULT VFW_E_NOT_STOPPED = static_cast<HRESULT>(0x80040224);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025F);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);

// Throws ComError(hr) with source "GStreamer" after logging the detail line.
[[noreturn]] void Fail(HRESULT hr, const std::string& description);

}  // namespace gstplatform
