#include "Recorder/RecordingCore/MovieSamples.h"

#include "Recorder/RecordingCore/RecordingError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
}

#include <string>

namespace RecordingCore {

namespace {

constexpr AVRational nanosecond = {1, 1000000000};

std::string errorText(int error) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct DecoderDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

[[noreturn]] void undecodable() {
    throw RecordingError::io("A movie sample could not be decoded with valid timing and pixels.");
}

} // namespace

struct MovieSamples::State {
    std::filesystem::path movie;
    AVFormatContext* format = nullptr;
    int stream = -1;
    // Whether packets were read since the movie was opened.
    bool consumed = false;

    ~State() { avformat_close_input(&format); }

    void open() {
        avformat_close_input(&format);
        consumed = false;
        const std::string path = movie.string();
        if (const int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr); result < 0)
            throw RecordingError::io("Cannot read the movie " + movie.filename().string() + ": " + errorText(result));
        if (const int result = avformat_find_stream_info(format, nullptr); result < 0)
            throw RecordingError::io("Cannot read the movie " + movie.filename().string() + ": " + errorText(result));
        int videoTracks = 0;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++videoTracks;
                stream = static_cast<int>(i);
            }
        }
        if (videoTracks != 1)
            throw RecordingError::io("Expected exactly one video track.");
    }

    // Opens the movie anew when a pass has read from it: every pass starts at the first
    // sample, whatever the container's edit list says.
    void rewind() {
        if (consumed)
            open();
        consumed = true;
    }

    AVRational timeBase() const { return format->streams[stream]->time_base; }
    std::int64_t nanoseconds(std::int64_t value) const { return av_rescale_q(value, timeBase(), nanosecond); }

    // The next packet of the video track; false at the end of the file.
    bool next(AVPacket* packet) {
        while (true) {
            const int result = av_read_frame(format, packet);
            if (result == AVERROR_EOF)
                return false;
            if (result < 0)
                throw RecordingError::io("Movie decoding ended before completion.");
            // A sample cut short by the end of the file means the movie ends before its
            // samples do.
            if (packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_CORRUPT))
                throw RecordingError::io("Movie decoding ended before completion.");
            if (packet->stream_index == stream)
                return true;
            av_packet_unref(packet);
        }
    }
};

MovieSamples::MovieSamples(const std::filesystem::path& movie) : state_(std::make_unique<State>()) {
    state_->movie = movie;
    state_->open();
}

MovieSamples::~MovieSamples() = default;

std::int64_t MovieSamples::containerDuration() const {
    const std::int64_t duration = state_->format->duration;
    if (duration == AV_NOPTS_VALUE || duration < 0)
        throw RecordingError::io("Movie duration is not a finite media timestamp.");
    return av_rescale_q(duration, AV_TIME_BASE_Q, nanosecond);
}

void MovieSamples::forEachCompressed(const std::function<void(const CompressedVideoSample&)>& visit) {
    state_->rewind();
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        throw RecordingError::io("The movie could not be read: out of memory.");
    while (state_->next(packet.get())) {
        if (packet->pts == AV_NOPTS_VALUE)
            throw RecordingError::io("A compressed movie sample has no presentation time.");
        CompressedVideoSample sample{state_->nanoseconds(packet->pts), std::nullopt};
        if (packet->dts != AV_NOPTS_VALUE)
            sample.dts = state_->nanoseconds(packet->dts);
        av_packet_unref(packet.get());
        visit(sample);
    }
}

void MovieSamples::forEachDecoded(const std::function<void(const DecodedVideoSample&)>& visit) {
    const AVCodecParameters* parameters = state_->format->streams[state_->stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    std::unique_ptr<AVCodecContext, DecoderDeleter> decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        throw RecordingError::io("Cannot create the movie decoder.");
    decoder->pkt_timebase = state_->timeBase();
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        throw RecordingError::io("Movie decoder failed to start.");

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame)
        throw RecordingError::io("The movie could not be read: out of memory.");

    const auto drain = [&] {
        while (true) {
            const int result = avcodec_receive_frame(decoder.get(), frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0 || frame->pts == AV_NOPTS_VALUE || frame->width <= 0 || frame->height <= 0)
                undecodable();
            const DecodedVideoSample sample{state_->nanoseconds(frame->pts), state_->nanoseconds(frame->pkt_duration)};
            av_frame_unref(frame.get());
            visit(sample);
        }
    };

    state_->rewind();
    while (state_->next(packet.get())) {
        const int result = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (result < 0)
            undecodable();
        drain();
    }
    if (avcodec_send_packet(decoder.get(), nullptr) < 0)
        undecodable();
    drain();
}

} // namespace RecordingCore
