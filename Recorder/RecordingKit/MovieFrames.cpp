#include "Recorder/RecordingKit/MovieFrames.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/RecordingError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <tuple>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace RecordingKit {

using RecordingCore::RecordingCodec;
using RecordingCore::RecordingError;

namespace {

constexpr AVRational nanosecond = {1, 1000000000};

std::string errorText(int error) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

// Halves away from zero, the rounding of every time the recorder reads.
std::int64_t toNanoseconds(std::int64_t value, AVRational base) {
    return av_rescale_q_rnd(value, base, nanosecond,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPointer = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecPointer = std::unique_ptr<AVCodecContext, CodecDeleter>;
using ScalePointer = std::unique_ptr<SwsContext, ScaleDeleter>;

FramePointer newFrame() {
    FramePointer frame(av_frame_alloc());
    if (!frame)
        throw RecordingError::io("Out of memory for a movie frame.");
    return frame;
}

PacketPointer newPacket() {
    PacketPointer packet(av_packet_alloc());
    if (!packet)
        throw RecordingError::io("Out of memory for a movie sample.");
    return packet;
}

// How many pictures a decoder or encoder may hold at once for its own parallel work:
// enough for smooth work at screen sizes, fewer as pictures grow, and never more because
// the machine has more cores, so that memory stays flat.
int picturesInFlight(int width, int height) {
    constexpr double budget = 16.0 * 1920 * 1080;
    const double pixels = std::max(1.0, static_cast<double>(width) * height);
    const int byCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(static_cast<int>(budget / pixels), 2, std::min(8, std::max(2, byCores)));
}

// The threads a picture conversion is split over.
int conversionThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// A converter of whole pictures from one pixel format to another at the same size, whose
// work is split into slices on several threads. None when the formats cannot be converted.
ScalePointer newConverter(int width, int height, AVPixelFormat from, AVPixelFormat to,
                          int threads = conversionThreads()) {
    ScalePointer context(sws_alloc_context());
    if (!context)
        return nullptr;
    SwsContext* c = context.get();
    if (av_opt_set_int(c, "srcw", width, 0) < 0 || av_opt_set_int(c, "srch", height, 0) < 0 ||
        av_opt_set_int(c, "src_format", from, 0) < 0 || av_opt_set_int(c, "dstw", width, 0) < 0 ||
        av_opt_set_int(c, "dsth", height, 0) < 0 || av_opt_set_int(c, "dst_format", to, 0) < 0 ||
        av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0) < 0 ||
        av_opt_set_int(c, "threads", threads, 0) < 0 || sws_init_context(c, nullptr, nullptr) < 0)
        return nullptr;
    return context;
}

// A frame that shows planes of pixels without copying or owning them; they must outlive it.
FramePointer frameOver(AVPixelFormat format, int width, int height, std::uint8_t* const data[4],
                       const int linesize[4]) {
    FramePointer frame = newFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // A buffer that frees nothing, so that the converter takes the planes as given.
    frame->buf[0] = av_buffer_create(data[0], 1, [](void*, std::uint8_t*) {}, nullptr, 0);
    if (!frame->buf[0])
        throw RecordingError::io("Out of memory for a movie frame.");
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = data[i];
        frame->linesize[i] = linesize[i];
    }
    return frame;
}

FramePointer frameOver(const PixelPicture& picture) {
    std::uint8_t* data[4] = {const_cast<std::uint8_t*>(picture.bytes.data())};
    const int linesize[4] = {static_cast<int>(picture.stride)};
    return frameOver(AV_PIX_FMT_BGRA, picture.width, picture.height, data, linesize);
}

// Whether areas of pictures of the format can be shown in place: planar, no hardware
// surface, whole bytes per sample.
bool hasPlanarAreas(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) &&
           !(descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL)) &&
           descriptor->comp[0].step >= 1;
}

// A frame that shows an area of a planar picture in place; the area must be aligned to
// the format's colour blocks.
FramePointer areaOf(const AVFrame& picture, const PictureArea& area) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    std::uint8_t* data[4] = {};
    int linesize[4] = {};
    for (int i = 0; i < 4 && picture.data[i]; ++i) {
        const bool colour = i == 1 || i == 2;
        const int shiftX = colour ? descriptor->log2_chroma_w : 0;
        const int shiftY = colour ? descriptor->log2_chroma_h : 0;
        data[i] = picture.data[i] + static_cast<std::ptrdiff_t>(area.y >> shiftY) * picture.linesize[i] +
                  static_cast<std::ptrdiff_t>(area.x >> shiftX) * descriptor->comp[0].step;
        linesize[i] = picture.linesize[i];
    }
    return frameOver(static_cast<AVPixelFormat>(picture.format), area.width, area.height, data, linesize);
}

// The colour matrix a decoded picture's pixels are to be read with.
int colourSpaceOf(const AVFrame& frame) {
    return frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame.colorspace;
}

// Converters of areas, kept by size and formats: the pointer's area often keeps its size
// from frame to frame. Small areas are converted on one thread, large ones in slices.
struct AreaConverters {
    std::map<std::tuple<int, int, int, int, int, int>, ScalePointer> made;

