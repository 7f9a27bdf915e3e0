#include "Recorder/RecordingCore/RecordingCheckpoints.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace RecordingCore;

namespace {

const std::string duplicate = "Duplicate action/scene or invalid checkpoint boundary.";
const std::string beforeOnce = "A picture before an action goes before its checkpoint, once.";
const std::string badBoundary = "Invalid capture-route boundary or pending checkpoint restoration.";
const std::string unknown = "Checkpoint is unknown, superseded, from another session, or contains held/unclean input.";
const std::string restoreFirst = "Restore the application and confirm the checkpoint before recording.";
const std::string otherPending = "Complete the pending restoration before selecting another checkpoint.";
const std::string resumption =
    "Checkpoint resumption requires pending restoration, fresh observation and explicit evidence.";

const CursorPoint here{10, 20};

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

// Runs a refused operation and checks its message and that the list did not change.
template <class Operation>
void expectRefused(RecordingCheckpoints& list, const std::string& message, Operation operation) {
    const RecordingCheckpoints before = list;
    EXPECT_EQ(failureOf([&] { operation(list); }).description(), message);
    EXPECT_EQ(list, before);
}

RecordingCheckpoints list() { return RecordingCheckpoints("take-1", here, CursorShape::arrow); }

std::string text(std::size_t characters) { return std::string(characters, 'r'); }

} // namespace

TEST(RecordingCheckpoints, NewListHoldsTheStartCheckpoint) {
    const auto checkpoints = list();
    ASSERT_EQ(checkpoints.entries().size(), 1u);
    EXPECT_EQ(checkpoints.activeIDs().size(), 1u);
    const auto& start = checkpoints.current();
    EXPECT_EQ(start.id.size(), 40u);
    EXPECT_EQ(start.id.substr(0, 4), "cp4_");
    EXPECT_EQ(start.recordingTimeNanoseconds, 0);
    EXPECT_EQ(start.parentID, std::nullopt);
    EXPECT_EQ(checkpoints.lastRewindable(), start);
    EXPECT_EQ(encodeCompact(start.json()),
              R"({"cursor":{"x":10,"y":20},"id":")" + start.id + R"(","recordingTimeNanoseconds":0,"sessionID":"take-1","shape":"arrow"})");
}

TEST(RecordingCheckpoints, SessionAndCursorChecks) {
    EXPECT_NO_THROW(RecordingCheckpoints(text(256), here, CursorShape::ibeam));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [session, point] : std::vector<std::pair<std::string, CursorPoint>>{
             {text(257), here}, {"", here}, {"take", {nan, 0}}, {"take", {0, inf}}}) {
        EXPECT_EQ(failureOf([&] { RecordingCheckpoints(session, point, CursorShape::arrow); }).description(),
                  "Invalid checkpoint session or cursor.");
    }
}

TEST(RecordingCheckpoints, AppendKeepsActionsScenesAndTimesInOrder) {
    auto checkpoints = list();
    const auto start = checkpoints.current();
    const auto first = checkpoints.append("A1", 1, 100, here, CursorShape::pointer, text(5000), std::string(9000, 'u'));
    EXPECT_EQ(first.parentID, start.id);
    EXPECT_EQ(first.blockedReason->size(), 4096u);
    EXPECT_EQ(first.pageURL->size(), 8192u);
    EXPECT_FALSE(first.rewindable());
    EXPECT_EQ(checkpoints.current(), first);
    EXPECT_EQ(checkpoints.lastRewindable(), start);

    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("A1", 2, 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("A2", 1, 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("A2", 2, 99, here, CursorShape::arrow); });
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("", 2, 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append(text(257), 2, 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("A2", 0, 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, duplicate,
                  [](auto& l) { l.append("A2", 2, 200, {std::numeric_limits<double>::infinity(), 0}, CursorShape::arrow); });
    const auto second = checkpoints.append("A2", 2, 100, here, CursorShape::arrow);
    EXPECT_TRUE(second.rewindable());
    EXPECT_EQ(checkpoints.lastRewindable(), second);
    EXPECT_TRUE(checkpoints.containsActiveAction("A2"));
}

// One checkpoint per scene: a second action that continues an open scene (the frame
// writer's rule) cannot get a checkpoint of its own.
TEST(RecordingCheckpoints, ASecondActionOfTheSameSceneIsRefused) {
    auto checkpoints = list();
    checkpoints.append("A1", 1, 100, here, CursorShape::arrow);
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("A2", 1, 200, here, CursorShape::arrow); });
    EXPECT_FALSE(checkpoints.containsActiveAction("A2"));
}

