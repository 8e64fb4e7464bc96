// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A WebM film (VP8) made of JPEG pictures with GStreamer's own elements: each picture decoded
// with libjpeg-turbo (a damaged one is refused before it reaches the film), then appsrc !
// videoscale ! videoconvert ! vp8enc ! webmmux ! fdsink. Every picture is scaled to the first
// one's size, with borders where its shape differs. The film goes to a file descriptor the caller
// owns and keeps open; the writer decides nothing about names. One thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "camera/FilmSettings.h"

namespace gstplatform {

class JpegDecoder;

class FilmWriter {
public:
    // A writer for a film of `fps` pictures per second to `fd`, encoded as
    // camera::FilmSettingsFor says for the first picture's size; null with `problem`
    // when an element is missing (it names the Debian package). While it waits for the encoder
    // it asks `stopAsked` a few times a second, and gives up when it answers true.
    static std::unique_ptr<FilmWriter> Make(int fd, int fps, std::function<bool()> stopAsked,
                                            std::string& problem);
    ~FilmWriter();
    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;

    enum class Added {
        Yes,      // the picture is the film's next frame
        Damaged,  // the picture is not a whole JPEG; the film goes on without it (`why`)
        Failed,   // the film cannot go on (`why`: the encoder or the file failed)
        Stopped,  // the caller asked to stop while the writer waited
    };
    // Adds the JPEG picture `jpeg` of `bytes` bytes as the next frame.
    Added Add(const std::uint8_t* jpeg, std::size_t bytes, std::string& why);

    // Ends the film and waits until the muxer has written all of it; false with `problem`
    // (also when the caller asked to stop meanwhile).
    bool Finish(std::string& problem);

    // Frames added so far.
    long Frames() const { return frames_; }

    // Pictures with more pixels than this are refused as damaged: no camera makes them, and a
    // damaged header must not make the film allocate gigabytes.
    static constexpr std::int64_t kMostPixels = 8192LL * 8192LL;

private:
    struct Pipeline;
    FilmWriter(int fd, int fps, std::function<bool()> stopAsked);
    bool Build(int width, int height, std::string& problem);
    bool BusSaysFailed(std::string& why);
    // The settings' encoder wait, in GStreamer's nanoseconds.
    std::uint64_t EncoderWait() const;
    enum class Waited { Done, Failed, Stopped, TimedOut };
    // Waits until `done` is true, the bus says the pipeline failed (`why`), the caller asks to
    // stop, or `limit` passes; never blocks inside GStreamer, which a failed pipeline would
    // leave waiting for ever (an appsrc that blocks on a full queue after a full disk).
    Waited WaitUntil(const std::function<bool()>& done, std::uint64_t limitNanoseconds,
                     std::string& why);

    int fd_;
    int fps_;                        // as asked; settings_ holds the rate the film has
    camera::FilmSettings settings_;  // set when the first picture makes the pipeline
    std::function<bool()> stopAsked_;
    std::uint64_t queueLimit_ = 0;
    bool ended_ = false;  // the bus said the film's stream ended
    long frames_ = 0;
    int capsWidth_ = 0, capsHeight_ = 0;
    std::unique_ptr<JpegDecoder> decoder_;
    std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace gstplatform
