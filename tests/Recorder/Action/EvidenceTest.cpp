#include "Recorder/RecordingCore/BackgroundCapabilities.h"
#include "Recorder/RecordingCore/PointerActionEvidence.h"
#include "Recorder/RecordingCore/TutorialInputTrace.h"

#include "PlatformKit/System/UUID.h"
#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace ActionTests;
using E = CompletionEvidence;
using C = CaptureDisposition;
using I = InputDisposition;

namespace {
BackgroundEnvironment environment(std::string version = "14.2 (1234)", std::string architecture = "x86_64",
                                  std::string backend = "public") {
    return BackgroundEnvironment("Debian 12", std::move(architecture), "org.example.Fixture", std::move(version),
                                 "sha256:abc x86_64 GtkApplication", std::move(backend), NativeFocusRecipe::targetActivation);
}
TutorialTraceEvent traced(std::uint64_t sequence, std::int64_t time, TutorialTraceKind kind, std::uint64_t buttons,
                          std::optional<std::string> identifier = std::nullopt,
                          std::optional<std::string> actionID = std::nullopt) {
    return {sequence, time, kind, buttons, std::move(identifier), std::move(actionID)};
}
} // namespace

TEST(CursorPresentationEvidence, RecordsAndJSON) {
    const auto without = CursorPresentationEvidence::make(CursorPresentationState::completed, false, E::satisfied);
    EXPECT_EQ(inOrder(without.json()), R"({"path":"completed","completionRequested":false})");
    EXPECT_EQ(CursorPresentationEvidence::make(CursorPresentationState::completed, true, std::nullopt).applicationCondition,
              E::unknown);

    auto frame = InActionPointerFrameEvidence::make("A", "pointer-evidence/a.png", 100, 150, std::nullopt, 640, 480);
    EXPECT_EQ(inOrder(frame.json()),
              R"({"actionID":"A","file":"pointer-evidence/a.png","startedAt":100,"capturedAt":150,"width":640,"height":480,)"
              R"("capturedBeforeFocusCleanup":true,"coordinateUse":"historical_only"})");
    EXPECT_FALSE(frame.frameProducedDuringAction());
    frame.selectedAt = 200;
    EXPECT_TRUE(frame.frameProducedDuringAction());
    frame.capturedAt = 99;
    EXPECT_FALSE(frame.frameProducedDuringAction());
    frame.capturedAt = 201;
    EXPECT_FALSE(frame.frameProducedDuringAction());
    frame.capturedAt = frame.startedAt = *frame.selectedAt = 5;
    EXPECT_TRUE(frame.frameProducedDuringAction());

    auto full = CursorPresentationEvidence::make(CursorPresentationState::interrupted, true, E::unsatisfied);
    full.pathCompletedAt = 300;
    full.frame = frame;
    full.frameFailure = "The frame was too old.";
    EXPECT_EQ(full.json().objectValue()->keys(),
              (std::vector<std::string>{"path", "completionRequested", "applicationCondition", "pathCompletedAt", "frame",
                                        "frameFailure"}));
    EXPECT_EQ(CursorPresentationEvidence::fromJSON(full.json(), "p"), full);

    const std::string base = R"("actionID":"A","file":"f","startedAt":1,"capturedAt":2,"width":3,"height":4)";
    EXPECT_THROW(read<InActionPointerFrameEvidence>("{" + base + R"(,"capturedBeforeFocusCleanup":true})"), RecordingError);
    EXPECT_THROW(read<InActionPointerFrameEvidence>("{" + base + R"(,"coordinateUse":"historical_only"})"), RecordingError);
    EXPECT_EQ(read<InActionPointerFrameEvidence>("{" + base + R"(,"capturedBeforeFocusCleanup":false,"coordinateUse":"x"})")
                  .focusLeaseID,
              std::nullopt);
    EXPECT_THROW(read<CursorPresentationEvidence>(R"({"path":"halfway","completionRequested":false})"), RecordingError);
}

