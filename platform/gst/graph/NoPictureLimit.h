#pragma once
// How long a running graph may go without a frame before its run fails with NoPicture. The
// program always allows kNoPictureLimit; only the tests' seam library (tests/seams) links in a
// shorter limit of its own, which takes the place of NoPictureLimit here. GUI thread.

#include <chrono>

namespace gstplatform {

inline constexpr std::chrono::seconds kNoPictureLimit{10};

std::chrono::milliseconds NoPictureLimit();

}  // namespace gstplatform
