#include "VudodUro/Audio/CanonicalAudio.h"

#include "StudioMedia/Audio/WAV.h"
#include "VudodUro/VudodUroError.h"

#include <bit>
#include <cstring>
#include <string>

namespace VudodUro {

namespace {

std::string_view view(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::uint16_t readLE16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool tagAt(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag.data(), 4) == 0;
}

} // namespace

std::uint32_t readLE32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

namespace CanonicalAudio {

float sample(std::int16_t value) { return StudioMedia::JSNumber::toFloat(value); }

std::int16_t int16(float value) { return StudioMedia::JSNumber::int16Sample(value); }

Bytes wavHeader(std::int64_t sampleCount, std::int64_t rate) {
    try {
        return toBytes(StudioMedia::WAV::header(sampleCount, rate));
    } catch (const StudioMedia::WAVError& error) {
        throw VudodUroError::audio(error.message());
    }
}

Bytes pcm16(std::span<const float> samples) {
    Bytes out(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(int16(samples[i]));
        out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

Bytes wavBytes(std::span<const float> samples, std::int64_t rate) {
    Bytes out = wavHeader(static_cast<std::int64_t>(samples.size()), rate);
    const Bytes data = pcm16(samples);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::pair<std::vector<float>, std::int64_t> readWav(std::span<const std::uint8_t> bytes) {
    // A format chunk whose fields run past the end is not read. It can only be the last
    // chunk, so the walk below sees the bytes before it.
    std::span<const std::uint8_t> walked = bytes;
    for (std::size_t o = 12; bytes.size() >= 44 && o + 8 <= bytes.size();) {
        const std::uint64_t size = readLE32(bytes, o + 4);
        if (o + 8 + size > bytes.size())
            break;
        if (tagAt(bytes, o, "fmt ") && o + 24 > bytes.size()) {
            walked = bytes.first(o);
            break;
        }
        o += 8 + size + (size & 1);
    }
    try {
        auto mono = StudioMedia::WAV::readMono(view(walked));
        return {std::move(mono.samples), mono.sampleRate};
    } catch (const StudioMedia::WAVError& error) {
        throw VudodUroError::audio(error.message());
    }
}

} // namespace CanonicalAudio

namespace PCMWave {

bool looksLikeWAV(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && tagAt(bytes, 0, "RIFF") && tagAt(bytes, 8, "WAVE");
}

std::vector<float> int16Samples(std::span<const std::uint8_t> bytes) {
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = CanonicalAudio::sample(static_cast<std::int16_t>(readLE16(bytes, 2 * i)));
    return out;
}

std::vector<float> convert(std::span<const std::uint8_t> bytes, std::int64_t format, std::int64_t bits) {
    std::vector<float> out;
    if (format == 1 && bits == 16)
        return int16Samples(bytes);
    if (format == 1 && bits == 24) {
        out.resize(bytes.size() / 3);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint8_t* p = bytes.data() + 3 * i;
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            if (p[2] & 0x80)
                v -= 1 << 24;
            out[i] = static_cast<float>(v * 0x1p-23);
        }
        return out;
    }
    if (format == 1 && bits == 32) {
        out.resize(bytes.size() / 4);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<float>(static_cast<std::int32_t>(readLE32(bytes, 4 * i)) * 0x1p-31);
        return out;
    }
    if (format == 3 && bits == 32) {
        out.resize(bytes.size() / 4);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = std::bit_cast<float>(readLE32(bytes, 4 * i));
        return out;
    }
    throw VudodUroError::audio("Unsupported WAV encoding (format " + std::to_string(format) + ", " +
                               std::to_string(bits) + " bits).");
}

Decoded decode(std::span<const std::uint8_t> bytes) {
    if (!looksLikeWAV(bytes))
        throw VudodUroError::audio("The provider audio is not a WAV file.");
    const std::uint64_t count = bytes.size();
    if (count < 20)
        throw VudodUroError::audio("The WAV file has no audio data.");
    bool haveFormat = false;
    std::int64_t format = 0, channels = 0, rate = 0, bits = 0;
    std::uint64_t o = 12;
    for (;;) {
        // Every offset here keeps o + 8 within the file (checked before each move).
        std::uint64_t size = readLE32(bytes, o + 4);
        if (tagAt(bytes, o, "data")) {
            if (size == 0 || size == 0xFFFFFFFFu || o + 8 + size > count)
                size = count - o - 8;
            if (!haveFormat)
                throw VudodUroError::audio("WAV data appears before its format.");
            auto samples = convert(bytes.subspan(o + 8, std::min(size, count - o - 8)), format, bits);
            if (channels == 0 || rate == 0)
                throw VudodUroError::audio("Invalid WAV format.");
            return Decoded{std::move(samples), rate, channels};
        }
        if (tagAt(bytes, o, "fmt ")) {
            if (size < 16 || o + 24 > count)
                throw VudodUroError::audio("Invalid WAV format chunk.");
            format = readLE16(bytes, o + 8);
            if (format == 65534 && size >= 40 && o + 34 <= count)
                format = readLE16(bytes, o + 32);
            channels = readLE16(bytes, o + 10);
            rate = readLE32(bytes, o + 12);
            bits = readLE16(bytes, o + 22);
            haveFormat = true;
        }
        o += 8 + size + (size & 1);
        if (o + 8 > count)
            throw VudodUroError::audio("The WAV file has no audio data.");
    }
}

} // namespace PCMWave

} // namespace VudodUro
