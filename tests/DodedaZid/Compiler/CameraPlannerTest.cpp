#include "DodedaZid/Compiler/CameraPlanner.h"

#include "DodedaZid/Compiler/CameraStyle.h"
#include "DodedaZid/Compiler/FramingResolution.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>

using namespace DodedaZid;
using namespace DodedaZid::CameraPlanner;
using FramingTests::actionAt;
using FramingTests::clickAt;
using FramingTests::shownActions;
using FramingTests::planOf;
using FramingTests::play;

namespace {



// A scene of take "take-1", 2880 × 1800 at 2 pixels per point, playing the first seconds
// of the recording, with the actions and the pointer resting on each target before it.
SceneInput sceneWith(std::string id, std::vector<TakeFraming::Action> actions, double seconds = 30) {
    const auto shown = shownActions(actions);
    const auto frames = static_cast<std::int64_t>(std::lround(seconds * 30));
    ScenePlan plan = planOf({play("movie", 0, seconds, 0, frames)});
    plan.sceneId = id;
    return SceneInput(id, plan, shown, false, true, true, {}, {}, false);
}

// Thirty seconds with clicks in the four corners of the recording.
SceneInput tourScene(std::string id = "tour") {
    return sceneWith(id, {clickAt("a1", 4, {300, 200, 120, 40}), clickAt("a2", 9, {2500, 1500, 160, 44}),
                          clickAt("a3", 16, {2400, 300, 100, 40}), clickAt("a4", 24, {400, 1500, 140, 40})});
}

std::string written(const PlanResult& result) {
    std::string text;
    for (const auto& [id, framing] : result.framings)
        text += id + JSONWriter::stringify(framing.json()) + "\n";
    for (const auto& [id, notes] : result.notes)
        for (const auto& note : notes)
            text += id + ": " + note + "\n";
    return text;
}

// Runs body on a new thread with the given stack size and waits for it.
void onThreadWithStack(std::size_t bytes, const std::function<void()>& body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto* work = new std::function<void()>(body);
    ASSERT_EQ(pthread_create(&thread, &attributes,
                             [](void* argument) -> void* {
                                 auto* f = static_cast<std::function<void()>*>(argument);
                                 (*f)();
                                 delete f;
                                 return nullptr;
                             },
                             work),
              0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

// A synthetic stretch of seconds on the 2880 × 1800 recording: one slice of the input,
// the calm pace and a near view of 2304 × 1296.
StretchContext contextOf(const SceneInput& input, double seconds, FramingStyle style = FramingStyle::calm) {
    StretchContext c;
    c.recW = 2880;
    c.recH = 1800;
    c.source = {2880, 1800};
    c.video = {1920, 1080};
    c.videoSize = {1920, 1080};
    c.whole = 2880 * 1800;
    c.style = style;
    c.pace = pace(style);
    c.ppp = 2;
    c.nearW = 2304;
    c.nearH = 1296;
    c.canZoomNear = true;
    c.windowView = {0, -10, 2880, 1620};
    SceneSlice slice;
    slice.input = &input;
    slice.duration = seconds;
    slice.fps = 30;
    slice.hasInteractiveActions = true;
    c.slices = {slice};
    c.totalDuration = seconds;
    return c;
}

// A table of step costs: each row's step costs from a function of the candidate and step.
EmissionTable tableOf(std::size_t candidates, std::int64_t steps, const std::function<double(std::size_t, std::int64_t)>& cost) {
    EmissionTable table(candidates, std::vector<double>(static_cast<std::size_t>(steps) + 1, 0.0));
    for (std::size_t k = 0; k < candidates; ++k)
        for (std::int64_t s = 0; s < steps; ++s)
            table[k][static_cast<std::size_t>(s) + 1] = table[k][static_cast<std::size_t>(s)] + cost(k, s);
    return table;
}

} // namespace

TEST(CameraStyle, LevelsOfTheWorkedRecordings) {
    const FramingCamera::Size video{1920, 1080};
    const FramingCamera::Size large{2880, 1800};
    EXPECT_NEAR(CameraStyle::scale(CameraStyle::Level::near, large, video, 2, 1), 0.8333333, 1e-6);
    EXPECT_NEAR(CameraStyle::scale(CameraStyle::Level::close, large, video, 2, 1), 1.25, 1e-9);
    struct Case {
        FrameRect around;
        CameraStyle::Level level;
        FrameRect view;
    };
    const std::vector<Case> cases = {
        {{1200, 700, 100, 40}, CameraStyle::Level::near, {98, 72, 2304, 1296}},
        {{1200, 700, 100, 40}, CameraStyle::Level::close, {482, 288, 1536, 864}},
        {{2700, 1700, 150, 80}, CameraStyle::Level::near, {576, 504, 2304, 1296}},
        {{2700, 1700, 150, 80}, CameraStyle::Level::close, {1344, 936, 1536, 864}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CameraStyle::toString(c.level)) + " " + std::to_string(c.around.x));
        const auto placed = CameraStyle::view(c.around, c.level, large, video, 2, 1);
        EXPECT_NEAR(placed.view.x, c.view.x, 1e-6);
        EXPECT_NEAR(placed.view.y, c.view.y, 1e-6);
        EXPECT_NEAR(placed.view.width, c.view.width, 1e-6);
        EXPECT_NEAR(placed.view.height, c.view.height, 1e-6);
        EXPECT_TRUE(placed.fits);
    }
    const FramingCamera::Size small{1280, 800};
    EXPECT_NEAR(CameraStyle::view({0, 0, 10, 10}, CameraStyle::Level::near, small, video, 1, 1).view.width, 1024, 1e-6);
    EXPECT_NEAR(CameraStyle::view({0, 0, 10, 10}, CameraStyle::Level::close, small, video, 1, 1).view.width, 960, 1e-9);
    // A rectangle wider than the view keeps its left edge and does not fit.
    const auto wide = CameraStyle::view({100, 100, 2500, 40}, CameraStyle::Level::near, large, video, 2, 1);
    EXPECT_EQ(wide.view.x, 100);
    EXPECT_FALSE(wide.fits);

    EXPECT_EQ(CameraStyle::level({0, 0, 3200, 1800}, large, video, 2, 1), (CameraStyle::ViewLevel{true, std::nullopt}));
    EXPECT_EQ(CameraStyle::level({0, 0, 2304 * 1.05, 1}, large, video, 2, 1).level, CameraStyle::Level::near);
    EXPECT_EQ(CameraStyle::level({0, 0, 1536 * 0.95, 1}, large, video, 2, 1).level, CameraStyle::Level::close);
    EXPECT_EQ(CameraStyle::level({0, 0, 1900, 1}, large, video, 2, 1), (CameraStyle::ViewLevel{false, std::nullopt}));
    // The close level magnifies the near one by half, not past 2 unless the near one does.
    struct Scales {
        FramingCamera::Size source;
        double pixelsPerPoint;
        double pageZoom;
        double near;
        double close;
    };
    const std::vector<Scales> scales = {
        {{2000, 1125}, 1, 20 / (13 * 1.4), 1.4, 2},
        {{1920 / 0.72 / 2.5, 600}, 2, 1, 2.5, 2.5},
        {{2880, 1800}, 0.5, 1, 1, 1.5},
    };
    for (const auto& c : scales) {
        SCOPED_TRACE(c.near);
        EXPECT_NEAR(CameraStyle::scale(CameraStyle::Level::near, c.source, video, c.pixelsPerPoint, c.pageZoom), c.near, 1e-9);
        EXPECT_NEAR(CameraStyle::scale(CameraStyle::Level::close, c.source, video, c.pixelsPerPoint, c.pageZoom), c.close, 1e-9);
    }
    EXPECT_EQ(CameraStyle::parseLevel("near"), CameraStyle::Level::near);
    EXPECT_EQ(CameraStyle::parseLevel("close"), CameraStyle::Level::close);
    EXPECT_EQ(CameraStyle::parseLevel("Near"), std::nullopt);
    EXPECT_EQ(CameraStyle::parseLevel("wide"), std::nullopt);
}

TEST(CameraPlanner, ScenesFormStretchesOfOneRecording) {
    const auto abc = [] {
        std::vector<SceneInput> scenes = {tourScene("A"), tourScene("B"), tourScene("C")};
        scenes[1].carriesOn = scenes[2].carriesOn = true;
        return scenes;
    };
    using Groups = std::vector<std::vector<std::size_t>>;
    EXPECT_EQ(stretches(abc()), (Groups{{0, 1, 2}}));

    auto otherSize = abc();
    otherSize[2].shown.width = 1920;
    EXPECT_EQ(stretches(otherSize), (Groups{{0, 1}, {2}}));

    auto entering = abc();
    entering[1].enteringView = FrameRect{0, 0, 1920, 1080};
    EXPECT_EQ(stretches(entering), (Groups{{0}, {1, 2}}));

    auto empty = abc();
    empty[0].plan.totalFrames = 0;
    EXPECT_EQ(stretches(empty), (Groups{{0}, {1, 2}}));

    auto first = abc();
    first[0].carriesOn = true;
    EXPECT_EQ(stretches(first), (Groups{{0, 1, 2}}));
    EXPECT_EQ(stretches({}), Groups{});
}

TEST(CameraPlanner, MoveLimitAndRestlessScenes) {
    const SceneInput input = tourScene();
    EXPECT_EQ(moveLimit(contextOf(input, 60)), 8);
    EXPECT_EQ(moveLimit(contextOf(input, 10)), 3);
    EXPECT_EQ(moveLimit(contextOf(input, 600)), 80);

    const auto moves = [](std::vector<std::int64_t> starts) {
        std::vector<PlannedMove> list;
        for (const auto s : starts)
            list.push_back({1, s, s + 5, 0.5, std::nullopt});
        return list;
    };
    struct Case {
        double seconds;
        std::vector<std::int64_t> starts;
        bool restless;
    };
    const std::vector<Case> cases = {
        {6, {0, 30}, false},
        {6, {0, 20, 40}, true},
        {4, {0}, false},
        {4, {0, 20}, true},
        // A move starting at the slice's end belongs to the next slice.
        {6, {0, 30, 60}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s, " + std::to_string(c.starts.size()) + " moves");
        EXPECT_EQ(restless(contextOf(input, c.seconds), moves(c.starts)), c.restless);
    }
}

TEST(CameraPlanner, AtMostFiveSearchesAndTheLastPlanStands) {
    const SceneInput input = tourScene();
    const StretchContext context = contextOf(input, 20);
    const std::vector<Candidate> candidates = {
        {Level::window, {0, -10, 2880, 1620}, FramingSharpness::sharp, std::nullopt, std::nullopt},
        {Level::near, {0, 0, 2304, 1296}, FramingSharpness::sharp, std::nullopt, std::nullopt},
        {Level::near, {576, 504, 2304, 1296}, FramingSharpness::sharp, std::nullopt, std::nullopt},
    };
    // The two near views take turns every four seconds; showing anything else costs dearly.
    const EmissionTable prefix = tableOf(3, 200, [](std::size_t k, std::int64_t s) {
        if (k == 0)
            return 1000.0;
        const bool firstTurn = (s / 40) % 2 == 0;
        return (k == 1) == firstTurn ? 0.0 : 1000.0;
    });
    const Path chosen = searchWithinLimit(context, candidates, prefix);
    EXPECT_GT(static_cast<std::int64_t>(chosen.moves.size()), moveLimit(context));
    EXPECT_EQ(chosen, solveDP(context, candidates, prefix, std::pow(1.7, 4)));

    // A plan within the limit is the first search's.
    const EmissionTable calm = tableOf(3, 200, [](std::size_t k, std::int64_t) { return k == 1 ? 0.0 : 1000.0; });
    const Path once = searchWithinLimit(context, candidates, calm);
    EXPECT_EQ(once, solveDP(context, candidates, calm, 1));
    ASSERT_EQ(once.moves.size(), 1u);
    EXPECT_EQ(once.moves[0].state, 1);
}

TEST(CameraPlanner, PathSearchTiesGoToTheLowestCandidateAndEarliestStep) {
    const SceneInput input = tourScene();
    const StretchContext context = contextOf(input, 20);
    const Candidate window{Level::window, {0, -10, 2880, 1620}, FramingSharpness::sharp, std::nullopt, std::nullopt};
    const Candidate near{Level::near, {300, 200, 2304, 1296}, FramingSharpness::sharp, std::nullopt, std::nullopt};
    // Nothing to gain anywhere: the camera stays where it starts.
    const Path still = solveDP(context, {window, near}, tableOf(2, 200, [](std::size_t, std::int64_t) { return 0.0; }));
    EXPECT_EQ(still, (Path{{}, 0}));
    // Two equal near views: the lower index is chosen, left as early as the opening allows.
    const Path path = solveDP(context, {window, near, near},
                              tableOf(3, 200, [](std::size_t k, std::int64_t) { return k == 0 ? 100.0 : 0.0; }));
    ASSERT_EQ(path.moves.size(), 1u);
    EXPECT_EQ(path.start, 0);
    EXPECT_EQ(path.moves[0].state, 1);
    EXPECT_EQ(path.moves[0].startStep, 5);
    EXPECT_GE(path.moves[0].arriveStep, path.moves[0].startStep + 5);
}

TEST(CameraPlanner, PlanningIsDeterministicAndTheStackMakesNoDifference) {
    const std::vector<SceneInput> scenes = {tourScene("one"), tourScene("two")};
    const PlanResult first = planTutorial(scenes, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, true);
    const PlanResult second = planTutorial(scenes, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, true);
    EXPECT_EQ(written(first), written(second));
    ASSERT_EQ(first.framings.size(), 2u);
    EXPECT_GT(first.framings.at("one").shots.size(), 1u);
    EXPECT_EQ(first.audit.plannedMoves, first.audit.compiledMoves);
    EXPECT_EQ(first.audit.skippedMoves, 0);

    std::optional<PlanResult> small;
    std::optional<PlanResult> large;
    onThreadWithStack(512 * 1024, [&] {
        small = planTutorial(scenes, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, true);
    });
    onThreadWithStack(8 * 1024 * 1024, [&] {
        large = planTutorial(scenes, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, true);
    });
    ASSERT_TRUE(small && large);
    EXPECT_EQ(*small, *large);
    EXPECT_EQ(written(*small), written(first));

    // Work from a small stack runs on its own thread with at least 8 MiB.
    std::size_t workStack = 0;
    std::thread::id workThread;
    std::thread::id callerThread;
    onThreadWithStack(512 * 1024, [&] {
        callerThread = std::this_thread::get_id();
        const int value = onOwnStack([&] {
            workStack = DeepStack::callerStackSize();
            workThread = std::this_thread::get_id();
            return 7;
        });
        EXPECT_EQ(value, 7);
    });
    EXPECT_GE(workStack, CameraPlanner::stackBytes);
    EXPECT_NE(workThread, callerThread);
}

TEST(CameraPlanner, AnEmptySceneListStartsNoThread) {
    // In a child whose stack limit is 512 KiB and that may make no thread, planning nothing
    // returns at once, while planning a scene tries to make its thread and is refused.
    const auto childWithoutThreads = [] {
        rlimit limit{512 * 1024, 512 * 1024};
        setrlimit(RLIMIT_STACK, &limit);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            std::_Exit(9);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            childWithoutThreads();
            const PlanResult result = planTutorial({}, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, false);
            std::_Exit(result == PlanResult{} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            childWithoutThreads();
            try {
                planTutorial({tourScene()}, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, false);
            } catch (const std::system_error&) {
                std::_Exit(3);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(CameraPlanner, WhatCannotBePlannedGetsTheFallbackFraming) {
    const Framing fallback = fallbackFraming();
    ASSERT_EQ(fallback.shots.size(), 1u);
    EXPECT_EQ(fallback.shots[0].view, FramingView::canvas());
    EXPECT_EQ(fallback.shots[0].at, FramingAt("start", 0));
    EXPECT_EQ(fallback.canvas, FramingCanvas::brand());

    struct Case {
        std::string name;
        std::function<void(SceneInput&)> change;
        ResolvedFraming::VideoSize video{1920, 1080};
        double padding = 0.06;
    };
    const std::vector<Case> cases = {
        {"a stretch of 0.05 s", [](SceneInput& s) { s.plan = planOf({play("movie", 0, 0.05, 0, 1)}, 20); }},
        {"no frames", [](SceneInput& s) { s.plan.totalFrames = 0; }},
        {"a recording without size", [](SceneInput& s) { s.shown.width = 0; }},
        {"no video size", [](SceneInput&) {}, {0, 0}},
        {"padding that is not a number", [](SceneInput&) {}, {1920, 1080}, std::nan("")},
        {"a stretch of more than an hour", [](SceneInput& s) { s.plan.totalFrames = 30 * 3601; }},
        {"frames beyond any clock", [](SceneInput& s) { s.plan.totalFrames = std::numeric_limits<std::int64_t>::max(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneInput scene = tourScene();
        c.change(scene);
        const PlanResult result = planTutorial({scene}, c.video, c.padding, FramingStyle::calm, std::nullopt, true);
        EXPECT_EQ(result.framings, (std::map<std::string, Framing>{{"tour", fallback}}));
        EXPECT_TRUE(result.notes.empty());
        EXPECT_EQ(result.audit, AuditSummary{});
        const ScenePlanResult single = planSingleScene(scene, c.video, c.padding, FramingStyle::calm, std::nullopt, false);
        EXPECT_EQ(single, (ScenePlanResult{fallback, {}, {}}));
    }
}

TEST(CameraPlanner, AuditSummariesAddFieldByField) {
    EXPECT_EQ((AuditSummary{1, 2, 3, 4, 5} + AuditSummary{5, 4, 3, 2, 1}), (AuditSummary{6, 6, 6, 6, 6}));
    EXPECT_NE((AuditSummary{1, 2, 3, 4, 5}), (AuditSummary{1, 2, 3, 4, 6}));
    const SceneInput scene = tourScene();
    EXPECT_FALSE(scene.takeScan || scene.openingCardEndHint || scene.enteringView);
}

TEST(CameraPlanner, ActionsOnTheStretchClock) {
    TakeFraming::Action hover = actionAt("h", "hover", "Hover", 2);
    TakeFraming::Action wait = actionAt("w", "wait", "Wait", 3);
    TakeFraming::Action edge = actionAt("e", "click", "Click near the edge", 5);
    TakeFraming::Action typing = actionAt("t", "type", "Type", 7);
    typing.target = FrameRect{1000, 800, 300, 40};
    typing.caret = {{6.8, 1100, 820, 30}, {7.0, 1100, 820, 30}};
    SceneInput scene = sceneWith("s", {hover, wait, edge, typing}, 10);
    scene.shown.facts->cursor = {{0, 40, 600}, {4.9, 20, 600}};
    const std::vector<SceneInput> contextInputs{scene};
    const auto context = buildContext(contextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    // The hover without a target and the wait block glides but map to nothing.
    EXPECT_EQ(context->glideBlockedMoments, (std::vector<double>{2, 3, 5, 7}));
    ASSERT_EQ(context->actions.size(), 2u);
    const MappedAction& square = context->actions[0];
    EXPECT_EQ(square.action.eventId, "e");
    // The pointer 10 points from the left edge: the square starts at 0 and keeps its 40 points.
    EXPECT_EQ(square.controlSubject, (FrameRect{0, 560, 80, 80}));
    const MappedAction& typed = context->actions[1];
    EXPECT_TRUE(typed.isKeyboard);
    EXPECT_FALSE(typed.clickPoint);
    EXPECT_EQ(typed.caretBox, (FrameRect{1076, 796, 48, 48}));
    EXPECT_EQ(context->ppp, 2);
    EXPECT_TRUE(context->canZoomNear);
    EXPECT_NEAR(context->nearW, 2304, 1e-6);
}

TEST(CameraPlanner, NarrationLinesAndNamedMoments) {
    SceneInput scene = tourScene();
    Beat beat("b", "line", "tour", "Click there", 48000, false);
    beat.audioStartSample = 48000 * 8;
    scene.plan.beats = {beat};
    struct Case {
        double moment;
        bool counts;
    };
    for (const auto& c : std::vector<Case>{{7.95, true}, {9.05, true}, {7.94, false}, {9.06, false}}) {
        SCOPED_TRACE(c.moment);
        scene.namedMoments = {{"a2", c.moment}};
        const std::vector<SceneInput> contextInputs{scene};
    const auto context = buildContext(contextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
        ASSERT_TRUE(context);
        if (c.counts) {
            ASSERT_EQ(context->lines.size(), 1u);
            EXPECT_EQ(context->lines[0].actions, (std::vector<std::int64_t>{1}));
            EXPECT_EQ(context->actions[1].lineEnd, 9);
        } else {
            EXPECT_TRUE(context->lines.empty());
        }
    }
}

TEST(CameraPlanner, TextCutsAndBlocks) {
    const auto box = [](double x, double y, double w, double h, std::string text) {
        return TakeScan::TextBox{x, y, w, h, std::move(text)};
    };
    struct Case {
        std::string name;
        TakeScan::TextBox text;
        FrameRect view;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"left edge at 3 through the box", box(0, 100, 10, 20, "Settings"), {3, 0, 1000, 800}, true},
        {"left edge at 2 never cuts", box(0, 100, 10, 20, "Settings"), {2, 0, 1000, 800}, false},
        {"two letters", box(0, 100, 10, 20, "OK"), {3, 0, 1000, 800}, false},
        {"digits only", box(0, 100, 10, 20, "12345"), {3, 0, 1000, 800}, false},
        {"wholly inside", box(100, 100, 100, 20, "Settings"), {3, 0, 1000, 800}, false},
        {"bottom edge through the box", box(100, 790, 100, 20, "Settings"), {3, 0, 1000, 800}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCut(c.text, c.view, 2880, 1800), c.cut);
    }
    // A box at least 1.5 times the median height counts twice; a single box once.
    const std::vector<TakeScan::TextBox> texts = {box(0, 100, 10, 20, "Settings"), box(0, 200, 10, 40, "Heading"),
                                                  box(500, 500, 10, 20, "Inside")};
    EXPECT_EQ(cutScore(texts, {3, 0, 1000, 800}, 2880, 1800), 3);
    EXPECT_EQ(countCutTexts(texts, {3, 0, 1000, 800}, 2880, 1800), 2);
    EXPECT_EQ(cutScore({box(0, 200, 10, 40, "Heading")}, {3, 0, 1000, 800}, 2880, 1800), 1);

    // Near views move off the text when they can.
    const FrameRect around{0, 100, 100, 40};
    EXPECT_EQ(placeNearView(around, 1000, 560, {2880, 1800}, {}, std::nullopt), (FrameRect{0, 0, 1000, 560}));
    const FrameRect placed = placeNearView({400, 300, 100, 40}, 1000, 560, {2880, 1800},
                                           {box(0, 320, 600, 20, "A long line of text")}, std::nullopt);
    EXPECT_EQ(countCutTexts({box(0, 320, 600, 20, "A long line of text")}, placed, 2880, 1800), 0);

    std::vector<std::int64_t> rectangle;
    for (std::int64_t row = 0; row < 4; ++row)
        for (std::int64_t column = 0; column < 5; ++column)
            rectangle.push_back(row * 96 + column);
    EXPECT_EQ(largestConnectedBlock(rectangle, 96, 54), 20);
    std::vector<std::int64_t> apart;
    for (std::int64_t i = 0; i < 20; ++i)
        apart.push_back(i * 2 + (i % 2) * 96 * 2);
    EXPECT_EQ(largestConnectedBlock(apart, 96, 54), 1);
    std::vector<std::int64_t> wrapped = {95, 96};
    for (std::int64_t i = 0; i < 18; ++i)
        wrapped.push_back(1000 + i * 3);
    EXPECT_EQ(largestConnectedBlock(wrapped, 96, 54), 1);
    EXPECT_EQ(largestConnectedBlock({1, 2, 3}, 96, 54), 3);
    // Cells far apart on a large grid are found without a table over their whole range.
    std::vector<std::int64_t> spread;
    for (std::int64_t i = 0; i < 20; ++i)
        spread.push_back(i);
    spread.push_back(99'999'999);
    spread.push_back(99'999'998);
    EXPECT_EQ(largestConnectedBlock(spread, 10'000, 10'000), 20);
}

TEST(CameraPlanner, PhasesAndTheCostOfMissingAClick) {
    TakeFraming::Action pointing = actionAt("p", "hover", "Hover", 2);
    pointing.target = FrameRect{300, 200, 100, 40};
    SceneInput scene = sceneWith("s", {pointing, clickAt("c", 12, {2500, 1500, 100, 40})}, 20);
    const std::vector<SceneInput> contextInputs{scene};
    const auto context = buildContext(contextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    ASSERT_EQ(context->actions.size(), 2u);
    const auto phases = actionPhases(*context);
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_NEAR(phases[0].resEnd, context->actions[0].tSettle + 6, 1e-9);
    EXPECT_NEAR(phases[1].resEnd, std::min(context->actions[1].tSettle + 2.5, 20.0), 1e-9);
    EXPECT_NEAR(phases[0].ctrlStart, std::max(context->actions[0].tSets - 0.15, 0.0), 1e-9);

    const Candidate far{Level::near, {0, 0, 1000, 560}, FramingSharpness::sharp, std::nullopt, Span{0, 5}};
    const Candidate there{Level::near, {2000, 1200, 880, 495}, FramingSharpness::sharp, std::nullopt, std::nullopt};
    const EmissionTable table = buildEmissionPrefix(*context, {far, there});
    ASSERT_EQ(table[0].size(), 201u);
    // After its active window the view pays 40 a step; missing the click's landing adds 50000 to
    // every run that holds it.
    EXPECT_NEAR(table[0][200] - table[0][190], 400, 1e-6);
    EXPECT_GE(table[0][121] - table[0][120], 50000);
    EXPECT_LT(table[1][121] - table[1][120], 50000);
}

TEST(CameraPlanner, ShotsAreAnchoredToShownEvents) {
    SceneInput scene = tourScene();
    const std::vector<SceneInput> contextInputs{scene};
    const auto context = buildContext(contextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    const SceneSlice& slice = context->slices[0];
    // Zooming in: the earliest event within 3 s after the shot; else the nearest event.
    EXPECT_EQ(anchorEvent(6.1, slice, true, std::nullopt), FramingAt("a2", -2.9));
    EXPECT_EQ(anchorEvent(6.1, slice, false, std::nullopt), FramingAt("a1", 2.1));
    // A prepared action's event is taken when it is shown at most 0.15 s before the shot.
    EXPECT_EQ(anchorEvent(9.1, slice, true, std::string("a2")), FramingAt("a2", 0.1));
    EXPECT_EQ(anchorEvent(9.2, slice, false, std::string("a2")), FramingAt("a2", 0.2));
    // An event at frame 0 anchors a shot at the scene's first frames.
    SceneInput early = sceneWith("early", {clickAt("z", 0, {300, 200, 100, 40})});
    const std::vector<SceneInput> earlyContextInputs{early};
    const auto earlyContext = buildContext(earlyContextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    EXPECT_EQ(anchorEvent(0.04, earlyContext->slices[0], false, std::nullopt), FramingAt("z", 0.04));
    // Without any shown event the shot keeps its own time.
    SceneInput silent = tourScene();
    silent.shown.take.events.clear();
    const std::vector<SceneInput> silentInputs{silent};
    const auto silentContext = buildContext(silentInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    EXPECT_EQ(anchorEvent(6.123, silentContext->slices[0], true, std::nullopt), FramingAt("start", 6.12));
}

TEST(CameraPlanner, NotesSayWhatTheCameraDoes) {
    SceneInput scene = tourScene();
    const std::vector<SceneInput> contextInputs{scene};
    const auto context = buildContext(contextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    const std::vector<Candidate> candidates = {
        {Level::canvas, context->canvasView, FramingSharpness::sharp, std::nullopt, std::nullopt},
        {Level::near, {0, 0, 1920, 1080}, FramingSharpness::good, std::string("Files"), std::nullopt},
        {Level::near, {900, 700, 1920, 1080}, FramingSharpness::good, std::string("Editor"), std::nullopt},
    };
    const PlanResult still = emitFramings(*context, candidates, {}, 0, std::nullopt, false);
    EXPECT_EQ(still.notes.at("tour"), (std::vector<std::string>{"The scene opens on the whole recording."}));
    const PlanResult moving =
        emitFramings(*context, candidates, {{1, 50, 60, 1.0, std::nullopt}, {2, 150, 160, 1.0, std::nullopt}}, 0,
                     std::nullopt, false);
    EXPECT_EQ(moving.notes.at("tour"),
              (std::vector<std::string>{"The scene opens on the whole recording.", "Zoom into Files's window.",
                                        "Zoom into Editor's window."}));
    const Framing& framing = moving.framings.at("tour");
    ASSERT_EQ(framing.shots.size(), 3u);
    EXPECT_EQ(framing.shots[1].view, FramingView::ofRect({0, 0, 1920, 1080}));
    EXPECT_EQ(framing.shots[1].move, FramingMove::glide);
    EXPECT_EQ(framing.shots[1].duration, 1.0);
    EXPECT_EQ(framing.shots[0].at, FramingAt("start", 0));
    EXPECT_EQ(Framing::fromJSON(framing.json(), "$"), framing);

    SceneInput bare = tourScene();
    bare.shown.facts.reset();
    const std::vector<SceneInput> bareContextInputs{bare};
    const auto bareContext = buildContext(bareContextInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    const PlanResult noFacts =
        emitFramings(*bareContext, candidates, {{1, 50, 60, 1.0, std::nullopt}}, 0, std::nullopt, false);
    EXPECT_EQ(noFacts.notes.at("tour"),
              (std::vector<std::string>{"Take take-1 has no recorded regions; the scene stays on the canvas.",
                                        "Zoom into Files's window."}));
}

TEST(CameraPlanner, DamagedScansAreReadSafely) {
    const PlanResult plain = planTutorial({tourScene()}, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, false);
    struct Case {
        std::string name;
        std::int64_t gridWidth;
        std::vector<std::int64_t> cells;
    };
    std::vector<std::int64_t> many;
    for (std::int64_t i = 0; i < 400; ++i)
        many.push_back(i);
    const std::vector<Case> cases = {
        {"a grid 0 cells wide", 0, many},
        {"cells outside the grid", 96, {-5, -1, 5184, 999999, std::numeric_limits<std::int64_t>::max()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneInput scene = tourScene();
        TakeScan scan;
        scan.gridWidth = c.gridWidth;
        for (double t = 1; t < 29; t += 0.5)
            scan.samples.push_back({t, c.cells, {}});
        scene.takeScan = scan;
        EXPECT_EQ(planTutorial({scene}, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt, false), plain);
    }
}

TEST(CameraPlanner, EnteringAndAppWindowViewsAreCandidates) {
    SceneInput scene = tourScene();
    scene.enteringView = FrameRect{100, 100, 1920, 1080};
    TakeFraming::WindowState state;
    state.frontApplication = "Files";
    state.windows = {{std::string("Files"), FrameRect{200, 150, 1000, 700}}};
    scene.shown.facts->windows = {state};
    const std::vector<SceneInput> inputs{scene};
    const auto context = buildContext(inputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    const auto candidates = buildCandidates(*context);
    ASSERT_GE(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].level, Level::canvas);
    EXPECT_EQ(candidates[1].level, Level::window);
    const auto entering = std::find_if(candidates.begin(), candidates.end(),
                                       [](const Candidate& c) { return c.view == FrameRect{100, 100, 1920, 1080}; });
    ASSERT_NE(entering, candidates.end());
    EXPECT_EQ(entering->active, (Span{0, 9}));
    const auto files = std::count_if(candidates.begin(), candidates.end(),
                                     [](const Candidate& c) { return c.windowName == std::string("Files"); });
    EXPECT_EQ(files, 1);
    // The path search starts in the entering view.
    EXPECT_EQ(initialState(*context, candidates), entering - candidates.begin());
}

TEST(CameraPlanner, HostileNumbersPlanWithoutFailing) {
    const double huge = 1e300;
    const double nan = std::nan("");
    TakeFraming::Action far = clickAt("far", 5, {huge, -huge, huge, huge});
    TakeFraming::Action late = clickAt("late", huge, {300, 200, 100, 40});
    TakeFraming::Action odd = clickAt("odd", 7, {300, 200, 100, 40});
    odd.settled = nan;
    odd.inputStart = -huge;
    odd.menuShown = TakeFraming::MenuRange{-huge, huge};
    odd.opened = {{{nan, 0, huge, huge}, "menu"}, {{0, 0, huge, 10}, "dialog"}};
    odd.caret = {{7, huge, -huge, 10}, {7.1, nan, 0, 10}};
    SceneInput scene = sceneWith("hostile", {far, late, odd, clickAt("fine", 12, {2400, 300, 100, 40})});
    scene.shown.facts->notices = {{"n", {0, 0, huge, huge}, -huge, huge, false, false}};
    scene.namedMoments = {{"fine", huge}, {"odd", nan}, {"far", -huge}};
    scene.extraNotices = {{{10, 10, 100, 100}, -huge, huge}, {{10, 10, 100, 100}, nan, nan}};
    scene.openingCardEndHint = huge;
    TakeScan scan;
    scan.samples = {{huge, {1, 2, 3}, {}}, {-huge, {4, 5, 6}, {}}};
    scan.ocr = {{5, {{huge, huge, -huge, nan, "Some long text"}}}};
    scan.dimDialogs = {{"odd", nan, huge, TakeScan::Rect(nan, 0, huge, huge), false, std::vector{TakeScan::Rect(0, 0, huge, huge)}, nan}};
    scene.takeScan = scan;
    Beat beat("b", "line", "hostile", "Text", std::numeric_limits<std::int64_t>::max(), false);
    beat.audioStartSample = std::numeric_limits<std::int64_t>::max();
    beat.anchor = Anchor::event("fine", 0);
    scene.plan.beats = {beat};
    for (const FramingStyle style : allFramingStyles) {
        SCOPED_TRACE(std::string(toString(style)));
        const PlanResult result = planTutorial({scene}, {1920, 1080}, 0.06, style, std::nullopt, true);
        ASSERT_EQ(result.framings.size(), 1u);
        const Framing& framing = result.framings.at("hostile");
        EXPECT_FALSE(framing.shots.empty());
        for (const auto& shot : framing.shots)
            if (shot.view.kind == FramingView::Kind::rect) {
                EXPECT_TRUE(std::isfinite(shot.view.rect.x) && std::isfinite(shot.view.rect.width));
            }
    }
}

TEST(CameraPlanner, OpeningGuardNoticesAndMarks) {
    SceneInput scene = tourScene();
    const auto overlay = [](std::int64_t start, std::int64_t frames, std::string templateName) {
        ResolvedOverlay o;
        o.startFrame = start;
        o.frames = frames;
        if (!templateName.empty())
            o.graphic.set("template", JSONValue(templateName));
        return o;
    };
    scene.plan.overlays = {overlay(75, 30, "title"), overlay(78, 300, ""), overlay(0, 600, "lower-third")};
    scene.shown.facts->notices = {{"saved", {100, 100, 300, 60}, 10, std::nullopt, false, false},
                                  {"late", {100, 100, 300, 60}, 28, std::nullopt, false, false},
                                  {"too late", {100, 100, 300, 60}, 29.5, std::nullopt, false, false},
                                  {"page", {100, 100, 300, 60}, 5, std::nullopt, true, false},
                                  {"gone", {100, 100, 300, 60}, 12, 13, false, false}};
    scene.extraNotices = {{{500, 500, 100, 100}, 20, 20.3}, {{600, 600, 100, 100}, 29, 40}};
    const std::vector<SceneInput> inputs{scene};
    const auto context = buildContext(inputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    // Only the overlay starting 2.5 s into the first recorded scene guards its opening.
    EXPECT_NEAR(context->slices[0].openingGuardEnd, 3.5, 1e-9);
    const std::vector<TimedRect> notices = {{{100, 100, 300, 60}, 10, 16},
                                            {{100, 100, 300, 60}, 28, 30},
                                            {{100, 100, 300, 60}, 12, 13},
                                            {{600, 600, 100, 100}, 29, 30}};
    EXPECT_EQ(context->notices, notices);
    EXPECT_EQ(context->marks, (std::vector<TimedRect>{{{500, 500, 100, 100}, 20, 20.3}, {{600, 600, 100, 100}, 29, 30}}));
    // The long mark ends the scene's work; the short one does not.
    EXPECT_EQ(context->slices[0].lastWorkEnd, 30);
}

TEST(CameraPlanner, ChangesOutsideANearViewArePenalisedTenStepsARun) {
    SceneInput plain = tourScene();
    SceneInput changing = tourScene();
    TakeScan scan;
    std::vector<std::int64_t> block;
    for (std::int64_t row = 40; row < 46; ++row)
        for (std::int64_t column = 80; column < 90; ++column)
            block.push_back(row * 96 + column);
    for (int i = 0; i < 12; ++i)
        scan.samples.push_back({20.0 + 0.1 * i, block, {}});
    scan.samples.push_back({21.7, block, {}});
    changing.takeScan = scan;
    const std::vector<SceneInput> plainInputs{plain};
    const std::vector<SceneInput> changingInputs{changing};
    const auto before = buildContext(plainInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    const auto after = buildContext(changingInputs, {1920, 1080}, 0.06, FramingStyle::calm);
    const std::vector<Candidate> candidates = {
        {Level::window, before->windowView, FramingSharpness::sharp, std::nullopt, std::nullopt},
        {Level::near, {0, 0, 1000, 562.5}, FramingSharpness::good, std::nullopt, std::nullopt},
    };
    const EmissionTable without = buildEmissionPrefix(*before, candidates);
    const EmissionTable with = buildEmissionPrefix(*after, candidates);
    const auto added = [&](std::size_t row, std::size_t step) {
        return (with[row][step + 1] - with[row][step]) - (without[row][step + 1] - without[row][step]);
    };
    // A block of 60 cells costs 60 × 0.15 + 12 = 21 a step, ten steps a run; a gap of five
    // steps or more starts a new run. The window view pays nothing for it.
    for (std::size_t step = 195; step < 220; ++step) {
        SCOPED_TRACE(step);
        const bool penalised = (step >= 200 && step < 210) || step == 217;
        EXPECT_NEAR(added(1, step), penalised ? 21 : 0, 1e-9);
        EXPECT_NEAR(added(0, step), 0, 1e-9);
    }
}

TEST(CameraPlanner, APreparatoryMoveLandsJustBeforeItsAction) {
    // A click at 4 s in the top-left, then one whose input starts at 12.0 s in the
    // bottom-right; the camera may start in either near view.
    SceneInput scene = sceneWith("prepare", {clickAt("a", 4, {300, 200, 120, 40}), clickAt("j", 12.5, {2500, 1500, 120, 40})});
    scene.isFirstRecordedScene = false;
    const std::vector<SceneInput> inputs{scene};
    const auto context = buildContext(inputs, {1920, 1080}, 0.06, FramingStyle::calm);
    ASSERT_TRUE(context);
    ASSERT_EQ(context->actions.size(), 2u);
    EXPECT_NEAR(context->actions[1].tSets, 12.0, 1e-9);
    const std::vector<Candidate> candidates = {
        {Level::window, context->windowView, FramingSharpness::sharp, std::nullopt, std::nullopt},
        {Level::near, {0, 0, 2304, 1296}, FramingSharpness::sharp, std::nullopt, std::nullopt},
        {Level::near, {576, 504, 2304, 1296}, FramingSharpness::sharp, std::nullopt, std::nullopt},
    };
    // Either near view will do between 6 s and 13 s; the search alone would leave as late as
    // the click's blocked moments allow.
    const EmissionTable prefix = tableOf(3, 300, [](std::size_t k, std::int64_t s) {
        if (k == 0)
            return 1000.0;
        if (k == 1)
            return s < 130 ? 0.0 : 1000.0;
        return s < 60 ? 1000.0 : 0.0;
    });
    const Path path = solveDP(*context, candidates, prefix);
    EXPECT_EQ(path.start, 1);
    ASSERT_EQ(path.moves.size(), 1u);
    const PlannedMove& move = path.moves[0];
    EXPECT_EQ(move.state, 2);
    EXPECT_EQ(move.prepares, 1);
    // floor((12.0 − 0.25 − 0.4) ÷ 0.1) = 113.
    EXPECT_EQ(move.arriveStep, 113);
    const std::int64_t glide = move.arriveStep - move.startStep;
    EXPECT_GE(glide, 5);
    EXPECT_NEAR(move.duration, std::round(FramingCamera::glideSeconds(candidates[1].view, candidates[2].view,
                                                                      context->pace) * 100) / 100, 1e-9);
}
