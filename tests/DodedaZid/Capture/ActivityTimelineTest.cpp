#include "DodedaZid/Capture/ActivityTimeline.h"

#include "DodedaZid/Capture/PythonCompat.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gtest/gtest.h>

using namespace DodedaZid;

namespace {

constexpr std::int64_t second = 1'000'000'000;

JSONValue parse(const std::string& text) { return JSONParser::parse(text); }

// An activity document of a 10 s movie holding the given entries (JSON text of a list).
JSONValue activity(const std::string& entries, const std::string& duration = "10000000000") {
    return parse(R"({"schemaVersion":1,"video":"tutorial.mov","timebase":"exported_video","durationNanoseconds":)" +
                 duration + R"(,"entries":)" + entries + "}");
}

std::string refusal(const JSONValue& document, const AppEventMarkers& markers = AppEventMarkers::fernhale) {
    try {
        ActivityTimeline timeline(document, markers);
    } catch (const StudioError& error) {
        return error.message();
    }
    return "";
}

std::string text(const JSONObject& object, std::string_view key) { return *object.get(key)->stringValue(); }
double number(const JSONObject& object, std::string_view key) { return *object.get(key)->numberValue(); }

} // namespace

TEST(ActivityTimeline, EmptyEntriesGiveAnEmptyTimeline) {
    const ActivityTimeline timeline(activity("[]"), AppEventMarkers::fernhale);
    EXPECT_EQ(timeline.durationNanoseconds, 10 * second);
    EXPECT_EQ(timeline.durationSeconds, 10.0);
    EXPECT_TRUE(timeline.events.empty());
    EXPECT_TRUE(timeline.links.empty());
    EXPECT_TRUE(timeline.spans.empty());
    EXPECT_FALSE(timeline.appEventMapping);
    EXPECT_FALSE(timeline.lastSettle);
}

