#include "Recorder/RecordingCore/InspectionMetrics.h"
#include "Recorder/RecordingCore/InspectionPolicy.h"
#include "Recorder/RecordingCore/SequenceContinuation.h"
#include "Recorder/RecordingCore/ToolPolicy.h"
#include "Recorder/RecordingCore/TutorialObservationTarget.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace ActionTests;
using Mode = InspectionMode;

TEST(InspectionPolicy, ChoosesThePlan) {
    struct Case {
        Mode requested;
        bool first, outside, broad, held, verified, force;
        InspectionPlan plan;
    };
    const std::vector<Case> cases = {
        {Mode::full, true, true, true, true, true, true, {Mode::full, "explicit-full"}},
        {Mode::overview, false, false, false, true, false, false, {Mode::overview, "explicit-overview"}},
        {Mode::region, true, false, false, false, false, false, {Mode::overview, "orientation"}},
        {Mode::region, false, true, false, false, false, false, {Mode::overview, "change-outside-region"}},
        {Mode::state, false, false, true, false, false, false, {Mode::overview, "broad-change"}},
        {Mode::state, false, false, false, true, false, false, {Mode::region, "held-drag-detail"}},
        {Mode::state, false, false, false, false, false, true, {Mode::region, "relevant-region"}},
        {Mode::state, false, false, false, false, false, false, {Mode::state, "state-evidence"}},
        {Mode::automatic, false, false, false, false, true, false, {Mode::state, "state-evidence"}},
        {Mode::region, false, false, false, false, true, false, {Mode::region, "relevant-region"}},
        {Mode::automatic, false, false, false, false, false, false, {Mode::region, "relevant-region"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.requested)) + " -> " + c.plan.reason);
        EXPECT_EQ(InspectionPolicy::choose(c.requested, c.first, c.outside, c.broad, c.held, c.verified, c.force), c.plan);
    }
    EXPECT_EQ(inOrder(InspectionPlan{Mode::automatic, "x"}.json()), R"({"mode":"auto","reason":"x"})");
    EXPECT_EQ(read<InspectionPlan>(R"({"mode":"state","reason":"state-evidence"})"), (InspectionPlan{Mode::state, "state-evidence"}));
    EXPECT_THROW(read<InspectionPlan>(R"({"mode":"Auto","reason":"x"})"), RecordingError);
    EXPECT_EQ(parseInspectionMode("auto"), Mode::automatic);
}

TEST(InspectionPolicy, PicturesOfAPlan) {
    using Names = std::vector<std::string>;
    const InspectionPlan state{Mode::state, "state-evidence"}, region{Mode::region, "r"}, overview{Mode::overview, "o"},
        full{Mode::full, "f"};
    EXPECT_EQ(InspectionPolicy::pictures(state, Mode::region, true, true, false), Names{});
    EXPECT_EQ(InspectionPolicy::pictures(region, Mode::region, true, false, true), Names{"region"});
    EXPECT_EQ(InspectionPolicy::pictures(region, Mode::region, true, false, false), (Names{"region", "control-detail"}));
    EXPECT_EQ(InspectionPolicy::pictures(region, Mode::region, false, false, false), Names{"region"});
    EXPECT_EQ(InspectionPolicy::pictures(overview, Mode::region, true, false, false), (Names{"overview", "region"}));
    EXPECT_EQ(InspectionPolicy::pictures(overview, Mode::region, false, true, false), (Names{"overview", "detail"}));
    EXPECT_EQ(InspectionPolicy::pictures(overview, Mode::automatic, false, true, false), Names{"overview"});
    EXPECT_EQ(InspectionPolicy::pictures(full, Mode::full, true, true, false), Names{"full"});
}

