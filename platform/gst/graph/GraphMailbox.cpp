#include "platform/gst/graph/GraphMailbox.h"

#include "platform/gst/core/GuiThread.h"

namespace gstplatform {

std::shared_ptr<GraphMailbox> MakeGraphMailbox() {
    return std::make_shared<GraphMailbox>(&PostToGuiThread);
}

}  // namespace gstplatform
