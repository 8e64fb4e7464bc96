// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The text of a picture's stamp: a format of strftime fields (%Y, %H, %A, ..., in the user's
// locale) and free text, where `%{camera}` stands for the camera's name. strftime owns nearly
// every letter after '%', so the camera's field is a braced word none of them can mean. Any
// thread (strftime reads the process's locale and time zone).

#include <QString>
#include <chrono>
#include <string>

namespace commands {

// The format a bare --stamp uses.
inline constexpr char kDefaultStampFormat[] = "%Y-%m-%d %H:%M:%S";

// The stamp's text for a picture taken at `taken` (local time) by `camera` (UTF-8), in UTF-8.
// "%%" stays a literal '%', also before "{camera}".
std::string StampText(const QString& format, const std::string& camera,
                      std::chrono::system_clock::time_point taken);

}  // namespace commands
