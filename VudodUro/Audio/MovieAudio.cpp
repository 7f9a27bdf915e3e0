#include "VudodUro/Audio/MovieAudio.h"

#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Audio/FFmpegAudio.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/VudodUroError.h"

#include <cmath>
#include <limits>

namespace VudodUro::MovieAudio {

namespace {

using namespace FFmpegAudio;

const std::string readFailure = "The movie's sound could not be read: ";

// One audio stream of the movie: its decoder, its conversion to the rate and where its
// next sample lands in the result.
struct Track {
    int index = -1;
    Codec decoder;
    Resampler converter;
    int converterRate = 0;
    std::optional<std::int64_t> next;
};

} // namespace

std::vector<float> samples(const std::filesystem::path& movie, std::int64_t sampleRate,
                           std::optional<std::pair<double, double>> range, std::stop_token stop) {
    if (sampleRate <= 0 || sampleRate > std::numeric_limits<int>::max())
        throw VudodUroError::audio("The movie's sound cannot be decoded on this computer.");
    const std::string path = movie.string();
    AVFormatContext* raw = nullptr;
    if (const int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); result < 0)
        throw VudodUroError::audio(readFailure + errorText(result));
    Format format(raw);
    if (const int result = avformat_find_stream_info(raw, nullptr); result < 0)
        throw VudodUroError::audio(readFailure + errorText(result));

    std::vector<Track> tracks;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (raw->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        Track track;
        track.index = static_cast<int>(i);
        try {
            track.decoder = openDecoder(*raw->streams[i]);
        } catch (int error) {
            throw VudodUroError::audio(readFailure + errorText(error) + ".");
        }
        if (!track.decoder)
            throw VudodUroError::audio("The movie's sound cannot be decoded on this computer.");
        tracks.push_back(std::move(track));
    }
    if (tracks.empty())
        return {};

    const double rate = static_cast<double>(sampleRate);
    const double lower = range ? std::max(range->first, 0.0) : 0.0;
    std::optional<std::int64_t> limit;
    if (range) {
        const double span = std::max(range->second - lower, 0.0) * rate;
        limit = span < 0x1p53 ? static_cast<std::int64_t>(std::llround(span)) : std::int64_t{1} << 53;
    }
    std::vector<float> out;
    if (limit && *limit < (std::int64_t{1} << 28))
        out.reserve(static_cast<std::size_t>(*limit + sampleRate));

    // Adds converted samples of a track at its place on the time line.
    const auto place = [&](Track& track, const float* data, int count) {
        for (int k = 0; k < count; ++k, ++*track.next) {
            const std::int64_t at = *track.next;
            if (at < 0)
                continue;
            if (limit && at >= *limit)
                continue;
            if (static_cast<std::size_t>(at) >= out.size())
                out.resize(static_cast<std::size_t>(at) + 1, 0.0f);
            out[static_cast<std::size_t>(at)] += data[k];
        }
    };
    std::vector<float> converted;
    const auto convert = [&](Track& track, const float* input, int count) {
        for (;;) {
            const int room = swr_get_out_samples(track.converter.get(), count) + 1;
            converted.resize(static_cast<std::size_t>(std::max(room, 1)));
            auto* output = reinterpret_cast<std::uint8_t*>(converted.data());
            const auto* in = reinterpret_cast<const std::uint8_t*>(input);
            const int made = swr_convert(track.converter.get(), &output, room, input ? &in : nullptr, count);
            if (made < 0)
                throw VudodUroError::audio(readFailure + errorText(made) + ".");
            place(track, converted.data(), made);
            if (input || made == 0)
                return;
        }
    };
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (!frame || !packet)
        throw VudodUroError::audio(readFailure + errorText(AVERROR(ENOMEM)) + ".");
    const auto drain = [&](Track& track) {
        for (;;) {
            const int received = avcodec_receive_frame(track.decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                throw VudodUroError::audio(readFailure + errorText(received) + ".");
            if (!track.converter) {
                track.converterRate = frame->sample_rate;
                track.converter = monoResampler(frame->sample_rate, static_cast<int>(sampleRate));
                if (!track.converter)
                    throw VudodUroError::audio("The movie's sound cannot be decoded on this computer.");
            }
            if (!track.next) {
                const AVStream& stream = *raw->streams[track.index];
                const std::int64_t pts = frame->best_effort_timestamp;
                const double start = pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(stream.time_base);
                track.next = std::llround((start - lower) * rate);
            }
            const auto mono = AudioDecoder::monoSamples(*frame);
            convert(track, mono.data(), static_cast<int>(mono.size()));
            av_frame_unref(frame.get());
        }
    };
    for (;;) {
        if (stop.stop_requested())
            throw CancellationError();
        const int read = av_read_frame(raw, packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            throw VudodUroError::audio(readFailure + errorText(read) + ".");
        for (auto& track : tracks) {
            if (track.index != packet->stream_index)
                continue;
            const int sent = avcodec_send_packet(track.decoder.get(), packet.get());
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
                throw VudodUroError::audio(readFailure + errorText(sent) + ".");
            drain(track);
        }
        av_packet_unref(packet.get());
    }
    for (auto& track : tracks) {
        avcodec_send_packet(track.decoder.get(), nullptr);
        drain(track);
        if (track.converter)
            convert(track, nullptr, 0);
    }
    return out;
}

std::vector<float> pcm16k(const std::filesystem::path& movie, std::stop_token stop) {
    return samples(movie, 16000, std::nullopt, std::move(stop));
}

} // namespace VudodUro::MovieAudio
