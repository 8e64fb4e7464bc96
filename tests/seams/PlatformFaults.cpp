// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/seams/PlatformFaults.h"

#include <optional>
#include <set>

#include "platform/gdiplus/InjectedFailures.h"
#include "platform/ole/InjectedFailures.h"

namespace {

// Takes the armed failure, so that it hits one call only.
template <class Value>
std::optional<Value> Take(std::optional<Value>& armed) {
    std::optional<Value> taken = armed;
    armed.reset();
    return taken;
}

std::set<gdi::Operation> failingGdiCalls;
std::optional<ole::HRESULT> pictureFailure;
std::optional<gdiplus::Status> startupFailure;

}  // namespace

namespace gdi {
void FailNextCall(Operation operation) {
    failingGdiCalls.insert(operation);
}
bool InjectedFailure(Operation operation) {
    return failingGdiCalls.erase(operation) != 0;
}
}  // namespace gdi

namespace ole {
void FailNextPictureCreation(HRESULT result) {
    pictureFailure = result;
}
std::optional<HRESULT> InjectedPictureFailure() {
    return Take(pictureFailure);
}
}  // namespace ole

namespace gdiplus {
void FailNextStartup(Status status) {
    startupFailure = status;
}
std::optional<Status> InjectedStartupFailure() {
    return Take(startupFailure);
}
}  // namespace gdiplus
