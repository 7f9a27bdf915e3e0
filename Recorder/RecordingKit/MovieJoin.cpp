#include "Recorder/RecordingKit/MovieJoin.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/Cancellation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mem.h>
}

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <cerrno>
#include <climits>

namespace RecordingKit {

using RecordingCore::RecordingError;

namespace {

constexpr AVRational nanosecond = {1, 1000000000};

std::string reason(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

std::int64_t toNanoseconds(std::int64_t value, AVRational base) {
    return av_rescale_q_rnd(value, base, nanosecond,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

Input openInput(const std::filesystem::path& movie) {
    AVFormatContext* context = nullptr;
    AVDictionary* options = nullptr;
    // Only the file itself is read: a movie cannot name other files or addresses.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + movie.string();
    const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        throw RecordingError::io("Cannot open " + movie.filename().string() + " to join it: " + reason(opened) + ".");
    Input input(context);
    if (const int found = avformat_find_stream_info(context, nullptr); found < 0)
        throw RecordingError::io("Cannot read " + movie.filename().string() + " to join it: " + reason(found) + ".");
    return input;
}

bool sameEncoding(const AVCodecParameters& a, const AVCodecParameters& b) {
    return a.codec_id == b.codec_id && a.width == b.width && a.height == b.height && a.format == b.format &&
           a.extradata_size == b.extradata_size &&
           (a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, a.extradata_size) == 0);
}

} // namespace

struct MovieComposition::State {
    struct Part {
        std::string name;
        Input input;
        int track = -1;
        std::int64_t duration = 0;
    };
    std::vector<Part> parts;
    std::int64_t duration = 0;
};

MovieComposition::MovieComposition() : state_(std::make_unique<State>()) {}
MovieComposition::~MovieComposition() = default;

std::int64_t MovieComposition::duration() const {
    return state_->duration;
}

void MovieComposition::insert(const std::filesystem::path& movie, std::int64_t duration) {
    const std::string name = movie.filename().string();
    if (duration < 1)
        throw RecordingError::io("Cannot join " + name + ": nothing of it is taken.");
    if (state_->duration > INT64_MAX - duration)
        throw RecordingError::io("The joined movie would be too long.");
    Input input = openInput(movie);
    const int track = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (track < 0)
        throw RecordingError::io("A selected scene contains no readable video track.");
    if (!state_->parts.empty()) {
        const State::Part& first = state_->parts.front();
        if (!sameEncoding(*first.input->streams[first.track]->codecpar, *input->streams[track]->codecpar))
            throw RecordingError::io("Cannot join " + name +
                                     ": its video is encoded with other settings than the first movie's.");
    }
    state_->parts.push_back({name, std::move(input), track, duration});
    state_->duration += duration;
}

void MovieComposition::write(const PlatformKit::FileDescriptor& output, std::stop_token stop) const {
    if (state_->parts.empty())
        throw RecordingError::io("There is no movie to join.");
    // The muxer reopens its output by name to move the index to the front; the name of the
    // open descriptor reaches exactly the file the caller made.
    const std::string url = "/proc/self/fd/" + std::to_string(output.get());
    AVFormatContext* made = nullptr;
    if (const int result = avformat_alloc_output_context2(&made, nullptr, "mov", url.c_str()); result < 0)
        throw RecordingError::io("Cannot create the joined movie: " + reason(result) + ".");
    Output joined(made);
    joined->protocol_whitelist = av_strdup("file");
    const State::Part& first = state_->parts.front();
    AVStream* track = avformat_new_stream(joined.get(), nullptr);
    if (!track)
        throw RecordingError::io("Cannot add the video track to the joined movie.");
    if (const int copied = avcodec_parameters_copy(track->codecpar, first.input->streams[first.track]->codecpar);
        copied < 0)
        throw RecordingError::io("Cannot describe the joined movie's video: " + reason(copied) + ".");
    track->time_base = {1, 1000000};
    {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        // Microseconds: fine enough for any frame time and good for more than half an hour
        // in the 32-bit durations that every player reads.
        av_dict_set(&options, "movie_timescale", "1000000", 0);
        av_dict_set(&options, "video_track_timescale", "1000000", 0);
        AVDictionary* io = nullptr;
        av_dict_set(&io, "protocol_whitelist", "file", 0);
        int result = avio_open2(&joined->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &io);
        av_dict_free(&io);
        if (result >= 0)
            result = avformat_write_header(joined.get(), &options);
        av_dict_free(&options);
        if (result < 0)
            throw RecordingError::io("Cannot write the joined movie: " + reason(result) + ".");
    }
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        throw RecordingError::io("Out of memory for the joined movie.");

    std::int64_t position = 0;
    for (const State::Part& part : state_->parts) {
        checkCancellation(stop);
        AVFormatContext* reading = part.input.get();
        if (const int rewound = avformat_seek_file(reading, part.track, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
            rewound < 0)
            throw RecordingError::io("Cannot read " + part.name + " to join it: " + reason(rewound) + ".");
        const AVRational base = reading->streams[part.track]->time_base;
        std::int64_t copied = 0;
        while (true) {
            const int read = av_read_frame(reading, packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                throw RecordingError::io("Cannot read " + part.name + " to join it: " + reason(read) + ".");
            std::unique_ptr<AVPacket, decltype(&av_packet_unref)> hold(packet.get(), av_packet_unref);
            if (packet->stream_index != part.track)
                continue;
            if ((copied & 63) == 0)
                checkCancellation(stop);
            const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stamp == AV_NOPTS_VALUE)
                continue;
            const std::int64_t pts = toNanoseconds(stamp, base);
            const std::int64_t dts = packet->dts != AV_NOPTS_VALUE ? toNanoseconds(packet->dts, base) : pts;
            if (pts < 0 || pts >= part.duration)
                continue;
            std::int64_t length = packet->duration > 0 ? toNanoseconds(packet->duration, base) : 0;
            if (length <= 0 || length > part.duration - pts)
                length = part.duration - pts;
            packet->pts = position + pts;
            packet->dts = position + dts;
            packet->duration = length;
            packet->stream_index = track->index;
            packet->pos = -1;
            av_packet_rescale_ts(packet.get(), nanosecond, track->time_base);
            if (const int written = av_write_frame(joined.get(), packet.get()); written < 0)
                throw RecordingError::io("Cannot write the joined movie: " + reason(written) + ".");
            ++copied;
        }
        if (copied == 0)
            throw RecordingError::io(part.name + " has no video samples to join.");
        position += part.duration;
    }
    checkCancellation(stop);
    if (const int result = av_write_trailer(joined.get()); result < 0)
        throw RecordingError::io("Cannot finish the joined movie: " + reason(result) + ".");
    if (const int flushed = avio_closep(&joined->pb); flushed < 0)
        throw RecordingError::io("Cannot finish the joined movie: " + reason(flushed) + ".");
    if (::fsync(output.get()) != 0)
        throw RecordingError::io("Cannot finish the joined movie", errno);
}

} // namespace RecordingKit
