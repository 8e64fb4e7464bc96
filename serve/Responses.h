// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The bodies and libmicrohttpd responses of the server's URLs (HttpServer.h). A response that
// sends frames holds them (by reference, no copy) until libmicrohttpd frees it.

#include <microhttpd.h>

#include <chrono>
#include <memory>
#include <string>

#include "serve/FrameHub.h"

namespace serve {

// The boundary between a stream's parts.
inline constexpr const char* kBoundary = "stillframe-frame";

// A small page showing the stream of `camera`.
std::string PageHtml(const std::string& camera);

// /state as JSON: camera, running, width, height, framesPerSecond, clients, problem (or null).
std::string StateJson(const CameraReport& report);

// One JPEG frame, its length known.
MHD_Response* JpegResponse(FramePtr frame);

// A stream of `hub`'s frames as multipart/x-mixed-replace parts; it watches the hub (so the
// camera runs) from its first part until libmicrohttpd frees it.
MHD_Response* StreamResponse(std::shared_ptr<FrameHub> hub, std::chrono::milliseconds keepAlive,
                             std::chrono::milliseconds patience);

// A short text answer (an error's plain words, a page, JSON).
MHD_Response* TextResponse(const std::string& body, const char* contentType);

}  // namespace serve