TEST(ActivityTimeline, RefusalsOfDocumentsAndEntries) {
    const auto entry = [](const std::string& members) {
        return "[{\"actionID\":\"a1\",\"tool\":\"click\",\"segmentStartNanoseconds\":1000000000,"
               "\"segmentEndNanoseconds\":2000000000" +
               members + "}]";
    };
    const std::vector<std::pair<JSONValue, std::string>> cases = {
        {parse("[]"), "Unsupported activity schema/timebase/video"},
        {parse(R"({"schemaVersion":2,"video":"tutorial.mov","timebase":"exported_video","durationNanoseconds":5,"entries":[]})"),
         "Unsupported activity schema/timebase/video"},
        {parse(R"({"schemaVersion":1,"video":"other.mov","timebase":"exported_video","durationNanoseconds":5,"entries":[]})"),
         "Unsupported activity schema/timebase/video"},
        {parse(R"({"schemaVersion":1,"video":"tutorial.mov","timebase":"wall","durationNanoseconds":5,"entries":[]})"),
         "Unsupported activity schema/timebase/video"},
        {activity("[]", "0"), "Invalid movie duration"},
        {activity("[]", "1.5"), "Invalid movie duration"},
        {activity("[]", "86400000000001"), "Invalid movie duration"},
        {activity("{}"), "Activity has no entries list"},
        {activity("[1]"), "Activity entries must be objects"},
        {activity(R"([{"actionID":""}])"), "Missing/duplicate action identity"},
        {activity(entry("") + "", "10000000000"), ""},
        {activity(R"([{"actionID":"a","tool":"x","segmentStartNanoseconds":0,"segmentEndNanoseconds":5},
                      {"actionID":"a","tool":"x","segmentStartNanoseconds":5,"segmentEndNanoseconds":6}])"),
         "Missing/duplicate action identity"},
        {activity(R"([{"actionID":"a","tool":"x","segmentStartNanoseconds":10000000000,"segmentEndNanoseconds":10000000000}])"),
         "Activity timestamp outside movie"},
        {activity(R"([{"actionID":"a","tool":"x","segmentStartNanoseconds":0,"segmentEndNanoseconds":10000000001}])"),
         "Activity timestamp outside movie"},
        {activity(R"([{"actionID":"a","tool":"x","segmentStartNanoseconds":5,"segmentEndNanoseconds":5}])"),
         "Overlapping or invalid activity segments"},
        {activity(R"([{"actionID":"a","tool":"x","segmentStartNanoseconds":0,"segmentEndNanoseconds":5},
                      {"actionID":"b","tool":"x","segmentStartNanoseconds":4,"segmentEndNanoseconds":6}])"),
         "Overlapping or invalid activity segments"},
        {activity(entry(R"(,"inputMoments":null)")), "inputMoments must be a list"},
        {activity(entry(R"(,"inputMoments":[{"kind":null,"timeNanoseconds":1000000000},3])")), "Input moments must be objects"},
        {activity(entry(R"(,"inputMoments":[{"kind":null}])")), "Activity timestamp outside movie"},
        {activity(entry(R"(,"inputMoments":[{"kind":null,"timeNanoseconds":2000000000}])")), "Input moment outside action segment"},
        {activity(entry(R"(,"inputEndNanoseconds":2000000000)")), "Input range outside action segment"},
        {activity(entry(R"(,"inputStartNanoseconds":999999999)")), "Input range outside action segment"},
        {activity(entry(R"(,"inputMoments":[{"timeNanoseconds":1000000000}])")), "Input moment has no kind"},
        {activity(R"([{"actionID":"a7","tool":3,"segmentStartNanoseconds":0,"segmentEndNanoseconds":5}])"),
         "Activity entry a7 has no tool"},
        {activity(entry(R"(,"activity":"busy")")), "Activity entry a1 has an invalid activity description"},
        {activity(entry(R"(,"activity":{"description":4})")), "Activity entry a1 has an invalid description"},
        {activity(entry(R"(,"activity":{"purpose":[1]})")), "Activity entry a1 has an invalid purpose"},
        {activity(entry(R"(,"settledNanoseconds":"1500000000")")), "Settle time must be integer nanoseconds"},
        {activity(entry(R"(,"settledNanoseconds":1.5e9,"settledSeconds":"x")")), ""},
        {activity(entry(R"(,"settledSeconds":"x")")), "Settle time is missing or not finite"},
        {activity(entry(R"(,"settledSeconds":1e300)")), "Settle time outside movie"},
        {activity(entry(R"(,"settledNanoseconds":2000000001)")), "Settle time outside action segment"},
        {activity(entry(R"(,"settledNanoseconds":1500000000,"settleTimedOut":null)")), "settleTimedOut must be boolean"},
        {activity(entry(R"(,"appEvents":{})")), "appEvents must be a list of at most 128 events"},
        {activity(entry(R"(,"appEvents":[{"type":"-x","seconds":1.5}])")), "Invalid app event type"},
        {activity(entry(R"(,"appEvents":[{"type":"page.saved"}])")), "App event time is missing or not finite"},
        {activity(entry(R"(,"appEvents":[{"type":"page.saved","timeNanoseconds":2000000001}])")), "App event outside action segment"},
        {activity(entry(R"(,"appEvents":[{"type":"page.saved","timeNanoseconds":9007199254740993}])")),
         "App event time must be integer nanoseconds"},
    };
    for (const auto& [document, message] : cases)
        EXPECT_EQ(refusal(document), message) << document.description();

    std::string many = "[";
    for (int i = 0; i < 129; ++i)
        many += std::string(i ? "," : "") + R"({"type":"page.saved","timeNanoseconds":1500000000})";
    EXPECT_EQ(refusal(activity(entry(",\"appEvents\":" + many + "]"))), "appEvents must be a list of at most 128 events");
}

