// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Names that do not take the place of an existing file: a series of snapshots saved without
// typing ("capture.jpg", "capture2.jpg", "capture3.jpg") and the copies of a damaged
// Settings.txt ("Settings.txt.bak", "Settings.txt.bak2").

#include <functional>
#include <string>
#include <string_view>

namespace app {

// `stem` with the number at its end counted up by one, or with "2" added when it ends in no
// digit: "capture" -> "capture2", "shot7" -> "shot8", "shot09" -> "shot10", "v99" -> "v100".
// The digits are counted as text, so no length of number overflows.
std::string CountUp(std::string_view stem);

// `name` when `taken` says it is free, else the first free one of its counted-up successors;
// `name` itself when none of the first 10000 is free. Only the part before `extension` is
// counted: FirstFreeName("capture.jpg", ".jpg", ...) may give "capture2.jpg".
std::string FirstFreeName(const std::string& name, std::string_view extension,
                          const std::function<bool(const std::string& name)>& taken);

// The file name the save dialog offers in `folder` for `title`: `title` itself, or the next
// free name counted up from it when that file exists. A title without an extension stands for
// the file that the dialog makes of it by adding `defaultExt`.
std::string OfferedFileTitle(const std::string& folder, const std::string& title,
                             std::string_view defaultExt);

}  // namespace app
