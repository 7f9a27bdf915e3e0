#include "StudioMedia/Picture/MovieLumaReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace StudioMedia {

namespace {

std::string errorText(int error) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

// Formats whose first plane is the full-size 8-bit luma plane: read as decoded.
bool hasLumaPlane(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUV411P:
    case AV_PIX_FMT_YUV410P:
    case AV_PIX_FMT_YUVA420P:
    case AV_PIX_FMT_GRAY8:
        return true;
    default:
        return false;
    }
}

bool isFullRangeFormat(int format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
           format == AV_PIX_FMT_YUVJ440P;
}

int readBytes(void* opaque, std::uint8_t* buffer, int size) {
    auto* state = static_cast<std::pair<int, std::int64_t>*>(opaque);
    for (;;) {
        const ssize_t got = ::pread(state->first, buffer, static_cast<std::size_t>(size), state->second);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        state->second += got;
        return static_cast<int>(got);
    }
}

std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence) {
    auto* state = static_cast<std::pair<int, std::int64_t>*>(opaque);
    struct stat status {};
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
        return ::fstat(state->first, &status) == 0 ? status.st_size : AVERROR(errno);
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        state->second = offset;
        break;
    case SEEK_CUR:
        state->second += offset;
        break;
    case SEEK_END:
        if (::fstat(state->first, &status) != 0)
            return AVERROR(errno);
        state->second = status.st_size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    return state->second;
}

} // namespace

struct MovieLumaReader::State {
    int fd = -1;
    std::pair<int, std::int64_t> position {-1, 0};
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    SwsContext* converter = nullptr;
    std::int32_t timescale = 1;
    bool fullRange = false;
    bool flushed = false;
    bool finished = false;
    std::int64_t lastPts = 0;

    ~State() {
        sws_freeContext(converter);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0)
            ::close(fd);
    }

    [[noreturn]] void fail(int error) { throw PictureAnalysisError::unreadable(errorText(error)); }
    // Opens a regular file (never waiting on a FIFO or device) and reads its track list.
    void openContainer(const std::filesystem::path& movie);
};

void MovieLumaReader::State::openContainer(const std::filesystem::path& movie) {
    const std::string name = movie.string();
    if (name.find('\0') != std::string::npos)
        throw PictureAnalysisError::unreadable("the path holds a NUL character");
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw PictureAnalysisError::unreadable(name + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw PictureAnalysisError::unreadable(name + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw PictureAnalysisError::unreadable(name + ": not a regular file");
    position.first = fd;
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    io = buffer ? avio_alloc_context(buffer, bufferSize, 0, &position, readBytes, nullptr, seekBytes) : nullptr;
    if (!io) {
        av_free(buffer);
        throw PictureAnalysisError::unreadable("out of memory");
    }
    format = avformat_alloc_context();
    if (!format)
        throw PictureAnalysisError::unreadable("out of memory");
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (const int opened = avformat_open_input(&format, nullptr, nullptr, nullptr); opened < 0)
        fail(opened);
    if (const int found = avformat_find_stream_info(format, nullptr); found < 0)
        fail(found);
}

std::optional<double> MovieLumaReader::durationOf(const std::filesystem::path& movie) {
    State s;
    s.openContainer(movie);
    if (s.format->duration != AV_NOPTS_VALUE)
        return static_cast<double>(s.format->duration) / AV_TIME_BASE;
    std::optional<double> longest;
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        const AVStream* stream = s.format->streams[i];
        if (stream->duration != AV_NOPTS_VALUE)
            longest = std::max(longest.value_or(0.0), static_cast<double>(stream->duration) * av_q2d(stream->time_base));
    }
    return longest;
}

MovieLumaReader::MovieLumaReader(const std::filesystem::path& movie) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.openContainer(movie);
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        AVStream* stream = s.format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            s.stream = stream;
            break;
        }
    }
    if (!s.stream)
        throw PictureAnalysisError::noVideoTrack();
    for (unsigned i = 0; i < s.format->nb_streams; ++i)
        s.format->streams[i]->discard = s.format->streams[i] == s.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVRational base = s.stream->time_base;
    if (base.num <= 0 || base.den <= 0)
        throw PictureAnalysisError::unreadable("the video track has no time scale");
    s.timescale = base.den;
    const AVCodecParameters* parameters = s.stream->codecpar;
    s.fullRange = parameters->color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(parameters->format);

    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        throw PictureAnalysisError::unreadable("no decoder for " + std::string(avcodec_get_name(parameters->codec_id)));
    s.decoder = avcodec_alloc_context3(codec);
    if (!s.decoder)
        throw PictureAnalysisError::unreadable("out of memory");
    if (const int copied = avcodec_parameters_to_context(s.decoder, parameters); copied < 0)
        s.fail(copied);
    s.decoder->pkt_timebase = base;
    s.decoder->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
    if (const int started = avcodec_open2(s.decoder, codec, nullptr); started < 0)
        s.fail(started);
    s.packet = av_packet_alloc();
    if (!s.packet)
        throw PictureAnalysisError::unreadable("out of memory");
}

