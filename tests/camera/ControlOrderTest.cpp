// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The order in which a camera's control values are set: automatic modes before the manual values
// a camera refuses while the mode is on.
#include <gtest/gtest.h>

#include "camera/ControlOrder.h"

namespace {

TEST(ControlSettingOrder, SetsAutomaticModesBeforeTheValuesBehindThem) {
    struct Case {
        const char* what;
        std::map<std::string, int> values;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"no modes: key order", {{"contrast", 1}, {"brightness", 2}}, {"brightness", "contrast"}},
        {"every kind of mode first",
         {{"exposure_time_absolute", 300},
          {"auto_exposure", 1},
          {"white_balance_temperature", 3000},
          {"white_balance_automatic", 0},
          {"focus_absolute", 120},
          {"focus_automatic_continuous", 0},
          {"white_balance_temperature_auto", 0},
          {"autogain", 0},
          {"gain", 10}},
         {"auto_exposure", "autogain", "focus_automatic_continuous", "white_balance_automatic",
          "white_balance_temperature_auto", "exposure_time_absolute", "focus_absolute", "gain",
          "white_balance_temperature"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::ControlSettingOrder(c.values), c.order);
    }
}

}  // namespace
