#include "DodedaZid/Model/Take.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;
using ModelTests::with;

TEST(Take, NewTakeIsWrittenWithAllFifteenKeys) {
    using namespace std::chrono;
    const auto captured = sys_days{year{2025} / 3 / 4} + hours{5} + minutes{6} + seconds{7} + milliseconds{89};
    const Take take = Take::newTake("intro", "take-1", "recordings/intro.mov", captured);
    EXPECT_EQ(JSONWriter::pretty(take.json()), R"({
  "version": 2,
  "id": "take-1",
  "sceneId": "intro",
  "status": "complete",
  "path": "recordings/intro.mov",
  "inputKey": null,
  "capturedAt": "2025-03-04T05:06:07.089Z",
  "timeline": "recorded-media",
  "actionOnly": true,
  "openingReadySeconds": null,
  "resultReadySeconds": null,
  "startingState": "",
  "endingState": "",
  "events": [],
  "notes": ""
})");
    EXPECT_EQ(Take("intro", "take-1", "recordings/intro.mov", "2025-03-04T05:06:07.089Z"), take);
    // Times before 1970 keep their milliseconds counted forward from the whole second.
    EXPECT_EQ(Take::newTake("s", "t", "p.mov", sys_days{year{1969} / 12 / 31} + hours{23} + minutes{59} +
                                                   seconds{59} + milliseconds{500})
                  .capturedAt,
              "1969-12-31T23:59:59.500Z");
}

const char* const recordedTake = R"({
  "version": 2, "id": "take-1", "sceneId": "intro", "status": "complete", "path": "clips/intro.mov",
  "inputKey": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
  "capturedAt": "2025-03-04T05:06:07.089Z", "timeline": "recorded-media", "actionOnly": false,
  "openingReadySeconds": 1.5, "resultReadySeconds": 9.25, "startingState": "empty", "endingState": "saved",
  "events": [
    {"id": "open", "seconds": 0.5, "type": "action", "label": "Open", "holdable": true},
    {"id": "type", "seconds": 2, "type": "state", "label": "Typed", "holdable": false, "cursor": null},
    {"id": "save", "seconds": 3.25, "type": "verified", "label": "Saved", "holdable": true,
     "cursor": {"x": 10.5, "y": 20, "space": "video-pixels"}}
  ],
  "notes": "first try"
})";

TEST(Take, ReadsAndWritesBackEveryFieldAndCursorState) {
    const JSONValue document = parse(recordedTake);
    const Take take = Take::fromJSON(document, "$");
    EXPECT_EQ(take.json(), document);
    EXPECT_EQ(Take::fromJSON(take.json(), "$"), take);
    ASSERT_EQ(take.events.size(), 3u);
    EXPECT_TRUE(take.events[0].cursor.isAbsent());
    EXPECT_TRUE(take.events[1].cursor.isNull());
    EXPECT_EQ(*take.events[2].cursor.value(), (CursorPoint{10.5, 20, "video-pixels"}));
    EXPECT_EQ(JSONWriter::stringify(take.events[0].json()),
              R"({"id":"open","seconds":0.5,"type":"action","label":"Open","holdable":true})");
    EXPECT_EQ(JSONWriter::stringify(take.events[1].json()),
              R"({"id":"type","seconds":2,"type":"state","label":"Typed","holdable":false,"cursor":null})");

    CaptureEvent absent = take.events[1];
    absent.cursor = JSONField<CursorPoint>::absent();
    EXPECT_NE(absent, take.events[1]);

    // Unset optionals, whether missing or null in the document, are written as null.
    const Take unset = Take::fromJSON(with(with(document, "inputKey", std::nullopt), "resultReadySeconds", JSONValue(nullptr)), "$");
    EXPECT_EQ(unset.inputKey, std::nullopt);
    EXPECT_TRUE(unset.json().objectValue()->get("inputKey")->isNull());
    EXPECT_TRUE(unset.json().objectValue()->get("resultReadySeconds")->isNull());
}

TEST(Take, RefusesTheFirstMisshapenFieldWithItsPath) {
    const JSONValue document = parse(recordedTake);
    const std::vector<std::tuple<std::string, JSONValue, std::string>> cases = {
        {"not an object", JSONValue("take"), "$: must be an object."},
        {"version 2.5", with(document, "version", JSONValue(2.5)), "$.version: must be an integer."},
        {"version text", with(document, "version", JSONValue("2")), "$.version: must be an integer."},
        {"no id", with(document, "id", std::nullopt), "$.id: must be string."},
        {"input key number", with(document, "inputKey", JSONValue(1)), "$.inputKey: must be string or null."},
        {"action only text", with(document, "actionOnly", JSONValue("yes")), "$.actionOnly: must be boolean."},
        {"opening text", with(document, "openingReadySeconds", JSONValue("1")),
         "$.openingReadySeconds: must be a number or null."},
        {"events object", with(document, "events", parse("{}")), "$.events: must be an array."},
        {"event seconds", with(document, "events", parse(R"([{"id": "a", "seconds": "0"}])")),
         "$.events[0].seconds: must be a finite number."},
        {"cursor text", with(document, "events", parse(R"([{"id": "a", "seconds": 0, "type": "action", "label": "",
            "holdable": true, "cursor": "none"}])")),
         "$.events[0].cursor: must be an object."},
        {"third event cursor x", with(document, "events", parse(R"([
            {"id": "a", "seconds": 0, "type": "action", "label": "", "holdable": true},
            {"id": "b", "seconds": 0, "type": "action", "label": "", "holdable": true},
            {"id": "c", "seconds": 0, "type": "action", "label": "", "holdable": true, "cursor": {"x": "1"}}])")),
         "$.events[2].cursor.x: must be a finite number."},
        {"no notes", with(document, "notes", std::nullopt), "$.notes: must be string."},
    };
    for (const auto& [name, value, message] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure([&] { Take::fromJSON(value, "$"); }), message);
    }
    // Words outside the schema's lists are the schema's business, not the reader's.
    const Take odd = Take::fromJSON(with(document, "status", JSONValue("lost")), "$");
    EXPECT_EQ(odd.status, "lost");
    EXPECT_EQ(Take::fromJSON(with(document, "version", JSONValue(2.0)), "$").version, 2);
}

} // namespace
} // namespace DodedaZid
