#include "VudodUro/Audio/AudioDecoder.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/System/UserFolders.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/Audio/FFmpegAudio.h"
#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/VudodUroError.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace VudodUro {

std::int64_t EncodedAudio::byteCount() const {
    if (const auto* file = std::get_if<File>(&value))
        return static_cast<std::int64_t>(file->bytes.size());
    if (const auto* pcm = std::get_if<PCM16>(&value))
        return static_cast<std::int64_t>(pcm->bytes.size());
    return 4 * static_cast<std::int64_t>(std::get<Float32>(value).samples.size());
}

namespace FFmpegAudio {

std::string errorText(int error) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

Codec openDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    Codec context(avcodec_alloc_context3(codec));
    if (!context)
        throw AVERROR(ENOMEM);
    if (const int result = avcodec_parameters_to_context(context.get(), stream.codecpar); result < 0)
        throw result;
    context->pkt_timebase = stream.time_base;
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        throw result;
    return context;
}

Resampler monoResampler(int from, int to) {
    SwrContext* raw = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, to, &mono, AV_SAMPLE_FMT_FLT, from, 0, nullptr) < 0)
        return nullptr;
    Resampler context(raw);
    if (av_opt_set_int(raw, "resampler", SWR_ENGINE_SOXR, 0) < 0 || av_opt_set_double(raw, "precision", 33, 0) < 0 ||
        swr_init(raw) < 0)
        return nullptr;
    return context;
}

} // namespace FFmpegAudio

