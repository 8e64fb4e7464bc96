// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/TimeZone.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace toolkit {

namespace {

namespace fs = std::filesystem;

// Names the local zone by turning a candidate into a file path, resolving its links and keeping
// what remains below the zone folder. Both public functions read the environment and the files
// afresh, and a file that cannot be opened counts as empty text rather than an error.
fs::path ZoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? fs::path(folder) : fs::path("/usr/share/zoneinfo");
}

std::string FileText(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : "";
}

// `path`'s name inside the zone folder after following every link (an alias names its zone),
// or empty when it leads outside the folder or to nothing.
std::string ZoneNameOf(const fs::path& path) {
    std::error_code error;
    const fs::path zone = fs::canonical(path, error);
    if (error) return "";
    // The folder is resolved as well because the comparison below is purely textual: a zone folder
    // that is itself a link would not match the resolved zone.
    const fs::path folder = fs::canonical(ZoneFolder(), error);
    if (error) return "";
    const fs::path inside = zone.lexically_relative(folder);
    // With the default folder, an /etc/localtime that is a copy, not a link, gives
    // "../../../etc/localtime" and is refused.
    if (inside.empty() || *inside.begin() == "..") return "";
    return inside.string();
}

std::string FromVariable(std::string tz) {
    if (!tz.empty() && tz[0] == ':') tz.erase(0, 1);
    if (tz.empty()) return "";
    return ZoneNameOf(fs::path(tz).is_absolute() ? fs::path(tz) : ZoneFolder() / tz);
}

}  // namespace

std::string LocalTimeZone() {
    // Once set, TZ decides alone: even an empty result does not fall back to the system files.
    if (const char* tz = std::getenv("TZ")) return FromVariable(tz);
    if (std::string zone = ZoneNameOf("/etc/localtime"); !zone.empty()) return zone;
    std::istringstream timezone(FileText("/etc/timezone"));
    std::string name;
    std::getline(timezone, name);
    return name.empty() ? "" : ZoneNameOf(ZoneFolder() / name);
}

std::string ZoneCountryTable() {
    std::string table = FileText(ZoneFolder() / "zone.tab");
    return table.empty() ? FileText(ZoneFolder() / "zone1970.tab") : table;
}

}  // namespace toolkit
