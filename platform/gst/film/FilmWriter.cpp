// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/film/FilmWriter.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "camera/FilmSettings.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/JpegFrame.h"

namespace gstplatform {

namespace {

// Turns JPEG pictures into a WebM film, one Add per picture and then one Finish. Add decodes into
// a BGRx buffer, stamps it with its place in the film and pushes it to appsrc; the first picture
// that decodes cleanly builds the pipeline and fixes the film's size. After each push, and at the
// end, the calling thread polls the bus in short slices, so errors, the end of the stream and a
// request to stop are all noticed there. The bus findings are shared through `ended_` and the
// error text.
constexpr logging::Logger kFilmLog{logging::Area::Export, "film"};

// The elements a film needs, with the Debian package that installs each.
constexpr std::pair<const char*, const char*> kFilmElements[] = {
    {"appsrc", "gstreamer1.0-plugins-base"},       {"videoscale", "gstreamer1.0-plugins-base"},
    {"videoconvert", "gstreamer1.0-plugins-base"}, {"vp8enc", "gstreamer1.0-plugins-good"},
    {"webmmux", "gstreamer1.0-plugins-good"},      {"fdsink", "libgstreamer1.0-0"},
};

// How often a wait looks at the bus and asks whether to stop.
constexpr GstClockTime kWaitSlice = 10 * GST_MSECOND;

// The error's sentence for the user; GStreamer's detail (element, source line) goes to the log.
std::string ErrorText(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    // The parse call hands over both allocations; the wrappers free them after the text has been
    // copied out.
    const ErrorPtr error(raw);
    const GCharPtr details(debug);
    const std::string text = error ? error->message : "unknown error";
    kFilmLog.Warning("the film failed: %s (%s)", text.c_str(), details ? details.get() : "");
    return text;
}

}  // namespace

struct FilmWriter::Pipeline {
    ElementPtr pipeline;
    GstElement* source = nullptr;  // owned by the pipeline
    BusPtr bus;

    // GStreamer wants an element in the NULL state before its last reference goes. This body runs
    // before the members are released, so every way of dropping a Pipeline, a failed Build
    // included, stops it first.
    ~Pipeline() {
        if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
};

FilmWriter::FilmWriter(int fd, int fps, std::function<bool()> stopAsked)
    : fd_(fd),
      fps_(fps),
      stopAsked_(std::move(stopAsked)),
      decoder_(std::make_unique<JpegDecoder>()) {}

// Defined here because the header only declares Pipeline and JpegDecoder, and unique_ptr needs the
// complete types to delete them.
FilmWriter::~FilmWriter() = default;

std::unique_ptr<FilmWriter> FilmWriter::Make(int fd, int fps, std::function<bool()> stopAsked,
                                             std::string& problem) {
    // A failed initialisation throws ComError; `problem` is filled only for a missing element.
    EnsureGstInitialized();
    for (const auto& [element, package] : kFilmElements) {
        if (!HasElement(element)) {
            problem = std::string("GStreamer's ") + element + " is not installed (Debian package " +
                      package + ")";
            return nullptr;
        }
    }
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<FilmWriter>(new FilmWriter(fd, fps, std::move(stopAsked)));
}

// The pipeline is made at the first picture, whose size becomes the film's.
bool FilmWriter::Build(int width, int height, std::string& problem) {
    settings_ = camera::FilmSettingsFor(width, height, fps_);
    auto built = std::make_unique<Pipeline>();
    built->pipeline.reset(gst_pipeline_new("film"));
    GstElement* source = gst_element_factory_make("appsrc", "pictures");
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* size = gst_element_factory_make("capsfilter", nullptr);
    GstElement* encoder = gst_element_factory_make("vp8enc", nullptr);
    GstElement* muxer = gst_element_factory_make("webmmux", nullptr);
    GstElement* sink = gst_element_factory_make("fdsink", nullptr);
    GstElement* elements[] = {source, scale, convert, size, encoder, muxer, sink};
    if (std::any_of(std::begin(elements), std::end(elements), [](auto* e) { return !e; })) {
        // Elements that were made still have floating references and no bin to own them; sinking
        // and then unreferencing frees each one.
        for (GstElement* element : elements)
            if (element) gst_object_unref(gst_object_ref_sink(element));
        problem = "GStreamer could not make the film's elements";
        return false;
    }
    // The pipeline takes over the floating references here, so from now on dropping `built` frees
    // the elements too.
    for (GstElement* element : elements) gst_bin_add(GST_BIN(built->pipeline.get()), element);
    if (!gst_element_link_many(source, scale, convert, size, encoder, muxer, sink, nullptr)) {
        problem = "GStreamer could not link the film's elements";
        return false;
    }
    // The pictures come as fast as they are decoded; Add waits while appsrc holds four of the
    // first picture's size, so a long series never sits in memory whole. Appsrc's own blocking
    // is off: after a pipeline error it would wait for ever.
    queueLimit_ = std::uint64_t(width) * std::uint64_t(height) * 4 * 4;
    g_object_set(source, "format", GST_FORMAT_TIME, "block", FALSE, "max-bytes",
                 guint64(queueLimit_) * 2, nullptr);
    CapsPtr filmCaps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                         G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                         "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    g_object_set(size, "caps", filmCaps.get(), nullptr);
    // g_object_set reads its values as C varargs, so each must have the property's own width:
    // without the cast, the 64-bit deadline would be read from an int.
    g_object_set(encoder, "target-bitrate", gint(settings_.bitrate), "threads", 2, "deadline",
                 gint64(1), "cpu-used", 4, nullptr);
    g_object_set(sink, "fd", fd_, nullptr);
    built->source = source;
    built->bus.reset(gst_element_get_bus(built->pipeline.get()));
    if (gst_element_set_state(built->pipeline.get(), GST_STATE_PLAYING) ==
        GST_STATE_CHANGE_FAILURE) {
        std::string why;
        // BusSaysFailed reads the bus through `pipeline_`, so the pipeline has to be stored before
        // the cause can be fetched.
        pipeline_ = std::move(built);
        if (!BusSaysFailed(why)) why = "the film's pipeline did not start";
        problem = why;
        return false;
    }
    pipeline_ = std::move(built);
    return true;
}

// Pops the bus's errors and its end of stream (a bus pop drops the kinds it is not asked for,
// so both are always asked for together).
bool FilmWriter::BusSaysFailed(std::string& why) {
    if (!pipeline_) return false;
    while (MessagePtr message{gst_bus_pop_filtered(
        pipeline_->bus.get(), GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))}) {
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
            // The loop goes on after an end of stream, so an error queued behind it is still
            // found.
            ended_ = true;
            continue;
        }
        why = ErrorText(message.get());
        return true;
    }
    return false;
}

