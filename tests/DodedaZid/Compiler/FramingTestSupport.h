#pragma once
// Schedules, camera keys and recorded actions for the framing compiler's tests.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace FramingTests {

// A play shot of a source: take seconds start to end over frames output frames from outputStart.
inline DodedaZid::Shot play(std::string source, double start, double end, std::int64_t outputStart,
                            std::int64_t frames) {
    DodedaZid::Shot shot(DodedaZid::ShotKind::play, frames, "play", "scene", std::move(source));
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.outputStartFrame = outputStart;
    shot.outputEndFrame = outputStart + frames;
    return shot;
}

// A schedule of scene "scene" with the shots, as long as they reach.
inline DodedaZid::ScenePlan planOf(std::vector<DodedaZid::Shot> shots, std::int64_t rate = 30) {
    DodedaZid::ScenePlan plan("scene", "Scene", true, "complete", DodedaZid::JSONObject{}, DodedaZid::FrameRate(rate, 1));
    for (const auto& shot : shots)
        plan.totalFrames = std::max(plan.totalFrames, shot.outputEndFrame.value_or(0));
    plan.shots = std::move(shots);
    return plan;
}

// Ten seconds of the recording "movie", played whole.
inline DodedaZid::ScenePlan tenSeconds(std::int64_t rate = 30) {
    return planOf({play("movie", 0, 10, 0, 10 * rate)}, rate);
}

// A camera key on "movie".
inline DodedaZid::ResolvedFraming::Key key(std::int64_t frame, DodedaZid::FrameRect view,
                                           std::optional<std::int64_t> shot = std::nullopt,
                                           DodedaZid::FramingMove move = DodedaZid::FramingMove::cut,
                                           std::int64_t frames = 0) {
    DodedaZid::ResolvedFraming::Key k;
    k.frame = frame;
    k.sourceId = "movie";
    k.view = view;
    k.move = move;
    k.frames = frames;
    k.shot = shot;
    return k;
}

// A recorded action whose input ends at take second at, within a second-long segment.
inline DodedaZid::TakeFraming::Action actionAt(std::string event, std::string tool, std::string description, double at) {
    DodedaZid::TakeFraming::Action action;
    action.eventId = std::move(event);
    action.tool = std::move(tool);
    action.description = std::move(description);
    action.segmentStart = at - 0.5;
    action.segmentEnd = at + 0.5;
    action.inputEnd = at;
    return action;
}

// A click on a target whose input ends at take second at.
inline DodedaZid::TakeFraming::Action clickAt(std::string event, double at, DodedaZid::FrameRect target) {
    DodedaZid::TakeFraming::Action action = actionAt(event, "click", "Click " + event, at);
    action.target = target;
    return action;
}

// Framing facts of a recording with its actions.
inline DodedaZid::TakeFraming factsOf(std::vector<DodedaZid::TakeFraming::Action> actions, std::int64_t width = 2880,
                                      std::int64_t height = 1800, std::optional<double> density = 2) {
    DodedaZid::TakeFraming facts;
    facts.width = width;
    facts.height = height;
    facts.pixelsPerPoint = density;
    facts.actions = std::move(actions);
    return facts;
}

// Take "take-1" of the recording "movie", 2880 × 1800 at 2 pixels per point, with its actions.
inline DodedaZid::FramingCompiler::ShownTake shownTake(std::vector<DodedaZid::TakeFraming::Action> actions = {},
                                                       std::vector<DodedaZid::CaptureEvent> events = {}) {
    DodedaZid::FramingCompiler::ShownTake take;
    take.take.id = "take-1";
    take.take.events = std::move(events);
    take.sourceId = "movie";
    take.width = 2880;
    take.height = 1800;
    take.facts = factsOf(std::move(actions));
    return take;
}

// A take that shows the actions: an event at each action's input end, and the pointer
// resting on each target half a second before.
inline DodedaZid::FramingCompiler::ShownTake shownActions(const std::vector<DodedaZid::TakeFraming::Action>& actions) {
    std::vector<DodedaZid::CaptureEvent> events;
    for (const auto& a : actions)
        events.emplace_back(a.eventId, a.inputEnd.value_or(a.segmentStart), "action", a.description, false);
    auto shown = shownTake(actions, events);
    for (const auto& a : actions)
        if (a.target)
            shown.facts->cursor.push_back({a.inputEnd.value_or(a.segmentStart) - 0.5, a.target->midX(), a.target->midY()});
    std::sort(shown.facts->cursor.begin(), shown.facts->cursor.end(),
              [](const auto& l, const auto& r) { return l.seconds < r.seconds; });
    return shown;
}

} // namespace FramingTests
