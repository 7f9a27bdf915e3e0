#include "tests/DodedaZid/Compiler/EditPlannerFixtures.h"

using namespace DodedaZid;
using namespace DodedaZid::EditPlanner;
using namespace EditPlannerFixtures;

namespace {

SceneInput plainInput() {
    return SceneInput(Tutorial("tutorial-1", "Tutorial"), Scene("scene-1", "Scene"),
                      Take("scene-1", "take-1", "movie.mov", "2026-12-01T10:00:00.000Z"),
                      SourceMedia("movie.mov", 20, 1920, 1080, {}), {}, "current");
}

ScenePlanningState planningState(ScenePlan baseline = straightPlan(20)) {
    ScenePlanningState state(Scene("scene-1", "Scene"), std::move(baseline));
    state.takeDuration = 20;
    state.fps = 30;
    state.rangeEnd = 20;
    state.firstManualEdit = 20;
    return state;
}

ParsedAction tool(std::string eventId, std::string name, double start, double end) {
    return parsedAction(std::move(eventId), std::move(name), start, end);
}

} // namespace

TEST(EditPlannerRangeTrims, TrailingTeardown) {
    struct Case {
        std::string name;
        std::function<void(ScenePlanningState&)> change;
        std::vector<std::string> notes;
        double rangeEnd;
    };
    const std::string trimmed = "trim end -> 12.30s (trailing untied leave_tab teardown)";
    const std::vector<Case> cases = {
        {"untied teardown", [](ScenePlanningState&) {}, {trimmed}, 12.30},
        {"the last line asks to close the Admin tab",
         [](ScenePlanningState& s) { s.narrationTexts.back() = "Now close the Admin tab."; }, {}, 20},
        {"a tied trailing hold", [](ScenePlanningState& s) { s.tiedEvents.insert("h2"); }, {}, 20},
        {"a tied event after the teardown begins", [](ScenePlanningState& s) {
             s.tiedEvents.insert("late");
             s.eventTimes["late"] = 12.3;
         }, {}, 20},
        {"a tied event without a time", [](ScenePlanningState& s) { s.tiedEvents.insert("unknown"); }, {trimmed}, 12.30},
        {"the person's end", [](ScenePlanningState& s) { s.endIsFree = false; }, {}, 20},
        {"a manual edit after it", [](ScenePlanningState& s) { s.lastManualEdit = 12.29; }, {}, 20},
        {"teardown at 0.45 s", [](ScenePlanningState& s) {
             s.parsed[1].segmentStart = 0.45;
             s.tiedEvents.clear();
         }, {}, 20},
        {"teardown at 0.52 s", [](ScenePlanningState& s) {
             s.parsed[1].segmentStart = 0.52;
             s.tiedEvents.clear();
         },
         {"trim end -> 0.50s (trailing untied leave_tab teardown)"}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePlanningState state = planningState();
        state.parsed = {tool("a", "click", 0.5, 2), tool("lt", "leave_tab", 12.34, 13),
                        tool("h1", "recording_hold", 13, 14), tool("h2", "recording_hold", 14, 15)};
        state.tiedEvents = {"a"};
        state.eventTimes = {{"a", 1.0}, {"lt", 12.34}};
        state.narrationTexts = {"Click it.", "That is all."};
        state.startIsFree = false;
        c.change(state);
        trimRange(state, plainInput());
        EXPECT_EQ(state.notes, c.notes);
        EXPECT_DOUBLE_EQ(state.rangeEnd, c.rangeEnd);
        EXPECT_EQ(state.endIsAuto, !c.notes.empty());
    }
}

TEST(EditPlannerRangeTrims, LeadingRevealAndLeadingStill) {
    SceneInput input = plainInput();
    input.takeScan = scan({sample(3.0, {1, 2, 3})});
    auto reveal = [] {
        ScenePlanningState state = planningState();
        ParsedAction scroll = tool("s", "scroll", 0.2, 1.3);
        scroll.settled = 1.204;
        scroll.isSyntheticReveal = true;
        state.parsed = {tool("h", "recording_hold", 0, 0.2), scroll, tool("c", "click", 1.3, 3)};
        state.tiePoints = {2.0};
        return state;
    };
    ScenePlanningState state = reveal();
    trimRange(state, input);
    EXPECT_EQ(state.notes, (std::vector<std::string>{"trim start -> 1.20s (fresh-cut leading synthetic bringToMiddle)"}));
    EXPECT_DOUBLE_EQ(state.rangeStart, 1.2);
    EXPECT_TRUE(state.startIsAuto);

    // A scene that continues the previous scene's picture keeps its reveal; a tied first
    // hold stops the search.
    ScenePlanningState continuing = reveal();
    SceneStart start;
    start.continues = true;
    continuing.workingScene.setStart(start);
    trimRange(continuing, input);
    EXPECT_TRUE(continuing.notes.empty());
    ScenePlanningState tiedHold = reveal();
    tiedHold.tiedEvents = {"h"};
    trimRange(tiedHold, input);
    EXPECT_TRUE(tiedHold.notes.empty());

    // Still picture before the first action and the first narration: the first beat at
    // 1.5 s and the first action at 2.0 s give z = 1.35 and a start of 1.25 s.
    auto still = [] {
        ScenePlan baseline = straightPlan(20);
        baseline.beats = {beat("n1", 1.5, 1)};
        ScenePlanningState state = planningState(baseline);
        state.parsed = {tool("h", "recording_hold", 0, 2), tool("c", "click", 2.0, 3)};
        state.tiePoints = {2.5};
        return state;
    };
    ScenePlanningState leading = still();
    trimRange(leading, input);
    EXPECT_EQ(leading.notes, (std::vector<std::string>{"trim start -> 1.25s (verified leading static)"}));
    EXPECT_DOUBLE_EQ(leading.rangeStart, 1.25);

    struct Refusal {
        std::string name;
        std::function<void(ScenePlanningState&, SceneInput&)> change;
    };
    const std::vector<Refusal> refusals = {
        {"narration from 0.5 s", [](ScenePlanningState& s, SceneInput&) { s.baselinePlan.beats[0] = beat("n1", 0.5, 1); }},
        {"a monitoring scene", [](ScenePlanningState& s, SceneInput&) { s.monitorSections = {{5, 8, "Wait"}}; }},
        {"a change in the picture", [](ScenePlanningState&, SceneInput& in) { in.takeScan->samples = {sample(0.8, {9})}; }},
        {"the pointer moves", [](ScenePlanningState& s, SceneInput&) { s.cursorMoves = {{0.5, 0.8}}; }},
        {"a first action at 0.6 s", [](ScenePlanningState& s, SceneInput&) { s.parsed[1].segmentStart = 0.6; }},
        {"a manual edit at 1 s", [](ScenePlanningState& s, SceneInput&) { s.firstManualEdit = 1.0; }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        ScenePlanningState refused = still();
        SceneInput changed = input;
        r.change(refused, changed);
        trimRange(refused, changed);
        EXPECT_TRUE(refused.notes.empty());
        EXPECT_EQ(refused.rangeStart, 0);
    }
}

TEST(EditPlannerTieRepair, CutsSpeedUpsAndAsks) {
    auto repair = [](std::vector<MeasuredTie> ties, Intervals still, std::vector<Atom> atoms,
                     std::set<std::string> tieKeys = {}) {
        ScenePlanningState state = planningState(straightPlan(10));
        state.ties = std::move(ties);
        state.staticSpans = std::move(still);
        state.atoms = std::move(atoms);
        state.tieKeys = std::move(tieKeys);
        repairTies(state, plainInput());
        return state;
    };
    auto tie = [](std::string key, std::string lineId, std::string word, double source, double error) {
        return MeasuredTie{std::move(key), std::move(lineId), "e", std::move(word), source, 0, 0, 0, error};
    };
    const std::vector<Atom> reveal = {Atom{2.6, 3.8, AtomKind::scrollReveal, "scroll", "", false}};

    // A 1.2 s scroll reveal with 2 s to win: sped up ×2.67, and the 1.25 s still missing
    // become a question.
    ScenePlanningState sped = repair({tie("L/anchor", "L", "open", 2.0, 0.2), tie("L/cue-1", "L", "save", 5.0, 2.2)},
                                     {}, reveal);
    EXPECT_EQ(sped.plannedSpeeds,
              (std::vector<PlannedSpeed>{{2.6, 3.8, 2.67, SpeedGroup::scroll, true, "intra(open->save) scroll-reveal"}}));
    EXPECT_EQ(sped.notes, (std::vector<std::string>{"intra speed (open->save) scroll-reveal [2.60-3.80s] x2.67"}));
    ASSERT_EQ(sped.asks.size(), 1u);
    EXPECT_EQ(sped.asks[0], (Ask{"scene-1", 2.0, 5.0, 3.0, 1.25, "timing-shortage",
                                 "Line L: 'open' -> 'save' still 1.2s tight after verified cuts/speeds. Split the line "
                                 "or treat as overview?"}));
    EXPECT_EQ(sped.speedBlocked, (Intervals{{2.6, 3.8}}));

    // Verified still picture is cut first; what is left (0.33 s) needs no question.
    ScenePlanningState cut = repair({tie("L/anchor", "L", "open", 2.0, 0.2), tie("L/cue-1", "L", "save", 5.0, 2.2)},
                                    {{2.0, 4.0}}, {});
    EXPECT_EQ(pairs(cut.prefitCuts), (std::vector<std::pair<double, double>>{{2.1667, 3.8333}}));
    EXPECT_EQ(cut.prefitCuts[0].reason, "Bring picture to 'save' during existing voice clip.");
    EXPECT_EQ(cut.notes, (std::vector<std::string>{"prefit trim (intra open->save) [2.17-3.83s] save 1.67s"}));
    EXPECT_TRUE(cut.asks.empty());

    struct Untouched {
        std::string name;
        std::vector<MeasuredTie> ties;
        std::set<std::string> keys;
    };
    const std::vector<Untouched> untouched = {
        {"ties of two lines", {tie("A/anchor", "A", "a", 2.0, 0.0), tie("B/anchor", "B", "b", 5.0, 3.0)}, {}},
        {"a growth of 0.25 s", {tie("L/anchor", "L", "a", 2.0, 0.5), tie("L/cue-1", "L", "b", 5.0, 0.75)}, {}},
        {"a repaired result wait", {tie("L/anchor", "L", "a", 2.0, 0.0), tie("L/cue-1", "L", "b", 5.0, 3.0)},
         {"L/cue-1"}},
        {"a gap of 0.25 s", {tie("L/anchor", "L", "a", 2.0, 0.0), tie("L/cue-1", "L", "b", 2.25, 3.0)}, {}},
        {"words in reverse order", {tie("L/anchor", "L", "a", 5.0, 0.0), tie("L/cue-1", "L", "b", 2.0, 3.0)}, {}},
    };
    for (const auto& u : untouched) {
        SCOPED_TRACE(u.name);
        const ScenePlanningState state = repair(u.ties, {{0, 10}}, reveal, u.keys);
        EXPECT_TRUE(state.notes.empty());
        EXPECT_TRUE(state.asks.empty());
        EXPECT_TRUE(state.prefitCuts.empty());
        EXPECT_TRUE(state.plannedSpeeds.empty());
    }
    // Errors 0.0 then 0.35 qualify; a typing piece of 0.85 s is never sped up here.
    const ScenePlanningState typing =
        repair({tie("L/anchor", "L", "a", 2.0, 0.0), tie("L/cue-1", "L", "b", 5.0, 0.35)}, {},
               {Atom{2.6, 3.45, AtomKind::typeNormal, "type", "", false}});
    EXPECT_TRUE(typing.plannedSpeeds.empty());
    EXPECT_TRUE(typing.asks.empty()); // 0.35 s left is not above 0.45
}

TEST(EditPlannerSilentWindows, SpeedUpsCutsProtectionAndQuestions) {
    ScenePlanningState state = planningState();
    state.monitorWaits = {WaitInterval{2.0, 5.14, WaitKind::monitoring, "Wait for the export step 1"}};
    ParsedAction playback = parsedAction("p", "click", 5.0, 12.5, 6.0, 6.1);
    playback.description = "Play the intro video";
    ParsedAction drag = parsedAction("d", "click", 12.5, 16.0, 15.0, 15.1);
    drag.description = "Drag the slider";
    state.parsed = {playback, drag};
    state.staticSpans = {{0, 2.2}, {6.5, 12.5}, {16, 20}};
    state.waitSpans = {{6.5, 12.5}};
    const SceneInput input = plainInput();
    editSilentWindows(state, input, straightPlan(20));
    EXPECT_EQ(state.notes, (std::vector<std::string>{
                               "silent speed (monitoring) [2.13-5.00s] x2.50",
                               "silent verified cut (static-dead) [0.30-2.07s] save 1.77s",
                               "protect playback 1x [6.10-6.50s] (Play the intro video)",
                               "protect playback 1x [6.50-12.50s] (Play the intro video)",
                               "silent verified cut (static-dead) [16.30-19.93s] save 3.63s",
                           }));
    ASSERT_EQ(state.plannedSpeeds.size(), 1u);
    EXPECT_EQ(state.plannedSpeeds[0], (PlannedSpeed{2.133, 5.0, 2.5, SpeedGroup::monitoring, false,
                                                    "silent monitoring: Wait for the export step 1"}));
    EXPECT_EQ(pairs(state.silentCuts), (std::vector<std::pair<double, double>>{{0.3, 2.067}, {16.3, 19.933}}));
    EXPECT_EQ(state.silentCuts[0].action, "remove");
    EXPECT_EQ(state.silentCuts[0].reason, "silent static-dead");
    EXPECT_EQ(state.asks,
              (std::vector<Ask>{
                  {"scene-1", 6.5, 12.5, 6.0, 6.0, "long-playback",
                   "6.0s of silent live playback (Play the intro video). Kept at 1x \u2014 keep full or trim after ~3.5s?"},
                  // The 0.1 s of the click itself is too short a piece to count.
                  {"scene-1", 12.5, 16.0, 3.5, 3.4, "silent-moving",
                   "3.5s of silent moving footage (3.4s moving: click:Drag the slider). Keep 1x, speed up, or cut?"},
              }));

    // A quality contract's highest speed of 2 caps the monitoring speed-up.
    ScenePlanningState capped = planningState();
    capped.maxSpeed = 2;
    capped.monitorWaits = state.monitorWaits;
    editSilentWindows(capped, input, straightPlan(20));
    EXPECT_EQ(capped.plannedSpeeds[0].speed, 2);

    // Narration over all of it leaves nothing to do.
    ScenePlan spoken = straightPlan(20);
    spoken.beats = {beat("n1", 0, 20)};
    ScenePlanningState covered = planningState();
    covered.monitorWaits = state.monitorWaits;
    covered.parsed = state.parsed;
    editSilentWindows(covered, input, spoken);
    EXPECT_TRUE(covered.notes.empty());
    EXPECT_TRUE(covered.plannedSpeeds.empty());
    EXPECT_TRUE(covered.asks.empty());
}

TEST(EditPlannerSilentWindows, SilentPiecesByKindAndTheStillEnd) {
    struct Case {
        std::string name;
        std::vector<ParsedAction> parsed;
        Intervals still;
        std::vector<std::string> notes;
    };
    ParsedAction reveal = parsedAction("s", "scroll", 2.0, 3.0, 2.0, {}, 3.0);
    reveal.isSyntheticReveal = true;
    ParsedAction longReveal = parsedAction("s", "scroll", 2.0, 5.0, 2.0, {}, 5.0);
    longReveal.isSyntheticReveal = true;
    const std::vector<Case> cases = {
        {"a 1 s reveal scroll", {reveal}, {}, {"silent speed reveal-scroll [2.00-3.00s] x2.20"}},
        {"a 3 s reveal scroll", {longReveal}, {}, {"silent speed reveal-scroll [2.00-5.00s] x5.00"}},
        {"1.5 s of typing stays", {parsedAction("t", "type", 2.0, 3.5, 2.0, 3.5)}, {}, {}},
        {"a hover still of 0.7 s keeps its picture", {parsedAction("h", "hover", 2.0, 2.7)}, {{2.0, 2.7}}, {}},
        {"a hold still of 0.6 s", {parsedAction("h", "recording_hold", 2.0, 2.6)}, {{2.0, 2.6}},
         {"silent verified cut (static-hold) [2.30-2.53s] save 0.23s"}},
        {"the still end after the last action", {parsedAction("c", "click", 0, 1.0, 0.5, 0.6)}, {{1.0, 20}},
         {"trim end -> 1.50s (verified silent trailing static)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePlanningState state = planningState();
        state.parsed = c.parsed;
        state.staticSpans = c.still;
        // Only the piece under test is silent: narration runs before and after it.
        ScenePlan trial = straightPlan(20);
        if (c.parsed[0].tool != "click")
            trial.beats = {beat("n1", 0, 1.9), beat("n2", c.parsed[0].segmentEnd + 0.1, 19.9 - c.parsed[0].segmentEnd)};
        else
            trial.beats = {beat("n1", 0, 1.2)};
        state.workingScene.edit.speechLeadSeconds = 0;
        state.workingScene.edit.setSpeechGapSeconds(0);
        editSilentWindows(state, plainInput(), trial);
        EXPECT_EQ(state.notes, c.notes);
    }
}
