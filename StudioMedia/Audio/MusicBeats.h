#pragma once
// The beat grid of a piece of music: its tempo, the time of its first beat and a confidence,
// or no grid when the music has no clear pulse. A spectral-flux onset envelope, a tempo
// search by autocorrelation that prefers about 120 beats per minute, an octave check, a
// period refined over many beats, a phase-and-period grid search, and a fine alignment of
// the grid to the attacks in the waveform.
#include "StudioMedia/Audio/WAV.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace StudioMedia {

struct BeatGrid {
    double bpm = 0;
    // In [0, one beat period).
    double firstBeatSeconds = 0;
    // 0.15 to 1.
    double confidence = 0;
    bool operator==(const BeatGrid&) const = default;
};

namespace MusicBeats {

inline constexpr double minimumSeconds = 6;

std::optional<BeatGrid> analyze(const PCMAudio& pcm);
// Interleaved samples.
std::optional<BeatGrid> analyze(const std::vector<float>& samples, int channels, double sampleRate);
// Reads and decodes a music file (48 kHz 16-bit WAV) and analyses it.
std::optional<BeatGrid> analyze(const std::filesystem::path& file);

} // namespace MusicBeats

} // namespace StudioMedia