    // A converter for the colour matrix and range, which `details` sets; none when the
    // formats cannot be converted.
    template <typename Details>
    SwsContext* get(int width, int height, AVPixelFormat from, AVPixelFormat to, int space, int range,
                    Details&& details) {
        const auto key =
            std::make_tuple(width, height, static_cast<int>(from), static_cast<int>(to), space, range);
        if (const auto found = made.find(key); found != made.end())
            return found->second.get();
        if (made.size() >= 16)
            made.clear();
        const bool large = static_cast<double>(width) * height >= 512.0 * 512;
        ScalePointer converter = newConverter(width, height, from, to, large ? conversionThreads() : 1);
        if (!converter)
            return nullptr;
        details(converter.get());
        return made.emplace(key, std::move(converter)).first->second.get();
    }
};

} // namespace

struct DecodedPicture {
    FramePointer frame;
};

// MARK: reading

struct MovieFrameReader::State {
    std::string name;
    AVFormatContext* format = nullptr;
    int stream = -1;
    int videoTracks = 0;
    CodecPointer decoder;
    PacketPointer packet;
    FramePointer frame;
    // The frame next() gave last, kept for lastPicture().
    FramePointer last;
    ScalePointer scale;
    int scaleWidth = 0, scaleHeight = 0, scaleFormat = -1, scaleSpace = -1, scaleRange = -1;
    // A picture handed back by the caller, decoded into next instead of a new one.
    PixelPicture spare;
    bool flushed = false;
    bool finished = false;

    ~State() { avformat_close_input(&format); }

    AVStream* video() const { return format->streams[stream]; }

    [[noreturn]] void fail(int error) const {
        throw RecordingError::io("The movie " + name + " could not be decoded: " + errorText(error) + ".");
    }

    AreaConverters areas;

    PixelPicture picture(const AVFrame& decoded) {
        const int space = colourSpaceOf(decoded);
        const int range = decoded.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        if (!scale || scaleWidth != decoded.width || scaleHeight != decoded.height ||
            scaleFormat != decoded.format || scaleSpace != space || scaleRange != range) {
            scale = newConverter(decoded.width, decoded.height, static_cast<AVPixelFormat>(decoded.format),
                                 AV_PIX_FMT_BGRA);
            if (!scale)
                throw RecordingError::io("The movie " + name +
                                         " has frames in a pixel format that cannot be converted.");
            const int* coefficients = sws_getCoefficients(space);
            sws_setColorspaceDetails(scale.get(), coefficients, range, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                     0, 1 << 16, 1 << 16);
            scaleWidth = decoded.width;
            scaleHeight = decoded.height;
            scaleFormat = decoded.format;
            scaleSpace = space;
            scaleRange = range;
        }
        // Every byte is written by the conversion, so a handed-back picture needs no clearing.
        PixelPicture picture = spare.width == decoded.width && spare.height == decoded.height
                                   ? std::move(spare)
                                   : PixelPicture(decoded.width, decoded.height);
        spare = {};
        const FramePointer target = frameOver(picture);
        if (const int result = sws_scale_frame(scale.get(), target.get(), &decoded); result < 0)
            fail(result);
        return picture;
    }
};

