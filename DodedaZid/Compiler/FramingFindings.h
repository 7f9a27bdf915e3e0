#pragma once
// What the framing compiler tells the agent about a placed camera: views that stand too
// briefly, a restless camera, and, for every recorded action, whether the framing still
// moves as it lands, whether its control, its changes, the pointer, the caret and its
// declared result are in view, and whether its text can be read on the video.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Model/Framing.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid {
struct ScenePlan;
}

namespace DodedaZid::FramingCompiler {

// The findings of one recorded action (none to three). moving holds the framing shots
// already reported as still moving; it is shared by every action of a scene and extended.
std::vector<Finding> actionFindings(const TakeFraming::Action& action, const TakeFraming& facts, const ShownTake& take,
                                    const ScenePlan& plan, const ResolvedFraming& framing, double fps,
                                    const std::vector<FramingRegion>& regions, const Framing& authored,
                                    std::set<std::int64_t>& moving);
// The text caret of a typing action leaves the view.
std::optional<Finding> caretLeaves(const TakeFraming::Action& action, const ShownTake& take, const ScenePlan& plan,
                                   const ResolvedFraming& framing, double fps);
// The declared result region of the action is not all in view once it has settled.
std::optional<Finding> resultOutside(const TakeFraming::Action& action, const TakeFraming& facts, const ShownTake& take,
                                     const ScenePlan& plan, const ResolvedFraming& framing, double fps,
                                     const std::vector<FramingRegion>& regions);
// On its way to the action the pointer leaves the view and comes back.
std::optional<Finding> approachLeaves(const TakeFraming::Action& action, const TakeFraming& facts, const ShownTake& take,
                                      const ScenePlan& plan, const ResolvedFraming& framing, double fps);

// An action whose text is too small on the video: its text height in output pixels, the
// height at one recording pixel per output pixel, and the shot that shows it ("shot 3" or
// "the opening canvas").
struct UnreadableAction {
    TakeFraming::Action action;
    double text = 0;
    double sharpest = 0;
    std::string shot;
};
// One "smallText" finding per entry whose text size was measured.
std::vector<Finding> smallTextPerAction(const std::vector<UnreadableAction>& entries, double readable);
// "the clicked control's 11.5-point text", or "the app's 13-point text" when unmeasured.
std::string textName(const TakeFraming::Action& action);
// "the clicked control", "the focused control" or "the target".
std::string textOwner(const TakeFraming::Action& action);

// The findings pass of a placed scene: short shots, a restless camera, every action's
// findings, the per-action small text and the small-text summary, in that order.
std::vector<Finding> findings(const ResolvedFraming& framing, const ScenePlan& plan, const std::vector<ShownTake>& shown,
                              double fps, const std::vector<FramingShot>& shots,
                              const std::vector<FramingRegion>& regions, const FramingPace& pace);

// The action with the smallest text that the scene shows of a take, with its size in points;
// none without facts or when no shown action measured its text.
struct SmallestText {
    TakeFraming::Action action;
    double points = 0;
};
std::optional<SmallestText> smallestText(const ScenePlan& plan, const std::optional<TakeFraming>& facts,
                                         const std::string& sourceId);

// Where an action's result shows: the work changes that are not its own changes nor thin
// strips; none for keyboard actions.
std::optional<FrameRect> resultArea(const TakeFraming::Action& action, const TakeFraming& facts);

} // namespace DodedaZid::FramingCompiler
