#include "PlatformKit/Hashing/SHA256.h"
#include "StudioMedia/Picture/ActivityTimeline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using StudioMedia::ActivityError;
using StudioMedia::ActivityTimeline;

std::string document(const std::string& entries, const std::string& duration = "10000000000") {
    return R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov", "durationNanoseconds": )" +
           duration + R"(, "entries": [)" + entries + "]}";
}

std::string failure(const std::string& text) {
    try {
        ActivityTimeline::read(text);
    } catch (const ActivityError& error) {
        return error.message();
    }
    return "(read)";
}

const std::string click = R"({"actionID": "a1", "segmentStartNanoseconds": 1000000000, "segmentEndNanoseconds": 3000000000,
  "inputMoments": [{"timeNanoseconds": 1500000000, "kind": "pointer.up"}, {"timeNanoseconds": 1200000000, "kind": "pointer.down"}],
  "tool": "click", "activity": {"description": " Click Save ", "purpose": "Store it\u3000"}, "stepID": 7,
  "settledNanoseconds": 2000000000, "settleTimedOut": false,
  "appEvents": [{"type": "page.saved", "timeNanoseconds": 1800000000}, {"type": "page.saved", "seconds": 1.8},
                {"type": "custom.thing", "seconds": 1.9}, {"type": "ai.run.start", "timeNanoseconds": 1100000000}]})";

TEST(ActivityTimeline, ReadsAnAction) {
    const auto timeline = ActivityTimeline::read(document(click));
    EXPECT_EQ(timeline.duration, 10.0);
    ASSERT_EQ(timeline.spans.size(), 1u);
    const auto& span = timeline.spans[0];
    const std::string eventId = "action-" + PlatformKit::sha256Hex("a1").substr(0, 32);
    EXPECT_EQ(span.eventId, eventId);
    EXPECT_EQ(ActivityTimeline::actionEventId("a1"), eventId);
    EXPECT_EQ(span.inputs, (std::vector<double>{1.2, 1.5}));
    EXPECT_EQ(span.description, "Click Save");
    EXPECT_EQ(span.purpose, "Store it");
    ASSERT_EQ(timeline.events.size(), 4u); // the action, its settle, two distinct known app events
    EXPECT_EQ(timeline.events[0], (ActivityTimeline::Event{eventId, 1.2, "action", " Click Save  \xE2\x80\x94 Store it\xE3\x80\x80", false}));
    EXPECT_EQ(timeline.events[1].label, "Screen settled after:  Click Save ");
    EXPECT_TRUE(timeline.events[1].holdable);
    EXPECT_EQ(timeline.events[2].label, "Fernhale: ai.run.start");
    EXPECT_EQ(timeline.events[3].id,
              "app-" + PlatformKit::sha256Hex("a1page.saved1.8").substr(0, 32));
    EXPECT_EQ(timeline.links[0].anchorBasis, "pointer.down");
    EXPECT_EQ(timeline.links[0].stepId.exactIntegerValue(), 7);
    EXPECT_EQ(timeline.links[0].appEventIds.size(), 2u);
    ASSERT_TRUE(timeline.appEventMapping);
    EXPECT_EQ(timeline.appEventMapping->recorded, 4);
    EXPECT_EQ(timeline.appEventMapping->kept, 2);
    EXPECT_EQ(timeline.appEventMapping->ignoredByType,
              (std::vector<std::pair<std::string, std::int64_t>>{{"custom.thing", 1}}));
    EXPECT_EQ(timeline.appEvents.size(), 4u);
    EXPECT_EQ(timeline.appEvents[0].type, "ai.run.start"); // sorted by time
    ASSERT_TRUE(timeline.lastSettle);
    EXPECT_EQ(timeline.lastSettle->first, 2.0);
}

TEST(ActivityTimeline, EmptyEntries) {
    const auto timeline = ActivityTimeline::read(document(""));
    EXPECT_TRUE(timeline.events.empty() && timeline.spans.empty() && timeline.links.empty());
    EXPECT_FALSE(timeline.appEventMapping);
    EXPECT_FALSE(timeline.lastSettle);
    EXPECT_NO_THROW(ActivityTimeline::read(document("", "86400000000000")));
}

std::string entry(const std::string& extra, const std::string& start = "1000", const std::string& end = "5000") {
    return R"({"actionID": "x", "segmentStartNanoseconds": )" + start + R"(, "segmentEndNanoseconds": )" + end +
           R"(, "tool": "click")" + extra + "}";
}