TEST(ActivityTimeline, SegmentBoundsAndSettlesAtTheEnds) {
    // A segment may start where the previous one ends and end at the movie's end; a settle
    // may lie exactly at its segment's end.
    EXPECT_EQ(refusal(activity(R"([
        {"actionID":"first","tool":"wait","segmentStartNanoseconds":0,"segmentEndNanoseconds":4000000000},
        {"actionID":"second","tool":"wait","segmentStartNanoseconds":4000000000,"segmentEndNanoseconds":10000000000}])")),
              "");

    const ActivityTimeline settles(activity(R"([
        {"actionID":"first","tool":"wait","segmentStartNanoseconds":0,"segmentEndNanoseconds":4000000000,
         "settledNanoseconds":4000000000},
        {"actionID":"second","tool":"wait","segmentStartNanoseconds":4000000000,"segmentEndNanoseconds":9000000000,
         "settledNanoseconds":4000000000},
        {"actionID":"third","tool":"wait","segmentStartNanoseconds":9000000000,"segmentEndNanoseconds":10000000000,
         "settledNanoseconds":9900000000,"settleTimedOut":true}
    ])"), AppEventMarkers::none);
    ASSERT_TRUE(settles.lastSettle);
    EXPECT_EQ(settles.lastSettle->seconds, 4.0);
    EXPECT_EQ(settles.lastSettle->eventId, "settle-" + sha256Hex("second").substr(0, 32));
    ASSERT_EQ(settles.events.size(), 6u);
    EXPECT_EQ(text(settles.events[5], "label"), "Screen still changing when settling timed out after: wait");
    EXPECT_FALSE(*settles.events[5].get("holdable")->boolValue());
    EXPECT_TRUE(*settles.events[1].get("holdable")->boolValue());
    EXPECT_EQ(text(settles.events[1], "label"), "Screen settled after: wait");
    EXPECT_EQ(*settles.links[2].get("settleTimedOut")->boolValue(), true);
}

TEST(ActivityTimeline, AnchorsLabelsAndSpans) {
    const ActivityTimeline timeline(activity(R"([
        {"actionID":"c","tool":"click","segmentStartNanoseconds":1000000000,"segmentEndNanoseconds":5000000000,
         "inputMoments":[{"kind":"key.down","timeNanoseconds":2000000000},{"kind":"pointer.down","timeNanoseconds":4000000000},
                         {"kind":"pointer.down","timeNanoseconds":3000000000}],
         "activity":{"description":"Open the menu","purpose":"  to save  ","stepID":{"n":7}}},
        {"actionID":"s","tool":"scroll","segmentStartNanoseconds":5000000000,"segmentEndNanoseconds":6000000000,
         "inputStartNanoseconds":5500000000,"inputMoments":[{"kind":"pointer.down","timeNanoseconds":5200000000}],
         "activity":""},
        {"actionID":"n","tool":"scroll","segmentStartNanoseconds":6000000000,"segmentEndNanoseconds":7000000000,
         "inputMoments":[{"kind":null,"timeNanoseconds":6700000000}],"activity":{"purpose":0}},
        {"actionID":"w","tool":"wait","segmentStartNanoseconds":7000000000,"segmentEndNanoseconds":8000000000,"activity":{}}
    ])", "10000000000"), AppEventMarkers::none);
    ASSERT_EQ(timeline.links.size(), 4u);
    // The first matched pointer press anchors the click; its span lists all three moments.
    EXPECT_EQ(number(timeline.events[0], "seconds"), 3.0);
    EXPECT_EQ(text(timeline.events[0], "label"), "Open the menu \xE2\x80\x94   to save  ");
    EXPECT_EQ(text(timeline.events[0], "id"), ActivityTimeline::actionEventId("c"));
    EXPECT_EQ(text(timeline.links[0], "anchorBasis"), "pointer.down");
    EXPECT_EQ(*timeline.links[0].get("stepId"), JSONValue::object({{"n", 7}}));
    EXPECT_EQ(timeline.spans[0].inputs, (std::vector<double>{2.0, 3.0, 4.0}));
    EXPECT_EQ(timeline.spans[0].purpose, "to save");
    // 2.5 ns is read as 2: halves go to the even neighbour.
    const ActivityTimeline rounding(activity(R"([{"actionID":"x","tool":"wait","segmentStartNanoseconds":0,
        "segmentEndNanoseconds":5,"settledSeconds":0.0000000025}])"), AppEventMarkers::none);
    EXPECT_EQ(*rounding.links[0].get("settledSeconds")->numberValue(), 2e-9);
    // A tool without an input kind matches only null kinds.
    EXPECT_EQ(text(timeline.links[1], "anchorBasis"), "input-range-start");
    EXPECT_EQ(text(timeline.events[1], "label"), "scroll");
    EXPECT_EQ(number(timeline.events[1], "seconds"), 5.5);
    EXPECT_EQ(text(timeline.events[2], "label"), "scroll");
    EXPECT_TRUE(timeline.links[2].get("anchorBasis")->isNull());
    EXPECT_EQ(number(timeline.events[2], "seconds"), 6.7);
    EXPECT_EQ(timeline.spans[2].purpose, "");
    EXPECT_EQ(text(timeline.links[3], "anchorBasis"), "segment-start");
    EXPECT_TRUE(timeline.links[3].get("stepId")->isNull());
    EXPECT_EQ(timeline.links[0].keys(), (std::vector<std::string>{"actionId", "eventId", "stepId", "anchorBasis"}));
}

