// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the server listens, as the user writes it after --serve: `PORT` (the IPv4 loopback
// address), `ADDRESS:PORT` with a numeric IPv4 address or `localhost`, or `[IPv6]:PORT`. Port 0
// lets the system choose a free port. Plain functions; nothing is resolved through DNS.

#include <sys/socket.h>

#include <optional>
#include <string>

namespace serve {

struct ServeAddress {
    sockaddr_storage socket{};
    socklen_t length = 0;
    bool loopback = false;  // 127.0.0.0/8 or ::1: only this machine's programs can connect
};

// nullopt with `problem` saying what is wrong with `text`.
std::optional<ServeAddress> ParseServeAddress(const std::string& text, std::string& problem);

// The address as a URL's host and port: "127.0.0.1:8080", "[::1]:8080".
std::string AddressForUrl(const sockaddr* address);

// Whether a peer's address is this machine's loopback (an IPv4-mapped one too).
bool IsLoopback(const sockaddr* address);

}  // namespace serve