MovieLumaReader::~MovieLumaReader() = default;

std::int32_t MovieLumaReader::timescale() const { return state_->timescale; }
bool MovieLumaReader::fullRange() const { return state_->fullRange; }
std::int32_t MovieLumaReader::width() const { return state_->stream->codecpar->width; }
std::int32_t MovieLumaReader::height() const { return state_->stream->codecpar->height; }

std::string MovieLumaReader::codec() const {
    const std::uint32_t tag = state_->stream->codecpar->codec_tag;
    if (tag == 0)
        return "?";
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((tag >> (8 * i)) & 0xff);
    return text;
}

double MovieLumaReader::startSeconds() const {
    const AVStream* stream = state_->stream;
    if (stream->start_time == AV_NOPTS_VALUE)
        return 0;
    const double start = static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
    return std::isfinite(start) ? start : 0;
}

std::optional<double> MovieLumaReader::durationSeconds() const {
    const AVStream* stream = state_->stream;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    if (state_->format->duration != AV_NOPTS_VALUE && state_->format->duration > 0)
        return static_cast<double>(state_->format->duration) / AV_TIME_BASE;
    return std::nullopt;
}

void MovieLumaReader::seek(double seconds) {
    State& s = *state_;
    const double units = (startSeconds() + std::max(seconds, 0.0)) / av_q2d(s.stream->time_base);
    const std::int64_t target = std::isfinite(units) && units < 9e18 ? static_cast<std::int64_t>(units) : 0;
    if (const int moved = av_seek_frame(s.format, s.stream->index, target, AVSEEK_FLAG_BACKWARD); moved < 0)
        s.fail(moved);
    avcodec_flush_buffers(s.decoder);
    s.flushed = false;
    s.finished = false;
}

std::optional<LumaFrame> MovieLumaReader::next() {
    State& s = *state_;
    while (!s.finished) {
        AVFrame* frame = av_frame_alloc();
        if (!frame)
            throw PictureAnalysisError::unreadable("out of memory");
        std::shared_ptr<AVFrame> owner(frame, [](AVFrame* f) { av_frame_free(&f); });
        const int received = avcodec_receive_frame(s.decoder, frame);
        if (received == 0) {
            LumaFrame result;
            std::int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = s.lastPts;
            result.pts = av_rescale_q_rnd(pts, s.stream->time_base, AVRational {1, s.timescale},
                                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            s.lastPts = pts;
            result.width = frame->width;
            result.height = frame->height;
            const auto format = static_cast<AVPixelFormat>(frame->format);
            if (hasLumaPlane(format)) {
                result.plane = frame->data[0];
                result.bytesPerRow = frame->linesize[0];
                result.owner = std::move(owner);
                return result;
            }
            // Any other picture becomes 8-bit luma of the track's range first.
            s.converter = sws_getCachedContext(s.converter, frame->width, frame->height, format, frame->width,
                                               frame->height, AV_PIX_FMT_GRAY8, SWS_BICUBIC | SWS_BITEXACT |
                                               SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            if (!s.converter)
                throw PictureAnalysisError::unsupportedPixelBuffer(
                    std::string("no luma plane in ") + (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?"));
            const int* table = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(s.converter, table, frame->color_range == AVCOL_RANGE_JPEG, table, s.fullRange,
                                     0, 1 << 16, 1 << 16);
            const std::size_t stride = static_cast<std::size_t>(FFALIGN(frame->width, 32));
            auto gray = std::make_shared<std::vector<std::uint8_t>>(stride * static_cast<std::size_t>(frame->height));
            std::uint8_t* planes[4] = {gray->data(), nullptr, nullptr, nullptr};
            const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
            sws_scale(s.converter, frame->data, frame->linesize, 0, frame->height, planes, strides);
            result.plane = gray->data();
            result.bytesPerRow = static_cast<std::ptrdiff_t>(stride);
            result.owner = std::move(gray);
            return result;
        }
        if (received == AVERROR_EOF) {
            s.finished = true;
            break;
        }
        if (received != AVERROR(EAGAIN))
            s.fail(received);
        if (s.flushed)
            throw PictureAnalysisError::unreadable("decoding failed");
        const int read = av_read_frame(s.format, s.packet);
        if (read == AVERROR_EOF) {
            s.flushed = true;
            if (const int sent = avcodec_send_packet(s.decoder, nullptr); sent < 0)
                s.fail(sent);
            continue;
        }
        if (read < 0)
            s.fail(read);
        if (s.packet->stream_index == s.stream->index) {
            const int sent = avcodec_send_packet(s.decoder, s.packet);
            av_packet_unref(s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                s.fail(sent);
        } else {
            av_packet_unref(s.packet);
        }
    }
    return std::nullopt;
}

} // namespace StudioMedia