TEST(FocusPreparationEvidence, WordsAndJSON) {
    const FocusPreparationEvidence held{FocusPreparationSequenceState::alreadyForeground, 42};
    EXPECT_EQ(inOrder(held.json()),
              R"({"state":"already_foreground_no_preparation","completedAt":42,"receiverWindowReadiness":"unobserved"})");
    EXPECT_EQ(inOrder(FocusPreparationEvidence{FocusPreparationSequenceState::notStarted, std::nullopt}.json()),
              R"({"state":"not_started","receiverWindowReadiness":"unobserved"})");
    EXPECT_NE(held, (FocusPreparationEvidence{FocusPreparationSequenceState::alreadyForeground, 43}));
    EXPECT_EQ(FocusPreparationEvidence::fromJSON(held.json(), "f"), held);
    EXPECT_THROW(read<FocusPreparationEvidence>(R"({"state":"done","receiverWindowReadiness":"unobserved"})"), RecordingError);
    EXPECT_THROW(read<FocusPreparationEvidence>(R"({"state":"failed"})"), RecordingError);
    EXPECT_EQ(parseFocusPreparationSequenceState("held_for_take"), FocusPreparationSequenceState::heldForTake);
}

TEST(PointerActionOutcome, JudgesPointerActions) {
    for (const char* tool : {"move", "hover", "circle"})
        EXPECT_TRUE(PointerActionOutcome::appliesTo(tool));
    for (const char* tool : {"click", "drag", "scroll", "Move", "HOVER"})
        EXPECT_FALSE(PointerActionOutcome::appliesTo(tool));

    struct Case {
        std::string name;
        bool sent, path;
        C capture;
        bool requested;
        std::optional<E> completion;
        bool safe;
        I input;
        ReviewDisposition review;
        CursorPresentationState state;
    };
    const std::vector<Case> cases = {
        {"all favourable", true, true, C::recorded, true, E::satisfied, true, I::verified, ReviewDisposition::accepted,
         CursorPresentationState::completed},
        {"not sent", false, true, C::recorded, true, E::satisfied, true, I::notSent, ReviewDisposition::notApplicable,
         CursorPresentationState::notStarted},
        {"no completion asked", true, true, C::recorded, false, E::satisfied, true, I::sentNeedsInspection,
         ReviewDisposition::awaitingVerification, CursorPresentationState::completed},
        {"capture not started", true, true, C::notStarted, true, E::satisfied, true, I::sentNeedsInspection,
         ReviewDisposition::awaitingVerification, CursorPresentationState::completed},
        {"capture failed", true, true, C::failed, true, E::satisfied, true, I::sentNeedsInspection,
         ReviewDisposition::captureFailed, CursorPresentationState::completed},
        {"not safe", true, true, C::recorded, true, E::satisfied, false, I::sentNeedsInspection,
         ReviewDisposition::awaitingVerification, CursorPresentationState::completed},
        {"no result", true, true, C::recorded, true, std::nullopt, true, I::sentNeedsInspection,
         ReviewDisposition::awaitingVerification, CursorPresentationState::completed},
        {"interrupted", true, false, C::recorded, true, E::satisfied, true, I::sentNeedsInspection,
         ReviewDisposition::awaitingVerification, CursorPresentationState::interrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PointerActionOutcome outcome(c.sent, c.path, c.capture, c.requested, c.completion, c.safe);
        EXPECT_EQ(outcome.assessment().input(), c.input);
        EXPECT_EQ(outcome.assessment().capture(), c.capture);
        EXPECT_EQ(outcome.assessment().review(), c.review);
        EXPECT_EQ(outcome.presentation().path, c.state);
        EXPECT_EQ(outcome.presentation().applicationCondition,
                  c.requested ? std::optional<E>(c.completion.value_or(E::unknown)) : std::nullopt);
    }
}

TEST(TutorialInputTrace, KeepsOrderedValidEventsAndDrawsFindings) {
    EXPECT_EQ(TutorialInputTrace(0).capacity(), 1);
    EXPECT_EQ(TutorialInputTrace(250000).capacity(), 100000);
    TutorialInputTrace one(0);
    one.append(traced(1, 0, TutorialTraceKind::mouseDown, 1));
    one.append(traced(2, 0, TutorialTraceKind::mouseUp, 0));
    EXPECT_EQ(one.events().size(), 1u);
    EXPECT_EQ(one.findings(), std::vector<TutorialTraceFinding>{TutorialTraceFinding::traceIncomplete});

    const std::vector<TutorialTraceEvent> refused = {
        traced(1, -1, TutorialTraceKind::focus, 0),
        traced(1, 0, TutorialTraceKind::focus, 0, ""),
        traced(1, 0, TutorialTraceKind::focus, 0, std::nullopt, std::string(129, 'a')),
        traced(1, 0, TutorialTraceKind::focus, 0, "has space"),
        traced(1, 0, TutorialTraceKind::focus, 0, "a/b"),
    };
    for (const auto& event : refused) {
        TutorialInputTrace trace(10);
        trace.append(event);
        EXPECT_EQ(trace.dropped(), 1);
        EXPECT_FALSE(trace.complete());
    }
    TutorialInputTrace ordered(10);
    ordered.append(traced(5, 100, TutorialTraceKind::mouseDown, 1, "button:A_1.x-y"));
    ordered.append(traced(5, 100, TutorialTraceKind::mouseUp, 0));
    ordered.append(traced(6, 99, TutorialTraceKind::mouseUp, 0));
    ordered.append(traced(6, 100, TutorialTraceKind::mouseUp, 0, std::nullopt, std::string(128, 'a')));
    EXPECT_EQ(ordered.events().size(), 2u);
    EXPECT_EQ(ordered.dropped(), 2);

    const auto findings = [](std::vector<TutorialTraceKind> kinds) {
        TutorialInputTrace trace(100);
        std::uint64_t sequence = 0;
        for (auto kind : kinds) {
            TutorialTraceEvent event;
            event.sequence = ++sequence;
            event.kind = kind;
            trace.append(event);
        }
        return trace.findings();
    };
    using K = TutorialTraceKind;
    using F = TutorialTraceFinding;
    EXPECT_EQ(findings({}), std::vector<F>{F::noDownReceived});
    EXPECT_EQ(findings({K::mouseDown, K::mouseMoved, K::mouseMoved, K::insertionCommitted}),
              (std::vector<F>{F::heldButtonStateLost, F::committedBeforeRelease}));
    EXPECT_EQ(findings({K::mouseMoved, K::mouseMoved, K::insertionCommitted}), std::vector<F>{F::noDownReceived});
    EXPECT_EQ(findings({K::mouseDown, K::mouseUp, K::mouseDragged, K::insertionCommitted}), std::vector<F>{});
    EXPECT_FALSE(TutorialInputTrace(5).provesBackgroundSafety());

    EXPECT_EQ(TutorialInputTrace::fromJSON(ordered.json(), "t"), ordered);
    EXPECT_EQ(ordered.json().objectValue()->keys(), (std::vector<std::string>{"events", "dropped", "capacity"}));
    EXPECT_EQ(inOrder(traced(1, 2, K::dragOver, 3).json()),
              R"({"sequence":1,"monotonicNanoseconds":2,"kind":"dragOver","buttons":3})");
    EXPECT_THROW(read<TutorialTraceEvent>(R"({"sequence":1,"monotonicNanoseconds":2,"kind":"tap","buttons":0})"), RecordingError);
    EXPECT_EQ(parseTutorialTraceFinding("held_button_state_lost"), F::heldButtonStateLost);
    EXPECT_EQ(parseTutorialTraceFinding("heldButtonStateLost"), std::nullopt);
}

TEST(BackgroundDiagnosticTrial, NewTrialsNeverPromote) {
    BackgroundDiagnosticTrial trial("take-1", "fixture-1", BackgroundCapability::leftClick, environment(), 100, 3);
    EXPECT_TRUE(PlatformKit::UUID::parse(trial.id()));
    EXPECT_EQ(trial.id(), PlatformKit::UUID::parse(trial.id())->text());
    EXPECT_NE(trial.id(), BackgroundDiagnosticTrial("take-1", "fixture-1", BackgroundCapability::leftClick, environment(), 100, 3).id());
    const JSONValue json = trial.json();
    EXPECT_EQ(json.objectValue()->keys(),
              (std::vector<std::string>{"id", "sessionID", "fixtureID", "capability", "environment", "startedAt",
                                        "firstActionIndex", "actions", "heldInputAtFinish", "capabilityPromotion"}));
    EXPECT_EQ(inOrder(*json["actions"]), "[]");
    EXPECT_EQ(*json["capabilityPromotion"], JSONValue("none; operator-reviewed host evidence required"));
    EXPECT_EQ(*json["capability"], JSONValue("left_click"));

    trial.finishedAt = 900;
    trial.captureHealth = CaptureHealth("stream-1");
    trial.heldInputAtFinish = true;
    trial.actions.emplace_back("A", "click", 1, ActionAssessment(I::verified, C::recorded), std::nullopt);
    trial.actions.back().input = ActionInput::keyChords({"Return"}, 1, std::nullopt);
    const auto back = BackgroundDiagnosticTrial::fromJSON(trial.json(), "trial");
    EXPECT_EQ(encodePretty(back.json()), encodePretty(trial.json()));
    EXPECT_EQ(back.environment(), trial.environment());
}

TEST(BackgroundEnvironment, IdentificationAndEquality) {
    EXPECT_TRUE(environment().sufficientlyIdentified());
    for (const auto& version : {"unknown", "UnKnown", "14.2 unknown build", "Unidentified"})
        EXPECT_FALSE(environment(version).sufficientlyIdentified()) << version;
    EXPECT_FALSE(BackgroundEnvironment(" \n", "x86_64", "id", "1", "r", "public", NativeFocusRecipe::none).sufficientlyIdentified());
    EXPECT_FALSE(environment("1", "X86_64").sufficientlyIdentified());
    EXPECT_FALSE(environment("1", "x86_64 ").sufficientlyIdentified());
    EXPECT_TRUE(environment("1", "arm64", "skylight").sufficientlyIdentified());
    EXPECT_FALSE(environment("1", "x86_64", "cdp").sufficientlyIdentified());
    auto older = environment();
    older.implementationRevision = "native-background-hover-v1";
    EXPECT_FALSE(BackgroundEnvironment::fromJSON(older.json(), "e").sufficientlyIdentified());
    EXPECT_EQ(environment().implementationRevision, "native-background-hover-v2");

    EXPECT_EQ(environment("caf\u00e9"), environment("cafe\u0301"));
    EXPECT_NE(environment("Cafe"), environment("cafe"));
    EXPECT_EQ(environment().json().objectValue()->keys(),
              (std::vector<std::string>{"osBuild", "architecture", "applicationID", "applicationVersion", "runtimeIdentity",
                                        "backend", "recipe", "implementationRevision"}));
    EXPECT_EQ(parseBackgroundTestCondition("concurrent_input"), BackgroundTestCondition::concurrentInput);
    EXPECT_EQ(parseBackgroundTestCondition("concurrent-input"), std::nullopt);
    EXPECT_EQ(allBackgroundCapabilities().size(), 15u);
    EXPECT_EQ(toString(allBackgroundCapabilities().front()), "pointer_hover");
    EXPECT_EQ(toString(allBackgroundCapabilities().back()), "focus_preparation");
    EXPECT_EQ(parseBackgroundCapabilityStatus("validated"), BackgroundCapabilityStatus::validated);
}
