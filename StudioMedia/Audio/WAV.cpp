#include "StudioMedia/Audio/WAV.h"

#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace StudioMedia {

namespace JSNumber {

double round(double x) {
    const double r = DodedaZid::jsRound(x);
    return r == 0 ? std::copysign(0.0, x) : r;
}

double clampUnit(double x) {
    if (std::isnan(x))
        return x;
    return x < -1 ? -1 : (x > 1 ? 1 : x);
}

std::int16_t int16Sample(float x) {
    if (std::isnan(x))
        return 0;
    const double v = clampUnit(static_cast<double>(x));
    return static_cast<std::int16_t>(round(v < 0 ? v * 32768.0 : v * 32767.0));
}

float toFloat(std::int16_t sample) { return static_cast<float>(sampleValue(sample)); }

} // namespace JSNumber

namespace WAV {

namespace {

const char* const musicFormatMessage = "Music must be 16-bit PCM WAV, mono or stereo.";

std::uint32_t u32(std::string_view b, std::int64_t at) {
    if (at < 0 || at + 4 > static_cast<std::int64_t>(b.size()))
        throw WAVError("Offset is outside the bounds of the DataView");
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t u16(std::string_view b, std::int64_t at) {
    if (at < 0 || at + 2 > static_cast<std::int64_t>(b.size()))
        throw WAVError("Offset is outside the bounds of the DataView");
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int16_t s16(const char* p) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(q[0] | (q[1] << 8)));
}

bool tagAt(std::string_view b, std::int64_t at, std::string_view tag) {
    return at >= 0 && at + 4 <= static_cast<std::int64_t>(b.size()) && b.substr(static_cast<std::size_t>(at), 4) == tag;
}

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string layout(std::uint32_t dataSize, std::uint16_t channels, std::uint32_t rate) {
    std::string out;
    out.reserve(headerSize);
    out += "RIFF";
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * 2u * channels);
    put16(out, static_cast<std::uint16_t>(2 * channels));
    put16(out, 16);
    out += "data";
    put32(out, dataSize);
    return out;
}

struct Format {
    std::uint16_t tag = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
};

Format readFormat(std::string_view b, std::int64_t p) {
    return Format{u16(b, p + 8), u16(b, p + 10), u16(b, p + 22), u32(b, p + 12)};
}

} // namespace

PCMAudio readPCM(std::string_view b) {
    const auto size = static_cast<std::int64_t>(b.size());
    if (size <= 43 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE"))
        throw WAVError("Music must be a PCM WAV file.");
    std::int64_t p = 12;
    bool haveFormat = false;
    Format format;
    for (;;) {
        if (p + 8 > size)
            throw WAVError(musicFormatMessage);
        const std::uint32_t chunkSize = u32(b, p + 4);
        if (tagAt(b, p, "fmt ")) {
            format = readFormat(b, p);
            haveFormat = true;
        } else if (tagAt(b, p, "data")) {
            break;
        }
        const std::int64_t next = p + 8 + chunkSize + (chunkSize & 1);
        if (next + 8 > size)
            throw WAVError(musicFormatMessage);
        p = next;
    }
    if (!haveFormat || format.tag != 1 || format.bits != 16 || (format.channels != 1 && format.channels != 2))
        throw WAVError(musicFormatMessage);
    if (format.rate != StudioAudio::sampleRate)
        throw WAVError("Music must use " + std::to_string(StudioAudio::sampleRate) + " Hz (found " +
                       std::to_string(format.rate) + " Hz). Convert it on import.");
    const std::int64_t start = p + 8;
    const std::int64_t usable = std::min<std::int64_t>(u32(b, p + 4), size - start);
    const std::int64_t channels = format.channels;
    const std::int64_t frames = usable / (2 * channels);
    PCMAudio audio;
    audio.sampleRate = StudioAudio::sampleRate;
    audio.frames = frames;
    audio.channels.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames)));
    const char* data = b.data() + start;
    for (std::int64_t j = 0; j < frames; ++j)
        for (std::int64_t i = 0; i < channels; ++i)
            audio.channels[i][j] = JSNumber::toFloat(s16(data + 2 * (i + channels * j)));
    return audio;
}

MonoPCM readMono(std::string_view b) {
    const auto size = static_cast<std::int64_t>(b.size());
    if (size <= 43 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE"))
        throw WAVError("Expected canonical PCM WAV audio.");
    std::int64_t p = 12;
    bool haveFormat = false, haveData = false;
    Format format;
    std::int64_t dataStart = 0, dataSize = 0;
    while (p + 8 <= size) {
        const std::int64_t chunkSize = u32(b, p + 4);
        if (p + 8 + chunkSize > size)
            throw WAVError("Truncated WAV audio.");
        if (tagAt(b, p, "fmt ")) {
            format = readFormat(b, p);
            haveFormat = true;
        } else if (tagAt(b, p, "data")) {
            dataStart = p + 8;
            dataSize = chunkSize;
            haveData = true;
        }
        p += 8 + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat || !haveData || format.tag != 1 || format.channels != 1 || format.bits != 16 || dataSize % 2 != 0)
        throw WAVError("Expected mono 16-bit PCM WAV.");
    MonoPCM mono;
    mono.sampleRate = format.rate;
    mono.samples.resize(static_cast<std::size_t>(dataSize / 2));
    for (std::int64_t i = 0; i < dataSize / 2; ++i)
        mono.samples[i] = JSNumber::toFloat(s16(b.data() + dataStart + 2 * i));
    return mono;
}

std::string header(std::int64_t sampleCount, std::int64_t sampleRate) {
    if (sampleCount > maxMonoSamples || sampleCount < 0 || sampleRate < 0 || sampleRate > 0x7FFFFFFF)
        throw WAVError("WAV exceeds the supported 4 GB format limit.");
    return layout(static_cast<std::uint32_t>(2 * sampleCount), 1, static_cast<std::uint32_t>(sampleRate));
}

std::string pcm16(const std::vector<float>& samples) {
    std::string out(samples.size() * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(JSNumber::int16Sample(samples[i]));
        out[2 * i] = static_cast<char>(v & 0xFF);
        out[2 * i + 1] = static_cast<char>(v >> 8);
    }
    return out;
}

std::string bytes(const std::vector<float>& samples, std::int64_t sampleRate) {
    return header(static_cast<std::int64_t>(samples.size()), sampleRate) + pcm16(samples);
}

std::string stereoHeader(std::int64_t frames) {
    // The RIFF size 36 + 4 × frames must fit in 32 bits.
    if (frames < 0 || frames > (0xFFFFFFFFLL - 36) / 4)
        throw WAVError("WAV exceeds the supported 4 GB format limit.");
    return layout(static_cast<std::uint32_t>(4 * frames), 2, static_cast<std::uint32_t>(StudioAudio::sampleRate));
}

std::string stereo(const std::vector<float>& left, const std::vector<float>& right) {
    std::string out = stereoHeader(static_cast<std::int64_t>(left.size()));
    out.reserve(out.size() + 4 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        put16(out, static_cast<std::uint16_t>(JSNumber::int16Sample(left[i])));
        put16(out, static_cast<std::uint16_t>(i < right.size() ? JSNumber::int16Sample(right[i]) : 0));
    }
    return out;
}

} // namespace WAV

} // namespace StudioMedia
