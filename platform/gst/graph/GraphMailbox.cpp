// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/GraphMailbox.h"

#include "platform/gst/core/GuiThread.h"

namespace gstplatform {

std::shared_ptr<GraphMailbox> MakeGraphMailbox() {
    return std::make_shared<GraphMailbox>(&PostToGuiThread);
}

}  // namespace gstplatform
