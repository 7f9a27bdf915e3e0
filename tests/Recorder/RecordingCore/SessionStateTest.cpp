#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SessionState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace RecordingCore;
using Kind = RecordingError::Kind;

namespace {

// Runs an operation that must fail, and gives its error.
template <class Operation>
RecordingError failureOf(Operation operation) {
    try {
        operation();
    } catch (const RecordingError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a RecordingError";
    return RecordingError::invalid("no failure");
}

} // namespace

TEST(RecordingError, DescriptionsAreTheFixedSentencesOrTheMessage) {
    EXPECT_EQ(RecordingError::busy().description(),
              "Another call of this session (a start, prepare, stop, inspection or action) is still running. Wait "
              "for its result, then try again.");
    EXPECT_EQ(RecordingError::notRecording().description(), "There is no active recording session.");
    EXPECT_EQ(RecordingError::staleOperation().description(), "This operation belongs to an expired recording session.");
    EXPECT_EQ(RecordingError::invalid("Bad size.").description(), "Bad size.");
    EXPECT_EQ(RecordingError::interrupted("Cut short.").description(), "Cut short.");
    EXPECT_EQ(RecordingError::io("Create event journal", ENOENT).description(),
              "Create event journal: No such file or directory");
    EXPECT_EQ(RecordingError::invalid("a"), RecordingError::invalid("a"));
    EXPECT_NE(RecordingError::invalid("a"), RecordingError::io("a"));
    EXPECT_NE(RecordingError::invalid("a"), RecordingError::invalid("b"));
}

TEST(RecordingPhase, WordsReadBackAndNothingElseReads) {
    for (auto phase : {RecordingPhase::idle, RecordingPhase::paused, RecordingPhase::preparing, RecordingPhase::recording,
                       RecordingPhase::suspended, RecordingPhase::finalizing, RecordingPhase::finished})
        EXPECT_EQ(parseRecordingPhase(toString(phase)), phase);
    EXPECT_EQ(toString(RecordingPhase::finalizing), "finalizing");
    EXPECT_EQ(parseRecordingPhase("Paused"), std::nullopt);
    EXPECT_EQ(parseRecordingPhase("stopped"), std::nullopt);
}

TEST(SessionState, OrdinaryLifeOfATake) {
    SessionState state;
    EXPECT_EQ(state.phase(), RecordingPhase::idle);
    EXPECT_EQ(state.interruptionReason(), std::nullopt);
    EXPECT_EQ(failureOf([&] { state.reserveAction(); }).kind(), Kind::busy);

    state.open();
    const auto first = state.generation();
    EXPECT_EQ(state.phase(), RecordingPhase::paused);
    EXPECT_EQ(failureOf([&] { state.open(); }).kind(), Kind::busy);
    EXPECT_EQ(state.generation(), first);

    for (int action = 0; action < 2; ++action) {
        const auto id = state.reserveAction();
        EXPECT_EQ(state.phase(), RecordingPhase::preparing);
        EXPECT_EQ(failureOf([&] { state.reserveAction(); }).kind(), Kind::busy);
        state.beginAction(id);
        EXPECT_EQ(state.phase(), RecordingPhase::recording);
        state.completeAction(id);
        EXPECT_EQ(state.phase(), RecordingPhase::paused);
    }
    state.beginFinish();
    EXPECT_EQ(state.phase(), RecordingPhase::finalizing);
    state.didFinish();
    EXPECT_EQ(state.phase(), RecordingPhase::finished);
    state.open();
    EXPECT_NE(state.generation(), first);
    EXPECT_EQ(state.phase(), RecordingPhase::paused);
}

TEST(SessionState, StaleActionIdsAreRefusedWithoutChange) {
    SessionState state;
    state.open();
    const auto id = state.reserveAction();
    EXPECT_EQ(failureOf([&] { state.beginAction(PlatformKit::UUID::random()); }).kind(), Kind::staleOperation);
    EXPECT_EQ(state.phase(), RecordingPhase::preparing);
    EXPECT_EQ(failureOf([&] { state.completeAction(PlatformKit::UUID::random()); }).kind(), Kind::staleOperation);
    // Reserved but never begun: completes straight from preparing, once.
    state.completeAction(id);
    EXPECT_EQ(state.phase(), RecordingPhase::paused);
    EXPECT_EQ(failureOf([&] { state.completeAction(id); }).kind(), Kind::staleOperation);
    EXPECT_EQ(failureOf([&] { state.beginAction(id); }).kind(), Kind::staleOperation);
}

TEST(SessionState, InterruptionEndsTheActionAndWaitsForAcknowledgement) {
    SessionState state;
    state.interrupt("before opening");
    EXPECT_EQ(state.phase(), RecordingPhase::idle);
    EXPECT_EQ(state.interruptionReason(), std::nullopt);

    state.open();
    EXPECT_EQ(failureOf([&] { state.acknowledgeInterruption(); }).description(), "Session is not suspended.");
    const auto id = state.reserveAction();
    state.beginAction(id);
    EXPECT_EQ(failureOf([&] { state.beginFinish(); }).kind(), Kind::busy);
    state.interrupt("window closed");
    EXPECT_EQ(state.phase(), RecordingPhase::suspended);
    EXPECT_EQ(state.interruptionReason(), "window closed");
    EXPECT_EQ(failureOf([&] { state.beginAction(id); }).kind(), Kind::staleOperation);
    EXPECT_EQ(failureOf([&] { state.completeAction(id); }).kind(), Kind::staleOperation);
    state.interrupt("display asleep");
    EXPECT_EQ(state.interruptionReason(), "display asleep");

    state.acknowledgeInterruption();
    EXPECT_EQ(state.phase(), RecordingPhase::paused);
    EXPECT_EQ(state.interruptionReason(), std::nullopt);

    // Stopped while suspended, the take keeps its reason through to the end.
    state.interrupt("lost focus");
    state.beginFinish();
    EXPECT_EQ(state.phase(), RecordingPhase::finalizing);
    state.interrupt("ignored while finalizing");
    EXPECT_EQ(state.phase(), RecordingPhase::finalizing);
    EXPECT_EQ(state.interruptionReason(), "lost focus");
    state.didFinish();
    EXPECT_EQ(state.interruptionReason(), "lost focus");
    state.open();
    EXPECT_EQ(state.interruptionReason(), std::nullopt);
}
