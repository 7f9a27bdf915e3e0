#pragma once
// The mixer's only contact with audio bytes: 16-bit PCM WAV files read into 32-bit float
// samples, float samples written as 16-bit PCM WAV, and the conversions between the two
// sample forms by JavaScript's number rules. A 16-bit sample s is s / 32768 below zero and
// s / 32767 otherwise, so full scale is exactly -1 and +1 on both sides.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace StudioMedia {

namespace StudioAudio {
// The rate of every program audio buffer and of every accepted music file.
inline constexpr std::int64_t sampleRate = 48000;
} // namespace StudioAudio

// Decoded audio, channel-major: every channel holds frames samples.
struct PCMAudio {
    std::vector<std::vector<float>> channels;
    std::int64_t sampleRate = 0;
    std::int64_t frames = 0;
    bool operator==(const PCMAudio&) const = default;
};

struct MonoPCM {
    std::vector<float> samples;
    std::int64_t sampleRate = 0;
    bool operator==(const MonoPCM&) const = default;
};

// The failure of every mixer operation: one sentence.
class WAVError : public std::exception {
public:
    explicit WAVError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    const std::string& description() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    bool operator==(const WAVError& other) const { return message_ == other.message_; }

private:
    std::string message_;
};

namespace WAV {

// The size of the canonical header that every voice and app-sound file starts with.
inline constexpr std::int64_t headerSize = 44;
// The largest sample count whose RIFF size 36 + 2 × count fits in 32 bits.
inline constexpr std::int64_t maxMonoSamples = 2'147'483'629;

// A music file: 16-bit PCM at 48 kHz, mono or stereo; a short data chunk gives the
// whole frames present.
PCMAudio readPCM(std::string_view bytes);
// A mono 16-bit file at its own rate.
MonoPCM readMono(std::string_view bytes);
// The 44-byte header of a mono 16-bit file of sampleCount samples.
std::string header(std::int64_t sampleCount, std::int64_t sampleRate);
// Each sample as its 16-bit little-endian bytes, no header.
std::string pcm16(const std::vector<float>& samples);
// A whole mono file: header and samples.
std::string bytes(const std::vector<float>& samples, std::int64_t sampleRate);
// A whole stereo 48 kHz file; right is cut or padded with zeros to the length of left.
std::string stereo(const std::vector<float>& left, const std::vector<float>& right);
// The stereo header alone, for a file written range by range.
std::string stereoHeader(std::int64_t frames);

} // namespace WAV

namespace JSNumber {

// Math.round: halves upward, -0.2 gives -0, NaN stays NaN.
double round(double x);
// NaN unchanged, otherwise clamped to -1...1.
double clampUnit(double x);
// A float sample as a 16-bit sample: NaN is 0, clamped, × 32768 below zero else × 32767,
// then Math.round.
std::int16_t int16Sample(float x);
// A 16-bit sample as a float sample (the "float" conversion; float is a C++ keyword).
float toFloat(std::int16_t sample);
// The same value kept in 64 bits, as the mixer's sums use it.
inline double sampleValue(std::int16_t v) { return v < 0 ? v / 32768.0 : v / 32767.0; }

} // namespace JSNumber

} // namespace StudioMedia
