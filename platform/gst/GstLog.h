#pragma once
// Detail lines for the log: stderr, each prefixed "stillframe: gst: ". Any thread.

namespace gstplatform {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gstplatform
