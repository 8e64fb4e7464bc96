// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/ServeAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

namespace serve {

// Turns the listen text into a socket address with its length and loopback flag, and turns socket
// addresses back into URL text. Parsing splits host from port, checks the port before the host,
// fills an IPv4 or IPv6 structure inside the shared storage, then classifies the result with the
// same loopback test that takes a peer's address. A null address or another family counts as not
// loopback.
bool IsLoopback(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

std::optional<ServeAddress> ParseServeAddress(const std::string& text, std::string& problem) {
    std::string host = "127.0.0.1";
    std::string port = text;
    bool v6 = false;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) {
            problem = "\"" + text + "\" is not [IPv6-ADDRESS]:PORT";
            return std::nullopt;
        }
        // In "[::1]:8080" the closing bracket is at index 4: three characters from index 1 give
        // "::1", and the port starts at index 6.
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        v6 = true;
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        // The last colon splits, so an unbracketed "::1:80" gives the host "::1", which the IPv4
        // parse below refuses with the hint about brackets.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host == "localhost") host = "127.0.0.1";
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first character that is no digit, so "80x" is caught by the end
    // check and an overflowing number by the error code. The range check must come before the
    // 16-bit cast, where 65536 would become 0.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
        number > 65535) {
        problem = "\"" + port + "\" is not a port number (0 to 65535)";
        return std::nullopt;
    }
    ServeAddress address;
    if (v6) {
        auto* socket = reinterpret_cast<sockaddr_in6*>(&address.socket);
        socket->sin6_family = AF_INET6;
        socket->sin6_port = htons(std::uint16_t(number));
        if (::inet_pton(AF_INET6, host.c_str(), &socket->sin6_addr) != 1) {
            problem = "\"" + host + "\" is not an IPv6 address";
            return std::nullopt;
        }
        address.length = sizeof(sockaddr_in6);
    } else {
        auto* socket = reinterpret_cast<sockaddr_in*>(&address.socket);
        socket->sin_family = AF_INET;
        socket->sin_port = htons(std::uint16_t(number));
        if (::inet_pton(AF_INET, host.c_str(), &socket->sin_addr) != 1) {
            problem = "\"" + host +
                      "\" is not an IPv4 address (write an IPv6 address in brackets: [::1]:PORT)";
            return std::nullopt;
        }
        address.length = sizeof(sockaddr_in);
    }
    address.loopback = IsLoopback(reinterpret_cast<const sockaddr*>(&address.socket));
    return address;
}

std::string AddressForUrl(const sockaddr* address) {
    char host[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        // The brackets keep the address's own colons apart from the one before the port.
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(v4->sin_port));
}

}  // namespace serve
