// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The names a series gives its pictures: a pattern with strftime fields
// (`garden-%Y%m%d-%H%M%S.jpg`, `%Y/%m/%d/%H%M.jpg`), filled in with the shot's local time,
// relative to the series' folder. A pattern can name subfolders of that folder but never leave
// it: no absolute path, no "..", no empty or "." part. Plain C++, any thread.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace series {

// Why `pattern` cannot name files inside the series' folder, or empty when it can.
std::string PatternProblem(std::string_view pattern);

// The pattern filled in for `when` (local time); nullopt when the result would leave the
// folder (a field cannot put a '/' in, but a pattern made only of fields could come out empty)
// or is longer than a file system takes.
std::optional<std::string> NameFor(std::string_view pattern, const std::tm& when);

// The n-th alternative to a name that is taken (n from 2): "garden-0700.jpg" ->
// "garden-0700-2.jpg"; the number goes before the last extension of the last part.
std::string Alternative(std::string_view name, int n);

// Whether `name` (relative to the series' folder) is one the pattern could have given, an
// alternative ("-2") included: a series deletes nothing else. An empty pattern stands for the
// next-free names "capture.jpg", "capture2.jpg", ...
bool CouldBeNamedBy(std::string_view pattern, std::string_view name);

}  // namespace series
