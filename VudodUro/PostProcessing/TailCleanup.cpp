#include "VudodUro/PostProcessing/TailCleanup.h"

#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <cmath>

namespace VudodUro {

namespace TailCleanup {

namespace {

constexpr double rate = 48000.0;

// Seconds as a sample count, an exact half going up; out-of-range options give the
// nearest count a take can have.
std::int64_t samplesOf(double seconds) {
    const double value = seconds * rate;
    if (std::isnan(value))
        return 0;
    if (std::abs(value) >= 0x1p53)
        return value > 0 ? (std::int64_t{1} << 53) : -(std::int64_t{1} << 53);
    return JSMath::roundInt(value);
}

// A result whose samples were cut to `kept`.
TailCleanupResult cutResult(std::span<const float> samples, std::vector<float> kept, double alignEnd, std::string reason) {
    TailCleanupResult result;
    const auto count = static_cast<std::int64_t>(samples.size());
    const auto length = static_cast<std::int64_t>(kept.size());
    result.samples = std::move(kept);
    result.applied = true;
    result.trimmedSamples = count - length;
    result.originalSamples = count;
    result.alignmentEndSeconds = alignEnd;
    result.cutSeconds = static_cast<double>(length) / rate;
    result.reason = std::move(reason);
    return result;
}

} // namespace

TailCleanupResult notApplied(std::span<const float> samples, std::string reason) {
    TailCleanupResult result;
    result.samples.assign(samples.begin(), samples.end());
    result.reason = std::move(reason);
    return result;
}

std::vector<float> fadeCopy(std::span<const float> samples, std::int64_t end, std::int64_t fade) {
    const std::int64_t keep = std::clamp<std::int64_t>(end, 0, static_cast<std::int64_t>(samples.size()));
    std::vector<float> kept(samples.begin(), samples.begin() + keep);
    const std::int64_t n = std::min(fade, keep);
    if (n > 0) {
        const double span = static_cast<double>(std::max<std::int64_t>(n - 1, 1));
        for (std::int64_t i = 0; i < n; ++i) {
            float& sample = kept[static_cast<std::size_t>(keep - n + i)];
            sample = static_cast<float>(sample * (static_cast<double>(n - 1 - i) / span));
        }
    }
    if (!kept.empty())
        kept.back() = 0.0f;
    return kept;
}

std::optional<std::vector<float>> fadeAbruptEnding(std::span<const float> samples, double seconds) {
    const std::int64_t e = soundEnd(samples);
    if (e <= 0 || endRMS(samples, 0.01, e) < 0.01)
        return std::nullopt;
    std::vector<float> out(samples.begin(), samples.end());
    std::int64_t a = samplesOf(seconds);
    if (a > 0) {
        a = std::min(a, e);
        const double span = static_cast<double>(std::max<std::int64_t>(a - 1, 1));
        for (std::int64_t i = 0; i < a; ++i) {
            float& sample = out[static_cast<std::size_t>(e - a + i)];
            sample = static_cast<float>(sample * (static_cast<double>(a - 1 - i) / span));
        }
    }
    out[static_cast<std::size_t>(e - 1)] = 0.0f;
    return out;
}

TailCleanupResult legacyTrim(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment,
                             const TailCleanupOptions& options, double alignEnd) {
    if (const auto burst = isolatedTerminalBurst(samples, alignment)) {
        auto result = cutResult(samples, fadeCopy(samples, burst->cutSample, samplesOf(options.fadeSeconds)), alignEnd,
                                "removed isolated terminal burst after a long quiet gap; preserved preceding speech and pause");
        result.burstStartSeconds = burst->burstStart;
        result.silenceStartSeconds = burst->silenceStart;
        return result;
    }
    const auto count = static_cast<std::int64_t>(samples.size());
    // ceil(alignEnd × 48,000) within 1 ... count (a NaN end counts as 1).
    const double exactEnd = std::ceil(alignEnd * rate);
    const std::int64_t alignedEnd = exactEnd >= static_cast<double>(count) ? count
                                    : exactEnd >= 1                       ? static_cast<std::int64_t>(exactEnd)
                                                                          : 1;
    const std::int64_t target = std::min(alignedEnd + samplesOf(options.paddingSeconds), count);
    const std::int64_t excess = count - target;
    const auto untouched = [&](const char* reason) {
        auto result = notApplied(samples, reason);
        result.alignmentEndSeconds = alignEnd;
        return result;
    };
    if (excess < samplesOf(options.minTrimSeconds))
        return untouched("tail is within normal ending allowance");
    if (excess > samplesOf(options.maxTrimSeconds))
        return untouched("ambiguous tail exceeds cleanup limit");
    const std::int64_t cut = quietestPosition(samples, std::max(alignedEnd, target - 960), std::min(target + 960, count - 1)).value_or(target);
    return cutResult(samples, fadeCopy(samples, cut, samplesOf(options.fadeSeconds)), alignEnd,
                     "trimmed audio beyond the final aligned character with a short fade");
}

TailCleanupResult cleanTail(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment,
                            const TailCleanupOptions& options) {
    if (samples.empty())
        throw VudodUroError::audio("Tail cleanup needs non-empty 48 kHz mono samples.");
    if (!options.enabled)
        return notApplied(samples, "disabled");
    const auto alignEnd = lastAlignedEnd(alignment);
    if (!alignEnd)
        return notApplied(samples, "missing alignment");
    if (const auto artifact = afterLastWordArtifact(samples, alignment)) {
        auto result = cutResult(samples, fadeCopy(samples, artifact->cutSample, samplesOf(options.fadeSeconds)), *alignEnd,
                                "removed isolated terminal burst or extra sound after a pause that follows the last "
                                "spoken word; preserved the pause");
        result.burstStartSeconds = artifact->burstStart;
        result.silenceStartSeconds = artifact->silenceStart;
        return result;
    }
    if (const auto cut = runOnEnding(samples, alignment))
        return cutResult(samples, fadeCopy(samples, *cut, 1920), *alignEnd,
                         "trimmed a run-on ending back to the last spoken word with a fade");
    auto legacy = legacyTrim(samples, alignment, options, *alignEnd);
    if (legacy.applied)
        return legacy;
    if (auto faded = fadeAbruptEnding(samples, options.endFadeSeconds)) {
        TailCleanupResult result;
        result.samples = std::move(*faded);
        result.applied = true;
        result.originalSamples = static_cast<std::int64_t>(samples.size());
        result.alignmentEndSeconds = *alignEnd;
        result.fadedSeconds = options.endFadeSeconds;
        result.reason = legacy.reason +
                        "; faded an abrupt ending (the audio stops at speech level; regenerate if the last word sounds cut off)";
        return result;
    }
    return legacy;
}

TailCleanupResult clean(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment,
                        const TailCleanupOptions& options) {
    auto result = cleanTail(samples, alignment, options);
    if (result.applied && options.preserveDuration) {
        result.samples.resize(samples.size(), 0.0f);
        result.silencedSamples = result.trimmedSamples;
        result.trimmedSamples = 0;
    }
    return result;
}

} // namespace TailCleanup

JSValue TailCleanupResult::metadata() const {
    if (trimmedSamples < 0)
        throw VudodUroError::audio("Invalid voice-cleanup metadata.");
    JSObject object;
    object.set("applied", JSValue(applied));
    object.set("trimmedSamples", JSValue(trimmedSamples));
    const auto invalid = [] { return VudodUroError::audio("Invalid voice-cleanup timing."); };
    for (const auto& [key, count] : {std::pair{"originalSamples", originalSamples}, std::pair{"silencedSamples", silencedSamples}}) {
        if (!count)
            continue;
        if (*count < 0 || *count > 9'007'199'254'740'991)
            throw invalid();
        object.set(key, JSValue(*count));
    }
    for (const auto& [key, seconds] : {std::pair{"alignmentEndSeconds", alignmentEndSeconds}, std::pair{"cutSeconds", cutSeconds},
                                       std::pair{"burstStartSeconds", burstStartSeconds},
                                       std::pair{"silenceStartSeconds", silenceStartSeconds}}) {
        if (!seconds)
            continue;
        if (!std::isfinite(*seconds) || *seconds < 0)
            throw invalid();
        object.set(key, JSValue(*seconds));
    }
    if (JSText::length(reason) > 2000)
        throw VudodUroError::audio("Voice-cleanup diagnostic is too large.");
    object.set("reason", JSValue(reason));
    return object;
}

} // namespace VudodUro
