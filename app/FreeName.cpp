// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/FreeName.h"

#include <filesystem>

namespace app {

namespace {

// Enough for any series a user saves by hand; a folder full beyond it gets the plain name
// back, and the save dialog asks before that file is overwritten.
constexpr int kMostTries = 10000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Any kind of entry counts, a dangling symbolic link too: the dialog would ask to replace it.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

// The extension as the save dialog sees it: from the last dot of the name, if there is one.
std::string_view ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

std::string CountUp(std::string_view stem) {
    std::size_t digits = stem.size();
    while (digits > 0 && IsDigit(stem[digits - 1])) --digits;
    if (digits == stem.size()) return std::string(stem) + "2";
    std::string counted(stem);
    std::size_t at = counted.size();
    while (at > digits) {
        --at;
        if (counted[at] != '9') {
            ++counted[at];
            return counted;
        }
        counted[at] = '0';
    }
    // Every digit was a 9: one digit more ("v99" -> "v100").
    counted.insert(digits, 1, '1');
    return counted;
}

std::string FirstFreeName(const std::string& name, std::string_view extension,
                          const std::function<bool(const std::string& name)>& taken) {
    if (!taken(name)) return name;
    std::string stem = name.substr(0, name.size() - extension.size());
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
        stem = CountUp(stem);
        std::string candidate = stem + std::string(extension);
        if (!taken(candidate)) return candidate;
    }
    return name;
}

std::string OfferedFileTitle(const std::string& folder, const std::string& title,
                             std::string_view defaultExt) {
    if (title.empty()) return title;
    const std::string_view extension = ExtensionOf(title);
    // What the dialog adds to a name that has no extension of its own.
    const std::string added = extension.empty() ? std::string(defaultExt) : std::string();
    return FirstFreeName(title, extension, [&](const std::string& name) {
        return Exists(std::filesystem::path(folder) / (name + added));
    });
}

}  // namespace app
