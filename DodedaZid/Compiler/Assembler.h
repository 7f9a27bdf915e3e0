#pragma once
// The tutorial assembly: the scene schedules laid end to end on one output clock, with
// beat-fit holds, the held ending, scene joins, app sound and pacing; and the lookups
// between the output clock of a compiled schedule and the recorded source.
#include "DodedaZid/Compiler/AppSoundPlan.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/TutorialPlan.h"

#include <map>
#include <optional>
#include <string>

namespace DodedaZid {
struct Tutorial;
}

namespace DodedaZid::BeatFit {
// The reason of a hold that moves the next scene onto a music beat.
inline constexpr const char* reason = "beat-fit";
// The longest such hold; a shorter beat period lowers it.
inline constexpr double longestSeconds = 0.75;
} // namespace DodedaZid::BeatFit

namespace DodedaZid::Assembler {

// The tutorial schedule of the scenes in the tutorial's order. Throws StudioError for a
// scene that is missing or has no picture, no included scene, a scene at another frame
// rate, and a tutorial over four hours or 10,000 shots.
TutorialPlan assemble(const Tutorial& tutorial, const std::map<std::string, ScenePlanEntry>& plans,
                      const PacingInputs& pacing, const std::map<std::string, AppSoundPlan::Source>& appSound);

// The picture shown at an output time: the first shot that ends after it, else the last
// shot; a time that is not a number counts as 0 and the time is held within the length.
// Throws StudioError "No output picture is available." for a schedule without shots.
OutputPoint outputAt(const OutputTimeline& timeline, double seconds);

// The output second at which a scene schedule shows a source second: in a play shot of the
// source, or where a piece the silent-time reduction trimmed away would have been.
std::optional<double> outputSecondsForSource(const ScenePlan& plan, double seconds,
                                             const std::optional<std::string>& sourceId);

} // namespace DodedaZid::Assembler
