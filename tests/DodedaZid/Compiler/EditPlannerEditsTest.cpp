#include "tests/DodedaZid/Compiler/EditPlannerFixtures.h"

#include "DodedaZid/Compiler/SceneCompiler.h"

using namespace DodedaZid;
using namespace DodedaZid::EditPlanner;
using namespace EditPlannerFixtures;

namespace {

PlannedSpeed speed(double start, double end, double factor, SpeedGroup group = SpeedGroup::scroll,
                   bool isIntra = false) {
    return PlannedSpeed{start, end, factor, group, isIntra, "r"};
}

PlannedCut trim(double start, double end) {
    return PlannedCut{start, end, "trim", "why"};
}

struct CutSummary {
    std::string id;
    double start;
    double end;
    std::string action;
    std::optional<std::string> origin;
    bool operator==(const CutSummary&) const = default;
};

std::vector<CutSummary> summary(const std::vector<EditCut>& cuts) {
    std::vector<CutSummary> result;
    for (const auto& c : cuts)
        result.push_back({c.id, c.startSeconds, c.endSeconds, c.action, c.origin});
    return result;
}

Scene apply(const Scene& scene, const std::vector<PlannedCut>& prefit, const std::vector<PlannedCut>& silent,
            const std::vector<PlannedSpeed>& speeds, const std::vector<EditCut>& manualCuts = {},
            const std::vector<SpeedSpan>& manualSpeeds = {}, double rangeEnd = 20) {
    return applyPlannedEdits(scene, 20, 0, rangeEnd, false, false, manualCuts, manualSpeeds, prefit, silent, speeds);
}

} // namespace

TEST(EditPlannerApply, TrimsCutsAndSpeedsAreWrittenBesideTheManualEdits) {
    const Scene scene("scene-1", "Scene");
    // Overlapping trims shrink to the rest; a repeat shrinks to nothing.
    EXPECT_EQ(summary(apply(scene, {trim(1.0, 2.0), trim(1.5, 2.5), trim(1.0, 2.0)}, {}, {}).edit.cuts),
              (std::vector<CutSummary>{{"auto-trim-1", 1.0, 2.0, "trim", "auto"},
                                       {"auto-trim-2", 2.0, 2.5, "trim", "auto"}}));

    // A manual cut named auto-cut-1 moves the first silent cut to auto-cut-2; manual cuts
    // come first among equal starts.
    const EditCut manual = cut("auto-cut-1", 5, 6, "keep", "person");
    EXPECT_EQ(summary(apply(scene, {}, {PlannedCut{8, 9, "remove", ""}, PlannedCut{5, 5.5, "trim", ""}}, {}, {manual})
                          .edit.cuts),
              (std::vector<CutSummary>{{"auto-cut-1", 5, 6, "keep", "person"},
                                       {"auto-cut-2", 8, 9, "remove", "auto"}}));

    // Speeds 1.05, 2.346 and 20 are written 1.1, 2.35 and 16.
    const Scene sped = apply(scene, {}, {}, {speed(1, 2, 1.05), speed(3, 4, 2.346), speed(5, 6, 20)});
    ASSERT_TRUE(sped.edit.speed);
    std::vector<double> factors;
    for (const auto& span : *sped.edit.speed) {
        factors.push_back(span.speed);
        EXPECT_EQ(span.origin, "auto");
    }
    EXPECT_EQ(factors, (std::vector<double>{1.1, 2.35, 16}));

    // Too short after clamping: a trim of 0.159 s, a speed-up of 0.249 s, a silent cut of
    // 0.199 s; a trim that overlaps a manual cut by less than 0.01 s stays.
    const Scene shortOnes = apply(scene, {trim(1, 1.159), trim(5.995, 7)},
                                  {PlannedCut{10, 10.199, "remove", ""}}, {speed(12, 12.249, 2)},
                                  {cut("m", 5, 6)});
    EXPECT_EQ(summary(shortOnes.edit.cuts), (std::vector<CutSummary>{{"m", 5, 6, "remove", std::nullopt},
                                                                     {"auto-trim-1", 5.995, 7, "trim", "auto"}}));
    EXPECT_FALSE(shortOnes.edit.speed);

    // A silent cut over a manual speed span or a kept automatic span is dropped; a speed-up
    // over a trim is dropped.
    const Scene collisions = apply(scene, {trim(1, 2)}, {PlannedCut{3, 4, "remove", ""}, PlannedCut{6, 7, "remove", ""}},
                                   {speed(1.5, 2.5, 2), speed(6, 7, 2)}, {}, {SpeedSpan{3, 4, 2, {}}});
    EXPECT_EQ(summary(collisions.edit.cuts), (std::vector<CutSummary>{{"auto-trim-1", 1, 2, "trim", "auto"}}));
    ASSERT_EQ(collisions.edit.speed->size(), 2u);
    EXPECT_EQ((*collisions.edit.speed)[0], (SpeedSpan{3, 4, 2, std::nullopt}));
    EXPECT_EQ((*collisions.edit.speed)[1], (SpeedSpan{6, 7, 2, "auto"}));
}

