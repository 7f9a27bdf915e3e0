#pragma once
// Whether a scene's graphic overlays (titles, labels, lower thirds) hide the control a
// recorded action works on, while it lands or while its place may be on screen, and whether
// two overlays are on screen together; with the measures these checks use.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Take.h"

#include <functional>
#include <optional>
#include <vector>

namespace DodedaZid {
struct ScenePlan;
}

namespace DodedaZid::FramingCompiler {

// The height in output pixels of text of a size in points of a source seen through a view.
double textPixels(const FrameRect& view, const ResolvedFraming::Source& source, ResolvedFraming::VideoSize video,
                  double points);

// The share of an area that a box covers: 0 without an area, for an empty area, or when the
// two only touch.
double covered(const std::optional<FrameRect>& area, const FrameRect& box);

// Where an overlay graphic is drawn on the 2880 × 1620 design canvas; none when it cannot be
// placed. Called while a check runs and not kept.
using OverlayBox = std::function<std::optional<FrameRect>(const JSONObject& graphic)>;

// The overlays on screen together for more than 0.2 s, each later one against the earlier one
// it shares the most frames with.
std::vector<Finding> togetherFindings(const ScenePlan& plan);
// The together findings, then at most one "overlayCovers" finding per overlay, in the plan's
// order of overlays.
std::vector<Finding> overlayFindings(const ScenePlan& plan, const std::vector<ShownTake>& shown,
                                     ResolvedFraming::VideoSize video, const OverlayBox& box);

// A take of a scene with its source facts and framing facts.
struct SceneTake {
    Take take;
    SourceMedia source;
    std::optional<TakeFraming> facts;
};
// Adds the overlay findings of a complete scene schedule to its warnings and to its resolved
// framing's findings and warnings.
void checkOverlays(ScenePlan& plan, const std::vector<SceneTake>& takes, ResolvedFraming::VideoSize video,
                   const OverlayBox& box);

} // namespace DodedaZid::FramingCompiler
