// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The video renderer's window as a graph backend drives it: a window of the toolkit that paints
// the newest picture over its whole drawing area, placed inside an owner window or full screen.
// The backend makes it through the factory it was given and owns it; the toolkit may destroy the
// window with its owner first, in which case the next placement makes it again. GUI thread only.

#include <functional>
#include <memory>

#include "platform/toolkit/BgrxPicture.h"
#include "platform/toolkit/Toolkit.h"

namespace toolkit {

struct RendererWindowPlacement {
    // Taken out of its owner and shown over the whole screen; the owner and the rectangle wait
    // until it is windowed again.
    bool fullScreen = false;
    // The window it is a child of; 0 for none.
    WindowHandle owner = 0;
    // In the owner's pixels.
    int left = 0, top = 0, width = 0, height = 0;
    // A one-pixel black frame around the picture.
    bool thinBorder = false;
    bool visible = false;
};

class RendererWindow {
public:
    // Destroys the window unless the toolkit did already.
    virtual ~RendererWindow() = default;

    // Places, sizes, parents and shows or hides the window. False, changing nothing, when the
    // owner is not 0 and names no window (any more).
    virtual bool Place(const RendererWindowPlacement& placement) = 0;

    // Shows `picture` from the next paint on, shared, not copied. A picture made for another
    // size (before the window changed size) is scaled to fit until the next one comes.
    virtual void Show(SharedBgrxPicture picture) = 0;

    // `listener` is called with the drawing area's size in device pixels at once and each time
    // it changes (resized, shown or hidden, moved to a screen of another scale); 0 x 0 while
    // the window is hidden. The renderer makes its pictures at that size, so a paint is a copy.
    virtual void OnPictureSizeChanged(std::function<void(int width, int height)> listener) = 0;
};

// Makes a new, hidden renderer window.
using RendererWindowFactory = std::function<std::unique_ptr<RendererWindow>()>;

}  // namespace toolkit
