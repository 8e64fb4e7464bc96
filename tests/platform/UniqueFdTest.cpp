// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "platform/toolkit/UniqueFd.h"

namespace {

using toolkit::UniqueFd;

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// The descriptor is closed exactly once, by whoever owns it last.
TEST(UniqueFd, ClosesWhatItOwnsOnceAndGivesUpWhatItReleases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        UniqueFd first(fds[0]);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(second.Get(), fds[0]);
        UniqueFd third;
        third = std::move(second);
        EXPECT_TRUE(IsOpen(fds[0]));
        third = UniqueFd(fds[1]);  // the one it held is closed
        EXPECT_FALSE(IsOpen(fds[0]));
        EXPECT_EQ(third.Release(), fds[1]);
        EXPECT_FALSE(third.IsValid());
    }
    EXPECT_TRUE(IsOpen(fds[1])) << "released, so not closed";
    ::close(fds[1]);
}

}  // namespace
