// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/core/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace gstplatform {

// Queues a call on the application object's event loop; the queued connection defers it even when
// the caller is already on that thread.
void PostToGuiThread(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

}  // namespace gstplatform
