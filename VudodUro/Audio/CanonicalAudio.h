#pragma once
// The voice side's WAV codecs. CanonicalAudio is the form every stored take has: one
// channel of signed 16-bit little-endian PCM at 48 kHz behind the classic 44-byte header,
// and the 16-bit/float conversions all voice code shares (those of the mixer). PCMWave
// reads the WAV files speech providers return: several channels, 16-, 24- or 32-bit
// integers or 32-bit floats, extra chunks, an extensible format chunk, or a streamed
// header whose data size was never filled in.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace VudodUro {

using Bytes = std::vector<std::uint8_t>;

namespace CanonicalAudio {

inline constexpr std::int64_t sampleRate = 48000;

// v / 32768 below zero, v / 32767 otherwise.
float sample(std::int16_t value);
// NaN is 0; clamped to -1...1; × 32768 below zero else × 32767; halves upward.
std::int16_t int16(float value);
// The 44-byte header of a mono 16-bit file; throws an audio error "WAV exceeds the
// supported 4 GB format limit." for a negative count, 36 + 2 × count beyond 32 bits, or a
// rate outside 0...2,147,483,647.
Bytes wavHeader(std::int64_t sampleCount, std::int64_t sampleRate);
// 2 × count bytes, little-endian.
Bytes pcm16(std::span<const float> samples);
Bytes wavBytes(std::span<const float> samples, std::int64_t sampleRate);
// A mono 16-bit PCM file: its samples and stored rate. Throws audio errors "Expected
// canonical PCM WAV audio.", "Truncated WAV audio." or "Expected mono 16-bit PCM WAV.".
std::pair<std::vector<float>, std::int64_t> readWav(std::span<const std::uint8_t> bytes);

} // namespace CanonicalAudio

// The unsigned 32-bit little-endian value at offset (the caller keeps offset + 4 in range).
std::uint32_t readLE32(std::span<const std::uint8_t> bytes, std::size_t offset);

namespace PCMWave {

struct Decoded {
    // Interleaved over the channels, frame after frame.
    std::vector<float> samples;
    std::int64_t sampleRate = 0;
    std::int64_t channels = 0;
    bool operator==(const Decoded&) const = default;
};

// At least 12 bytes, "RIFF" at 0 and "WAVE" at 8.
bool looksLikeWAV(std::span<const std::uint8_t> bytes);
// Consecutive 16-bit little-endian samples; a trailing odd byte is ignored.
std::vector<float> int16Samples(std::span<const std::uint8_t> bytes);
// A provider's WAV file; throws audio errors with the reader's messages.
Decoded decode(std::span<const std::uint8_t> bytes);
// Sample bytes of format code 1 (16, 24 or 32 bits) or 3 (32 bits); a partial trailing
// sample is ignored. Throws "Unsupported WAV encoding (format F, B bits)." for other pairs.
std::vector<float> convert(std::span<const std::uint8_t> bytes, std::int64_t formatCode, std::int64_t bitsPerSample);

} // namespace PCMWave

} // namespace VudodUro
