// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Window handles are small integers that name widgets. A handle stays unique for the whole run,
// and a destroyed widget's handle resolves to nullptr, so a stale handle can never reach a
// deleted widget.
#include "platform/qt/WindowHandles.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <unordered_map>

namespace toolkit {

namespace {
constexpr const char* kHandleProperty = "stillframeWindowHandle";

std::unordered_map<WindowHandle, QPointer<QWidget>>& Table() {
    static std::unordered_map<WindowHandle, QPointer<QWidget>> table;
    return table;
}
}  // namespace

WindowHandle HandleOf(QWidget* widget) {
    if (!widget) return 0;
    QVariant known = widget->property(kHandleProperty);
    if (known.isValid()) return known.toInt();
    static WindowHandle next = 0x10000;
    WindowHandle handle = next;
    next += 4;
    Table()[handle] = widget;
    widget->setProperty(kHandleProperty, handle);
    QObject::connect(widget, &QObject::destroyed, [handle] { Table().erase(handle); });
    return handle;
}

QWidget* WidgetFromHandle(WindowHandle handle) {
    auto found = Table().find(handle);
    return found == Table().end() ? nullptr : found->second.data();
}

}  // namespace toolkit
