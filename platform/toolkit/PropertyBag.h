// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A control's named property store: the values a form keeps for the controls placed on it.
// A value equal to its default need not be stored, so reading a missing name gives the default.

#include <cstdint>
#include <map>
#include <string>

namespace toolkit {

class PropertyBag {
public:
    std::int32_t ReadProperty(const std::string& name, std::int32_t defaultValue) const {
        auto found = values_.find(name);
        return found == values_.end() ? defaultValue : found->second;
    }
    void WriteProperty(const std::string& name, std::int32_t value, std::int32_t defaultValue) {
        if (value == defaultValue)
            values_.erase(name);
        else
            values_[name] = value;
    }
    bool Holds(const std::string& name) const { return values_.count(name) != 0; }

private:
    std::map<std::string, std::int32_t> values_;
};

}  // namespace toolkit
