#include "platform/gst/GstLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace gstplatform {

void Log(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // One write per line, so lines from streaming threads do not interleave.
    std::string line = std::string("stillframe: gst: ") + text + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace gstplatform
