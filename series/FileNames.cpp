// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/FileNames.h"

#include <regex>
#include <vector>

namespace series {
namespace {

// Every part between slashes is a real name: not empty, not "." or "..".
std::string PartsProblem(std::string_view path) {
    if (path.empty()) return "the name is empty";
    if (path.front() == '/') return "the name must be relative to the series' folder";
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(begin, end - begin);
        if (part.empty()) return "the name has an empty folder part (\"//\" or a '/' at its end)";
        if (part == "." || part == "..") return "the name may not have \".\" or \"..\" parts";
        begin = end + 1;
    }
    return "";
}

}  // namespace

std::string PatternProblem(std::string_view pattern) {
    if (pattern.find('\0') != std::string_view::npos) return "the name has a NUL byte";
    return PartsProblem(pattern);
}

std::optional<std::string> NameFor(std::string_view pattern, const std::tm& when) {
    if (!PatternProblem(pattern).empty()) return std::nullopt;
    const std::string format(pattern);
    std::vector<char> buffer(4096);
    // strftime returns 0 both for an empty result and for one that does not fit; the pattern is
    // not empty, so 0 means too long.
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &when);
    if (length == 0) return std::nullopt;
    std::string name(buffer.data(), length);
    if (!PartsProblem(name).empty()) return std::nullopt;
    return name;
}

std::string Alternative(std::string_view name, int n) {
    const std::size_t slash = name.rfind('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = name.rfind('.');
    // A dot that starts the last part (".hidden") or sits in a folder part is no extension.
    if (dot == std::string_view::npos || dot <= base) dot = name.size();
    return std::string(name.substr(0, dot)) + "-" + std::to_string(n) +
           std::string(name.substr(dot));
}

namespace {

// A regular expression for the text `pattern` gives: fields of digits as digits, any other
// field as anything but '/', everything else as itself.
std::string RegexOf(std::string_view pattern) {
    // Fields of a fixed number of digits, and those of any number.
    static const std::string_view kTwoDigits = "mdHMSyIVUWgCl";
    static const std::string_view kDigits = "uws";
    std::string regex;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char field = pattern[++i];
            if (field == '%') {
                regex += "%";
            } else if (field == 'Y' || field == 'G') {
                regex += "[0-9]{4}";
            } else if (field == 'j') {
                regex += "[0-9]{3}";
            } else if (field == 'e' || field == 'k' || field == 'l') {
                regex += "[ 0-9][0-9]";
            } else if (kTwoDigits.find(field) != std::string_view::npos) {
                regex += "[0-9]{2}";
            } else if (kDigits.find(field) != std::string_view::npos) {
                regex += "[0-9]+";
            } else {
                regex += "[^/]*";
            }
            continue;
        }
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) regex += '\\';
        regex += c;
    }
    return regex;
}

}  // namespace

bool CouldBeNamedBy(std::string_view pattern, std::string_view name) {
    if (!PartsProblem(name).empty()) return false;
    const std::string_view effective = pattern.empty() ? std::string_view("capture.jpg") : pattern;
    const std::size_t slash = effective.rfind('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = effective.rfind('.');
    if (dot == std::string_view::npos || dot <= base) dot = effective.size();
    // The next-free names count up a number before the extension ("capture2.jpg").
    const std::string counted = pattern.empty() ? "[0-9]*" : "";
    const std::regex whole(RegexOf(effective.substr(0, dot)) + counted + "(-[0-9]+)?" +
                           RegexOf(effective.substr(dot)));
    return std::regex_match(name.begin(), name.end(), whole);
}

}  // namespace series
