// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/Responses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace serve {
namespace {

using Clock = std::chrono::steady_clock;

// A whole frame, read by libmicrohttpd in blocks from the frame itself.
ssize_t ReadFrame(void* context, std::uint64_t position, char* buffer, std::size_t most) {
    const auto& frame = *static_cast<FramePtr*>(context);
    const std::span<const std::uint8_t> jpeg = frame->Jpeg();
    if (position >= jpeg.size()) return MHD_CONTENT_READER_END_OF_STREAM;
    const std::size_t n = std::min<std::size_t>(most, jpeg.size() - position);
    std::memcpy(buffer, jpeg.data() + position, n);
    return ssize_t(n);
}

void FreeFrame(void* context) {
    delete static_cast<FramePtr*>(context);
}

// A stream client: the part being sent (its header, the frame, the line that ends it) and the
// frame number it came from.
struct Stream {
    std::shared_ptr<FrameHub> hub;
    std::chrono::milliseconds keepAlive, patience;
    std::unique_ptr<FrameHub::Watch> watch;  // from the first part on
    FramePtr frame;
    std::string header;
    std::size_t sent = 0;  // of header + frame + "\r\n"
    std::uint64_t lastNumber = 0;
    Clock::time_point lastNewFrame = Clock::now(), lastPart = Clock::now();

    std::size_t PartSize() const { return header.size() + (frame ? frame->Jpeg().size() : 0) + 2; }

    void Begin(FramePtr next) {
        frame = std::move(next);
        header = std::string("--") + kBoundary +
                 "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                 std::to_string(frame->Jpeg().size()) + "\r\n\r\n";
        sent = 0;
        lastPart = Clock::now();
    }

    // The next part to send: the newest frame once there is one after the last sent; the last
    // frame again after `keepAlive` without one; false when the stream is to end.
    bool NextPart() {
        if (!watch) watch = std::make_unique<FrameHub::Watch>(hub);
        for (;;) {
            const auto now = Clock::now();
            const auto untilKeepAlive = frame ? lastPart + keepAlive - now : keepAlive;
            const auto slice =
                std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(untilKeepAlive),
                           std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
            if (FramePtr next = hub->NextFrame(lastNumber, slice)) {
                lastNumber = next->number;
                lastNewFrame = Clock::now();
                Begin(std::move(next));
                return true;
            }
            if (hub->Closed() || Clock::now() - lastNewFrame > patience) return false;
            // The camera is away (unplugged, restarting): the last picture again keeps the
            // connection and the client's picture alive meanwhile.
            if (frame && Clock::now() - lastPart >= keepAlive) {
                Begin(frame);
                return true;
            }
        }
    }
};

ssize_t ReadStream(void* context, std::uint64_t, char* buffer, std::size_t most) {
    auto& stream = *static_cast<Stream*>(context);
    if (!stream.frame || stream.sent >= stream.PartSize())
        if (!stream.NextPart()) return MHD_CONTENT_READER_END_OF_STREAM;
    std::size_t written = 0;
    const std::span<const std::uint8_t> jpeg = stream.frame->Jpeg();
    // The part is three pieces, sent from where the last call stopped.
    const auto copy = [&](const void* piece, std::size_t pieceSize, std::size_t pieceStart) {
        if (stream.sent < pieceStart || stream.sent >= pieceStart + pieceSize) return;
        const std::size_t from = stream.sent - pieceStart;
        const std::size_t n = std::min(pieceSize - from, most - written);
        std::memcpy(buffer + written, static_cast<const char*>(piece) + from, n);
        written += n;
        stream.sent += n;
    };
    copy(stream.header.data(), stream.header.size(), 0);
    copy(jpeg.data(), jpeg.size(), stream.header.size());
    copy("\r\n", 2, stream.header.size() + jpeg.size());
    return ssize_t(written);
}

void FreeStream(void* context) {
    delete static_cast<Stream*>(context);
}

}  // namespace

std::string PageHtml(const std::string& camera) {
    const QString name = QString::fromStdString(camera).toHtmlEscaped();
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width\">"
               "<title>%1 - Stillframe</title>"
               "<style>body{margin:0;background:#000;display:flex;justify-content:center;"
               "align-items:center;min-height:100vh}img{max-width:100%;max-height:100vh}"
               "</style></head>\n<body><img src=\"stream\" alt=\"%1\"></body></html>\n")
        .arg(name)
        .toStdString();
}

std::string StateJson(const CameraReport& report) {
    QJsonObject state;
    state.insert(QStringLiteral("camera"), QString::fromStdString(report.camera));
    state.insert(QStringLiteral("running"), report.running);
    state.insert(QStringLiteral("width"), report.width);
    state.insert(QStringLiteral("height"), report.height);
    state.insert(QStringLiteral("framesPerSecond"),
                 std::round(report.framesPerSecond * 10.0) / 10.0);
    state.insert(QStringLiteral("clients"), report.watchers);
    state.insert(QStringLiteral("problem"),
                 report.problem.empty() ? QJsonValue(QJsonValue::Null)
                                        : QJsonValue(QString::fromStdString(report.problem)));
    return QJsonDocument(state).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

MHD_Response* JpegResponse(FramePtr frame) {
    const std::size_t size = frame->Jpeg().size();
    // The whole picture in one block, so it goes out in one write where the socket takes it.
    const std::size_t block = std::clamp<std::size_t>(size, 4096, 1024 * 1024);
    MHD_Response* response = MHD_create_response_from_callback(
        size, block, &ReadFrame, new FramePtr(std::move(frame)), &FreeFrame);
    if (response) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "image/jpeg");
    return response;
}

MHD_Response* StreamResponse(std::shared_ptr<FrameHub> hub, std::chrono::milliseconds keepAlive,
                             std::chrono::milliseconds patience) {
    auto* stream = new Stream{std::move(hub), keepAlive, patience};
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 64 * 1024,
                                                               &ReadStream, stream, &FreeStream);
    if (!response) return nullptr;
    // As camera servers send it: no chunked encoding, the connection ends with the stream.
    MHD_set_response_options(response, MHD_RF_HTTP_1_0_COMPATIBLE_STRICT, MHD_RO_END);
    MHD_add_response_header(
        response, MHD_HTTP_HEADER_CONTENT_TYPE,
        (std::string("multipart/x-mixed-replace;boundary=") + kBoundary).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_PRAGMA, "no-cache");
    return response;
}

MHD_Response* TextResponse(const std::string& body, const char* contentType) {
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    return response;
}

}  // namespace serve
