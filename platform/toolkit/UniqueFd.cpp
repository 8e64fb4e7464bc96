// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/UniqueFd.h"

#include <unistd.h>

namespace toolkit {

// Keeps a descriptor with one owner: assignment closes the old one before taking the other's, and
// Release leaves -1 so that the destructor closes nothing.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace toolkit