namespace AudioDecoder {

namespace {

using namespace FFmpegAudio;

const char* const tooLongMessage = "Voice must decode to at most ten minutes of 48 kHz audio.";
const char* const setupMessage = "Could not set up audio sample-rate conversion.";
constexpr std::int64_t maxFrameCount = std::numeric_limits<std::uint32_t>::max();

// The temporary copy of a file being decoded, removed whatever the outcome.
struct TemporaryFile {
    std::filesystem::path path;
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

std::string cleanedExtension(const std::string& extension) {
    std::string kept;
    for (std::size_t at = 0; at < extension.size();) {
        const char32_t scalar = PlatformKit::decodeUTF8(extension, at);
        if (JSText::isLetterOrNumber(scalar))
            PlatformKit::appendUTF8(kept, scalar);
    }
    return kept.empty() ? "audio" : kept;
}

// Decodes the best audio stream of the file into mono samples, refusing more than
// maxFrames frames with tooLong. With a seconds limit, decoding also stops once more than
// one second beyond it has come (the caller refuses such a take anyway; this keeps a
// small, highly compressed file from filling memory).
std::pair<std::vector<float>, double> decodePath(const std::string& path, std::int64_t maxFrames,
                                                 const std::string& tooLong, std::int64_t secondsLimit) {
    AVFormatContext* raw = nullptr;
    if (const int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); result < 0)
        throw result;
    Format format(raw);
    if (const int result = avformat_find_stream_info(raw, nullptr); result < 0)
        throw result;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        throw index;
    Codec decoder = openDecoder(*raw->streams[index]);
    if (!decoder)
        throw AVERROR_DECODER_NOT_FOUND;
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame)
        throw AVERROR(ENOMEM);
    std::vector<float> samples;
    double rate = 0;
    const auto drain = [&] {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                throw received;
            if (rate == 0) {
                rate = frame->sample_rate;
                if (secondsLimit > 0 && rate > 0)
                    maxFrames = std::min<std::int64_t>(maxFrames, (secondsLimit + 1) * frame->sample_rate);
            }
            if (static_cast<std::int64_t>(samples.size()) + frame->nb_samples > maxFrames)
                throw VudodUroError::audio(secondsLimit > 0 ? tooLongMessage : tooLong);
            const auto mono = monoSamples(*frame);
            samples.insert(samples.end(), mono.begin(), mono.end());
            av_frame_unref(frame.get());
        }
    };
    for (;;) {
        const int read = av_read_frame(raw, packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            throw read;
        if (packet->stream_index == index) {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            // A damaged packet is passed over, as players do; the rest still decodes.
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
                throw sent;
            drain();
        }
        av_packet_unref(packet.get());
    }
    if (const int sent = avcodec_send_packet(decoder.get(), nullptr); sent < 0 && sent != AVERROR_EOF)
        throw sent;
    drain();
    if (samples.empty() || rate <= 0)
        throw VudodUroError::audio("The provider audio is empty.");
    return {std::move(samples), rate};
}

std::pair<std::vector<float>, double> decodeBytes(std::span<const std::uint8_t> bytes, const std::string& extension,
                                                  std::int64_t secondsLimit) {
    TemporaryFile temporary{PlatformKit::temporaryFolder() /
                            ("vudoduro-" + PlatformKit::UUID::random().text() + "." + cleanedExtension(extension))};
    PlatformKit::writeFileAtomically(
        temporary.path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
    try {
        return decodePath(temporary.path.string(), maxFrameCount,
                          "The audio holds more than 4,294,967,295 frames and cannot be decoded.", secondsLimit);
    } catch (const VudodUroError&) {
        throw;
    } catch (int error) {
        throw VudodUroError::audio("Could not decode the provider audio (" + extension + "): " + errorText(error));
    } catch (const std::exception& error) {
        throw VudodUroError::audio("Could not decode the provider audio (" + extension + "): " + error.what());
    }
}

bool isWholeRate(double rate) {
    return std::isfinite(rate) && rate > 0 && rate <= std::numeric_limits<int>::max() && std::floor(rate) == rate;
}

} // namespace

void requireAcceptedSize(std::int64_t byteCount) {
    if (byteCount > maxEncodedBytes)
        throw VudodUroError::audio("One voice file may be at most 80 MiB.");
}

std::vector<float> decodeToCanonical(const EncodedAudio& audio) {
    requireAcceptedSize(audio.byteCount());
    constexpr std::int64_t maxSamples = maxSeconds * CanonicalAudio::sampleRate;
    std::vector<float> mono;
    double rate = 0;
    if (const auto* pcm = std::get_if<EncodedAudio::PCM16>(&audio.value)) {
        mono = mixDown(PCMWave::int16Samples(pcm->bytes), pcm->channels);
        rate = static_cast<double>(pcm->sampleRate);
    } else if (const auto* floats = std::get_if<EncodedAudio::Float32>(&audio.value)) {
        mono = mixDown(floats->samples, floats->channels);
        rate = static_cast<double>(floats->sampleRate);
    } else {
        const auto& file = std::get<EncodedAudio::File>(audio.value);
        bool decoded = false;
        std::string lower = file.fileExtension;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (lower == "wav" && PCMWave::looksLikeWAV(file.bytes)) {
            try {
                auto wave = PCMWave::decode(file.bytes);
                mono = mixDown(wave.samples, wave.channels);
                rate = static_cast<double>(wave.sampleRate);
                decoded = true;
            } catch (const VudodUroError&) {
                // The platform decoder gets its turn; only its failure is reported.
            }
        }
        if (!decoded) {
            auto result = decodeBytes(file.bytes, file.fileExtension, maxSeconds);
            rate = result.second;
            mono = std::move(result.first);
        }
    }
    auto canonical = resample(mono, rate, static_cast<double>(CanonicalAudio::sampleRate));
    if (canonical.empty() || static_cast<std::int64_t>(canonical.size()) > maxSamples)
        throw VudodUroError::audio(tooLongMessage);
    return canonical;
}

std::pair<std::vector<float>, double> decodeFile(std::span<const std::uint8_t> bytes, const std::string& fileExtension) {
    return decodeBytes(bytes, fileExtension, 0);
}

std::vector<float> monoSamples(const AVFrame& frame) {
    const std::int64_t frames = frame.nb_samples;
    const std::int64_t channels = frame.ch_layout.nb_channels;
    if (frames <= 0 || channels <= 0)
        return {};
    std::vector<float> out(static_cast<std::size_t>(frames), 0.0f);
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const auto valueAt = [&](std::int64_t i, std::int64_t j) -> double {
        const std::uint8_t* base = planar ? frame.extended_data[i] : frame.extended_data[0];
        const std::int64_t at = planar ? j : i + channels * j;
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(base)[at];
        case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(base)[at]);
        case AV_SAMPLE_FMT_S16: return CanonicalAudio::sample(reinterpret_cast<const std::int16_t*>(base)[at]);
        case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const std::int32_t*>(base)[at] / 2147483648.0);
        case AV_SAMPLE_FMT_U8: return static_cast<float>((base[at] - 128) / 128.0);
        case AV_SAMPLE_FMT_S64:
            return static_cast<float>(static_cast<double>(reinterpret_cast<const std::int64_t*>(base)[at]) * 0x1p-63);
        default: return 0;
        }
    };
    for (std::int64_t i = 0; i < channels; ++i)
        for (std::int64_t j = 0; j < frames; ++j) {
            if (channels == 1)
                out[j] = static_cast<float>(valueAt(i, j));
            else
                out[j] = static_cast<float>(static_cast<double>(out[j]) + valueAt(i, j) / static_cast<double>(channels));
        }
    return out;
}