MovieFrameReader::MovieFrameReader(const std::filesystem::path& movie) : state_(std::make_unique<State>()) {
    state_->name = movie.filename().string();
    const std::string path = movie.string();
    if (const int result = avformat_open_input(&state_->format, path.c_str(), nullptr, nullptr); result < 0)
        throw RecordingError::io("The movie " + state_->name + " could not be opened: " + errorText(result) +
                                 ".");
    if (const int result = avformat_find_stream_info(state_->format, nullptr); result < 0)
        throw RecordingError::io("The movie " + state_->name + " could not be read: " + errorText(result) +
                                 ".");
    for (unsigned i = 0; i < state_->format->nb_streams; ++i) {
        if (state_->format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (state_->stream < 0)
            state_->stream = static_cast<int>(i);
        ++state_->videoTracks;
    }
}

MovieFrameReader::~MovieFrameReader() = default;

int MovieFrameReader::videoTrackCount() const {
    return state_->videoTracks;
}

int MovieFrameReader::width() const {
    return state_->video()->codecpar->width;
}

int MovieFrameReader::height() const {
    return state_->video()->codecpar->height;
}

std::string MovieFrameReader::codecTag() const {
    const std::uint32_t tag = state_->video()->codecpar->codec_tag;
    std::string text;
    for (int shift = 0; shift < 32; shift += 8)
        text.push_back(static_cast<char>((tag >> shift) & 0xFF));
    return text;
}

std::optional<std::int64_t> MovieFrameReader::trackEnd() const {
    const AVStream* video = state_->video();
    if (video->duration == AV_NOPTS_VALUE || video->duration < 0)
        return std::nullopt;
    const std::int64_t start = video->start_time == AV_NOPTS_VALUE ? 0 : video->start_time;
    return toNanoseconds(start + video->duration, video->time_base);
}

std::optional<std::int64_t> MovieFrameReader::duration() const {
    const std::int64_t container = state_->format->duration;
    if (container == AV_NOPTS_VALUE || container < 0)
        return std::nullopt;
    const std::int64_t microseconds = toNanoseconds(container, AV_TIME_BASE_Q);
    // The container's duration comes in microseconds; the video track's end says the
    // same to the nanosecond when the two agree.
    if (state_->stream >= 0)
        if (const auto end = trackEnd(); end && (*end + 500) / 1000 == container)
            return end;
    return microseconds;
}

MovieFrameReader::DecoderStart MovieFrameReader::startDecoding() {
    State& s = *state_;
    for (unsigned i = 0; i < s.format->nb_streams; ++i)
        s.format->streams[i]->discard = static_cast<int>(i) == s.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodecParameters* parameters = s.video()->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return DecoderStart::unavailable;
    s.decoder.reset(avcodec_alloc_context3(codec));
    if (!s.decoder || avcodec_parameters_to_context(s.decoder.get(), parameters) < 0)
        return DecoderStart::unavailable;
    s.decoder->pkt_timebase = s.video()->time_base;
    s.decoder->thread_count = picturesInFlight(parameters->width, parameters->height);
    if (avcodec_open2(s.decoder.get(), codec, nullptr) < 0)
        return DecoderStart::failed;
    s.packet = newPacket();
    s.frame = newFrame();
    s.last = newFrame();
    return DecoderStart::started;
}

std::optional<MovieFrame> MovieFrameReader::next(bool withPicture, bool withDecoded) {
    State& s = *state_;
    while (!s.finished) {
        const int received = avcodec_receive_frame(s.decoder.get(), s.frame.get());
        if (received == 0) {
            MovieFrame result;
            const std::int64_t pts =
                s.frame->pts != AV_NOPTS_VALUE ? s.frame->pts : s.frame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE)
                result.pts = toNanoseconds(pts, s.video()->time_base);
            if (s.frame->pkt_duration > 0)
                result.duration = toNanoseconds(s.frame->pkt_duration, s.video()->time_base);
            av_frame_unref(s.last.get());
            av_frame_move_ref(s.last.get(), s.frame.get());
            if (s.last->width > 0 && s.last->height > 0 && s.last->data[0]) {
                result.width = s.last->width;
                result.height = s.last->height;
                if (withDecoded) {
                    auto decoded = std::make_shared<DecodedPicture>();
                    decoded->frame = newFrame();
                    if (const int referenced = av_frame_ref(decoded->frame.get(), s.last.get()); referenced < 0)
                        s.fail(referenced);
                    result.decoded = std::move(decoded);
                }
                if (withPicture)
                    result.picture = s.picture(*s.last);
            }
            return result;
        }
        if (received == AVERROR_EOF) {
            s.finished = true;
            break;
        }
        if (received != AVERROR(EAGAIN))
            s.fail(received);
        if (s.flushed)
            s.fail(AVERROR_BUG);

        const int read = av_read_frame(s.format, s.packet.get());
        if (read == AVERROR_EOF) {
            s.flushed = true;
            if (const int sent = avcodec_send_packet(s.decoder.get(), nullptr); sent < 0)
                s.fail(sent);
            continue;
        }
        if (read < 0)
            s.fail(read);
        if (s.packet->stream_index == s.stream) {
            const int sent = avcodec_send_packet(s.decoder.get(), s.packet.get());
            av_packet_unref(s.packet.get());
            if (sent < 0)
                s.fail(sent);
        } else {
            av_packet_unref(s.packet.get());
        }
    }
    return std::nullopt;
}

void MovieFrameReader::recycle(PixelPicture&& picture) {
    state_->spare = std::move(picture);
}

PixelPicture MovieFrameReader::lastPicture() {
    State& s = *state_;
    if (!s.last || s.last->width < 1 || s.last->height < 1 || !s.last->data[0])
        return {};
    return s.picture(*s.last);
}

std::pair<int, int> MovieFrameReader::areaAlignment(const DecodedPicture& picture) {
    const AVPixFmtDescriptor* descriptor =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.frame->format));
    if (!descriptor)
        return {1, 1};
    return {1 << descriptor->log2_chroma_w, 1 << descriptor->log2_chroma_h};
}

PixelPicture MovieFrameReader::pixels(const DecodedPicture& picture) {
    return state_->picture(*picture.frame);
}

PixelPicture MovieFrameReader::pixels(const DecodedPicture& picture, const PictureArea& area) {
    State& s = *state_;
    const AVFrame& frame = *picture.frame;
    if (area.x < 0 || area.y < 0 || area.width < 1 || area.height < 1 || area.x > frame.width - area.width ||
        area.y > frame.height - area.height)
        throw RecordingError::io("The area lies outside the picture.");
    if (area.x == 0 && area.y == 0 && area.width == frame.width && area.height == frame.height)
        return s.picture(frame);
    if (!hasPlanarAreas(frame.format)) {
        // Converted whole, then cut.
        const PixelPicture whole = s.picture(frame);
        PixelPicture part(area.width, area.height);
        for (int y = 0; y < area.height; ++y)
            std::memcpy(part.row(y), whole.row(area.y + y) + static_cast<std::ptrdiff_t>(area.x) * 4,
                        static_cast<std::size_t>(area.width) * 4);
        return part;
    }
    const int space = colourSpaceOf(frame);
    const int range = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    SwsContext* converter = s.areas.get(area.width, area.height, static_cast<AVPixelFormat>(frame.format),
                                        AV_PIX_FMT_BGRA, space, range, [&](SwsContext* c) {
                                            sws_setColorspaceDetails(c, sws_getCoefficients(space), range,
                                                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                                                     1 << 16, 1 << 16);
                                        });
    if (!converter)
        throw RecordingError::io("The movie " + s.name + " has frames in a pixel format that cannot be converted.");
    PixelPicture part(area.width, area.height);
    const FramePointer source = areaOf(frame, area);
    const FramePointer target = frameOver(part);
    if (const int result = sws_scale_frame(converter, target.get(), source.get()); result < 0)
        s.fail(result);
    return part;
}

// MARK: writing