TEST(InspectionGeometry, CropsAndCutOuts) {
    const CoordinateRect window{0, 0, 1000, 800};
    EXPECT_EQ(InspectionGeometry::crop({500, 400}, std::nullopt, window, 2, 960), (CoordinateRect{260, 240, 480, 320}));
    EXPECT_EQ(InspectionGeometry::crop({0, 0}, std::nullopt, window, 2, 960), (CoordinateRect{0, 0, 480, 320}));
    EXPECT_EQ(InspectionGeometry::crop({1000, 800}, std::nullopt, window, 2, 960), (CoordinateRect{520, 480, 480, 320}));
    EXPECT_EQ(InspectionGeometry::crop({50, 50}, std::nullopt, {0, 0, 300, 800}, 2, 960), (CoordinateRect{0, 0, 300, 320}));
    EXPECT_EQ(InspectionGeometry::crop({500, 400}, CoordinateRect{900, 700, 200, 200}, window, 2, 960),
              (CoordinateRect{260, 240, 740, 560}));
    EXPECT_EQ(InspectionGeometry::crop({500, 400}, CoordinateRect{0, 0, 0, 10}, window, 2, 960),
              (CoordinateRect{260, 240, 480, 320}));
    for (std::int64_t edge : {319, 2401})
        EXPECT_EQ(failureOf([&] { InspectionGeometry::crop({1, 1}, std::nullopt, window, 2, edge); }), "Invalid inspection geometry.");
    for (std::int64_t edge : {320, 2400})
        EXPECT_EQ(failureOf([&] { InspectionGeometry::crop({1, 1}, std::nullopt, window, 2, edge); }), "no error");
    EXPECT_EQ(failureOf([&] { InspectionGeometry::crop({1, 1}, std::nullopt, window, 0, 960); }), "Invalid inspection geometry.");
    EXPECT_EQ(failureOf([&] { InspectionGeometry::crop({1, 1}, std::nullopt, {0, 0, 0, 5}, 2, 960); }),
              "Invalid inspection geometry.");

    const auto native = CaptureTransform::checked(0, 0, 1000, 800, 2000, 1600);
    const auto same = InspectionGeometry::transform({10, 20, 100, 50}, native, 960);
    EXPECT_EQ(same, (CaptureTransform{10, 20, 100, 50, 200, 100}));
    EXPECT_EQ(InspectionGeometry::transform({10, 20, 100, 50}, native, 150), (CaptureTransform{10, 20, 100, 50, 150, 75}));
    EXPECT_EQ(InspectionGeometry::transform({0, 0, 1000, 0.1}, native, 320).pixelHeight, 1);
    EXPECT_EQ(failureOf([&] { InspectionGeometry::transform({0, 0, 0, 5}, native, 960); }), "Invalid image region.");
    EXPECT_EQ(failureOf([&] { InspectionGeometry::transform({0, 0, 5, 5}, native, 0); }), "Invalid image region.");
}

TEST(InspectionOptions, ValidatesEdgeRegionAndBaseline) {
    const std::string message = "Invalid inspection region, edge size (320–2400) or baseline ID.";
    const auto check = [](auto change) {
        InspectionOptions options;
        change(options);
        return failureOf([&] { options.validate(); });
    };
    EXPECT_EQ(check([](auto&) {}), "no error");
    EXPECT_EQ(check([](auto& o) { o.maxEdge = 319; }), message);
    EXPECT_EQ(check([](auto& o) { o.maxEdge = 2401; }), message);
    EXPECT_EQ(check([](auto& o) { o.fullMaxEdge = 10; }), "no error");
    EXPECT_EQ(check([](auto& o) { o.baselineID = std::string(256, 'b'); }), "no error");
    EXPECT_EQ(check([](auto& o) { o.baselineID = std::string(257, 'b'); }), message);
    EXPECT_EQ(check([](auto& o) { o.baselineID = ""; }), message);
    EXPECT_EQ(check([](auto& o) { o.region = CoordinateRect{0, 0, -1, 4}; }), message);
    const InspectionOptions defaults;
    EXPECT_EQ(defaults.maxEdge, 960);
    EXPECT_EQ(defaults.fullMaxEdge, 2400);
    EXPECT_TRUE(defaults.includeAX);
    EXPECT_EQ(defaults.mode, Mode::automatic);
}