std::vector<float> mixDown(std::span<const float> samples, std::int64_t channels) {
    if (channels < 2)
        return std::vector<float>(samples.begin(), samples.end());
    const auto count = static_cast<std::int64_t>(samples.size());
    const std::int64_t frames = count / channels;
    std::vector<float> out(static_cast<std::size_t>(frames), 0.0f);
    for (std::int64_t i = 0; i < channels; ++i)
        for (std::int64_t j = 0; j < frames; ++j)
            out[j] = static_cast<float>(static_cast<double>(out[j]) +
                                        static_cast<double>(samples[i + channels * j]) / static_cast<double>(channels));
    return out;
}

std::vector<float> resample(std::span<const float> samples, double from, double to) {
    if (from == to || samples.empty())
        return std::vector<float>(samples.begin(), samples.end());
    if (!isWholeRate(from) || !isWholeRate(to))
        throw VudodUroError::audio(setupMessage);
    if (static_cast<std::int64_t>(samples.size()) > maxFrameCount)
        throw VudodUroError::audio("Audio of more than 4,294,967,295 samples cannot be converted.");
    const double exact = to * static_cast<double>(samples.size()) / from;
    if (!(exact < 0x1p53))
        throw VudodUroError::audio(setupMessage);
    const std::int64_t expected = JSMath::roundInt(exact);
    auto converter = FFmpegAudio::monoResampler(static_cast<int>(from), static_cast<int>(to));
    if (!converter)
        throw VudodUroError::audio(setupMessage);
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(expected) + 1024);
    constexpr int chunk = 16384;
    std::vector<float> buffer;
    const auto convert = [&](const float* input, int count) {
        const int room = swr_get_out_samples(converter.get(), count);
        if (room < 0)
            throw VudodUroError::audio("Could not allocate audio buffers.");
        buffer.resize(static_cast<std::size_t>(room) + 1);
        auto* output = reinterpret_cast<std::uint8_t*>(buffer.data());
        const auto* in = reinterpret_cast<const std::uint8_t*>(input);
        const int made = swr_convert(converter.get(), &output, room + 1, input ? &in : nullptr, count);
        if (made < 0)
            throw VudodUroError::audio("Audio conversion failed: " + FFmpegAudio::errorText(made));
        out.insert(out.end(), buffer.begin(), buffer.begin() + made);
        return made;
    };
    for (std::size_t at = 0; at < samples.size(); at += chunk)
        convert(samples.data() + at, static_cast<int>(std::min<std::size_t>(chunk, samples.size() - at)));
    while (convert(nullptr, 0) > 0) {
    }
    out.resize(static_cast<std::size_t>(expected), 0.0f);
    return out;
}

} // namespace AudioDecoder

} // namespace VudodUro
