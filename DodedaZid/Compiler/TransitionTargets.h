#pragma once
// Where a targeted transition opens in the last picture of the scene it leaves: the
// pointer, an action's control, a rectangle or a point, written into the transition as
// fractions of the output frame.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Model/Transition.h"

#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::TransitionTargets {

// What the outgoing scene shows last: the recording, its second and the camera's view.
struct LastPicture {
    std::string sourceId;
    double seconds = 0;
    FrameRect view;
    bool operator==(const LastPicture&) const = default;
};

std::optional<LastPicture> lastPicture(const ScenePlan& plan, const std::vector<FramingCompiler::ShownTake>& shown,
                                       ResolvedFraming::VideoSize video);

// Sets the transition's origin (circle, rings) or area (the other targeted kinds) from the
// target, or from the pointer or the last shown action without one; leaves it as it was
// when no target can be found in the last picture.
void place(ResolvedTransition& transition, const std::optional<TransitionTarget>& target, const ScenePlan& from,
           const std::vector<FramingCompiler::ShownTake>& shown, ResolvedFraming::VideoSize video);

} // namespace DodedaZid::TransitionTargets
