#include "DodedaZid/Compiler/CameraPlanner.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace DodedaZid;
using namespace DodedaZid::CameraPlanner;
using FramingTests::actionAt;
using FramingTests::planOf;
using FramingTests::play;

namespace {

TakeFraming::Action click(std::string event, double at, FrameRect target) {
    TakeFraming::Action action = actionAt(event, "click", "Click " + event, at);
    action.target = target;
    return action;
}

// A 30-second scene of take "take-1" with clicks in three corners of a 2880 × 1800 recording.
SceneInput tourScene(std::string id = "tour") {
    std::vector<TakeFraming::Action> actions = {
        click("a1", 4, {300, 200, 120, 40}),
        click("a2", 9, {2500, 1500, 160, 44}),
        click("a3", 16, {2400, 300, 100, 40}),
        click("a4", 24, {400, 1500, 140, 40}),
    };
    std::vector<CaptureEvent> events;
    for (const auto& a : actions) {
        CaptureEvent event;
        event.id = a.eventId;
        event.seconds = *a.inputEnd;
        events.push_back(event);
    }
    auto shown = FramingTests::shownTake(actions, events);
    for (const auto& a : actions)
        shown.facts->cursor.push_back({*a.inputEnd - 0.5, a.target->midX(), a.target->midY()});
    std::sort(shown.facts->cursor.begin(), shown.facts->cursor.end(),
              [](const auto& l, const auto& r) { return l.seconds < r.seconds; });
    ScenePlan plan = planOf({play("movie", 0, 30, 0, 900)});
    plan.sceneId = id;
    return SceneInput(id, plan, shown, false, true, true, {}, {}, false);
}

} // namespace

TEST(CameraPlanner, Smoke) {
    const auto result = planTutorial({tourScene()}, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, true);
    for (const auto& [id, framing] : result.framings)
        std::cout << id << " " << JSONWriter::pretty(framing.json()) << "\n";
    for (const auto& [id, notes] : result.notes)
        for (const auto& note : notes)
            std::cout << id << ": " << note << "\n";
    std::cout << result.audit.plannedMoves << " " << result.audit.compiledMoves << " " << result.audit.skippedMoves
              << " " << result.audit.compilerAddedMoves << " " << result.audit.offPlanMoves << "\n";
}