TEST(InspectionBaselineCache, SendsOnlyWhatChanged) {
    using Items = std::map<std::string, std::string>;
    InspectionBaselineCache cache;
    const Items first = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    auto answer = cache.prepare("r1", std::nullopt, "img-1", first, "window", true, false);
    EXPECT_EQ(answer.baseID, std::nullopt);
    EXPECT_EQ(answer.upsert, first);
    EXPECT_TRUE(answer.removed.empty());
    EXPECT_TRUE(answer.sendImage);
    cache.commit(answer);

    const Items second = {{"a", "1"}, {"b", "two"}};
    const auto diff = cache.prepare("r2", "r1", "img-1", second, "window", true, false);
    EXPECT_EQ(diff.baseID, "r1");
    EXPECT_EQ(diff.upsert, (Items{{"b", "two"}}));
    EXPECT_EQ(diff.removed, (std::vector<std::string>{"c"}));
    EXPECT_FALSE(diff.sendImage);
    EXPECT_TRUE(cache.prepare("r2", "r1", "img-1", second, "window", true, true).sendImage);
    EXPECT_TRUE(cache.prepare("r2", "r1", "img-2", second, "window", true, false).sendImage);

    const auto unacknowledged = cache.prepare("r2", "r0", "img-1", second, "window", true, false);
    EXPECT_EQ(unacknowledged.baseID, std::nullopt);
    EXPECT_EQ(unacknowledged.upsert, second);
    EXPECT_TRUE(unacknowledged.sendImage);
    EXPECT_EQ(cache.prepare("r2", "r1", "img-1", second, "dialog", true, false).baseID, std::nullopt);

    // Incomplete listings are compared only when their keys are the same.
    InspectionBaselineCache partial;
    partial.commit(partial.prepare("p1", std::nullopt, "img", first, "window", false, false));
    const auto otherKeys = partial.prepare("p2", "p1", "img", second, "window", false, false);
    EXPECT_EQ(otherKeys.baseID, std::nullopt);
    EXPECT_EQ(otherKeys.upsert, second);
    EXPECT_FALSE(otherKeys.sendImage);
    const auto sameKeys = partial.prepare("p2", "p1", "img", Items{{"a", "1"}, {"b", "2"}, {"c", "x"}}, "window", false, false);
    EXPECT_EQ(sameKeys.baseID, "p1");
    EXPECT_EQ(sameKeys.upsert, (Items{{"c", "x"}}));
    EXPECT_TRUE(sameKeys.removed.empty());
    // Preparing commits nothing: the baseline is still p1.
    EXPECT_EQ(partial.prepare("p3", "p1", "img", Items{{"a", "1"}, {"b", "2"}, {"c", "y"}}, "window", false, false).baseID, "p1");

    cache.reset();
    const auto afterReset = cache.prepare("r3", "r1", "img-1", first, "window", true, false);
    EXPECT_EQ(afterReset.baseID, std::nullopt);
    EXPECT_TRUE(afterReset.sendImage);
}

