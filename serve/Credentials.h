// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The secrets a server is given in files: the password file (one line `USER:PASSWORD`; the
// password may hold colons) and the TLS key. Read only from a regular file that belongs to the
// user and that no other user may read or write: a password on the command line, or in a file
// others can read, is a password others know. Plain functions.

#include <optional>
#include <string>
#include <string_view>

namespace serve {

struct Credentials {
    std::string user;
    std::string password;
};

// The whole of a file only the user may read, or nullopt with `problem` saying why not (in
// plain words, with what to do).
std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& problem);

// The credentials of a password file (see above).
std::optional<Credentials> ReadPasswordFile(const std::string& path, std::string& problem);

// Whether `given` equals `expected`, in a time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view given, std::string_view expected);

}  // namespace serve
