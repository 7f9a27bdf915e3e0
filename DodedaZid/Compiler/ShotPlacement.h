#pragma once
// Shot placement: a scene's framing shots turned into camera keys on the scene's output
// frame clock, with the keys the compiler adds itself (the opening view, the canvas when a
// take comes on screen, the view entered from the previous scene, the move out to the whole
// recording), the lengths of the moves, the adjustments that keep clicked controls and
// on-screen messages in view, and the sources and pointer settings drawing needs. Every
// change to what the framing asked for is reported as a finding; placement never fails.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/SceneAnnotation.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid {
struct ScenePlan;
}

namespace DodedaZid::FramingCompiler {

// The other takes a scene may show, by take id.
using ShownTakes = std::map<std::string, ShownTake>;

struct Placement {
    ResolvedFraming framing;
    // In the order they were raised.
    std::vector<Finding> notes;
    // Every shown take once: the selected take first, then the others by ascending take id.
    std::vector<ShownTake> shown;
};

// Places the framing's shots (less those in leaveOut, which are dropped without a finding)
// on the plan. brandCanvas is the brand's canvas object, with its pointer settings under
// "cursor"; marks are the scene's annotations, kept in view by the adjustments.
Placement place(const Framing& framing, const ScenePlan& plan, const ShownTake& selected, const ShownTakes& others,
                ResolvedFraming::VideoSize video, const std::optional<JSONObject>& brandCanvas,
                const std::set<std::int64_t>& leaveOut, const Join& join, const std::vector<SceneAnnotation>& marks);

// The pointer settings object of a scene: the framing's choices, else the brand's "cursor"
// object's, else the defaults.
JSONObject pointerSettings(const Framing& framing, const std::optional<JSONObject>& brandCanvas);

} // namespace DodedaZid::FramingCompiler
