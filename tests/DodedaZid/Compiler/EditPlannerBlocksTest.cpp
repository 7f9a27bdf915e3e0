#include "tests/DodedaZid/Compiler/EditPlannerFixtures.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace DodedaZid;
using namespace DodedaZid::EditPlanner;
using namespace EditPlannerFixtures;

namespace {

struct IntervalCase {
    std::string name;
    Intervals result;
    Intervals expected;
};

void expectIntervals(const std::vector<IntervalCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.result.size(), c.expected.size());
        for (std::size_t i = 0; i < c.result.size(); ++i) {
            EXPECT_NEAR(c.result[i].first, c.expected[i].first, 1e-9);
            EXPECT_NEAR(c.result[i].second, c.expected[i].second, 1e-9);
        }
    }
}

Scene sceneWith(std::function<void(Scene&)> change) {
    Scene scene("scene-1", "Scene");
    change(scene);
    return scene;
}

} // namespace

TEST(EditPlannerIntervals, MergeIntersectAndSubtract) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    expectIntervals({
        {"touching join", mergeIntervals({{1, 2}, {2, 3}}, 0), {{1, 3}}},
        {"within the gap", mergeIntervals({{1, 2}, {2.05, 3}}, 0.1), {{1, 3}}},
        {"beyond the gap", mergeIntervals({{1, 2}, {2.2, 3}}, 0.1), {{1, 2}, {2.2, 3}}},
        {"empty, reversed and not-a-number dropped", mergeIntervals({{2, 2}, {3, 1}, {nan, 4}, {0, nan}}, 0), {}},
        {"unsorted and nested", mergeIntervals({{5, 6}, {1, 9}}, 0), {{1, 9}}},
        {"touching do not intersect", intersect({{0, 1}}, {{1, 2}}), {}},
        {"intersection, unsorted inputs", intersect({{4, 8}, {0, 3}}, {{2, 5}, {7, 10}}), {{2, 3}, {4, 5}, {7, 8}}},
        {"hole", subtract({{0, 5}}, {{2, 3}}), {{0, 2}, {3, 5}}},
        {"only touching", subtract({{0, 5}}, {{5, 6}}), {{0, 5}}},
        {"covered", subtract({{1, 2}}, {{0, 5}}), {}},
        {"several removals", subtract({{0, 10}}, {{8, 9}, {1, 2}, {1.5, 3}}), {{0, 1}, {3, 8}, {9, 10}}},
    });
}

