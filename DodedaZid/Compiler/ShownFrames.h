#pragma once
// Between a take's own time and a scene's output frames: the frame at which a take moment
// is shown, the runs of frames that show one source, the take time a framing shot names,
// and the per-take timelines a resolved framing carries for drawing.
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/Take.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {
struct ScenePlan;
}

namespace DodedaZid::FramingCompiler {

// Output frames [start, end) that show one source without a break.
struct Run {
    std::string sourceId;
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const Run&) const = default;
};

// The output frame at which the scene shows a take moment of a source; when the moment is
// cut away, the start of the play shot that resumes soonest after it; none when nothing
// of the source plays then or later. A moment held by a freeze of an earlier picture
// moves to the end of the freeze.
std::optional<std::int64_t> shownFrame(const ScenePlan& plan, double takeSeconds, const std::string& sourceId);
// The runs of the schedule, in schedule order; shots without output frames are skipped.
std::vector<Run> runs(const ScenePlan& plan);
// The take time of a framing shot's moment, without its offset; none for "start". Throws
// StudioError "event <event> is not in take <take id>" when the take lacks the event.
std::optional<double> time(const FramingAt& at, const Take& take);
// "shot@<event>" or "shot@<take>/<event>" for a framing shot index; none out of range.
std::optional<std::string> shotSubject(std::int64_t index, const Framing& framing);
// The caret runs, typing spans and pointing spans of a take's actions.
std::vector<ResolvedFraming::CaretRun> caretRuns(const std::optional<TakeFraming>& facts);
std::vector<ResolvedFraming::Span> typingSpans(const std::optional<TakeFraming>& facts);
std::vector<ResolvedFraming::Span> pointingSpans(const std::optional<TakeFraming>& facts);

} // namespace DodedaZid::FramingCompiler
