// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/GraphBuilder.h"

#include <QString>
#include <limits>
#include <vector>

#include "platform/toolkit/CheckedMath.h"

namespace session {

using QuartzTypeLib::IFilterInfo;
using QuartzTypeLib::IPinInfo;

namespace {

constexpr const char* kSource = "DSPreview";

// Device names are UTF-8 and may hold letters beyond ASCII, so case is folded the Unicode way.
std::string UpperCase(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toUpper()
        .toStdString();
}

// Splits at every separator and keeps empty pieces; an empty text has no pieces at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::string::size_type start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        pieces.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

// An element split at "~": a name and, when the element has a "~", a second name. Pieces after
// the second are ignored.
struct NamePair {
    std::string first;
    std::string second;
    bool hasSecond = false;
};

NamePair SplitPair(const std::string& element) {
    auto pieces = Split(element, '~');
    NamePair pair;
    if (!pieces.empty()) pair.first = pieces[0];
    if (pieces.size() >= 2) {
        pair.second = pieces[1];
        pair.hasSecond = true;
    }
    return pair;
}

std::shared_ptr<IPinInfo> FindPin(const std::shared_ptr<IFilterInfo>& filter,
                                  const std::string& upperName) {
    if (!filter) return nullptr;
    for (const auto& pin : filter->Pins())
        if (UpperCase(pin->Name()) == upperName) return pin;
    return nullptr;
}

std::int16_t ToResult(std::size_t value) {
    if (value > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        toolkit::RaiseOverflow(kSource);
    return static_cast<std::int16_t>(value);
}

}  // namespace

std::int16_t BuildGraph(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                        const std::string& filterDescription,
                        const std::string& connectionDescription,
                        std::shared_ptr<IFilterInfo>& captureFilter,
                        const CapturePinHandler& showPinProps) {
    const auto filterElements = Split(UpperCase(filterDescription), '|');
    std::vector<std::shared_ptr<IFilterInfo>> table(filterElements.size());

    for (std::size_t i = 0; i < filterElements.size(); ++i) {
        const NamePair element = SplitPair(filterElements[i]);
        bool found = false;
        // Only the filters of this name: a camera's is found without listing every camera.
        const auto named = [&](const std::string& name) {
            return UpperCase(name) == element.first;
        };
        for (const auto& registered : graph->RegFiltersNamed(named)) {
            auto instance = registered->Filter();
            table[i] = instance;
            if (!element.hasSecond) {
                found = true;
                break;
            }
            // Every registered filter of this name is added: the last one with the pin wins the
            // position, and earlier ones stay in the graph unconnected.
            if (FindPin(instance, element.second)) {
                found = true;
                if (i == 0) captureFilter = instance;
            }
        }
        if (!found) return ToResult(i);
    }

    const auto connectionElements = Split(UpperCase(connectionDescription), '|');
    for (std::size_t j = 0; j < connectionElements.size(); ++j) {
        const NamePair element = SplitPair(connectionElements[j]);
        auto output = j < table.size() ? FindPin(table[j], element.first) : nullptr;
        auto input = j + 1 < table.size() && element.hasSecond
                         ? FindPin(table[j + 1], element.second)
                         : nullptr;
        if (!output || !input) return toolkit::Add16(kConnectionFailed, ToResult(j), kSource);

        output->ConnectDirect(input);
        if (j == 0) {
            if (showPinProps) showPinProps(output);
            output->Disconnect();
            output->ConnectDirect(input);
        }
    }
    return kGraphComplete;
}

}  // namespace session