std::uint64_t FilmWriter::EncoderWait() const {
    return std::uint64_t(std::chrono::nanoseconds(settings_.encoderWait).count());
}

// Checks in a fixed order: failure, then `done`, then the stop request, then the limit. An error
// thus wins over a condition that happens to be true, and a limit of 0 still tests `done` once.
// Time is counted in slices: a limit of 25 ms ends at the check where `waited` is 30 ms, and a
// slice cut short by a message counts in full.
FilmWriter::Waited FilmWriter::WaitUntil(const std::function<bool()>& done,
                                         std::uint64_t limitNanoseconds, std::string& why) {
    for (GstClockTime waited = 0;; waited += kWaitSlice) {
        if (BusSaysFailed(why)) return Waited::Failed;
        if (done()) return Waited::Done;
        if (stopAsked_ && stopAsked_()) return Waited::Stopped;
        if (waited >= limitNanoseconds) return Waited::TimedOut;
        // Sleeps until the bus has news or the slice ends.
        MessagePtr message(gst_bus_timed_pop_filtered(
            pipeline_->bus.get(), kWaitSlice, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        // This pop removes the message, so the end of stream must be recorded here; the next
        // BusSaysFailed would not see it and Finish would run into its limit.
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) ended_ = true;
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            why = ErrorText(message.get());
            return Waited::Failed;
        }
    }
}