TEST(RecordingCheckpoints, BeforeCheckpointsComeOnceAndStayOffTheLine) {
    auto checkpoints = list();
    checkpoints.append("A1", 1, 500, here, CursorShape::arrow);
    const auto current = checkpoints.current();
    const auto before = checkpoints.appendBefore("A2", 2, 10, here, CursorShape::grab);
    EXPECT_EQ(before.phase, "before");
    EXPECT_EQ(before.referenceImage, "checkpoint-" + before.id + ".png");
    EXPECT_EQ(before.blockedReason,
              "A picture just before this action's pointer input, not a point to rewind to; rewind to the checkpoint "
              "before the action.");
    EXPECT_EQ(checkpoints.current(), current);
    EXPECT_FALSE(checkpoints.isActive(before.id));
    EXPECT_FALSE(checkpoints.containsActiveAction("A2"));
    expectRefused(checkpoints, beforeOnce, [](auto& l) { l.appendBefore("A2", 3, 10, here, CursorShape::arrow); });
    expectRefused(checkpoints, beforeOnce, [](auto& l) { l.appendBefore("A3", 2, 10, here, CursorShape::arrow); });
    expectRefused(checkpoints, beforeOnce, [](auto& l) { l.appendBefore("A1", 3, 10, here, CursorShape::arrow); });
    expectRefused(checkpoints, beforeOnce, [](auto& l) { l.appendBefore("A3", 3, -1, here, CursorShape::arrow); });

    // The action's own checkpoint reuses the before-picture's action and scene, and the
    // before-picture's early time does not lower the bar.
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("A2", 2, 499, here, CursorShape::arrow); });
    checkpoints.append("A2", 2, 500, here, CursorShape::arrow);
    EXPECT_TRUE(checkpoints.containsActiveAction("A2"));
    expectRefused(checkpoints, beforeOnce, [](auto& l) { l.appendBefore("A2", 2, 600, here, CursorShape::arrow); });
}

