// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A server's options as the user gives them (on the command line, or passed on to the window):
// `[ADDRESS:]PORT` and the files of the password, the TLS certificate and its key, read and
// checked here. The thread that asks.

#include <optional>
#include <string>

#include "serve/HttpServer.h"

namespace serve {

struct ServeRequest {
    std::string address;
    std::string passwordFile;     // empty: none
    std::string certificateFile;  // with keyFile, or both empty
    std::string keyFile;
};

// The options, or nullopt with `problem` saying in one line what is wrong.
std::optional<ServerOptions> PrepareServerOptions(const ServeRequest& request,
                                                  std::string& problem);

}  // namespace serve