TEST(ActivityTimeline, LongLabelsAreCutToTwoThousandScalars) {
    const std::string long_(2100, 'x');
    const ActivityTimeline timeline(
        activity(R"([{"actionID":"a","tool":"type","segmentStartNanoseconds":0,"segmentEndNanoseconds":5,
                      "activity":{"description":")" + long_ + R"("},"settledNanoseconds":4}])"),
        AppEventMarkers::none);
    EXPECT_EQ(text(timeline.events[0], "label"), std::string(2000, 'x'));
    EXPECT_EQ(text(timeline.events[1], "label").size(), 2000u);
}

TEST(ActivityTimeline, AppEventsAreSortedMarkedCountedAndCapped) {
    const ActivityTimeline timeline(activity(R"([
        {"actionID":"b","tool":"click","segmentStartNanoseconds":1000000000,"segmentEndNanoseconds":3000000000,
         "appEvents":[{"type":"page.saved","timeNanoseconds":2000000000,"status":"failed"},
                      {"type":"page.saved","seconds":2.0,"label":"  Saved draft \n"},
                      {"type":"123","timeNanoseconds":1600000000},
                      {"type":"Zed","timeNanoseconds":1500000000},
                      {"type":"scroll.done","timeNanoseconds":1500000000,"label":"bad\u0007"},
                      {"type":"ai.run.done","timeNanoseconds":2500000000,"status":"ok","label":"   "},
                      {"type":"ai.run.start","timeNanoseconds":1200000000,"status":"not a word"}]}
    ])"), AppEventMarkers("App", {"page.saved", "ai.run.done", "ai.run.start"}));
    ASSERT_TRUE(timeline.appEventMapping);
    EXPECT_EQ(JSONWriter::stringify(JSONValue(*timeline.appEventMapping)),
              R"({"recorded":7,"kept":3,"droppedOverCap":0,"ignoredByType":{"Zed":1,"scroll.done":1,"123":1}})");
    ASSERT_EQ(timeline.appEvents.size(), 7u);
    EXPECT_EQ(timeline.appEvents[0].type, "ai.run.start");
    EXPECT_EQ(timeline.appEvents[1].type, "Zed"); // same time: types in code-point order
    EXPECT_EQ(timeline.appEvents[2].type, "scroll.done");
    EXPECT_EQ(timeline.appEvents[3].type, "123");
    EXPECT_EQ(timeline.appEvents[5].label, std::optional<std::string>("Saved draft"));
    EXPECT_EQ(timeline.appEvents[4].status, std::optional<std::string>("failed"));
    EXPECT_FALSE(timeline.appEvents[2].label);
    EXPECT_FALSE(timeline.appEvents[0].status);
    ASSERT_EQ(timeline.events.size(), 4u);
    EXPECT_EQ(text(timeline.events[1], "label"), "App: ai.run.start");
    EXPECT_EQ(text(timeline.events[2], "label"), "App: page.saved (failed)"); // the duplicate at 2 s is dropped
    EXPECT_EQ(text(timeline.events[3], "label"), "App: ai.run.done");
    EXPECT_EQ(text(timeline.events[2], "id"),
              "app-" + sha256Hex("b" + std::string("page.saved") + PythonCompat::floatRepr(2.0)).substr(0, 32));
    EXPECT_EQ(timeline.links[0].get("appEventIds")->arrayValue()->size(), 3u);

    // 250 marked events over two actions: 200 kept, the last 50 in time get nothing.
    std::string first = "[", second = "[";
    for (int i = 0; i < 125; ++i) {
        first += std::string(i ? "," : "") + R"({"type":"page.saved","timeNanoseconds":)" + std::to_string(1000 + i) + "}";
        second += std::string(i ? "," : "") + R"({"type":"page.saved","timeNanoseconds":)" + std::to_string(5000 + i) + "}";
    }
    const ActivityTimeline capped(activity(R"([{"actionID":"p","tool":"wait","segmentStartNanoseconds":0,"segmentEndNanoseconds":4000,"appEvents":)" +
                                           first + R"(]},{"actionID":"q","tool":"wait","segmentStartNanoseconds":4000,"segmentEndNanoseconds":9000,"appEvents":)" +
                                           second + "]}]"),
                                  AppEventMarkers::fernhale);
    EXPECT_EQ(number(*capped.appEventMapping, "kept"), 200);
    EXPECT_EQ(number(*capped.appEventMapping, "droppedOverCap"), 50);
    EXPECT_EQ(capped.events.size(), 2u + 200u);
    EXPECT_EQ(capped.links[1].get("appEventIds")->arrayValue()->size(), 75u);
    EXPECT_EQ(text(capped.events.back(), "label"), "Fernhale: page.saved");
}

