#pragma once
// Whatever a speech provider returns or a person hands in, made canonical: mono 32-bit
// float samples at 48 kHz, at most ten minutes of them. Files go through FFmpeg
// (libavformat and libavcodec); rates are converted with libswresample's SoX engine at its
// highest precision.
#include "VudodUro/Audio/EncodedAudio.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct AVFrame;

namespace VudodUro::AudioDecoder {

// The largest accepted byteCount (80 MiB).
inline constexpr std::int64_t maxEncodedBytes = 83'886'080;
// Throws the refusal of audio larger than maxEncodedBytes, for a provider still receiving it.
void requireAcceptedSize(std::int64_t byteCount);
// The longest accepted take: 28,800,000 samples at 48 kHz.
inline constexpr std::int64_t maxSeconds = 600;

// Throws audio errors "One voice file may be at most 80 MiB." (before any decoding) and
// "Voice must decode to at most ten minutes of 48 kHz audio." (an empty or longer result).
std::vector<float> decodeToCanonical(const EncodedAudio& audio);
// A whole file through a temporary file named after the extension (letters and numbers
// kept, "audio" when none are), removed afterwards. Returns the mono samples and their
// rate. Throws "The provider audio is empty." or "Could not decode the provider audio
// (<extension as given>): <reason>".
std::pair<std::vector<float>, double> decodeFile(std::span<const std::uint8_t> bytes, const std::string& fileExtension);
// The frame's channels averaged into one, sample by sample in channel order; integer
// samples by the shared conventions (16-bit v / 32768 or v / 32767, 32-bit v / 2^31).
std::vector<float> monoSamples(const AVFrame& frame);
// Interleaved samples averaged over channels; fewer than 2 channels give them unchanged.
std::vector<float> mixDown(std::span<const float> samples, std::int64_t channels);
// Mono samples from one rate to another, exactly round(to × count / from) long. Equal
// rates or no samples give the input back. Throws "Could not set up audio sample-rate
// conversion." for rates that are not positive whole numbers within 32 bits.
std::vector<float> resample(std::span<const float> samples, double from, double to);

} // namespace VudodUro::AudioDecoder