TEST(EditPlannerApply, TheRangeAndItsOrigins) {
    Scene scene("scene-1", "Scene");
    scene.range.startOrigin = "auto";
    scene.range.endOrigin = "person";
    // An end within 0.05 s of the duration leaves the range open.
    Scene open = applyPlannedEdits(scene, 20, 0, 19.96, false, false, {}, {}, {}, {}, {});
    EXPECT_FALSE(open.range.endSeconds);
    EXPECT_FALSE(open.range.startOrigin);
    EXPECT_EQ(open.range.endOrigin, "person");

    // An end 2 s before the duration is written to the millisecond, and automatic edits stop there.
    Scene closed = applyPlannedEdits(scene, 20, 1.23456, 17.9996, true, true, {}, {}, {trim(17, 19)}, {}, {});
    EXPECT_EQ(closed.range.startSeconds, 1.235);
    EXPECT_EQ(closed.range.endSeconds, 18.0);
    EXPECT_EQ(closed.range.startOrigin, "auto");
    EXPECT_EQ(closed.range.endOrigin, "auto");
    EXPECT_EQ(summary(closed.edit.cuts), (std::vector<CutSummary>{{"auto-trim-1", 17, 18, "trim", "auto"}}));
}

TEST(EditPlannerApply, NeighbouringSpeedUpsMerge) {
    struct Case {
        std::string name;
        std::vector<PlannedSpeed> speeds;
        Intervals blocked;
        std::vector<std::tuple<double, double, double>> expected;
    };
    const std::vector<Case> cases = {
        {"scrolls 0.3 s apart", {speed(0, 1, 2), speed(1.3, 2.3, 2)}, {}, {{0, 2.3, 2}}},
        {"a blocked interval across the gap", {speed(0, 1, 2), speed(1.3, 2.3, 2)}, {{0.9, 1.4}}, {{0, 1, 2}, {1.3, 2.3, 2}}},
        {"typing overlapping by 0.1 s across a blocked interval",
         {speed(0, 1, 2, SpeedGroup::type), speed(0.9, 2, 2, SpeedGroup::type)}, {{0.5, 1.5}}, {{0, 2, 1.9}}},
        {"wait after typing", {speed(0, 1, 2, SpeedGroup::type), speed(1.05, 2, 2, SpeedGroup::wait)}, {},
         {{0, 1, 2}, {1.05, 2, 2}}},
        {"monitoring never merges",
         {speed(0, 1, 2, SpeedGroup::monitoring), speed(1.0, 2, 2, SpeedGroup::monitoring)}, {}, {{0, 1, 2}, {1, 2, 2}}},
        {"scroll then wait", {speed(0, 1, 2), speed(1.1, 2, 2, SpeedGroup::wait)}, {}, {{0, 2, 2}}},
        {"scroll then wait between ties", {speed(0, 1, 2, SpeedGroup::scroll, true), speed(1.1, 2, 2, SpeedGroup::wait)},
         {}, {{0, 1, 2}, {1.1, 2, 2}}},
        {"blended speed", {speed(2.2, 3.2, 2), speed(0, 2, 2)}, {}, {{0, 3.2, 2}}},
        {"blended below 1.6 takes the higher speed", {speed(0, 1, 1.5), speed(1.1, 2.1, 1.5)}, {}, {{0, 2.1, 1.5}}},
        {"beyond the largest gap", {speed(0, 1, 2), speed(1.6, 2.6, 2)}, {}, {{0, 1, 2}, {1.6, 2.6, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged = mergeAdjacentSpeeds(c.speeds, c.blocked, 0.55);
        ASSERT_EQ(merged.size(), c.expected.size());
        for (std::size_t i = 0; i < merged.size(); ++i) {
            EXPECT_DOUBLE_EQ(merged[i].start, std::get<0>(c.expected[i]));
            EXPECT_DOUBLE_EQ(merged[i].end, std::get<1>(c.expected[i]));
            EXPECT_DOUBLE_EQ(merged[i].speed, std::get<2>(c.expected[i]));
        }
    }
    const auto merged = mergeAdjacentSpeeds({speed(0, 1, 2), speed(1.1, 2, 2), speed(2.05, 3, 3)}, {}, 0.55);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].reason, "r + merged + merged");
    EXPECT_TRUE(mergeAdjacentSpeeds({}, {}, 0.55).empty());
}

TEST(EditPlannerApply, OverlaysOverShotsAtNormalSpeed) {
    ScenePlan plan = emptyPlan();
    EXPECT_TRUE(overlaySourceIntervals(plan).empty());
    plan.shots = {play(0, 2, 0, 60), play(2, 6, 60, 90, 2.0), play(6, 8, 90, 150)};
    ResolvedOverlay overlay;
    overlay.startFrame = 30;
    overlay.frames = 90; // output seconds 1 to 4
    plan.overlays.push_back(overlay);
    const Intervals shown = overlaySourceIntervals(plan);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0].first, 1);
    EXPECT_DOUBLE_EQ(shown[0].second, 2);
    EXPECT_DOUBLE_EQ(shown[1].first, 6);
    EXPECT_DOUBLE_EQ(shown[1].second, 7);
}

