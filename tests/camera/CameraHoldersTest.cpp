// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Naming the programs that hold a busy camera: this program itself is never named, each process
// once; one, several or none as the line says them.
#include <gtest/gtest.h>

#include "camera/CameraHolders.h"

namespace {

using camera::CameraHolder;
using Holders = std::vector<CameraHolder>;

TEST(CameraHolders, OthersAreNamedOnceInProcessOrder) {
    struct Case {
        const char* what;
        Holders found;
        Holders named;
    };
    // Stands for this program's own process id; entries that carry it must drop out of the result.
    // The table below uses it in its rows, so it has to be declared first.
    const int self = 100;
    const Case cases[] = {
        {"nobody", {}, {}},
        {"only this program", {{self, "stillframe"}}, {}},
        {"another", {{4242, "firefox"}, {self, "stillframe"}}, {{4242, "firefox"}}},
        {"several, in process order",
         {{4300, "obs"}, {4242, "firefox"}},
         {{4242, "firefox"}, {4300, "obs"}}},
        {"one process with several fds open",
         {{4242, "firefox"}, {4242, "firefox"}},
         {{4242, "firefox"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so order counts as well as content: 4300 then 4242 must come
        // back as 4242 then 4300, and two entries for 4242 as one. A list with just process 100 in
        // it comes back empty.
        EXPECT_EQ(camera::OtherHolders(c.found, self), c.named);
    }
}

TEST(CameraHolders, TheLineNamesEveryHolder) {
    struct Case {
        const char* what;
        Holders holders;
        const char* line;
    };
    // The wording turns on the count: one holder reads "another program", three read "other
    // programs", joined by commas in the order they were passed in.
    const Case cases[] = {
        {"none: nothing to add", {}, ""},
        {"one", {{4242, "firefox"}}, "It is in use by another program: firefox (process 4242)."},
        {"several",
         {{4242, "firefox"}, {4300, "obs"}, {5001, "gst-launch-1.0"}},
         "It is in use by other programs: firefox (process 4242), obs (process 4300), "
         "gst-launch-1.0 (process 5001)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::InUseByLine(c.holders), c.line);
    }
}

}  // namespace
