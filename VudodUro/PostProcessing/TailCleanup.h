#pragma once
// The ending of a provider's take repaired: a run-on ending, a stray sound after the last
// word, an isolated burst long after the speech, or audio trailing beyond the last aligned
// character is cut with a short fade; an abrupt ending at speech level is faded. The
// detectors look at the samples in 5 ms frames together with the character alignment.
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Timing/WordTimings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VudodUro {

struct TailCleanupOptions {
    bool enabled = true;
    double paddingSeconds = 0.07;
    double fadeSeconds = 0.025;
    double minTrimSeconds = 0.035;
    double maxTrimSeconds = 0.55;
    double endFadeSeconds = 0.012;
    bool preserveDuration = false;

    TailCleanupOptions() = default;
    TailCleanupOptions(bool enabled, bool preserveDuration) : enabled(enabled), preserveDuration(preserveDuration) {}
    bool operator==(const TailCleanupOptions&) const = default;
};

struct TailCleanupResult {
    std::vector<float> samples;
    bool applied = false;
    std::int64_t trimmedSamples = 0;
    std::optional<std::int64_t> originalSamples;
    std::optional<std::int64_t> silencedSamples;
    std::optional<double> alignmentEndSeconds;
    std::optional<double> cutSeconds;
    std::optional<double> burstStartSeconds;
    std::optional<double> silenceStartSeconds;
    std::optional<double> fadedSeconds;
    std::string reason;

    // The cleanup record stored with a take (fadedSeconds is not part of it). Throws audio
    // errors "Invalid voice-cleanup metadata.", "Invalid voice-cleanup timing." and
    // "Voice-cleanup diagnostic is too large.".
    JSValue metadata() const;
    bool operator==(const TailCleanupResult&) const = default;
};

namespace TailCleanup {

inline constexpr std::int64_t version = 5;
inline constexpr double maxPaddingSeconds = 0.08;
inline constexpr double maxSmearSeconds = 0.02;
// The analysis frame: 5 ms.
inline constexpr std::int64_t step = 240;

// The cleanup, padding a cut take back to its length with silence when asked.
TailCleanupResult clean(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment,
                        const TailCleanupOptions& options);
// The cleanup without that last step. Throws "Tail cleanup needs non-empty 48 kHz mono
// samples." for no samples.
TailCleanupResult cleanTail(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment,
                            const TailCleanupOptions& options);
TailCleanupResult notApplied(std::span<const float> samples, std::string reason);
TailCleanupResult legacyTrim(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment,
                             const TailCleanupOptions& options, double alignEnd);
// The samples before end, the last fade samples going from 1 to 0, the last one 0.
std::vector<float> fadeCopy(std::span<const float> samples, std::int64_t end, std::int64_t fade);
// The samples with their loud ending faded over seconds; none when the ending is not loud.
std::optional<std::vector<float>> fadeAbruptEnding(std::span<const float> samples, double seconds);

// The analysis.
struct Frame {
    bool quiet = false;
    double rms = 0;
    bool operator==(const Frame&) const = default;
};
struct Spoken {
    std::size_t index = 0;
    double start = 0;
    double end = 0;
    bool laterEndExists = false;
};
struct ArtifactCut {
    std::int64_t cutSample = 0;
    double silenceStart = 0;
    double burstStart = 0;
};

std::vector<Frame> frameLevels(std::span<const float> samples);
std::optional<double> lastAlignedEnd(const std::optional<CharacterAlignment>& alignment);
std::optional<Spoken> lastSpoken(const std::optional<CharacterAlignment>& alignment);
std::int64_t soundEnd(std::span<const float> samples);
double endRMS(std::span<const float> samples, double seconds, std::optional<std::int64_t> before = std::nullopt);
std::optional<ArtifactCut> afterLastWordArtifact(std::span<const float> samples,
                                                 const std::optional<CharacterAlignment>& alignment);
std::optional<std::int64_t> runOnEnding(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment);
std::optional<ArtifactCut> isolatedTerminalBurst(std::span<const float> samples,
                                                 const std::optional<CharacterAlignment>& alignment);

// The quietest of the positions from `from` to `to` in steps of 72 samples, each scored by
// the mean square of the 288 samples around it; the first strictly lowest wins; none when
// the range is empty. Both cut searches use it.
std::optional<std::int64_t> quietestPosition(std::span<const float> samples, std::int64_t from, std::int64_t to);

} // namespace TailCleanup

} // namespace VudodUro