TEST(InspectionMetrics, RecordsAndJSON) {
    InspectionMetrics metrics("9B1D", "see");
    EXPECT_EQ(inOrder(metrics.json()),
              R"({"requestID":"9B1D","tool":"see","stageNanoseconds":{},"images":[],"payloadBytes":0,"imageDeduplicated":false})");
    metrics.add("image_encoding", 10, 15);
    metrics.add("image_encoding", 20, 27);
    metrics.add("image_encoding", 30, 20);
    metrics.add("screenshot_capture", 50, 40);
    EXPECT_EQ(metrics.stageNanoseconds.at("image_encoding"), 12);
    EXPECT_EQ(metrics.stageNanoseconds.at("screenshot_capture"), 0);
    InspectionMetrics absurd("r", "t");
    absurd.add("overflow", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    absurd.add("overflow", 0, 10);
    EXPECT_EQ(absurd.stageNanoseconds.at("overflow"), std::numeric_limits<std::int64_t>::max());

    metrics.actionID = "A";
    metrics.interCallGapNanoseconds = 5;
    metrics.inspectionMode = "region";
    metrics.fallbackReason = "relevant-region";
    metrics.images = {{640, 480, 12345}};
    metrics.clientUsage = ClientUsage::make("model-x", 1, 2, 3);
    EXPECT_EQ(metrics.json().objectValue()->keys(),
              (std::vector<std::string>{"requestID", "tool", "actionID", "stageNanoseconds", "interCallGapNanoseconds",
                                        "inspectionMode", "fallbackReason", "images", "payloadBytes", "imageDeduplicated",
                                        "clientUsage"}));
    EXPECT_EQ(InspectionMetrics::fromJSON(metrics.json(), "m"), metrics);
    EXPECT_EQ(inOrder(*metrics.json()["clientUsage"]),
              R"({"model":"model-x","inputTokens":1,"outputTokens":2,"latencyMilliseconds":3,"provenance":"client-reported; not measured by recorder"})");
    EXPECT_EQ(inOrder(*metrics.json()["images"]), R"([{"width":640,"height":480,"encodedBytes":12345}])");

    const std::string refused = "Invalid client usage values. Send measured nonnegative values only.";
    EXPECT_EQ(failureOf([] { ClientUsage::make(std::string(256, 'm'), 1'000'000'000, 1'000'000'000, 86'400'000); }), "no error");
    EXPECT_EQ(failureOf([] { ClientUsage::make(std::string(257, 'm'), 0, 0, 0); }), refused);
    EXPECT_EQ(failureOf([] { ClientUsage::make("", 0, 0, 0); }), refused);
    EXPECT_EQ(failureOf([] { ClientUsage::make("m", 1'000'000'001, 0, 0); }), refused);
    EXPECT_EQ(failureOf([] { ClientUsage::make("m", 0, -1, 0); }), refused);
    EXPECT_EQ(failureOf([] { ClientUsage::make("m", 0, 0, 86'400'001); }), refused);
    const auto usage = read<ClientUsage>(R"({"model":"m","inputTokens":-5,"outputTokens":1,"latencyMilliseconds":2,"provenance":"measured"})");
    EXPECT_EQ(usage.provenance, "client-reported; not measured by recorder");
    EXPECT_EQ(usage.inputTokens, -5);
    EXPECT_THROW(read<InspectionMetrics>(R"({"requestID":"r","tool":"t","stageNanoseconds":{},"images":[],"payloadBytes":0})"),
                 RecordingError);
}

TEST(TutorialToolPolicy, ClassifiesByExactName) {
    const std::vector<std::pair<std::string, TutorialToolDisposition>> cases = {
        {"see", TutorialToolDisposition::observe},         {"recording_locate", TutorialToolDisposition::observe},
        {"permissions", TutorialToolDisposition::observe}, {"drag", TutorialToolDisposition::record},
        {"press", TutorialToolDisposition::record},        {"Click", TutorialToolDisposition::deny},
        {"inspect-ui", TutorialToolDisposition::deny},     {" see", TutorialToolDisposition::deny},
        {"", TutorialToolDisposition::deny},               {"recording_stop", TutorialToolDisposition::deny},
    };
    for (const auto& [tool, disposition] : cases)
        EXPECT_EQ(TutorialToolPolicy::classify(tool), disposition) << tool;
}

TEST(RecordingLimits, SceneNamesLabelsAndVideo) {
    EXPECT_EQ(RecordingLimits::sceneFilename(0), "scene-0000.mov");
    EXPECT_EQ(RecordingLimits::sceneFilename(7), "scene-0007.mov");
    EXPECT_EQ(RecordingLimits::sceneFilename(12345), "scene-12345.mov");
    const std::string label = "Scene labels are limited to 256 characters without NUL.";
    EXPECT_EQ(failureOf([] { RecordingLimits::validateLabel(""); }), "no error");
    EXPECT_EQ(failureOf([] { RecordingLimits::validateLabel(std::string(256, 'l')); }), "no error");
    EXPECT_EQ(failureOf([] { RecordingLimits::validateLabel(std::string(257, 'l')); }), label);
    EXPECT_EQ(failureOf([] { RecordingLimits::validateLabel(std::string("a\0b", 3)); }), label);
    const std::string size = "Invalid or excessive native capture size (maximum 16384 per side / 80 megapixels).";
    EXPECT_EQ(failureOf([] { RecordingLimits::validateVideo(1920, 1080, 60); }), "no error");
    EXPECT_EQ(failureOf([] { RecordingLimits::validateVideo(10, 10, 25); }), "Video must use 30 or 60 fps.");
    EXPECT_EQ(failureOf([] { RecordingLimits::validateVideo(16384, 4883, 30); }), size);
    EXPECT_EQ(failureOf([] { RecordingLimits::validateVideo(15, 1000, 30); }), size);
}

TEST(TutorialObservationTarget, AdmitsOnlyTheFilmedTarget) {
    const TutorialObservationTarget target{4242, 77, {"Editor", "com.example.editor"}};
    EXPECT_EQ(target.processTarget(), "PID:4242");
    const auto check = [&](std::optional<std::int64_t> pid, std::optional<std::int64_t> window, std::optional<std::string> app,
                           bool alternate = false, bool web = false, bool snapshot = false) {
        return failureOf([&] { target.validate(pid, window, app, alternate, web, snapshot); });
    };
    const std::string other = "Observation must target the selected recording PID/window, not another target.";
    const std::string selector = "Use PID:4242 or omit app_target during this take; frontmost/other apps are not admitted.";
    EXPECT_EQ(check(4242, 77, std::nullopt), "no error");
    EXPECT_EQ(check(std::nullopt, std::nullopt, std::nullopt), "no error");
    EXPECT_EQ(check(std::nullopt, 78, "Other"), other);
    EXPECT_EQ(check(4243, std::nullopt, std::nullopt), other);
    EXPECT_EQ(check(std::nullopt, std::nullopt, std::nullopt, true), other);
    EXPECT_EQ(check(std::nullopt, std::nullopt, "  PID:4242\n"), "no error");
    EXPECT_EQ(check(std::nullopt, std::nullopt, "PID:4243"), selector);
    EXPECT_EQ(check(std::nullopt, std::nullopt, "com.example.editor"), "no error");
    EXPECT_EQ(check(std::nullopt, std::nullopt, "editor"), selector);
    EXPECT_EQ(check(std::nullopt, std::nullopt, "   "), "no error");
    EXPECT_EQ(check(std::nullopt, std::nullopt, std::nullopt, false, true, true),
              "web_focus can activate or mutate the app. Use a recorded click, then observe without web_focus.");
    EXPECT_EQ(check(std::nullopt, std::nullopt, std::nullopt, false, false, true),
              "Omit snapshot when observing during a take so each observation creates a fresh identity.");
    EXPECT_EQ(inOrder(TutorialObservationTarget{1, 2, {}}.json()), R"({"processID":1,"windowID":2,"applicationAliases":[]})");
}

TEST(SequenceContinuation, ContinuesOnlyOnVerifiedOrAppEventSteps) {
    using I = InputDisposition;
    using C = CaptureDisposition;
    using R = ReviewDisposition;
    using E = CompletionEvidence;
    EXPECT_TRUE(SequenceContinuation::mayContinue(I::verified, C::recorded, R::accepted, true, true));
    EXPECT_EQ(SequenceContinuation::basis(I::verified, C::recorded, R::accepted, std::nullopt, false, false, true, true),
              SequenceContinuation::Basis::verified);
    EXPECT_FALSE(SequenceContinuation::mayContinue(I::verified, C::recorded, R::accepted, true, false));
    EXPECT_EQ(SequenceContinuation::basis(I::verified, C::recorded, R::accepted, E::satisfied, true, false, true, false), std::nullopt);
    EXPECT_EQ(SequenceContinuation::basis(I::sentNeedsInspection, C::recorded, R::included, E::satisfied, true, false, true, true),
              SequenceContinuation::Basis::appEvent);
    EXPECT_FALSE(SequenceContinuation::mayContinue(I::sentNeedsInspection, C::recorded, R::included, true, true));
    EXPECT_EQ(SequenceContinuation::basis(I::sentNeedsInspection, C::recorded, R::included, E::satisfied, true, true, true, true),
              std::nullopt);
    EXPECT_EQ(SequenceContinuation::basis(I::sentNeedsInspection, C::recorded, R::included, E::satisfied, false, false, true, true),
              std::nullopt);
    EXPECT_EQ(SequenceContinuation::parseBasis("app_event"), SequenceContinuation::Basis::appEvent);
    EXPECT_EQ(SequenceContinuation::parseBasis("appEvent"), std::nullopt);

    struct Case {
        I input;
        C capture;
        R review;
        std::optional<E> completion;
        bool hasCompletion, cleanup, paused;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {I::verified, C::recorded, R::accepted, E::satisfied, true, false, false,
         "Step 3 (click): the take is no longer paused, so no further input was sent."},
        {I::notSent, C::failed, R::captureFailed, std::nullopt, false, true, true,
         "Step 3 (click): its footage was not recorded (capture failed)."},
        {I::notSent, C::recorded, R::notApplicable, std::nullopt, false, true, true, "Step 3 (click): no input was sent."},
        {I::sentNeedsInspection, C::recorded, R::rejected, std::nullopt, false, true, true, "Step 3 (click): its segment was rejected."},
        {I::sentNeedsInspection, C::recorded, R::included, E::satisfied, true, true, true,
         "Step 3 (click): the recorder's focus cleanup is unresolved, so its result cannot be trusted yet."},
        {I::sentNeedsInspection, C::recorded, R::included, std::nullopt, true, false, true,
         "Step 3 (click): its completion condition could not be checked."},
        {I::sentNeedsInspection, C::recorded, R::included, E::unknown, true, false, true,
         "Step 3 (click): its completion condition could not be checked."},
        {I::sentNeedsInspection, C::recorded, R::included, E::satisfied, true, false, true,
         "Step 3 (click): its completion was met, but its input could not be verified."},
        {I::sentNeedsInspection, C::recorded, R::included, E::unsatisfied, true, false, true,
         "Step 3 (click): its completion condition was not met."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(SequenceContinuation::stopReason(3, "click", c.input, c.capture, c.review, c.completion, c.hasCompletion,
                                                   c.cleanup, c.paused),
                  c.reason);
    }
    EXPECT_EQ(SequenceContinuation::stopReason(12, "type", I::sentNeedsInspection, C::recorded, R::included, std::nullopt, false,
                                               false, true),
              "Step 12 (type) has no completion condition, so its result is unverified. Give it one to batch past it.");
}
