// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// DSPreview's persisted properties (BackColor, BorderStyle) and its size in twips.
#include <QFrame>
#include <QPalette>
#include <QResizeEvent>

#include "platform/qt/OleColor.h"
#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Twips.h"
#include "preview/DSPreview.h"

namespace {
constexpr const char* kSource = "DSPreview";
}  // namespace

std::uint32_t DSPreview::BackColor() const {
    return backColor_;
}

// Keeps the raw OLE value, so BackColor returns exactly what was set; only ApplyBackColor turns it
// into a palette colour. The signal goes out even when the value is unchanged.
void DSPreview::SetBackColor(std::uint32_t oleColor) {
    backColor_ = oleColor;
    ApplyBackColor();
    emit PropertyChanged("BackColor");
}

std::int32_t DSPreview::BorderStyle() const {
    return borderStyle_;
}

void DSPreview::SetBorderStyle(std::int32_t value) {
    // Checked before anything is stored, so a refused value leaves the old border in place and
    // raises no signal.
    if (value < 0 || value > 1)
        throw toolkit::PlatformError(toolkit::kInvalidArgument, kSource,
                                     "Invalid procedure call or argument");
    borderStyle_ = value;
    shpBorder->setVisible(value == 1);
    emit PropertyChanged("BorderStyle");
}

void DSPreview::InitProperties() {
    // Goes through the setter so that the frame's visibility agrees with borderStyle_.
    SetBorderStyle(1);
}

void DSPreview::ReadProperties(const toolkit::PropertyBag& bag) {
    // The bag holds signed numbers: 0x8000000F travels as -2147483633, and the cast back restores
    // the same bits.
    backColor_ = static_cast<std::uint32_t>(
        bag.ReadProperty("BackColor", static_cast<std::int32_t>(kButtonFaceColor)));
    ApplyBackColor();
    SetBorderStyle(bag.ReadProperty("BorderStyle", 1));
    // Takes the height as it is now, so the control must have its saved size before its properties
    // are read.
    designHeight_ = heightTwips_;
}

void DSPreview::WriteProperties(toolkit::PropertyBag& bag) const {
    // The last argument is the default, which must match the one ReadProperties falls back on.
    bag.WriteProperty("BackColor", static_cast<std::int32_t>(backColor_),
                      static_cast<std::int32_t>(kButtonFaceColor));
    bag.WriteProperty("BorderStyle", borderStyle_, 1);
}

void DSPreview::SetSizeTwips(float width, float height) {
    // Both fields are set before ApplyGeometry, because the resize can reach resizeEvent, which
    // compares them with the new pixel size.
    widthTwips_ = width;
    heightTwips_ = height;
    ApplyGeometry();
}

void DSPreview::SetHeightTwips(float height) {
    heightTwips_ = height;
    ApplyGeometry();
}

void DSPreview::ApplyGeometry() {
    const QSize pixels(toolkit::TwipsToPixelsX(widthTwips_, kSource),
                       toolkit::TwipsToPixelsY(heightTwips_, kSource));
    if (size() != pixels) resize(pixels);
    shpBorder->setGeometry(0, 0, pixels.width(), pixels.height());
}

void DSPreview::ApplyBackColor() {
    QPalette own = palette();
    own.setColor(QPalette::Window, toolkit::ColorOf(backColor_));
    setPalette(own);
}

void DSPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A container that sizes the widget in pixels (a layout) sets the size in twips too.
    const QSize fromTwips(toolkit::TwipsToPixelsX(widthTwips_, kSource),
                          toolkit::TwipsToPixelsY(heightTwips_, kSource));
    // After ApplyGeometry the sizes agree, and the twips keep any fraction that a round trip
    // through whole pixels would lose.
    if (event->size() != fromTwips) {
        widthTwips_ = static_cast<float>(toolkit::PixelsToTwipsX(event->size().width()));
        heightTwips_ = static_cast<float>(toolkit::PixelsToTwipsY(event->size().height()));
    }
    shpBorder->setGeometry(0, 0, width(), height());
}
