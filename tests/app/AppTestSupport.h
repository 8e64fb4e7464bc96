// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared pieces of the window tests: a fresh temporary current directory per test, file helpers,
// and a readable dump of the menu's camera items.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QRect>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "app/CameraMenu.h"

// Rectangles in failure messages as left, top, width x height.
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace apptest {

// Runs the test in a new empty directory and goes back (and removes it) afterwards, so no test
// ever reads or writes a Settings.txt of the user.
class TempDirectory {
public:
    TempDirectory() {
        previous_ = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stillframe-app-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// The file's bytes, or "<missing>".
inline std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The camera items as "caption[flags]" joined by " | ": flags are "x" checked, "-" disabled.
inline std::string DumpCameras(const app::CameraMenu& menu) {
    std::string dump;
    for (std::int16_t i = 0; i <= menu.HighestIndex(); ++i) {
        if (i) dump += " | ";
        dump += menu.CameraCaption(i);
        std::string flags =
            std::string(menu.CameraChecked(i) ? "x" : "") + (menu.CameraEnabled(i) ? "" : "-");
        if (!flags.empty()) dump += "[" + flags + "]";
    }
    return dump;
}

// The fixed items' states: "pin" when the option is checked, then the enabled ones of
// "filter", "stop", "remove".
inline std::string DumpFixed(const app::CameraMenu& menu) {
    std::string dump;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!dump.empty()) dump += " ";
        dump += name;
    };
    add(menu.Checked(app::MenuItem::ConfigPin), "pin");
    add(menu.Enabled(app::MenuItem::ConfigFilter), "filter");
    add(menu.Enabled(app::MenuItem::Stop), "stop");
    add(menu.Enabled(app::MenuItem::Remove), "remove");
    return dump;
}

}  // namespace apptest