namespace {

struct OutputFile {
    PlatformKit::FileDescriptor fd;
    int error = 0;
};

int writeBytes(void* opaque, std::uint8_t* bytes, int count) {
    auto* file = static_cast<OutputFile*>(opaque);
    int written = 0;
    while (written < count) {
        const ssize_t result =
            ::write(file->fd.get(), bytes + written, static_cast<std::size_t>(count - written));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            file->error = errno;
            return AVERROR(errno);
        }
        written += static_cast<int>(result);
    }
    return written;
}

std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<OutputFile*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        if (::fstat(file->fd.get(), &status) != 0)
            return AVERROR(errno);
        return status.st_size;
    }
    const off_t result = ::lseek(file->fd.get(), static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : result;
}

constexpr std::string_view temporaryPrefix = ".unfinished-";
constexpr std::string_view temporarySuffix = ".mov";
constexpr std::size_t temporaryDigits = 16;

// Removes the unfinished movies of writers that are gone: their lock died with them. A
// live writer holds its lock from the moment it made the file (see createTemporary).
void removeAbandoned(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return;
    for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error)
            return;
        const std::filesystem::path path = entry->path();
        if (!MovieFrameWriter::isTemporaryName(path.filename().string()))
            continue;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        PlatformKit::FileDescriptor file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.isOpen() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlink(path.c_str());
    }
}

// Creates a new temporary file in the folder, locked. A remover that opened the name
// before the lock was taken removes the file before it lets go of the lock, so a file
// found without links once locked is made again under a new name.
PlatformKit::FileDescriptor createTemporary(const std::filesystem::path& folder, const std::filesystem::path& movie,
                                            std::filesystem::path& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t number = (static_cast<std::uint64_t>(random()) << 32) ^ random();
        char digits[temporaryDigits + 1];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
        temporary = folder / (std::string(temporaryPrefix) + digits + std::string(temporarySuffix));
        PlatformKit::FileDescriptor file(
            ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.isOpen()) {
            if (errno == EEXIST)
                continue;
            throw PlatformKit::SystemError("Could not create " + movie.string(), errno);
        }
        while (::flock(file.get(), LOCK_EX) != 0)
            if (errno != EINTR)
                throw PlatformKit::SystemError("Could not create " + movie.string(), errno);
        struct stat status {};
        if (::fstat(file.get(), &status) != 0)
            throw PlatformKit::SystemError("Could not create " + movie.string(), errno);
        if (status.st_nlink > 0)
            return file;
    }
    throw PlatformKit::SystemError("Could not create " + movie.string(), EEXIST);
}

} // namespace