TEST(RecordingCheckpoints, CaptureBoundariesOpenRoutesThatLaterCheckpointsInherit) {
    auto checkpoints = list();
    checkpoints.append("A1", 1, 100, here, CursorShape::arrow);
    const auto boundary = checkpoints.appendCaptureBoundary("route-2", 100, here, CursorShape::arrow);
    EXPECT_EQ(checkpoints.current(), boundary);
    const auto next = checkpoints.append("A2", 2, 150, here, CursorShape::arrow);
    EXPECT_EQ(next.routeID, "route-2");
    EXPECT_EQ(checkpoints.lastRewindable(), next);
    expectRefused(checkpoints, badBoundary, [](auto& l) { l.appendCaptureBoundary("route-2", 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, badBoundary, [](auto& l) { l.appendCaptureBoundary("route-3", 149, here, CursorShape::arrow); });
    expectRefused(checkpoints, badBoundary, [](auto& l) { l.appendCaptureBoundary(text(129), 200, here, CursorShape::arrow); });
    expectRefused(checkpoints, badBoundary, [](auto& l) { l.appendCaptureBoundary("", 200, here, CursorShape::arrow); });
}

TEST(RecordingCheckpoints, ReferencePicturesAttachOnlyToTheCurrentCheckpoint) {
    auto checkpoints = list();
    const auto start = checkpoints.current();
    EXPECT_EQ(checkpoints.attachReferenceImage(start.id), "checkpoint-" + start.id + ".png");
    const auto first = checkpoints.append("A1", 1, 100, here, CursorShape::arrow);
    EXPECT_EQ(failureOf([&] { checkpoints.attachReferenceImage(start.id); }).kind(), RecordingError::Kind::staleOperation);
    EXPECT_EQ(failureOf([&] { checkpoints.attachReferenceImage("cp4_none"); }).kind(), RecordingError::Kind::staleOperation);
    checkpoints.attachReferenceImage(first.id);
    EXPECT_EQ(checkpoints.checkpoint(first.id)->referenceImage, "checkpoint-" + first.id + ".png");
    checkpoints.rewind(first.id, "Try again.", false);
    EXPECT_EQ(failureOf([&] { checkpoints.attachReferenceImage(first.id); }).kind(), RecordingError::Kind::staleOperation);
}

TEST(RecordingCheckpoints, TheListIsCappedAtOneHundredThousand) {
    // A stored list of 99,999 checkpoints, read back (reading applies no limits).
    const auto start = list();
    JSONValue::Array entries{start.entries()[0].json()};
    JSONValue::Array active{JSONValue(start.entries()[0].id)};
    for (std::int64_t i = 1; i < 99'999; ++i) {
        RecordingCheckpoint checkpoint = start.entries()[0];
        checkpoint.id = "cp4_stored-" + std::to_string(i);
        checkpoint.actionID = "A" + std::to_string(i);
        checkpoint.scene = i;
        checkpoint.recordingTimeNanoseconds = i;
        entries.push_back(checkpoint.json());
        active.emplace_back(checkpoint.id);
    }
    auto checkpoints = RecordingCheckpoints::fromJSON(
        JSONValue::object({{"sessionID", "take-1"}, {"entries", JSONValue(std::move(entries))},
                           {"activeIDs", JSONValue(std::move(active))}, {"rewinds", JSONValue::array({})}}),
        "checkpoints");
    checkpoints.append("B", 100'000, 100'000, here, CursorShape::arrow);
    EXPECT_EQ(checkpoints.entries().size(), 100'000u);
    expectRefused(checkpoints, duplicate, [](auto& l) { l.append("C", 200'000, 200'000, here, CursorShape::arrow); });
    expectRefused(checkpoints, beforeOnce, [](auto& l) { l.appendBefore("C", 200'000, 0, here, CursorShape::arrow); });
    expectRefused(checkpoints, badBoundary, [](auto& l) { l.appendCaptureBoundary("r", 200'000, here, CursorShape::arrow); });
}

TEST(CheckpointRewind, RewindSupersedesTheLineAfterItsTarget) {
    auto checkpoints = list();
    const auto start = checkpoints.current();
    const auto first = checkpoints.append("A1", 1, 100, here, CursorShape::arrow);
    const auto before = checkpoints.appendBefore("A2", 2, 150, here, CursorShape::arrow);
    checkpoints.append("A2", 2, 200, here, CursorShape::arrow);
    checkpoints.appendCaptureBoundary("route", 250, here, CursorShape::arrow);

    expectRefused(checkpoints, "Cancel/resolve held input before rewinding. No mouse-up was sent.",
                  [&](auto& l) { l.rewind("nonsense", " ", true); });
    expectRefused(checkpoints, unknown, [&](auto& l) { l.rewind(first.id, " \n ", false); });
    expectRefused(checkpoints, unknown, [&](auto& l) { l.rewind(first.id, text(4097), false); });
    expectRefused(checkpoints, unknown, [&](auto& l) { l.rewind(before.id, "why", false); });
    // The first checkpoint lies on no route, the current one on "route".
    expectRefused(checkpoints, unknown, [&](auto& l) { l.rewind(first.id, "why", false); });

    auto sameRoute = list();
    const auto target = sameRoute.append("A1", 1, 100, here, CursorShape::arrow);
    sameRoute.append("A2", 2, 200, here, CursorShape::arrow);
    sameRoute.append("A3", 3, 300, here, CursorShape::arrow, "Unsaved state.");
    const auto rewind = sameRoute.rewind(target.id, "  Wrong menu.  ", false);
    EXPECT_EQ(rewind.id.substr(0, 7), "rewind_");
    EXPECT_EQ(rewind.id.size(), 43u);
    EXPECT_EQ(rewind.reason, "Wrong menu.");
    EXPECT_EQ(rewind.excludedActionIDs, (std::vector<std::string>{"A2", "A3"}));
    EXPECT_EQ(rewind.excludedScenes, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(sameRoute.current(), target);
    EXPECT_EQ(sameRoute.pendingRestore(), rewind);
    EXPECT_FALSE(sameRoute.containsActiveAction("A2"));

    // A checkpoint off the line keeps its action and scene taken.
    expectRefused(sameRoute, restoreFirst, [](auto& l) { l.append("A4", 4, 400, here, CursorShape::arrow); });
    expectRefused(sameRoute, unknown, [](auto& l) { l.rewind(l.entries()[2].id, "why", false); });
    EXPECT_EQ(sameRoute.rewind(target.id, "Another reason.", false), rewind);
    EXPECT_EQ(sameRoute.rewinds().size(), 1u);
    expectRefused(sameRoute, otherPending, [](auto& l) { l.rewind(l.entries()[0].id, "why", false); });

    expectRefused(sameRoute, resumption, [](auto& l) { l.confirmRestoration("  ", "obs-1"); });
    expectRefused(sameRoute, resumption, [](auto& l) { l.confirmRestoration("Menu closed.", text(257)); });
    expectRefused(sameRoute, resumption, [](auto& l) { l.confirmRestoration("Menu closed.", ""); });
    sameRoute.confirmRestoration("  Menu closed.\n", "obs-1");
    EXPECT_EQ(sameRoute.pendingRestore(), std::nullopt);
    EXPECT_EQ(sameRoute.rewinds()[0].restorationEvidence, "Menu closed.");
    EXPECT_EQ(sameRoute.rewinds()[0].restorationObservation, "obs-1");
    expectRefused(sameRoute, resumption, [](auto& l) { l.confirmRestoration("Again.", "obs-2"); });
    expectRefused(sameRoute, duplicate, [](auto& l) { l.append("A2", 9, 400, here, CursorShape::arrow); });
    expectRefused(sameRoute, duplicate, [](auto& l) { l.append("A9", 3, 400, here, CursorShape::arrow); });
    sameRoute.append("A4", 4, 400, here, CursorShape::arrow);
}

TEST(CheckpointRewind, RewindToTheCurrentOrTheStartCheckpoint) {
    auto checkpoints = list();
    const auto start = checkpoints.current();
    checkpoints.append("A1", 1, 100, here, CursorShape::arrow);
    const auto current = checkpoints.append("A2", 2, 200, here, CursorShape::arrow);
    const auto none = checkpoints.rewind(current.id, "Check the state.", false);
    EXPECT_TRUE(none.excludedActionIDs.empty());
    EXPECT_TRUE(none.excludedScenes.empty());
    expectRefused(checkpoints, restoreFirst, [](auto& l) { l.append("A3", 3, 300, here, CursorShape::arrow); });
    checkpoints.confirmRestoration("Same state.", "obs");

    checkpoints.rewind(start.id, std::string(4096, 'z'), false);
    EXPECT_EQ(checkpoints.activeIDs(), std::vector<std::string>{start.id});
}

TEST(CheckpointRewind, SelectionMarksScenesOfTheLastRewindThatExcludedThem) {
    auto checkpoints = list();
    const auto first = checkpoints.append("A1", 1, 100, here, CursorShape::arrow);
    checkpoints.append("A2", 2, 200, here, CursorShape::arrow);
    checkpoints.append("A3", 3, 300, here, CursorShape::arrow);
    const auto one = checkpoints.rewind(first.id, "First.", false);
    checkpoints.confirmRestoration("Done.", "obs");
    checkpoints.append("A4", 4, 400, here, CursorShape::arrow);
    const auto two = checkpoints.rewind(first.id, "Second.", false);
    EXPECT_EQ(checkpoints.activeIDs().back(), first.id);
    EXPECT_EQ(checkpoints.supersededScenes(), (std::map<std::int64_t, std::string>{{2, one.id}, {3, one.id}, {4, two.id}}));

    auto scene = [](std::int64_t index, std::int64_t seconds) {
        RecordedScene s(index, "s", 0);
        s.durationNanoseconds = seconds * 1'000'000'000;
        return s;
    };
    RecordedScene kept = scene(1, 2);
    kept.supersededByRewind = "rewind_earlier";
    kept.accepted = true;
    const auto selected = checkpoints.selecting({kept, scene(2, 3), scene(4, 1)});
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[0], kept);
    EXPECT_FALSE(selected[1].accepted);
    EXPECT_EQ(selected[1].supersededByRewind, one.id);
    EXPECT_EQ(selected[2].supersededByRewind, two.id);

    EXPECT_EQ(RecordingCheckpoints::selectedDuration({scene(1, 2), scene(2, 3), scene(3, -1)}), 5'000'000'000);
    RecordedScene half(1, "s", 0), other(2, "s", 0);
    half.durationNanoseconds = other.durationNanoseconds = std::int64_t{1} << 62;
    EXPECT_EQ(RecordingCheckpoints::selectedDuration({half, other, half}), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RecordingCheckpoints::selectedDuration({}), 0);
    EXPECT_EQ(RecordingCheckpoints::selectedDuration(selected), 0);
}

TEST(RecordingCheckpoints, StoredListReadsBackWithoutItsLimits) {
    auto checkpoints = list();
    checkpoints.append("A1", 1, 100, here, CursorShape::notAllowed, std::nullopt, std::string("https://x.example/a"));
    checkpoints.rewind(checkpoints.entries()[0].id, "Back.", false);
    EXPECT_EQ(RecordingCheckpoints::fromJSON(checkpoints.json(), "checkpoints"), checkpoints);
    EXPECT_NE(encodeCompact(checkpoints.json()).find("\"pendingRestore\""), std::string::npos);

    const auto minimal = RecordingCheckpoint::fromJSON(
        parseRecordText(R"({"id":"x","sessionID":"s","recordingTimeNanoseconds":-5,"cursor":{"x":1,"y":2},"shape":"grab"})", "c"), "c");
    EXPECT_EQ(minimal.recordingTimeNanoseconds, -5);
    for (const char* text : {R"({"id":"x","sessionID":"s","cursor":{"x":1,"y":2},"shape":"grab"})",
                             R"({"id":"x","sessionID":"s","recordingTimeNanoseconds":1,"shape":"grab"})",
                             R"({"id":"x","sessionID":"s","recordingTimeNanoseconds":1,"cursor":{"x":1,"y":2}})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RecordingCheckpoint::fromJSON(parseRecordText(text, "c"), "c"), RecordingError);
    }
}