// The picture is decoded in full before the pipeline is touched, so a damaged one leaves the frame
// count, the timing and the film's size as they were, even when it comes first.
FilmWriter::Added FilmWriter::Add(const std::uint8_t* jpeg, std::size_t bytes, std::string& why) {
    JpegDecoder& decoder = *decoder_;
    const std::optional<PixelSize> size = decoder.Size(jpeg, bytes);
    if (!size) {
        why = decoder.Error();
        return Added::Damaged;
    }
    // Widening before the multiplication keeps large header sizes from overflowing an int. The
    // limit is on the area, 67,108,864 pixels: 10000 x 6000 passes and 10000 x 7000 does not.
    if (std::int64_t(size->width) * size->height > kMostPixels) {
        why = "the picture is larger than any camera's";
        return Added::Damaged;
    }
    BufferPtr buffer(
        gst_buffer_new_allocate(nullptr, gsize(size->width) * size->height * 4, nullptr));
    if (!buffer) {
        why = "there is no memory for the picture";
        return Added::Failed;
    }
    {
        GstMapInfo map;
        if (!gst_buffer_map(buffer.get(), &map, GST_MAP_WRITE)) {
            why = "the picture's buffer cannot be written";
            return Added::Failed;
        }
        // Rows are written without padding, 4 bytes a pixel, as GStreamer lays out BGRx by
        // default: a 640-pixel row takes 2560 bytes.
        const bool decoded = decoder.Decode(
            jpeg, bytes, 8, BgrxRows{map.data, std::ptrdiff_t(size->width) * 4, *size},
            JpegDecoder::Quality::Full);
        gst_buffer_unmap(buffer.get(), &map);
        // A warning counts as damage even when decoding succeeded, because libjpeg fills in the
        // lost part of a truncated picture and carries on.
        if (!decoded || decoder.Warnings() > 0) {
            why = decoded ? "the picture's data is cut short or damaged" : decoder.Error();
            return Added::Damaged;
        }
    }
    if (!pipeline_ && !Build(size->width, size->height, why)) return Added::Failed;
    // Both remembered sizes start at 0, so the first picture sets the caps as well, before its
    // buffer is pushed.
    if (size->width != capsWidth_ || size->height != capsHeight_) {
        // A picture of another size: appsrc passes the new caps in order with the buffers, and
        // videoscale brings it to the film's size.
        CapsPtr caps(gst_caps_new_simple(
            "video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, size->width,
            "height", G_TYPE_INT, size->height, "framerate", GST_TYPE_FRACTION, settings_.fps, 1,
            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
        gst_app_src_set_caps(GST_APP_SRC(pipeline_->source), caps.get());
        capsWidth_ = size->width;
        capsHeight_ = size->height;
    }
    const guint64 fps = guint64(settings_.fps);
    // Both ends are computed from the frame number, so rounding does not add up and frames meet
    // without gaps. At 30 fps, frame 1 runs from 33,333,333 to 66,666,666 ns and frame 2 to
    // 100,000,000 ns, one nanosecond longer.
    const GstClockTime start = gst_util_uint64_scale(guint64(frames_), GST_SECOND, fps);
    const GstClockTime end = gst_util_uint64_scale(guint64(frames_ + 1), GST_SECOND, fps);
    GST_BUFFER_PTS(buffer.get()) = start;
    GST_BUFFER_DURATION(buffer.get()) = end - start;
    GstAppSrc* source = GST_APP_SRC(pipeline_->source);
    // appsrc takes the buffer over even when it refuses it, hence release().
    if (gst_app_src_push_buffer(source, buffer.release()) != GST_FLOW_OK) {
        if (!BusSaysFailed(why)) why = "the film's pipeline stopped";
        return Added::Failed;
    }
    // Counted as soon as it is pushed, so a picture whose wait then stops or times out is included
    // in Frames().
    ++frames_;
    // The next picture waits until the encoder has taken enough of the queue.
    switch (WaitUntil([&] { return gst_app_src_get_current_level_bytes(source) <= queueLimit_; },
                      EncoderWait(), why)) {
        case Waited::Done:
            return Added::Yes;
        case Waited::Stopped:
            return Added::Stopped;
        case Waited::TimedOut:
            why = "the film's encoder stopped taking pictures";
            return Added::Failed;
        // WaitUntil has already put the pipeline's error into `why`.
        case Waited::Failed:
            break;
    }
    return Added::Failed;
}

bool FilmWriter::Finish(std::string& problem) {
    if (!pipeline_ || frames_ == 0) {
        problem = "the film has no picture";
        return false;
    }
    // The end is queued behind the pictures still waiting in appsrc. The bus reports it once it
    // has reached the sink, so `ended_` means that the muxer's last bytes have passed through.
    gst_app_src_end_of_stream(GST_APP_SRC(pipeline_->source));
    switch (WaitUntil([this] { return ended_; }, EncoderWait(), problem)) {
        case Waited::Done:
            break;
        case Waited::Stopped:
            problem = "stopped";
            return false;
        case Waited::TimedOut:
            problem = "the film's encoder did not finish";
            return false;
        case Waited::Failed:
            return false;
    }
    gst_element_set_state(pipeline_->pipeline.get(), GST_STATE_NULL);
    return true;
}

}  // namespace gstplatform
