// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PropertyPageDialogs.h"

#include <QStringList>

#include "platform/qt/PropertyPageControls.h"
#include "platform/qt/PropertyPageFormats.h"
#include "platform/qt/WindowHandles.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace qtplatform {

namespace {
// The owner's widget; nullptr for 0 (the page is then application-modal).
QWidget* OwnerWindow(toolkit::WindowHandle owner) {
    QWidget* widget = toolkit::WidgetFromHandle(owner);
    // Zero is a valid request for no owner, so only a nonzero handle without a widget throws,
    // before there is a dialog.
    if (owner != 0 && !widget)
        throw QuartzTypeLib::ComError(QuartzTypeLib::E_INVALIDARG, "Helper",
                                      "The owner window handle is not a window");
    return widget;
}
}  // namespace

bool QtPropertyPageDialogs::ShowControlsPage(
    toolkit::WindowHandle owner, const std::string& title,
    std::vector<Helper::PropertyControl>& controls,
    const std::function<void(const std::string& key, int value)>& apply) {
    // The qualified name is needed: inside this method the plain name finds the member and hides
    // the free function. OwnerWindow runs as an argument, so a bad handle throws before controls
    // or apply are used.
    return qtplatform::ShowControlsPage(OwnerWindow(owner), QString::fromStdString(title), controls,
                                        apply);
}

int QtPropertyPageDialogs::ShowFormatPage(toolkit::WindowHandle owner, const std::string& title,
                                          const std::vector<std::string>& formats, int current) {
    // The names keep the order of formats, so current and the returned row index both lists alike;
    // -1 for no choice passes through unchanged.
    QStringList names;
    for (const std::string& format : formats) names << QString::fromStdString(format);
    return qtplatform::ShowFormatPage(OwnerWindow(owner), QString::fromStdString(title), names,
                                      current);
}

}  // namespace qtplatform
