#pragma once
// A scene's framing resolved into its camera: placement, the findings, the zooms the person
// can switch off, the person's and the agent's switches applied, and the agent's camera
// edits laid over the automatic camera.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Compiler/ShotPlacement.h"
#include "DodedaZid/Model/CameraEdits.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/FramingPicture.h"
#include "DodedaZid/Model/SceneAnnotation.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid {
struct ScenePlan;
}

namespace DodedaZid::FramingCompiler {

struct Resolution {
    ResolvedFraming framing;
    // Always the framing's warnings: the message of each of its findings.
    std::vector<std::string> warnings;
};

// Places the framing, judges it, lists its zooms, leaves out the zooms the person switched off
// and the automatic moves the agent turned off (never the agent's own shots, agentShots), and
// places again when anything was left out. Never fails.
Resolution resolve(const Framing& framing, const ScenePlan& plan, const ShownTake& selected, const ShownTakes& others,
                   ResolvedFraming::VideoSize video, const std::optional<JSONObject>& brandCanvas,
                   const std::vector<FramingPicture::ZoomOff>& zoomsOff, const Join& join,
                   const std::vector<SceneAnnotation>& marks, const std::vector<CameraEdits::Off>& agentOff,
                   const std::set<std::int64_t>& agentShots);

struct FindingsResolution {
    ResolvedFraming framing;
    // The findings of the judging pass alone, without placement's own.
    std::vector<Finding> findings;
};
// Placement with the given shots left out, and the findings.
FindingsResolution resolveFindings(const Framing& framing, const ScenePlan& plan, const ShownTake& selected,
                                   const ShownTakes& others, ResolvedFraming::VideoSize video,
                                   const std::optional<JSONObject>& brandCanvas, const std::set<std::int64_t>& leaveOut,
                                   const Join& join, const std::vector<SceneAnnotation>& marks);

struct Layered {
    Framing framing;
    // Per merged shot: its index in the automatic framing, or −(n + 1) for the agent's n-th.
    std::vector<std::int64_t> origins;
};
// The agent's shots merged into the automatic framing in time order; an agent shot at the
// same moment as an automatic one takes its place.
Layered layered(const Framing& automatic, const CameraEdits& edits, const ScenePlan& plan, const ShownTake& selected,
                const ShownTakes& others);

// The zooms of a placed framing, in key order: each stretch of keys narrower than the whole
// recording, labelled with the action it serves.
std::vector<ResolvedFraming::Zoom> zooms(const ResolvedFraming& placed, const Framing& framing,
                                         const std::vector<ShownTake>& shown);
// The framing shots of a zoom, with the one that zooms back out when it returns to the view
// held before the zoom.
std::set<std::int64_t> zoomShots(const ResolvedFraming::Zoom& zoom, const ResolvedFraming& placed);
// The framing shots of the keys inside a zoom, never the closing one.
std::set<std::int64_t> zoomInside(const ResolvedFraming::Zoom& zoom, const ResolvedFraming& placed);

} // namespace DodedaZid::FramingCompiler
