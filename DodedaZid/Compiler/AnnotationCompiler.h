#pragma once
// The moments of a scene's annotations on its output frame clock: a narration line or one
// of its words, a take event, the moment a recorded action lands, or seconds into the scene.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Model/SceneAnnotation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {
struct ScenePlan;
class Scene;
}

namespace DodedaZid::AnnotationCompiler {

// Receives why a moment cannot be placed (or was placed another way): a finding kind, a
// sentence and an optional value.
using FindingSink = std::function<void(FramingCompiler::Finding::Kind, const std::string&, std::optional<double>)>;

// The output frame of a moment, from 0 to the scene's last frame (the scene-start event from
// 0 up); none, after telling find why, when it cannot be placed. what names the moment in
// the sentences ("its moment", "its until"). find may be empty.
std::optional<std::int64_t> moment(const AnnotationMoment& moment, const ScenePlan& plan,
                                   const FramingCompiler::ShownTake& take, double fps, std::string_view what,
                                   const FindingSink& find);

// Both moments hang on the same anchor; offsets are not compared.
bool sameAnchor(const AnnotationMoment& a, const AnnotationMoment& b);

// Seconds an annotation stays after it lands when nothing ends it sooner; the least time on
// screen after landing; how long it may outlive its control; the shortest time a control
// must be on screen to be annotated.
inline constexpr double defaultSeconds = 3;
inline constexpr double shortestSeconds = 1;
inline constexpr double outlivesSeconds = 0.25;
inline constexpr double briefestControlSeconds = 1.1;

// Seconds an annotation of a kind takes to come in, and any annotation to go, under a motion
// word ("none", "fade"; any other word draws).
double entrance(SceneAnnotation::Kind kind, std::string_view motion);
double exit(std::string_view motion);

// Output frames [start, end) during which the camera rests on one recording with one view.
struct StillHold {
    std::int64_t start = 0;
    std::int64_t end = 0;
    FrameRect view;
    bool operator==(const StillHold&) const = default;
};
// The still stretch of a source that holds max(around, ready) or comes after it; the canvas
// view for the whole scene when the framing has no keys.
std::optional<StillHold> stillHold(std::int64_t around, std::int64_t ready, const ResolvedFraming& framing,
                                   const std::string& sourceId);

struct Timing {
    // In document order; annotations not drawn have no entry.
    std::vector<ResolvedFraming::Annotation> annotations;
    std::vector<FramingCompiler::Finding> findings;
};
// The scene's annotations timed on its output clock against its resolved camera: each lands
// while the camera rests on its recording and once what it points at is there, and goes before
// the camera moves on. Every annotation left out or drawn otherwise than declared is reported.
Timing resolve(const Scene& scene, const ScenePlan& plan, const ResolvedFraming& framing,
               const std::vector<FramingCompiler::ShownTake>& shown, std::string_view motion);

} // namespace DodedaZid::AnnotationCompiler
