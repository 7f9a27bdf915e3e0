#pragma once
// Near-silence before the first word and after the last cut down to short margins, with
// faded edges, and everything timed against the take moved by the same amount.
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Timing/WordTimings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace VudodUro {

namespace VoicedRange {

inline constexpr std::int64_t frameSamples = 480;
inline constexpr double quietRMS = 0.0031623;
inline constexpr double quietPeak = 0.01;
inline constexpr std::int64_t minimumRunFrames = 3;
inline constexpr std::int64_t joinFrames = 10;
inline constexpr std::int64_t leadMarginSamples = 2400;
inline constexpr std::int64_t tailMarginSamples = 4800;

// Whether a stretch of samples is below both the peak and the RMS level of voice (an
// empty stretch is).
bool isQuiet(std::span<const float> samples);

// (start, end), end exclusive: the voiced part widened by the margins; the whole take when
// no run of voice is long enough to count.
std::pair<std::int64_t, std::int64_t> measure(std::span<const float> samples, std::int64_t before, std::int64_t after);

} // namespace VoicedRange

namespace SilenceTrim {

inline constexpr std::int64_t version = 1;
inline constexpr std::int64_t fadeSamples = 240;

struct Result {
    std::vector<float> samples;
    std::int64_t leadTrimmedSamples = 0;
    std::int64_t tailTrimmedSamples = 0;

    bool trimmed() const { return leadTrimmedSamples > 0 || tailTrimmedSamples > 0; }
    double leadSeconds() const { return static_cast<double>(leadTrimmedSamples) / 48000.0; }
    double durationSeconds() const { return static_cast<double>(samples.size()) / 48000.0; }

    // A moment of the untrimmed take in the trimmed one, to whole microseconds.
    double time(double seconds) const;
    std::vector<WordTiming> words(const std::vector<WordTiming>& words) const;
    // The "start" and "end" of each object of an array moved.
    std::optional<JSValue> words(const std::optional<JSValue>& json) const;
    // The character start and end times of an alignment object moved.
    std::optional<JSValue> alignment(const std::optional<JSValue>& json) const;
    // The object (or a new one) with "leadTrimmedSamples" and "tailTrimmedSamples".
    JSValue recorded(const std::optional<JSValue>& json) const;

    bool operator==(const Result&) const = default;
};

Result trim(std::span<const float> samples);

} // namespace SilenceTrim

} // namespace VudodUro