TEST(ActivityTimeline, RefusesWithFixedMessages) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", "Unsupported activity schema/timebase/video"},
        {R"({"schemaVersion": 1.0, "timebase": "exported_video", "video": "tutorial.mov"})",
         "Unsupported activity schema/timebase/video"},
        {"{", "activity.json is not valid JSON: Invalid JSON at byte 1: expected a key"},
        {R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov"})", "KeyError: 'durationNanoseconds'"},
        {document("", "86400000000001"), "Invalid movie duration"},
        {document("", "0"), "Invalid movie duration"},
        {document("", "1000000000.0"), "Invalid movie duration"},
        {R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov", "durationNanoseconds": 5})",
         "KeyError: 'entries'"},
        {R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov", "durationNanoseconds": 5, "entries": {}})",
         "TypeError: entries is not a list"},
        {document("1"), "KeyError: 'actionID'"},
        {document(entry("") + "," + entry("", "6000", "7000")), "Missing/duplicate action identity"},
        {document(entry("", "10000000000", "10000000000")), "Activity timestamp outside movie"},
        {document(entry("", "5000", "5000")), "Overlapping or invalid activity segments"},
        {document(entry(R"(, "inputMoments": {})")), "TypeError: inputMoments is not a list"},
        {document(entry(R"(, "inputMoments": [{"kind": null}])")), "KeyError: 'timeNanoseconds'"},
        {document(entry(R"(, "inputMoments": [{"timeNanoseconds": 5000, "kind": null}])")), "Input moment outside action segment"},
        {document(entry(R"(, "inputMoments": [{"timeNanoseconds": 1000}])")), "KeyError: 'kind'"},
        {document(entry(R"(, "inputEndNanoseconds": 5000)")), "Input range outside action segment"},
        {document(entry(R"(, "inputStartNanoseconds": "1")")), "Activity timestamp outside movie"},
        {document(entry(R"(, "activity": "text")")), "AttributeError: activity is not an object"},
        {document(entry(R"(, "activity": {"description": 3})")), "TypeError: description must be a string"},
        {document(entry(R"(, "activity": {"purpose": [1]})")), "TypeError: purpose must be a string"},
        {document(entry(R"(, "settledNanoseconds": 5.0)")), "Settle time must be integer nanoseconds"},
        {document(entry(R"(, "settledNanoseconds": null, "settledSeconds": "x")")), "Settle time is missing or not finite"},
        {document(entry(R"(, "settledNanoseconds": 6000)")), "Settle time outside action segment"},
        {document(entry(R"(, "settledSeconds": 1e300)")), "Settle time outside movie"},
        {document(entry(R"(, "settledNanoseconds": 2000, "settleTimedOut": 1)")), "settleTimedOut must be boolean"},
        {document(entry(R"(, "appEvents": {})")), "appEvents must be a list of at most 128 events"},
        {document(entry(R"(, "appEvents": [{"type": "-x", "seconds": 0}])")), "Invalid app event type"},
        {document(entry(R"(, "appEvents": [{"type": ")" + std::string(65, 'a') + R"(", "seconds": 0}])")), "Invalid app event type"},
        {document(entry(R"(, "appEvents": [{"type": "page.saved", "timeNanoseconds": 6000}])")), "App event outside action segment"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.first), c.second) << c.first;
    // The wording of a tool fails only after the tool itself was checked.
    EXPECT_EQ(failure(document(R"({"actionID": "x", "segmentStartNanoseconds": 0, "segmentEndNanoseconds": 5,
                                  "inputMoments": [{"timeNanoseconds": 1}]})")),
              "KeyError: 'tool'");
}

TEST(ActivityTimeline, AnchorsAndCaps) {
    // A click without a pointer.down anchors at the input range start, else the segment start.
    auto timeline = ActivityTimeline::read(document(
        entry(R"(, "inputStartNanoseconds": 2000, "inputMoments": [{"timeNanoseconds": 3000, "kind": "pointer.up"}])") + "," +
        R"({"actionID": "y", "segmentStartNanoseconds": 6000, "segmentEndNanoseconds": 9000, "tool": "hover",
           "inputMoments": [{"timeNanoseconds": 8000, "kind": null}, {"timeNanoseconds": 7000, "kind": "k"}],
           "activity": "", "appEvents": null})"));
    EXPECT_EQ(timeline.links[0].anchorBasis, "input-range-start");
    EXPECT_EQ(timeline.events[0].seconds, 2000 / 1e9);
    EXPECT_FALSE(timeline.links[1].anchorBasis);
    EXPECT_EQ(timeline.events[1].seconds, 8000 / 1e9);
    EXPECT_EQ(timeline.events[1].label, "hover");

    // 2 × 125 distinct known events: 200 timeline events, 50 dropped over the cap.
    std::string many;
    for (int i = 0; i < 125; ++i)
        many += std::string(i ? "," : "") + R"({"type": "page.changed", "timeNanoseconds": )" + std::to_string(1000 + i) + "}";
    timeline = ActivityTimeline::read(document(entry(R"(, "appEvents": [)" + many + "]") + "," +
                                               R"({"actionID": "z", "segmentStartNanoseconds": 6000, "segmentEndNanoseconds": 9000,
                                                   "tool": "type", "appEvents": [)" +
                                               [&] {
                                                   std::string more;
                                                   for (int i = 0; i < 125; ++i)
                                                       more += std::string(i ? "," : "") +
                                                               R"({"type": "page.changed", "timeNanoseconds": )" +
                                                               std::to_string(6000 + i) + "}";
                                                   return more;
                                               }() + "]}"));
    EXPECT_EQ(timeline.appEventMapping->kept, 200);
    EXPECT_EQ(timeline.appEventMapping->droppedOverCap, 50);
    EXPECT_EQ(timeline.events.size(), 2u + 200u);
    EXPECT_EQ(failure(document(entry(R"(, "appEvents": [)" + many + "," + many.substr(0, many.find('}') + 1) +
                                     "," + many.substr(0, many.find('}') + 1) + "," + many.substr(0, many.find('}') + 1) +
                                     "," + many.substr(0, many.find('}') + 1) + "]"))),
              "appEvents must be a list of at most 128 events");
}

} // namespace