TEST(EditPlannerVerify, SourceWindowsOfNormalSpeedPlays) {
    ScenePlan plan = emptyPlan();
    Shot hold(ShotKind::hold, 15, "opening", "scene-1", "take-1");
    hold.outputStartFrame = 0;
    hold.outputEndFrame = 15;
    Shot removed = play(3, 4, 45, 75);
    removed.removed = true;
    plan.shots = {hold, play(0, 1, 15, 45), play(1.005, 3, 45, 105), removed, play(3, 5, 105, 135, 2.0),
                  play(5, 9, 135, 255)};
    const Intervals all = sourceWindows(plan, false, 0, 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_DOUBLE_EQ(all[0].first, 0);
    EXPECT_DOUBLE_EQ(all[0].second, 3);
    EXPECT_DOUBLE_EQ(all[1].first, 5);
    EXPECT_DOUBLE_EQ(all[1].second, 9);

    // With a lead and a gap of 0.5 s, narration from output second 1 to 3 covers the first
    // two plays whole, and narration from 5 to 6 the first two seconds of the last.
    plan.beats = {beat("n1", 5, 1), beat("n2", 1.0, 2.0)};
    const Intervals silent = sourceWindows(plan, true, 0.5, 0.5);
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_NEAR(silent[0].first, 7, 1e-9);
    EXPECT_DOUBLE_EQ(silent[0].second, 9);
}

TEST(EditPlannerVerify, StillnessNeedsEvidence) {
    const TakeScan quiet = scan({sample(1.0, {5}), sample(5.0, {6})});
    const Intervals none;
    struct Case {
        std::string name;
        double start;
        double end;
        const TakeScan* scan;
        Intervals still;
        Intervals wait;
        Intervals moves;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"0.049 s is too short", 2, 2.049, &quiet, {}, {}, {}, false},
        {"no sample inside", 2, 4, &quiet, {}, {}, {}, true},
        {"a sample 0.04 s before", 1.04, 4, &quiet, {}, {}, {}, false},
        {"a sample just outside", 1.06, 4, &quiet, {}, {}, {}, true},
        {"no scan, no still spans", 2, 4, nullptr, {}, {}, {}, false},
        {"still spans cover 98 % or more", 2, 4, nullptr, {{2.03, 4}}, {}, {}, true},
        {"still spans cover less than 98 %", 2, 4, nullptr, {{2.05, 4}}, {}, {}, false},
        {"overlapping spans count twice", 2, 4, nullptr, {{2, 3}, {2.5, 3.5}}, {}, {}, true},
        {"a wait span inside", 2, 4, nullptr, {{0, 10}}, {{3, 3.1}}, {}, false},
        {"the scan decides over the spans", 2, 4, &quiet, {}, {{0, 10}}, {}, true},
        {"a pointer move 0.03 s into the passage", 2, 4, &quiet, {}, {}, {{1, 2.03}, {3.97, 5}}, true},
        {"a pointer move 0.05 s into the passage", 2, 4, &quiet, {}, {}, {{1, 2.05}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isVerifiedStatic(c.start, c.end, c.scan, c.still, c.wait, c.moves, nullptr), c.expected);
    }
    const std::unordered_set<std::int64_t> allowed = {5, 6, 7};
    const std::unordered_set<std::int64_t> some = {5};
    const std::unordered_set<std::int64_t> empty;
    EXPECT_TRUE(isVerifiedStatic(0, 6, &quiet, none, none, none, &allowed));
    EXPECT_FALSE(isVerifiedStatic(0, 6, &quiet, none, none, none, &some));
    EXPECT_FALSE(isVerifiedStatic(0, 6, &quiet, none, none, none, &empty));
}

TEST(EditPlannerVerify, VerifiedCutsWithinABudget) {
    const TakeScan quiet = scan();
    const Intervals none;
    auto cuts = [&](const Intervals& candidates, double budget) {
        return verifiedStaticCuts(candidates, budget, 30, &quiet, none, none, none, "reason", nullptr);
    };
    StaticCuts noBudget = cuts({{10, 12}}, 0.12);
    EXPECT_TRUE(noBudget.cuts.empty());
    EXPECT_DOUBLE_EQ(noBudget.remaining, 0.12);
    EXPECT_TRUE(cuts({{10, 10.47}}, 5).cuts.empty());

    StaticCuts one = cuts({{10, 12}}, 5);
    ASSERT_EQ(one.cuts.size(), 1u);
    EXPECT_EQ(one.cuts[0], (PlannedCut{10.1667, 11.8333, "trim", "reason"}));
    EXPECT_NEAR(one.remaining, 5 - (355.0 - 305.0) / 30, 1e-9);

    // Made longest first, returned by start; the budget limits the second.
    StaticCuts two = cuts({{1, 2}, {5, 8}}, 5.0);
    ASSERT_EQ(two.cuts.size(), 2u);
    EXPECT_EQ(pairs(two.cuts), (std::vector<std::pair<double, double>>{{1.1667, 1.8333}, {5.1667, 7.8333}}));
    StaticCuts limited = cuts({{1, 2}, {5, 8}}, 1.05);
    EXPECT_EQ(pairs(limited.cuts), (std::vector<std::pair<double, double>>{{5.1667, 6.2}}));
    EXPECT_NEAR(limited.remaining, 1.05 - (186.0 - 155.0) / 30, 1e-9);

    // A change in the passage refuses it.
    const TakeScan busy = scan({sample(11, {1})});
    EXPECT_TRUE(verifiedStaticCuts({{10, 12}}, 5, 30, &busy, none, none, none, "r", nullptr).cuts.empty());
}

TEST(EditPlannerTies, MeasuredTiesOnACompiledScene) {
    Take take("scene-1", "take-1", "movie.mov", "2026-12-01T10:00:00.000Z");
    take.events = {CaptureEvent("e1", 4.0, "action", "One", false), CaptureEvent("e2", 6.0, "action", "Two", false),
                   CaptureEvent("e3", 9.0, "action", "End", false)};
    Scene scene("scene-1", "Scene");
    Narration first = line("intro", "Open it and save it", Anchor::event("e1", 0.0));
    first.cues = {NarrationCue{"e2", AnchorWord{"save", 1}, 0.5}, NarrationCue{"e3", AnchorWord{"it", 1}, 0}};
    Narration second = line("later", "Done now", Anchor::event("e1", 0, AnchorWord{"Done", 1}));
    Narration estimated = line("guess", "Guess", Anchor::event("e1", 0, AnchorWord{"Guess", 1}));
    scene.narration = {first, second, estimated};

    ScenePlan plan = emptyPlan();
    plan.shots = {play(3, 9, 300, 480)}; // take 3 to 9 over output seconds 10 to 16
    plan.beats = {beat("intro", 10, 3, {{"Open", 0}, {"save", 1.0}, {"it", 1.5}}), beat("later", 14, 1, {{"Done", 0}})};
    plan.beats.push_back(beat("guess", 15, 1));
    plan.beats.back().estimated = true;

    const auto ties = measureTies(scene, take, plan);
    ASSERT_EQ(ties.size(), 3u);
    // An event anchor without a word gives no tie; the cues are cue-1 and cue-2.
    EXPECT_EQ(ties[0].key, "intro/cue-1");
    EXPECT_EQ(ties[0].word, "save");
    EXPECT_DOUBLE_EQ(ties[0].sourceSeconds, 6);
    EXPECT_DOUBLE_EQ(ties[0].saidSeconds, 11);
    EXPECT_DOUBLE_EQ(ties[0].shownSeconds, 13);
    EXPECT_DOUBLE_EQ(ties[0].leadSeconds, -0.5);
    EXPECT_DOUBLE_EQ(ties[0].error, 2.5);
    // An event at the very end of the last play is measured at its end frame.
    EXPECT_EQ(ties[1].key, "intro/cue-2");
    EXPECT_DOUBLE_EQ(ties[1].shownSeconds, 16);
    EXPECT_EQ(ties[2].key, "later/anchor");
    EXPECT_DOUBLE_EQ(ties[2].error, 11 - 14.0);

    // A line that holds its result guards from its event to the end of its audio: event
    // at 4.0, audio ending 2 s into the shot's output → (4.0, 5.0); past the shot's end it
    // runs to the shot's end. An estimated beat counts here.
    Scene holds = scene;
    holds.narration = {line("r", "Result", Anchor::event("e1", 0)), line("g", "Guess", Anchor::event("e1", 0))};
    holds.narration[0].holdsResult = true;
    holds.narration[1].holdsResult = true;
    ScenePlan holdPlan = emptyPlan();
    holdPlan.shots = {play(3, 9, 300, 480)};
    holdPlan.beats = {beat("r", 11, 1), beat("g", 15, 5)};
    holdPlan.beats[1].estimated = true;
    const Intervals tails = holdsResultTailIntervals(holds, take, holdPlan, {});
    ASSERT_EQ(tails.size(), 2u);
    EXPECT_DOUBLE_EQ(tails[0].first, 4);
    EXPECT_DOUBLE_EQ(tails[0].second, 5);
    EXPECT_DOUBLE_EQ(tails[1].first, 4);
    EXPECT_DOUBLE_EQ(tails[1].second, 9);
}

TEST(EditPlannerTies, WorsenedAndLostTies) {
    Take take("scene-1", "take-1", "movie.mov", "2026-12-01T10:00:00.000Z");
    take.events = {CaptureEvent("e1", 4.0, "action", "One", false), CaptureEvent("e2", 5.0, "action", "Two", false)};
    Scene scene("scene-1", "Scene");
    scene.narration = {line("n", "Click Save now", Anchor::event("e1", 0, AnchorWord{"Save", 1}))};
    scene.narration[0].cues = {NarrationCue{"e2", AnchorWord{"now", 1}, 0}};
    auto planWithError = [&](double error) {
        ScenePlan plan = emptyPlan();
        plan.shots = {play(0, 10, 0, 300)};
        // "Save" is heard 1 s into the audio; the event shows at output second 4.
        plan.beats = {beat("n", 3 - error, 2, {{"Save", 1.0}, {"now", 1.5}})};
        return plan;
    };
    const ScenePlan before = planWithError(0.1);
    EXPECT_FALSE(worsenedTie(scene, scene, take, nullptr, planWithError(5)));
    EXPECT_FALSE(worsenedTie(scene, scene, take, &before, planWithError(0.29)));
    EXPECT_FALSE(worsenedTie(scene, scene, take, &before, planWithError(-0.25)));
    EXPECT_EQ(worsenedTie(scene, scene, take, &before, planWithError(0.31)),
              "planned edits would leave \u201cSave\u201d said 0.31 s before e1 shows, not 0.00 s before as asked "
              "(it was 0.10 s before)");
    EXPECT_EQ(worsenedTie(scene, scene, take, &before, planWithError(-1.2)),
              "planned edits would leave \u201cSave\u201d said 1.20 s after e1 shows, not 0.00 s before as asked "
              "(it was 0.10 s before)");

    ScenePlan cutAway = planWithError(0.1);
    cutAway.shots = {play(0, 3, 0, 90), play(4.5, 10, 90, 255)};
    EXPECT_EQ(worsenedTie(scene, scene, take, &before, cutAway),
              "planned edits would take e1, the action \u201cSave\u201d is said for, out of the picture");
}

TEST(EditPlannerVerify, LateResultsAreBroughtForward) {
    // A line n2 that holds its result: the agent clicks Export (lead), waits in two holds
    // while the export runs, and the result hold R is logged at 9.0 s although the result
    // appeared at 5.0 s.
    Scene scene("scene-1", "Export");
    std::vector<SceneStep> steps = {step(SceneStep::Action::click, "Click Export", "n2"),
                                    step(SceneStep::Action::hold, "Wait for the export", "n2"),
                                    step(SceneStep::Action::hold, "Show the result", "n2")};
    steps[2].then = StepCondition{};
    steps[2].then->text = "  Export finished\n";
    scene.setSteps(steps);
    Narration result = line("n2", "The export is finished.", Anchor::event("lead", 0));
    result.holdsResult = true;
    scene.narration = {result};

    auto lead = parsedAction("lead", "click", 0, 1.0, 0.4, 0.5, 0.8);
    lead.stepId = "n2";
    auto waitOne = parsedAction("w1", "recording_hold", 1.0, 4.0);
    waitOne.stepId = "n2";
    waitOne.description = "Wait for the export";
    auto waitTwo = waitOne;
    waitTwo.eventId = "w2";
    waitTwo.segmentStart = 4.0;
    waitTwo.segmentEnd = 9.0;
    waitTwo.description = "";
    waitTwo.purpose = "The export job runs";
    auto hold = parsedAction("hold", "recording_hold", 9.0, 12.0);
    hold.sceneStep = 3;
    hold.stepId = "n2";
    const std::vector<ParsedAction> parsed = {lead, waitOne, waitTwo, hold};

    // A spinner (cells 1 to 4) turns during the wait; the result arrives in a burst at 5.0 to 5.4.
    std::vector<TakeScan::DiffSample> samples;
    for (double t = 1.5; t < 4.9; t += 0.5)
        samples.push_back(sample(t, cells(1, 4)));
    samples.push_back(sample(5.2, cells(1000, 200)));
    samples.push_back(sample(5.4, cells(1300, 200)));
    samples.push_back(sample(5.0, cells(700, 200)));
    std::sort(samples.begin(), samples.end(),
              [](const TakeScan::DiffSample& a, const TakeScan::DiffSample& b) { return a.seconds < b.seconds; });
    const TakeScan theScan = scan(samples);

    MeasuredTie tie{"n2/cue-1", "n2", "hold", "finished", 9.0, 4.0, 9.0, 0, 5.0};
    ScenePlan plan = straightPlan(12);
    Intervals blocked;
    ResultWaitCuts found =
        detectVisibleResultCuts(scene, Take(), plan, parsed, {tie}, theScan, {}, blocked, 30);
    EXPECT_EQ(found.notes, (std::vector<std::string>{"result-wait: 'Export finished' arrived at 5.00s (logged 9.00s)"}));
    EXPECT_EQ(found.tieKeys, (std::set<std::string>{"n2/cue-1"}));
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_DOUBLE_EQ(blocked[0].first, 4.7);
    EXPECT_DOUBLE_EQ(blocked[0].second, 6.0);
    // The passive wait from 1.35 s to 4.7 s is cut although the spinner turns (its cells
    // change only in small groups), by the budget of 1 s; the duplicate still frames from
    // 6.0 s to 8.8333 s are trimmed.
    ASSERT_EQ(found.cuts.size(), 2u);
    EXPECT_EQ(found.cuts[0], (PlannedCut{1.5, 2.5, "trim", "Shorten passive wait before 'Export finished' appears."}));
    EXPECT_EQ(found.cuts[1], (PlannedCut{6.0, 8.8333, "trim", "Trim duplicate still frames after 'Export finished' appeared."}));

    struct Refusal {
        std::string name;
        std::function<void(std::vector<ParsedAction>&, MeasuredTie&, TakeScan&)> change;
    };
    const std::vector<Refusal> refusals = {
        {"a tie exactly 1.0 s late", [](auto&, MeasuredTie& t, auto&) { t.error = 1.0; }},
        {"the wait run reaches the first action", [](std::vector<ParsedAction>& p, auto&, auto&) {
             p.erase(p.begin());
         }},
        {"a wait of 1.99 s", [](std::vector<ParsedAction>& p, auto&, auto&) {
             p[1].segmentStart = 7.01;
             p[1].segmentEnd = 7.5;
             p[2].segmentStart = 7.5;
         }},
        {"the last change less than 0.7 s before the logged start", [](auto&, auto&, TakeScan& s) {
             s.samples.push_back(sample(8.35, cells(2000, 200)));
         }},
        {"a change after the result", [](auto&, auto&, TakeScan& s) { s.samples.push_back(sample(9.5, {7})); }},
        {"a lead that is a hold", [](std::vector<ParsedAction>& p, auto&, auto&) { p[0].tool = "recording_hold"; }},
        {"a hold of another line", [](std::vector<ParsedAction>& p, auto&, auto&) { p[3].stepId = "n1"; }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        std::vector<ParsedAction> changed = parsed;
        MeasuredTie changedTie = tie;
        TakeScan changedScan = theScan;
        r.change(changed, changedTie, changedScan);
        std::sort(changedScan.samples.begin(), changedScan.samples.end(),
                  [](const TakeScan::DiffSample& a, const TakeScan::DiffSample& b) { return a.seconds < b.seconds; });
        Intervals noBlocks;
        const ResultWaitCuts none =
            detectVisibleResultCuts(scene, Take(), plan, changed, {changedTie}, changedScan, {}, noBlocks, 30);
        EXPECT_TRUE(none.notes.empty());
        EXPECT_TRUE(none.cuts.empty());
        EXPECT_TRUE(noBlocks.empty());
    }
}
