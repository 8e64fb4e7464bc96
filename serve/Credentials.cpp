// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/Credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/toolkit/UniqueFd.h"

namespace serve {
namespace {

// Secrets are small; a larger file is not one.
constexpr std::size_t kLargestSecretFile = 64 * 1024;

std::string Octal(mode_t mode) {
    // Twelve mode bits make at most four octal digits, so they fit with the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

}  // namespace

std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& problem) {
    // The checks below ask this open descriptor, not the path, so the file they pass is the one
    // read even if the path is replaced meanwhile.
    toolkit::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsValid()) {
        problem = path + " cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat facts = {};
    if (::fstat(fd.Get(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        problem = path + " is not a regular file";
        return std::nullopt;
    }
    if (facts.st_uid != ::geteuid()) {
        problem = path + " belongs to another user; use a file of your own (chmod 600)";
        return std::nullopt;
    }
    // One bit for the group or others is enough to refuse: 0640 leaves 040 here, while 0600 and
    // 0400 leave nothing.
    if (facts.st_mode & (S_IRWXG | S_IRWXO)) {
        problem = path + " can be read or changed by other users (mode " + Octal(facts.st_mode) +
                  "); make it private first: chmod 600 " + path;
        return std::nullopt;
    }
    if (std::size_t(facts.st_size) > kLargestSecretFile) {
        problem = path + " is too large to be a password or key file";
        return std::nullopt;
    }
    // The size measured above fixes how much is read; an empty file skips the loop and comes back
    // as an empty string.
    std::string content(std::size_t(facts.st_size), '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd.Get(), content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A zero means the file became shorter than its measured size; read sets no errno for
        // that, so EIO stands in.
        if (n <= 0) {
            problem = path + " cannot be read: " + std::strerror(n < 0 ? errno : EIO);
            return std::nullopt;
        }
        got += std::size_t(n);
    }
    return content;
}

std::optional<Credentials> ReadPasswordFile(const std::string& path, std::string& problem) {
    std::optional<std::string> content = ReadPrivateFile(path, problem);
    if (!content) return std::nullopt;
    // Without a newline, find gives npos and substr takes the whole content; lines after the first
    // are ignored.
    std::string line = content->substr(0, content->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    // The first colon splits, so `u:a:b` gives the user `u` and the password `a:b`.
    if (colon == std::string::npos || colon == 0 || colon + 1 == line.size()) {
        problem = path + " must hold one line USER:PASSWORD, both not empty";
        return std::nullopt;
    }
    return Credentials{line.substr(0, colon), line.substr(colon + 1)};
}

bool ConstantTimeEquals(std::string_view given, std::string_view expected) {
    // Every byte of the given text is compared, against the expected one cycled, so the time
    // tells neither where they differ nor how long the expected text is.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    // The modulo in the loop cannot take an empty expected text.
    if (expected.empty()) return given.empty();
    // The starting 1 for unequal sizes matters: `abab` against `ab` finds no differing byte in the
    // loop.
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i % expected.size()]);
    return difference == 0;
}

}  // namespace serve