TEST(AppEventMarkers, ResolvedFromTheTakeManifest) {
    const auto resolve = [](const std::string& manifest, const AppEventMarkers& given = AppEventMarkers::fromRecordedApp) {
        return given.resolved(*JSONParser::parse(manifest).objectValue());
    };
    const auto argument = resolve(R"({"cdp":{"bridge":{"present":true}}})", AppEventMarkers::fernhale);
    EXPECT_EQ(argument.first, AppEventMarkers::fernhale);
    EXPECT_EQ(argument.second, "argument");

    const auto bridge = resolve(R"({"cdp":{"bridge":{"present":true,"legacyFernhale":true,"app":{"name":"\t Editor \u3000"},
        "events":[{"marker":true,"type":"page.saved"},{"marker":false,"type":"page.loaded"},{"marker":true,"type":"-x"},
                  {"marker":"yes","type":"a"},7]}}})");
    EXPECT_EQ(bridge.second, "bridge");
    EXPECT_EQ(bridge.first, AppEventMarkers("Editor", {"page.saved"}));
    EXPECT_FALSE(bridge.first.fromTake);
    EXPECT_EQ(bridge.first.resolved(JSONObject{}).second, "argument");

    EXPECT_EQ(resolve(R"({"cdp":{"bridge":{"present":true,"app":{"name":")" + std::string(65, 'n') + R"("}}}})").first.label, "App");
    EXPECT_EQ(resolve(R"({"cdp":{"bridge":{"present":true,"app":{"name":"   "}}}})").first.label, "App");
    EXPECT_EQ(resolve(R"({"cdp":{"bridge":{"present":true,"app":{"name":"Ed\n"}}}})").first.label, "Ed\n");
    EXPECT_TRUE(resolve(R"({"cdp":{"bridge":{"present":true,"events":{}}}})").first.types.empty());

    const auto legacy = resolve(R"({"cdp":{"bridge":{"present":false,"legacyFernhale":true}}})");
    EXPECT_EQ(legacy.first, AppEventMarkers::fernhale);
    EXPECT_EQ(legacy.second, "fernhale");
    for (const char* manifest : {"{}", R"({"cdp":[]})", R"({"cdp":{"bridge":1}})", R"({"cdp":{"bridge":{"legacyFernhale":1}}})"}) {
        const auto none = resolve(manifest);
        EXPECT_EQ(none.first, AppEventMarkers::none) << manifest;
        EXPECT_EQ(none.second, "none") << manifest;
    }
}

TEST(AppEventMarkers, TypeWords) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a", true}, {"7", true}, {"ai.run.done", true}, {"Page_Saved-2.x", true}, {"", false}, {".a", false},
        {"-a", false}, {"_a", false}, {"a b", false}, {"\u00E9t\u00E9", false}, {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
    };
    for (const auto& [type, valid] : cases)
        EXPECT_EQ(AppEventMarkers::isValidType(type), valid) << type;
}