bool MovieFrameWriter::isTemporaryName(std::string_view name) {
    if (name.size() != temporaryPrefix.size() + temporaryDigits + temporarySuffix.size() ||
        !name.starts_with(temporaryPrefix) || !name.ends_with(temporarySuffix))
        return false;
    const std::string_view digits = name.substr(temporaryPrefix.size(), temporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

struct MovieFrameWriter::State {
    // The sound track, when there is one: its encoder, stream, the samples waiting for a
    // whole encoder frame and the sample count written so far.
    struct Audio {
        CodecPointer encoder;
        AVStream* stream = nullptr;
        FramePointer frame;
        PacketPointer packet;
        std::vector<float> waiting;
        std::int64_t written = 0;
        std::int64_t rate = 48000;
    };
    std::optional<Audio> audio;
    // The muxer is shared by the pictures' thread and the sound's caller.
    std::mutex muxing;
    VideoEncodingSettings settings;
    CodecPointer encoder;
    ScalePointer scale;
    FramePointer frame;
    PacketPointer packet;
    // The latest encoded sample, written once the next one says how long it lasts.
    PacketPointer held;
    bool holding = false;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    OutputFile file;
    AVIOContext* io = nullptr;
    // The hidden file the movie is written into until it is complete.
    std::filesystem::path temporary;
    bool created = false;
    bool headerWritten = false;
    bool finished = false;
    std::int64_t lastPTS = -1;

    // Converting and encoding run on a thread of their own, fed through a short queue, so
    // that the caller draws the next picture meanwhile. Only that thread touches the
    // encoder and the file while it runs.
    struct Job {
        PixelPicture picture;
        std::int64_t pts = 0;
        // Or a decoded picture encoded as it is under its patches.
        std::shared_ptr<const DecodedPicture> decoded;
        std::vector<PicturePatch> patches;
    };
    AreaConverters areas;
    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    // Pictures the thread is done with, for the caller to draw into again.
    std::vector<PixelPicture> done;
    bool closing = false;
    bool stopping = false;
    std::exception_ptr failure;
    static constexpr std::size_t queueLength = 2;

    void work() {
        while (true) {
            Job job;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return !queue.empty() || closing || stopping; });
                if (stopping || queue.empty())
                    return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            changed.notify_all();
            try {
                if (job.decoded)
                    encode(*job.decoded->frame, job.patches, job.pts);
                else
                    encode(job.picture, job.pts);
            } catch (...) {
                const std::lock_guard guard(lock);
                failure = std::current_exception();
                queue.clear();
                changed.notify_all();
                return;
            }
            job.decoded.reset();
            const std::lock_guard guard(lock);
            // A whole-size picture is drawn into again.
            for (PicturePatch& patch : job.patches)
                if (patch.picture.width == encoder->width && patch.picture.height == encoder->height)
                    job.picture = std::move(patch.picture);
            if (!job.picture.empty() && done.size() < queueLength + 1)
                done.push_back(std::move(job.picture));
        }
    }

    // Queues a picture for the thread, waiting while the queue is full.
    void enqueue(Job&& job) {
        State& s = *this;
        const std::int64_t pts = job.pts;
        if (!s.headerWritten || s.finished || !s.worker.joinable())
            throw RecordingError::io("The movie is not being written.");
        if (pts <= s.lastPTS)
            throw RecordingError::io("Movie frames must have increasing presentation times.");
        std::unique_lock guard(s.lock);
        s.changed.wait(guard, [&] { return s.queue.size() < State::queueLength || s.failure; });
        if (s.failure) {
            guard.unlock();
            s.close();
            throw RecordingError::io("The movie is not being written.");
        }
        s.queue.push_back(std::move(job));
        s.lastPTS = pts;
        guard.unlock();
        s.changed.notify_all();
    }

    // Whether the encoder takes a decoded picture as it is: the same size and planes, the
    // colour matrix and range the pictures are converted with.
    bool takes(const AVFrame& picture) const {
        if (!encoder || picture.width != encoder->width || picture.height != encoder->height ||
            picture.format != encoder->pix_fmt || !hasPlanarAreas(picture.format) || !settings.compression)
            return false;
        if (picture.color_range == AVCOL_RANGE_JPEG)
            return false;
        if (settings.bt709sRGBTags)
            return picture.colorspace == AVCOL_SPC_BT709;
        return colourSpaceOf(picture) == SWS_CS_DEFAULT || picture.colorspace == AVCOL_SPC_SMPTE170M ||
               picture.colorspace == AVCOL_SPC_BT470BG;
    }

    // Encodes a decoded picture with patches laid over it; without patches the decoded
    // picture itself is sent.
    void encode(const AVFrame& decoded, const std::vector<PicturePatch>& patches, std::int64_t pts) {
        FramePointer reference;
        AVFrame* input = frame.get();
        if (patches.empty()) {
            reference = newFrame();
            if (const int referenced = av_frame_ref(reference.get(), &decoded); referenced < 0)
                fail("Cannot encode the movie frame", referenced);
            // The master's frame types and side data say nothing about this movie.
            while (reference->nb_side_data > 0)
                av_frame_remove_side_data(reference.get(), reference->side_data[0]->type);
            input = reference.get();
        } else {
            if (const int writable = av_frame_make_writable(frame.get()); writable < 0)
                fail("Cannot encode the movie frame", writable);
            if (const int copied = av_frame_copy(frame.get(), &decoded); copied < 0)
                fail("Cannot encode the movie frame", copied);
            for (const PicturePatch& patch : patches) {
                const PictureArea area{patch.x, patch.y, patch.picture.width, patch.picture.height};
                SwsContext* converter = areas.get(
                    area.width, area.height, AV_PIX_FMT_BGRA, encoder->pix_fmt, 0, 0, [&](SwsContext* c) {
                        const int* coefficients =
                            sws_getCoefficients(settings.bt709sRGBTags ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
                        sws_setColorspaceDetails(c, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
                    });
                if (!converter)
                    throw RecordingError::io("Cannot encode the movie frame: its pixels cannot be converted.");
                const FramePointer source = frameOver(patch.picture);
                const FramePointer target = areaOf(*frame, area);
                if (const int converted = sws_scale_frame(converter, target.get(), source.get()); converted < 0)
                    fail("Cannot encode the movie frame", converted);
            }
        }
        input->pts = pts;
        input->pict_type = AV_PICTURE_TYPE_NONE;
        input->key_frame = 0;
        if (const int sent = avcodec_send_frame(encoder.get(), input); sent < 0)
            fail("Cannot encode the movie frame", sent);
        drain();
    }

    void encode(const PixelPicture& picture, std::int64_t pts) {
        if (const int writable = av_frame_make_writable(frame.get()); writable < 0)
            fail("Cannot encode the movie frame", writable);
        const FramePointer source = frameOver(picture);
        if (const int converted = sws_scale_frame(scale.get(), frame.get(), source.get()); converted < 0)
            fail("Cannot encode the movie frame", converted);
        frame->pts = pts;
        if (const int sent = avcodec_send_frame(encoder.get(), frame.get()); sent < 0)
            fail("Cannot encode the movie frame", sent);
        drain();
    }

    // Waits until the thread has encoded every queued picture and ended, and passes on
    // its failure.
    void close() {
        if (worker.joinable()) {
            {
                const std::lock_guard guard(lock);
                closing = true;
            }
            changed.notify_all();
            worker.join();
        }
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
    }

    // Ends the thread at once, dropping what is queued.
    void stop() {
        if (!worker.joinable())
            return;
        {
            const std::lock_guard guard(lock);
            stopping = true;
            queue.clear();
        }
        changed.notify_all();
        worker.join();
    }

    // Encodes whole frames of the waiting samples (all of them, the last one short, when
    // ending) and writes their packets.
    void encodeAudio(bool ending) {
        Audio& a = *audio;
        const std::size_t frameSize = a.encoder->frame_size > 0 ? static_cast<std::size_t>(a.encoder->frame_size) : 1024;
        std::size_t used = 0;
        while (a.waiting.size() - used >= frameSize || (ending && a.waiting.size() > used)) {
            const std::size_t count = std::min(frameSize, a.waiting.size() - used);
            av_frame_unref(a.frame.get());
            a.frame->format = a.encoder->sample_fmt;
            a.frame->sample_rate = a.encoder->sample_rate;
            a.frame->nb_samples = static_cast<int>(count);
            av_channel_layout_copy(&a.frame->ch_layout, &a.encoder->ch_layout);
            if (const int made = av_frame_get_buffer(a.frame.get(), 0); made < 0)
                fail("Cannot encode the movie's sound", made);
            std::memcpy(a.frame->data[0], a.waiting.data() + used, count * sizeof(float));
            a.frame->pts = a.written;
            a.written += static_cast<std::int64_t>(count);
            used += count;
            if (const int sent = avcodec_send_frame(a.encoder.get(), a.frame.get()); sent < 0)
                fail("Cannot encode the movie's sound", sent);
            drainAudio();
        }
        a.waiting.erase(a.waiting.begin(), a.waiting.begin() + static_cast<std::ptrdiff_t>(used));
        if (ending) {
            if (const int sent = avcodec_send_frame(a.encoder.get(), nullptr); sent < 0 && sent != AVERROR_EOF)
                fail("Cannot encode the movie's sound", sent);
            drainAudio();
        }
    }

    void drainAudio() {
        Audio& a = *audio;
        while (true) {
            const int result = avcodec_receive_packet(a.encoder.get(), a.packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0)
                fail("Cannot encode the movie's sound", result);
            a.packet->stream_index = a.stream->index;
            av_packet_rescale_ts(a.packet.get(), a.encoder->time_base, a.stream->time_base);
            const std::lock_guard guard(muxing);
            if (const int written = av_write_frame(format, a.packet.get()); written < 0)
                fail("Cannot write the movie's sound", file.error ? AVERROR(file.error) : written);
        }
    }

    ~State() {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (format)
            avformat_free_context(format);
    }

    [[noreturn]] void fail(const std::string& step, int error) const {
        throw RecordingError::io(step + ": " + errorText(error) + ".");
    }

    void write(AVPacket& packet) {
        packet.stream_index = stream->index;
        av_packet_rescale_ts(&packet, encoder->time_base, stream->time_base);
        const std::lock_guard guard(muxing);
        if (const int result = av_write_frame(format, &packet); result < 0)
            fail("Cannot write the movie sample", file.error ? AVERROR(file.error) : result);
    }

    // Moves every finished sample from the encoder to the file.
    void drain() {
        while (true) {
            const int result = avcodec_receive_packet(encoder.get(), packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0)
                fail("Cannot encode the movie frame", result);
            if (holding) {
                held->duration = packet->pts - held->pts;
                write(*held);
                av_packet_unref(held.get());
            }
            av_packet_move_ref(held.get(), packet.get());
            holding = true;
        }
    }
};

MovieFrameWriter::MovieFrameWriter(std::filesystem::path movie, MovieWriterOptions options)
    : movie_(std::move(movie)), options_(options), state_(std::make_unique<State>()) {
    if (options_.timescale < 1)
        options_.timescale = 1'000'000'000;
}

MovieFrameWriter::~MovieFrameWriter() {
    cancel();
}

bool MovieFrameWriter::addVideoInput(const VideoEncodingSettings& settings) {
    State& s = *state_;
    s.settings = settings;
    const char* encoderName = settings.codec == RecordingCodec::hevc   ? "libx265"
                              : settings.codec == RecordingCodec::h264 ? "libx264"
                                                                       : "prores_ks";
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec || settings.width < 1 || settings.height < 1 || settings.width > 16384 ||
        settings.height > 16384)
        return false;
    s.encoder.reset(avcodec_alloc_context3(codec));
    if (!s.encoder)
        return false;
    AVCodecContext& e = *s.encoder;
    e.width = static_cast<int>(settings.width);
    e.height = static_cast<int>(settings.height);
    e.time_base = nanosecond;
    e.sample_aspect_ratio = {1, 1};
    e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Threads work inside one picture (slices, wavefronts) rather than on more pictures
    // at once, and look-ahead is bounded, so more cores never mean more pictures held.
    const int inFlight = picturesInFlight(e.width, e.height);
    e.thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (settings.bt709sRGBTags) {
        e.color_primaries = AVCOL_PRI_BT709;
        e.color_trc = AVCOL_TRC_IEC61966_2_1;
        e.colorspace = AVCOL_SPC_BT709;
        e.color_range = AVCOL_RANGE_MPEG;
    }
    if (const auto& compression = settings.compression) {
        // A 4:2:0 picture has a whole number of colour samples for every two pixels each
        // way, so an odd width or height cannot be coded in it, not even with a cropping
        // window (it crops in steps of two). Full-resolution colour takes every size.
        const bool oddSize = e.width % 2 != 0 || e.height % 2 != 0;
        e.pix_fmt = oddSize ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
        e.framerate = {static_cast<int>(compression->expectedSourceFrameRate), 1};
        e.gop_size = static_cast<int>(compression->maxKeyFrameInterval);
        if (!compression->allowFrameReordering)
            e.max_b_frames = 0;
        av_opt_set(e.priv_data, "preset", std::string(VideoEncoding::encoderPreset).c_str(), 0);
        if (settings.codec == RecordingCodec::h264) {
            if (compression->averageBitRate)
                e.bit_rate = *compression->averageBitRate;
            if (compression->h264HighProfile)
                av_opt_set(e.priv_data, "profile", oddSize ? "high444" : "high", 0);
            const std::string parameters = "sliced-threads=1:sync-lookahead=0:rc-lookahead=" +
                                           std::to_string(inFlight);
            av_opt_set(e.priv_data, "x264-params", parameters.c_str(), 0);
        } else {
            if (compression->quality)
                av_opt_set_double(e.priv_data, "crf", VideoEncoding::hevcRateFactor(*compression->quality),
                                  0);
            // libx265 writes its messages to standard error itself; it stays silent, and
            // a failure to open reaches the caller as the movie library's one error.
            const std::string parameters =
                "log-level=none:frame-threads=1:pools=" + std::to_string(e.thread_count) +
                ":rc-lookahead=" + std::to_string(inFlight) +
                (compression->allowFrameReordering ? "" : ":bframes=0");
            av_opt_set(e.priv_data, "x265-params", parameters.c_str(), 0);
        }
    } else {
        e.pix_fmt = AV_PIX_FMT_YUVA444P10LE;
        e.framerate = {60, 1};
        av_opt_set(e.priv_data, "profile", "4444", 0);
    }
    if (avcodec_open2(s.encoder.get(), codec, nullptr) < 0) {
        s.encoder.reset();
        return false;
    }
    s.scale = newConverter(e.width, e.height, AV_PIX_FMT_BGRA, e.pix_fmt);
    if (!s.scale) {
        s.encoder.reset();
        return false;
    }
    const int* coefficients = sws_getCoefficients(settings.bt709sRGBTags ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    sws_setColorspaceDetails(s.scale.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool MovieFrameWriter::addAudioInput(int sampleRate) {
    State& s = *state_;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || sampleRate < 8000 || sampleRate > 192000)
        return false;
    State::Audio audio;
    audio.encoder.reset(avcodec_alloc_context3(codec));
    if (!audio.encoder)
        return false;
    AVCodecContext& e = *audio.encoder;
    e.sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.sample_rate = sampleRate;
    e.time_base = {1, sampleRate};
    e.bit_rate = 128000;
    e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_channel_layout_default(&e.ch_layout, 1);
    if (avcodec_open2(audio.encoder.get(), codec, nullptr) < 0)
        return false;
    audio.frame = newFrame();
    audio.packet = newPacket();
    audio.rate = sampleRate;
    s.audio = std::move(audio);
    return true;
}

void MovieFrameWriter::appendAudio(const float* samples, std::size_t count, std::int64_t pts) {
    State& s = *state_;
    if (!s.audio || !s.headerWritten || s.finished)
        throw RecordingError::io("The movie is not being written.");
    State::Audio& a = *s.audio;
    // Where these samples belong on the track: after silence for a gap, or with the ones
    // already written dropped.
    const std::int64_t at = av_rescale_q_rnd(pts, nanosecond, {1, static_cast<int>(a.rate)},
                                             static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    const std::int64_t next = a.written + static_cast<std::int64_t>(a.waiting.size());
    std::size_t skip = 0;
    if (at > next)
        a.waiting.insert(a.waiting.end(), static_cast<std::size_t>(std::min<std::int64_t>(at - next, a.rate * 60)), 0.0f);
    else if (at < next)
        skip = static_cast<std::size_t>(std::min<std::int64_t>(next - at, static_cast<std::int64_t>(count)));
    a.waiting.insert(a.waiting.end(), samples + skip, samples + count);
    s.encodeAudio(false);
}

void MovieFrameWriter::start() {
    State& s = *state_;
    if (!s.encoder)
        throw RecordingError::io("The movie has no video input.");
    const std::filesystem::path folder = movie_.parent_path().empty() ? "." : movie_.parent_path();
    if (options_.fragmented) {
        s.file.fd = PlatformKit::FileDescriptor(
            ::open(movie_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!s.file.fd.isOpen())
            throw PlatformKit::SystemError("Could not create " + movie_.string(), errno);
    } else {
        removeAbandoned(folder);
        s.file.fd = createTemporary(folder, movie_, s.temporary);
    }
    s.created = true;

    if (const int result = avformat_alloc_output_context2(&s.format, nullptr, "mov", nullptr); result < 0)
        s.fail("Cannot create the movie", result);
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    s.io =
        buffer ? avio_alloc_context(buffer, bufferSize, 1, &s.file, nullptr, writeBytes, seekBytes) : nullptr;
    if (!s.io) {
        av_free(buffer);
        throw RecordingError::io("Out of memory for the movie file.");
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    s.stream = avformat_new_stream(s.format, nullptr);
    if (!s.stream)
        throw RecordingError::io("Cannot add the video track to the movie.");
    s.stream->time_base = {1, options_.timescale};
    if (const int result = avcodec_parameters_from_context(s.stream->codecpar, s.encoder.get()); result < 0)
        s.fail("Cannot describe the video track", result);
    const char* tag = s.settings.codec == RecordingCodec::hevc   ? "hvc1"
                      : s.settings.codec == RecordingCodec::h264 ? "avc1"
                                                                 : "ap4h";
    s.stream->codecpar->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
    if (s.audio) {
        s.audio->stream = avformat_new_stream(s.format, nullptr);
        if (!s.audio->stream)
            throw RecordingError::io("Cannot add the sound track to the movie.");
        s.audio->stream->time_base = s.audio->encoder->time_base;
        if (const int result = avcodec_parameters_from_context(s.audio->stream->codecpar, s.audio->encoder.get());
            result < 0)
            s.fail("Cannot describe the sound track", result);
    }

    AVDictionary* options = nullptr;
    const std::string timescale = std::to_string(options_.timescale);
    av_dict_set(&options, "movie_timescale", timescale.c_str(), 0);
    av_dict_set(&options, "video_track_timescale", timescale.c_str(), 0);
    if (options_.fragmented) {
        // An empty index first, then each fragment with its own index as it is complete.
        av_dict_set(&options, "movflags", "+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration", std::max<std::int64_t>(options_.fragmentSeconds, 1) * 1000000, 0);
    }
    const int result = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (result < 0)
        s.fail("Cannot write the movie header", s.file.error ? AVERROR(s.file.error) : result);
    s.headerWritten = true;
    s.frame = newFrame();
    s.packet = newPacket();
    s.held = newPacket();
    s.frame->format = s.encoder->pix_fmt;
    s.frame->width = s.encoder->width;
    s.frame->height = s.encoder->height;
    if (const int allocated = av_frame_get_buffer(s.frame.get(), 0); allocated < 0)
        s.fail("Cannot allocate a movie frame", allocated);
    s.worker = std::thread([&s] { s.work(); });
}

PixelPicture MovieFrameWriter::picture() {
    State& s = *state_;
    {
        const std::lock_guard guard(s.lock);
        if (!s.done.empty()) {
            PixelPicture picture = std::move(s.done.back());
            s.done.pop_back();
            return picture;
        }
    }
    return s.encoder ? PixelPicture(s.encoder->width, s.encoder->height) : PixelPicture();
}

void MovieFrameWriter::append(const PixelPicture& picture, std::int64_t pts) {
    PixelPicture copy = this->picture();
    copy.bytes = picture.bytes;
    copy.width = picture.width;
    copy.height = picture.height;
    copy.stride = picture.stride;
    append(std::move(copy), pts);
}

bool MovieFrameWriter::takesAsItIs(const DecodedPicture& picture) const {
    return state_->takes(*picture.frame);
}

void MovieFrameWriter::append(std::shared_ptr<const DecodedPicture> picture, std::vector<PicturePatch> patches,
                              std::int64_t pts) {
    State& s = *state_;
    if (!picture || !s.takes(*picture->frame))
        throw RecordingError::io("A frame of another size or format than the movie's cannot be encoded.");
    const auto [alignX, alignY] = MovieFrameReader::areaAlignment(*picture);
    for (const PicturePatch& patch : patches) {
        const PixelPicture& p = patch.picture;
        if (p.empty() || patch.x < 0 || patch.y < 0 || patch.x > s.encoder->width - p.width ||
            patch.y > s.encoder->height - p.height || patch.x % alignX != 0 || patch.y % alignY != 0 ||
            (p.width % alignX != 0 && patch.x + p.width != s.encoder->width) ||
            (p.height % alignY != 0 && patch.y + p.height != s.encoder->height))
            throw RecordingError::io("A patch lies outside the movie's picture or off its colour blocks.");
    }
    s.enqueue(State::Job{{}, pts, std::move(picture), std::move(patches)});
}

void MovieFrameWriter::append(PixelPicture&& picture, std::int64_t pts) {
    State& s = *state_;
    if (!s.encoder || picture.width != s.encoder->width || picture.height != s.encoder->height)
        throw RecordingError::io("A frame of another size than the movie's cannot be encoded.");
    s.enqueue(State::Job{std::move(picture), pts, nullptr, {}});
}


void MovieFrameWriter::finish(std::int64_t end) {
    State& s = *state_;
    if (!s.headerWritten || s.finished)
        throw RecordingError::io("The movie is not being written.");
    try {
        s.close();
        if (const int sent = avcodec_send_frame(s.encoder.get(), nullptr); sent < 0)
            s.fail("Cannot finish encoding the movie", sent);
        s.drain();
        if (!s.holding)
            throw RecordingError::io("The movie has no frames.");
        if (end <= s.held->pts)
            throw RecordingError::io("The movie cannot end before its last frame.");
        s.held->duration = end - s.held->pts;
        s.write(*s.held);
        av_packet_unref(s.held.get());
        s.holding = false;
        if (s.audio)
            s.encodeAudio(true);
        if (const int result = av_write_trailer(s.format); result < 0)
            s.fail("Cannot finish the movie", s.file.error ? AVERROR(s.file.error) : result);
        avio_flush(s.io);
        if (s.io->error < 0)
            s.fail("Cannot finish the movie", s.io->error);
        if (::fsync(s.file.fd.get()) != 0)
            throw PlatformKit::SystemError("Could not write " + movie_.string(), errno);
        // Complete: it takes its name, unless that name has been taken meanwhile.
        if (!options_.fragmented)
            PlatformKit::renameExclusively(s.temporary, movie_);
        s.finished = true;
        s.file.fd.reset();
        const std::filesystem::path folder = movie_.parent_path().empty() ? "." : movie_.parent_path();
        try {
            PlatformKit::syncFolder(folder);
        } catch (const PlatformKit::SystemError&) {
            // The movie is in place and whole; only its name may not yet be on the disk.
        }
    } catch (...) {
        cancel();
        throw;
    }
}

bool MovieFrameWriter::isReadyForMoreMediaData() const {
    State& s = *state_;
    const std::lock_guard guard(s.lock);
    return s.worker.joinable() && !s.failure && s.queue.size() < State::queueLength;
}

void MovieFrameWriter::cancel() {
    State& s = *state_;
    s.stop();
    if (s.finished || !s.created)
        return;
    if (options_.fragmented) {
        // What was written stays: the fragments before the last whole one are readable.
        if (s.io)
            avio_flush(s.io);
        s.file.fd.reset();
        s.created = false;
        s.headerWritten = false;
        return;
    }
    ::unlink(s.temporary.c_str());
    s.file.fd.reset();
    s.created = false;
    s.headerWritten = false;
}

} // namespace RecordingKit
