// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The texts of the windows' message boxes. Line breaks are CR LF pairs; codes are written in
// decimal with a leading "-" when negative.

#include <cstdint>
#include <string>

#include "platform/quartz/QuartzTypeLib.h"

namespace app::messages {

// The chosen device is already a camera item.
std::string AlreadyInMenu(const std::string& name);
// A device name that the settings file cannot hold.
std::string NameHasQuote(const std::string& name);
// A camera chosen in the add dialog or in "Start camera" did not start. For the preview's own
// codes (DSPreview::kStartFailed, kGraphFailed) a last line says why in plain words, from
// `failure`.
std::string CameraDidNotStart(const std::string& name, std::int32_t code,
                              const QuartzTypeLib::GraphFailure& failure = {});
// The running (or remembered) camera failed; the cause line as above.
std::string SelectedCameraFailed(const std::string& caption, std::int32_t code,
                                 const QuartzTypeLib::GraphFailure& failure = {});

// What the user can do about a failed camera, in plain words, as the cause line above, on one
// line; empty when nothing is known. For reports outside the window.
std::string FailureCauseInPlainWords(const QuartzTypeLib::GraphFailure& failure);

std::string SnapFailed(std::int32_t code);
std::string SnapSaveFailed(std::int32_t code);
std::string JpegNotWritten(const std::string& path);

std::string SettingsUnreadable(const std::string& path, const std::string& problem,
                               const std::string& backupName);
std::string SettingsNotSaved(const std::string& path, const std::string& reason);
// A choice confirmed on a camera's property pages that its settings file did not take.
std::string CameraSettingsNotSaved(const std::string& path);

// GStreamer elements that are missing, one per line with the package that brings each.
std::string MissingElements(const std::string& list);

}  // namespace app::messages
