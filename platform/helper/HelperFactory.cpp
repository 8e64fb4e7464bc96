// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <utility>

#include "platform/helper/Helper.h"

namespace Helper {

namespace {
// Keeps one process-wide set of creation functions and makes the helper component's objects
// through it. InstallHelperFactory overwrites the set, and each public Create function passes its
// own member to the Create template, which turns failure into a ComError. Until something is
// installed, those three calls throw. Nothing here locks, so an install must not overlap a
// creation on another thread.
HelperFactory& Installed() {
    // Never destroyed: a backend may uninstall itself as static objects end.
    static HelperFactory* const factory = new HelperFactory;
    return *factory;
}

template <class Object>
std::shared_ptr<Object> Create(const std::function<std::shared_ptr<Object>()>& create,
                               const char* what) {
    // Calling an empty std::function would throw std::bad_function_call; testing it first makes
    // "none installed" and "returned null" end in the same ComError.
    std::shared_ptr<Object> object = create ? create() : nullptr;
    if (!object)
        throw QuartzTypeLib::ComError(QuartzTypeLib::REGDB_E_CLASSNOTREG, "Helper",
                                      std::string("The helper component cannot create ") + what);
    return object;
}
}  // namespace

std::shared_ptr<DeviceItem> DeviceEnumerator::FindDevice(const std::string& category,
                                                         const std::string& name) {
    const std::shared_ptr<DeviceCollection> collection = EnumerateCategory(category);
    if (!collection) return nullptr;
    // Null items are skipped, and of two devices with the same name the first listed wins.
    for (const auto& item : collection->Items())
        if (item && item->DeviceName() == name) return item;
    return nullptr;
}

void InstallHelperFactory(HelperFactory factory) {
    // Replaces all three functions together, so a member left empty in `factory` makes its
    // creation throw from then on.
    Installed() = std::move(factory);
}

std::shared_ptr<DeviceEnumerator> CreateDeviceEnumerator() {
    return Create(Installed().createDeviceEnumerator, "DeviceEnumerator");
}

std::shared_ptr<PinPropertyPage> CreatePinPropertyPage() {
    return Create(Installed().createPinPropertyPage, "PinPropertyPage");
}

std::shared_ptr<FilterPropertyPage> CreateFilterPropertyPage() {
    return Create(Installed().createFilterPropertyPage, "FilterPropertyPage");
}

}  // namespace Helper