TEST(EditPlannerInput, ManualEditCountsAndBreakdown) {
    struct Case {
        std::string name;
        std::vector<Scene> scenes;
        ManualEditCounts expected;
        std::string breakdown;
    };
    const std::vector<Case> cases = {
        {"only automatic edits",
         {sceneWith([](Scene& s) {
             s.edit.cuts = {cut("auto-cut-1", 1, 2, "remove", "auto")};
             s.edit.speed = std::vector<SpeedSpan>{{1, 2, 2, "auto"}};
             s.range.endSeconds = 5;
             s.range.endOrigin = "auto";
         })},
         {},
         ""},
        {"manual timeline with three cuts",
         {sceneWith([](Scene& s) {
             s.edit.mode = EditMode::manual;
             s.edit.cuts = {cut("a", 1, 2), cut("b", 3, 4), cut("c", 5, 6)};
         })},
         {0, 0, 0, 0, 0, 1},
         ""},
        {"start trim at 0.001 s is none", {sceneWith([](Scene& s) { s.range.startSeconds = 0.001; })}, {}, ""},
        {"start trim at 0.0011 s", {sceneWith([](Scene& s) { s.range.startSeconds = 0.0011; })}, {1, 0, 0, 0, 1, 0},
         "1 range trim"},
        {"end trim without origin, and one of the planner's",
         {sceneWith([](Scene& s) { s.range.endSeconds = 4; }), sceneWith([](Scene& s) {
              s.range.endSeconds = 4;
              s.range.endOrigin = "auto";
          })},
         {1, 0, 0, 0, 1, 0},
         "1 range trim"},
        {"title scene not counted", {sceneWith([](Scene& s) {
             s.kind = "title";
             s.edit.cuts = {cut("a", 1, 2)};
         })},
         {},
         ""},
        {"one hold", {sceneWith([](Scene& s) { s.edit.holds = {EditHold{"h", 1, 1, {}, {}}}; })}, {1, 0, 0, 1, 0, 0},
         "1 pause"},
        {"two holds and a range trim", {sceneWith([](Scene& s) {
             s.edit.holds = {EditHold{"h1", 1, 1, {}, {}}, EditHold{"h2", 2, 1, {}, "person"}};
             s.range.endSeconds = 3;
         })},
         {1, 0, 0, 2, 1, 0},
         "2 pauses, 1 range trim"},
        {"every kind over two scenes",
         {sceneWith([](Scene& s) {
              s.edit.cuts = {cut("a", 1, 2), cut("b", 3, 4, "trim", "auto")};
              s.edit.speed = std::vector<SpeedSpan>{{1, 2, 2, {}}, {3, 4, 2, "agent"}};
          }),
          sceneWith([](Scene& s) { s.range.startSeconds = 2; })},
         {2, 1, 2, 0, 1, 0},
         "1 cut, 2 speed-ups, 1 range trim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ManualEditCounts counts = manualEditCounts(c.scenes);
        EXPECT_EQ(counts, c.expected);
        EXPECT_EQ(counts.breakdown(), c.breakdown);
        EXPECT_EQ(counts.hasManualEdits(), !c.breakdown.empty());
    }
}

TEST(EditPlannerInput, CompileInputCarriesTheFactsAndTheChosenSwitch) {
    Tutorial tutorial("tutorial-1", "Tutorial");
    tutorial.quality = QualityContract{};
    tutorial.quality->reduceUncovered = true;
    Take take("scene-1", "take-1", "scenes/scene-1/takes/take-1/movie.mov", "2026-12-01T10:00:00.000Z");
    SceneInput input(tutorial, Scene("scene-1", "Scene"), take, SourceMedia("movie.mov", 10, 1920, 1080, {}), {},
                     "current");
    input.takeScan = scan({sample(1, {1, 2, 3})});
    input.appSound = {AnalysisSpan{1, 2, "sound"}};
    input.isClip = true;

    Scene version("scene-1", "Changed");
    const SceneCompileInput off = input.compile(version, false);
    EXPECT_FALSE(off.tutorial.quality->reduceUncovered);
    EXPECT_TRUE(input.tutorial.quality->reduceUncovered);
    EXPECT_EQ(off.scene.title, "Changed");
    EXPECT_TRUE(off.framingFacts.empty());
    EXPECT_TRUE(off.actionSpans.empty());
    EXPECT_TRUE(off.inputStarts.empty());
    ASSERT_EQ(off.takeScans.count("take-1"), 1u);
    EXPECT_EQ(off.takeScans.at("take-1"), *input.takeScan);
    EXPECT_EQ(off.appSound, input.appSound);
    EXPECT_TRUE(off.isClip);
    EXPECT_FALSE(off.clipOnCanvas);
    EXPECT_TRUE(input.compile(version, std::nullopt).tutorial.quality->reduceUncovered);

    input.tutorial.quality.reset();
    EXPECT_FALSE(input.compile(version, false).tutorial.quality);

    TakeFraming facts(1920, 1080, 2.0, {}, {}, {action("e1", "click", 0, 2, 0.5, 0.6, 1.0)}, {});
    input.framingFacts = facts;
    const SceneCompileInput withFacts = input.compile(version, std::nullopt);
    ASSERT_EQ(withFacts.framingFacts.count("take-1"), 1u);
    EXPECT_EQ(withFacts.actionSpans, ActionSpan::spans(facts));
    EXPECT_EQ(withFacts.inputStarts, ActionInputStart::starts(facts));
    EXPECT_FALSE(withFacts.inputStarts.empty());
}

TEST(EditPlannerInput, ReplanModesFromTheirWords) {
    EXPECT_EQ(parseReplanMode("keepManual"), ReplanMode::keepManual);
    EXPECT_EQ(parseReplanMode("replaceAll"), ReplanMode::replaceAll);
    for (const auto* word : {"KeepManual", "ReplaceAll", "", "keepmanual"})
        EXPECT_FALSE(parseReplanMode(word)) << word;
    EXPECT_EQ(toString(ReplanMode::keepManual), "keepManual");
    EXPECT_EQ(toString(ReplanMode::replaceAll), "replaceAll");
}

TEST(EditPlannerInput, NumbersInNotesAreWrittenAsPrintfWritesThemInTheCLocale) {
    EXPECT_EQ(fixed(1.5, 2), "1.50");
    EXPECT_EQ(fixed(1.005, 2), "1.00"); // the binary value is just below 1.005
    EXPECT_EQ(fixed(-1.2, 2), "-1.20");
    EXPECT_EQ(fixed(2.25, 1), "2.2");  // an exact half goes to even, as printf does
    EXPECT_EQ(fixed(12.3, 1), "12.3");
    EXPECT_EQ(fixed(1e20, 2), "100000000000000000000.00");
    EXPECT_EQ(roundTo(2.345, 2), 2.35);
    EXPECT_EQ(roundTo(-0.125, 2), -0.13);
}

TEST(EditPlannerAtoms, TimeLinePiecesAndTheirKinds) {
    struct Expected {
        double start;
        double end;
        AtomKind kind;
        std::string tool;
        bool isStatic;
    };
    struct Case {
        std::string name;
        double duration;
        std::vector<ParsedAction> parsed;
        Intervals still;
        Intervals wait;
        std::vector<double> clicks;
        std::vector<double> extra;
        std::vector<Expected> expected;
    };
    ParsedAction typing = parsedAction("t", "type", 1, 4, 1.5, 3.5, 3.6);
    ParsedAction protectedTyping = typing;
    protectedTyping.step = step(SceneStep::Action::type, "Type the key");
    protectedTyping.step->longReason = "Each key is the lesson.";
    ParsedAction waitAction = parsedAction("w", "click", 0, 4, 0.1, 0.2);
    waitAction.step = step(SceneStep::Action::click, "Load");
    waitAction.step->pacing = JSONObject{};
    ParsedAction longDelay = waitAction;
    longDelay.step->pacing->set("post_action_delay_ms", JSONValue(4000));
    ParsedAction shortDelay = waitAction;
    shortDelay.step->pacing->set("post_action_delay_ms", JSONValue(3999));
    ParsedAction explicitScroll = parsedAction("s", "scroll", 0, 3, 0.5, {}, 2.5);
    explicitScroll.step = step(SceneStep::Action::scroll, "Scroll down");
    ParsedAction revealScroll = parsedAction("s", "scroll", 0, 3, 0.5, {}, 2.5);
    revealScroll.description = "Bring the Save button into view";

    const std::vector<Case> cases = {
        {"no duration", 0, {}, {}, {}, {}, {}, {}},
        {"a negative duration", -1, {parsedAction("a", "click", 0, 2)}, {{0, 1}}, {}, {0.5}, {}, {}},
        {"shorter than 0.015 s", 0.01, {}, {}, {}, {}, {}, {}},
        {"nothing recorded", 2, {}, {}, {}, {}, {}, {{0, 2, AtomKind::actionCore, "", false}}},
        {"one still span", 2, {}, {{0, 2}}, {}, {}, {}, {{0, 2, AtomKind::staticDead, "", true}}},
        {"points 0.01 s apart collapse", 2, {}, {}, {}, {}, {1.0, 1.01},
         {{0, 1, AtomKind::actionCore, "", false}, {1, 2, AtomKind::actionCore, "", false}}},
        {"a last point within 0.005 s of the end stays the end", 2, {}, {}, {}, {}, {1.0, 1.996},
         {{0, 1, AtomKind::actionCore, "", false}, {1, 1.996, AtomKind::actionCore, "", false}}},
        {"a still span ending inside typing is no boundary", 4, {typing}, {{0, 3.4}}, {}, {}, {},
         {{0, 1, AtomKind::staticDead, "", true},
          {1, 1.5, AtomKind::staticDead, "type", true},
          {1.5, 3.5, AtomKind::typeNormal, "type", false},
          {3.5, 3.6, AtomKind::typeNormal, "type", false},
          {3.6, 4, AtomKind::typeNormal, "type", false}}},
        {"typing that is the lesson", 4, {protectedTyping}, {}, {}, {}, {},
         {{0, 1, AtomKind::actionCore, "", false},
          {1, 1.5, AtomKind::typeProtected, "type", false},
          {1.5, 3.5, AtomKind::typeProtected, "type", false},
          {3.5, 3.6, AtomKind::typeProtected, "type", false},
          {3.6, 4, AtomKind::typeProtected, "type", false}}},
        {"a click window is action core, static when still", 3, {}, {{0, 3}}, {}, {1}, {},
         {{0, 1, AtomKind::staticDead, "", true},
          {1, 1.42, AtomKind::actionCore, "", true},
          {1.42, 3, AtomKind::staticDead, "", true}}},
        {"a delay of 4000 ms makes a wait playback", 4, {longDelay}, {{0.5, 4}}, {{0.5, 4}}, {}, {},
         {{0, 0.1, AtomKind::pointerTravel, "click", false},
          {0.1, 0.2, AtomKind::actionCore, "click", false},
          {0.2, 0.5, AtomKind::settle, "click", false},
          {0.5, 4, AtomKind::playback, "click", true}}},
        {"a delay of 3999 ms leaves it loading", 4, {shortDelay}, {{0.5, 4}}, {{0.5, 4}}, {}, {},
         {{0, 0.1, AtomKind::pointerTravel, "click", false},
          {0.1, 0.2, AtomKind::actionCore, "click", false},
          {0.2, 0.5, AtomKind::settle, "click", false},
          {0.5, 4, AtomKind::waitLoading, "click", true}}},
        {"a scroll its step asked for", 3, {explicitScroll}, {}, {}, {}, {},
         {{0, 0.5, AtomKind::scrollExplicit, "scroll", false},
          {0.5, 2.5, AtomKind::scrollExplicit, "scroll", false},
          {2.5, 3, AtomKind::scrollExplicit, "scroll", false}}},
        {"a scroll that brings something into view", 3, {revealScroll}, {}, {}, {}, {},
         {{0, 0.5, AtomKind::scrollReveal, "scroll", false},
          {0.5, 2.5, AtomKind::scrollReveal, "scroll", false},
          {2.5, 3, AtomKind::scrollReveal, "scroll", false}}},
        {"the earlier of two owners", 2, {parsedAction("a", "hover", 0, 2), parsedAction("b", "recording_hold", 0, 2)},
         {{0, 2}}, {}, {}, {}, {{0, 2, AtomKind::staticHover, "hover", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Atom> atoms = buildAtoms(c.duration, c.parsed, c.still, c.wait, c.clicks, c.extra);
        ASSERT_EQ(atoms.size(), c.expected.size());
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(atoms[i].start, c.expected[i].start);
            EXPECT_DOUBLE_EQ(atoms[i].end, c.expected[i].end);
            EXPECT_EQ(toString(atoms[i].kind), toString(c.expected[i].kind));
            EXPECT_EQ(atoms[i].tool, c.expected[i].tool);
            EXPECT_EQ(atoms[i].isStatic, c.expected[i].isStatic);
        }
    }
}

TEST(EditPlannerAtoms, KindWordsRoundTrip) {
    for (int i = 0; i <= static_cast<int>(AtomKind::settle); ++i) {
        const auto kind = static_cast<AtomKind>(i);
        EXPECT_EQ(parseAtomKind(toString(kind)), kind);
    }
    EXPECT_EQ(toString(AtomKind::staticHover), "static-hover");
    EXPECT_FALSE(parseAtomKind("static"));
}

TEST(EditPlannerAtoms, PlaybackTextClicksAndPointerMoves) {
    EXPECT_TRUE(isPlaybackText("Play the intro", ""));
    EXPECT_TRUE(isPlaybackText("Open the demo-video", ""));
    EXPECT_TRUE(isPlaybackText("", "to PREVIEW it"));
    EXPECT_FALSE(isPlaybackText("Replay it", ""));
    EXPECT_FALSE(isPlaybackText("watching", ""));
    EXPECT_FALSE(isPlaybackText("", ""));

    auto click = action("c", "click", 0, 2);
    click.pointerDowns = {1.0, 1.5};
    auto grab = action("g", "grab", 2, 3);
    grab.pointerDowns = {2.5};
    auto hover = action("h", "hover", 3, 4);
    hover.pointerDowns = {3.5};
    const auto actions = std::vector<TakeFraming::Action>{grab, click, hover};
    EXPECT_EQ(collectClickTimes(actions, ClickRings::current({1.0, 0.5})),
              (std::vector<double>{0.5, 1.0, 1.0, 1.5, 2.5}));
    EXPECT_EQ(collectClickTimes(actions, ClickRings{"invalid", {0.2}, {}}), (std::vector<double>{1.0, 1.5, 2.5}));

    EXPECT_TRUE(cursorMoveIntervals({{1, 10, 10}}).empty());
    EXPECT_TRUE(cursorMoveIntervals({{1, 10, 10}, {2, 11.5, 10}}).empty());
    const Intervals moves =
        cursorMoveIntervals({{0.02, 0, 0}, {0.1, 3, 4}, {0.2, 3, 4}, {0.3, 9, 4}, {2, 9, 4}, {2.1, 9, 20}});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_DOUBLE_EQ(moves[0].first, 0);
    EXPECT_DOUBLE_EQ(moves[0].second, 0.35);
    EXPECT_DOUBLE_EQ(moves[1].first, 1.95);
    EXPECT_DOUBLE_EQ(moves[1].second, 2.15);
}

TEST(EditPlannerAtoms, ActionsMeetTheirSteps) {
    const std::vector<SceneStep> steps = {step(SceneStep::Action::click, "Open the menu"),
                                          step(SceneStep::Action::scroll, "Scroll to the end"),
                                          step(SceneStep::Action::type, "Open the menu")};
    auto numbered = action("a", "click", 0, 1);
    numbered.sceneStep = 1;
    auto outOfRange = action("b", "click", 1, 2);
    outOfRange.sceneStep = 4;
    outOfRange.description = "Open the menu";
    auto zero = action("c", "scroll", 2, 3);
    zero.sceneStep = 0;
    zero.description = "Scroll to the end";
    auto unmatchedScroll = action("d", "scroll", 3, 4);
    unmatchedScroll.description = "Bring the field to the middle of the view";
    auto plainScroll = action("e", "scroll", 4, 5);
    plainScroll.description = "Scroll a little";
    auto revealByStep = action("f", "scroll", 5, 6);
    revealByStep.sceneStep = 1;
    const auto parsed = parseActions({numbered, outOfRange, zero, unmatchedScroll, plainScroll, revealByStep}, steps);
    ASSERT_EQ(parsed.size(), 6u);
    EXPECT_EQ(parsed[0].step->action, SceneStep::Action::click);
    // The later of two steps with the same text is matched.
    EXPECT_EQ(parsed[1].step->action, SceneStep::Action::type);
    EXPECT_EQ(parsed[2].step->action, SceneStep::Action::scroll);
    EXPECT_FALSE(parsed[2].isSyntheticReveal);
    EXPECT_FALSE(parsed[3].step);
    EXPECT_TRUE(parsed[3].isSyntheticReveal);
    EXPECT_FALSE(parsed[4].isSyntheticReveal);
    EXPECT_TRUE(parsed[5].isSyntheticReveal);
    EXPECT_FALSE(parseActions({unmatchedScroll}, {})[0].step);
    EXPECT_EQ(actionStarts({parsedAction("a", "click", 1, 2), parsedAction("b", "recording_hold", 2, 3),
                            parsedAction("c", "type", 3, 4, 3.1, 3.5)}),
              (std::vector<double>{1, 3}));
    EXPECT_EQ(actionEnds({parsedAction("a", "click", 1, 2), parsedAction("b", "recording_hold", 2, 3),
                          parsedAction("c", "type", 3, 4, 3.1, 3.5), parsedAction("d", "type", 4, 5, 4.1, 4.5, 4.7)}),
              (std::vector<double>{2, 3.5, 4.7}));
}

namespace {

// A scene that watches an export run on a live progress page, with `holds` hold steps of
// lines n1, n2, … and their recorded holds.
struct MonitorScene {
    Scene scene{"watch", "Watch the export"};
    std::vector<ParsedAction> parsed;

    explicit MonitorScene(int holds) {
        scene.instructions = "Keep the live progress page open while the export runs.";
        std::vector<SceneStep> steps;
        for (int i = 1; i <= holds; ++i) {
            const std::string id = "n" + std::to_string(i);
            const std::string what = "Wait for the export step " + std::to_string(i);
            steps.push_back(step(SceneStep::Action::hold, what, id));
            scene.narration.push_back(line(id, "The export goes on."));
            ParsedAction hold = parsedAction("h" + std::to_string(i), "recording_hold", 10.0 * i, 10.0 * i + 8);
            hold.sceneStep = i;
            hold.stepId = id;
            hold.description = what;
            parsed.push_back(hold);
        }
        scene.setSteps(steps);
    }
};

} // namespace

TEST(EditPlannerMonitor, SectionsOfScenesThatWatchAJobRun) {
    const TakeScan someScan = scan();
    struct Case {
        std::string name;
        std::function<void(MonitorScene&)> change;
        std::vector<double> starts;
    };
    const std::vector<Case> cases = {
        {"two waiting holds", [](MonitorScene&) {}, {10, 20}},
        {"one hold step", [](MonitorScene& m) {
             m.scene.setSteps(std::vector<SceneStep>{m.scene.steps()->front()});
             m.parsed.resize(1);
         }, {}},
        {"a click among the steps", [](MonitorScene& m) {
             auto steps = *m.scene.steps();
             steps.push_back(step(SceneStep::Action::click, "Open the log"));
             m.scene.setSteps(steps);
         }, {}},
        {"a recorded action that is no hold", [](MonitorScene& m) {
             m.parsed.push_back(parsedAction("x", "click", 30, 31));
         }, {}},
        {"one of the holds watches the countdown", [](MonitorScene& m) {
             auto steps = *m.scene.steps();
             steps[1].why = "Watch the countdown";
             m.scene.setSteps(steps);
         }, {}},
        {"the third hold watches the countdown, two still wait", [](MonitorScene& m) {
             MonitorScene three(3);
             auto steps = *three.scene.steps();
             steps[2].why = "Watch the countdown";
             three.scene.setSteps(steps);
             m = three;
         }, {10, 20}},
        {"the instructions ask to read the result", [](MonitorScene& m) {
             m.scene.instructions += " Read the result.";
         }, {}},
        {"every line removed", [](MonitorScene& m) {
             for (auto& n : m.scene.narration)
                 n.removed = true;
         }, {}},
        {"a page of live status is no status page", [](MonitorScene& m) {
             m.scene.instructions = "Keep a page of live status open while the export runs.";
         }, {}},
        {"a step id that is not the step's line", [](MonitorScene& m) { m.parsed[0].stepId = "n2"; }, {}},
        {"a description that is not the step's text", [](MonitorScene& m) { m.parsed[0].description = "Wait"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorScene m(2);
        c.change(m);
        const auto sections = detectMonitorSections(m.scene, m.parsed, someScan);
        std::vector<double> starts;
        for (const auto& s : sections)
            starts.push_back(s.start);
        EXPECT_EQ(starts, c.starts);
    }
    MonitorScene m(2);
    EXPECT_TRUE(detectMonitorSections(m.scene, m.parsed, std::nullopt).empty());
    EXPECT_EQ(detectMonitorSections(m.scene, m.parsed, someScan)[1],
              (MonitorSection{20, 28, "Wait for the export step 2"}));
}

TEST(EditPlannerMonitor, ChangeWindowsOfTheScan) {
    TakeScan small = scan({sample(0.1, cells(0, 12))});
    small.gridWidth = 10;
    small.gridHeight = 10;
    expectIntervals({
        {"big change on a small grid", scanChangeWindows(small), {{0, 0.25}}},
        {"a run of change", scanChangeWindows(scan({sample(1.0, {1}), sample(1.25, {1}), sample(1.5, {1}),
                                                     sample(1.75, {1})})),
         {{1.0, 1.75}}},
        {"two runs of one sample", scanChangeWindows(scan({sample(1.0, {1}), sample(1.5, {1})})), {}},
        {"samples without cells do not break a run",
         scanChangeWindows(scan({sample(1.0, {1}), sample(1.2, {}), sample(1.25, {1}), sample(1.5, {1}),
                                 sample(1.75, {1})})),
         {{1.0, 1.75}}},
        {"24 cells are no big change on the default grid", scanChangeWindows(scan({sample(3, cells(0, 24))})), {}},
        {"a grid of no cells counts one", scanChangeWindows([] {
             TakeScan damaged = scan({sample(1, cells(0, 12))});
             damaged.gridWidth = -5;
             damaged.gridHeight = std::numeric_limits<std::int64_t>::max();
             return damaged;
         }()),
         {{0.85, 1.15}}},
        {"nearby windows merge",
         scanChangeWindows(scan({sample(3, cells(0, 25)), sample(3.6, cells(0, 25))})), {{2.85, 3.75}}},
    });
}
