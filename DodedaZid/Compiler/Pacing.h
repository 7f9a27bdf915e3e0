#pragma once
// The pacing rules of the compiler: the analysis spans of a take as one list, and the
// silent-time reduction that shortens picture no voice, overlay or app sound covers.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/Plan.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace DodedaZid {
class QualityContract;
class SceneEdit;
} // namespace DodedaZid

namespace DodedaZid::Pacing {

// A window on the scene's 48 kHz output clock whose picture the reduction leaves alone.
struct Covered {
    std::int64_t audioStartSample = 0;
    std::int64_t audioSamples = 0;
    bool operator==(const Covered&) const = default;
};

struct ReductionResult {
    // The new editor shots, in output order (their frame fields are the caller's to lay).
    std::vector<Shot> editor;
    // The new first sample of each covered window, in the order given.
    std::vector<std::int64_t> starts;
    // What was done; never applied (adopting it is the caller's choice).
    Reduction summary;
};

// Shortens the uncovered picture of a scene: a still stretch (held frames, static or
// reading picture) keeps the contract's keep length and is cut after it; a waiting
// stretch longer than the contract's longest wait is sped up, at most to its maximum
// speed, easing in and out. Covered windows, widened by the edit's speech lead before and
// speech gap after, are never touched. Throws StudioError naming a limit that is not a
// usable number (or a maximum speed that is not above 0) before looking at any frame, and
// "Internal pacing error: a reduced passage overlaps narration." when a reduced passage
// would reach into a covered window.
ReductionResult reduceUncovered(const std::vector<Shot>& editorShots, const std::vector<Covered>& covered,
                                const FrameRate& rate, const SceneEdit& edit, const QualityContract& quality,
                                const std::vector<AnalysisSpan>& spans, bool silent);

// The static, wait and reading stretches of a picture analysis as one list: each kind's
// finite pairs at least minSeconds long (less a nanosecond, at least a nanosecond) are
// merged; reading then takes precedence over wait and wait over static where they
// overlap; the pieces left at least that long are sorted by start (ties reading, wait,
// static). Never throws.
std::vector<AnalysisSpan> normalizeSpans(const std::vector<std::pair<double, double>>& still,
                                         const std::vector<std::pair<double, double>>& wait,
                                         const std::vector<std::pair<double, double>>& reading, double minSeconds);

} // namespace DodedaZid::Pacing
