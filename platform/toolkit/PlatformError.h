// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The error that an unexpected platform failure raises. It carries a number (a VB-style run-time
// error number such as 5, 6 or 9, or an HRESULT), the source that raised it and a description.
// The windows catch it at their event-handler boundary (EventGuard.h).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace toolkit {

enum ErrorNumber : std::int32_t {
    kInvalidArgument = 5,
    kOverflow = 6,
    kSubscriptOutOfRange = 9,
};

class PlatformError : public std::runtime_error {
public:
    PlatformError(std::int32_t number, std::string source, std::string description)
        : std::runtime_error(description),
          number_(number),
          source_(std::move(source)),
          description_(std::move(description)) {}

    std::int32_t Number() const { return number_; }
    const std::string& Source() const { return source_; }
    const std::string& Description() const { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

}  // namespace toolkit
