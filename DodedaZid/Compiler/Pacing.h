#pragma once
// The pacing rules of the compiler: the analysis spans of a take as one list, and the
// silent-time reduction that shortens picture no voice, overlay or app sound covers.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/PlanAssembly.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DodedaZid {
class QualityContract;
class SceneEdit;
struct Tutorial;
struct TutorialPlan;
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

// --- Silence in a schedule ---

// A run of consecutive silent, unchanging output frames.
struct SilenceRun {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string sceneId;
    std::vector<std::string> scenes;
    bool operator==(const SilenceRun&) const = default;
};

struct SilenceStats {
    std::int64_t totalFrames = 0;
    std::vector<SilenceRun> runs;
    std::int64_t silentStatic = 0;
    std::int64_t silentMoving = 0;
    std::int64_t staticFrames = 0;
    bool operator==(const SilenceStats&) const = default;
};

using FrameRange = std::pair<std::int64_t, std::int64_t>;

// Classifies every output frame as voiced (under a beat or a sound window) or silent and
// as static (a held frame, or a played frame inside a static span of its scene, unless an
// overlay or transition animates it) or moving. A schedule of more frames than the
// four-hour assembly limit is refused with StudioError.
SilenceStats silenceStats(const std::vector<Shot>& shots, const std::vector<Beat>& beats, const FrameRate& rate,
                          const std::map<std::string, std::vector<AnalysisSpan>>& spans,
                          const std::set<std::string>& exempt, const std::vector<FrameRange>& animated,
                          const std::vector<FrameRange>& sounds);
// The frames an overlay or a transition animates.
std::vector<FrameRange> animatedFrames(const std::vector<ResolvedOverlay>& overlays,
                                       const std::vector<ResolvedTransition>& transitions,
                                       const std::optional<ResolvedTransition>& sceneTransition);
// The spans of a current analysis that make a frame static (no waits, none shorter than a frame).
std::optional<std::vector<AnalysisSpan>> staticSpans(const std::optional<PictureAnalysis>& analysis,
                                                     const FrameRate& rate);
// The pacing report of an assembled tutorial: dead air beyond the contract and a late first voice.
AssemblyPacing assemblyPacing(const Tutorial& tutorial, const TutorialPlan& plan, const PacingInputs& inputs);
// The silence measures of one scene schedule; none without shots.
std::optional<JSONObject> silenceSummary(const ScenePlan& plan, const std::optional<PictureAnalysis>& analysis,
                                         bool exempt);

} // namespace DodedaZid::Pacing
