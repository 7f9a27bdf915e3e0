#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecordingReceipt.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace RecordingCore;
using namespace RecordingKit;

namespace {

std::set<std::string> keysOf(const JSONValue& json) {
    std::set<std::string> keys;
    for (const std::string& key : json.objectValue()->keys())
        keys.insert(key);
    return keys;
}

RecordingReceipt bareReceipt() {
    RecordingReceipt receipt;
    receipt.actionID = "5D3A1F0C-0000-4000-8000-000000000001";
    receipt.recording = "no_footage";
    receipt.videoStartNanoseconds = 1'000'000'000;
    receipt.videoEndNanoseconds = 1'500'000'000;
    return receipt;
}

// Every optional member set, with texts that need escaping and large integers.
RecordingReceipt fullReceipt() {
    const JSONValue json = parseRecordText(R"({
      "actionID": "A1", "recording": "recorded", "videoStartNanoseconds": 9007199254740993,
      "videoEndNanoseconds": 9007199254740999, "scene": 3, "note": "Saved \"draft\" \u00e9",
      "input": "verified", "capture": "recorded", "review": "accepted", "completion": "unsatisfied",
      "checkpointBefore": {"id": "cp-1", "sessionID": "take-1", "recordingTimeNanoseconds": 5,
                           "cursor": {"x": 10.5, "y": -2}, "shape": "arrow", "phase": "before"},
      "checkpoint": {"id": "cp-2", "sessionID": "take-1", "parentID": "cp-1", "actionID": "A1", "scene": 3,
                     "recordingTimeNanoseconds": 9, "cursor": {"x": 1, "y": 2}, "shape": "ibeam",
                     "blockedReason": "A native dialog was open."},
      "restoration": false,
      "warnings": [{"code": "slow_settle", "message": "The window kept changing."}],
      "settle": {"settledAt": 77, "timedOut": true, "waitedMilliseconds": 900, "quietMilliseconds": 150,
                 "capMilliseconds": 900},
      "pageChange": {"from": "https://a.example/", "to": "https://b.example/", "loaded": true,
                     "waitedMilliseconds": 40, "tab": "opened", "targetID": "T9"}
    })", "receipt");
    RecordingReceipt receipt = RecordingReceipt::fromJSON(json, "receipt");
    receipt.background = BackgroundActionEvidence{};
    receipt.cursorPresentation = CursorPresentationEvidence{};
    receipt.appEvents = std::vector<CDPAppEventSummary>{CDPAppEventSummary::fromJSON(
        parseRecordText(R"({"type": "document.saved", "detail": {"id": 3}, "afterMilliseconds": 120})", "event"),
        "event")};
    return receipt;
}

TEST(RecordingReceipt, BareReceiptWritesExactlyTheEightAlwaysPresentKeys) {
    const JSONValue json = bareReceipt().json();
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"actionID", "recording", "videoStartNanoseconds",
                                                   "videoEndNanoseconds", "input", "capture", "review",
                                                   "restoration"}));
    EXPECT_EQ(*(*json["input"]).stringValue(), "not_sent");
    EXPECT_EQ(*(*json["review"]).stringValue(), "not_applicable");
    EXPECT_EQ((*json["restoration"]).boolValue(), false);
}

TEST(RecordingReceipt, EmptyWarningsAreWrittenAndAbsentOnesLeftOut) {
    RecordingReceipt receipt = bareReceipt();
    receipt.warnings = std::vector<RecordingWarning>{};
    const JSONValue json = receipt.json();
    ASSERT_TRUE(keysOf(json).contains("warnings"));
    EXPECT_TRUE((*json["warnings"]).arrayValue()->empty());
    EXPECT_EQ(RecordingReceipt::fromJSON(json, "receipt"), receipt);
}

TEST(RecordingReceipt, EveryFormRoundTripsThroughItsText) {
    for (const RecordingReceipt& receipt : {bareReceipt(), fullReceipt()}) {
        const std::string text = encodePretty(receipt.json());
        EXPECT_EQ(RecordingReceipt::fromJSON(parseRecordText(text, "receipt"), "receipt"), receipt) << text;
    }
    const JSONValue full = fullReceipt().json();
    std::set<std::string> all(RecordingReceipt::codingKeys().begin(), RecordingReceipt::codingKeys().end());
    all.erase("effectivePacing");
    all.erase("domTarget");
    EXPECT_EQ(keysOf(full), all);
    EXPECT_EQ(*(*full["completion"]).stringValue(), "unsatisfied");
    EXPECT_EQ((*full["videoStartNanoseconds"]).exactIntegerValue(), 9007199254740993);
}

TEST(RecordingReceipt, DecodingNeedsTheAlwaysWrittenKeysAndCheckedWords) {
    const JSONValue bare = bareReceipt().json();
    for (const char* key : {"actionID", "recording", "videoStartNanoseconds", "videoEndNanoseconds", "input",
                            "capture", "review", "restoration"}) {
        JSONObject object = *bare.objectValue();
        object.remove(key);
        EXPECT_THROW(RecordingReceipt::fromJSON(JSONValue(object), "receipt"), RecordingError) << key;
    }
    for (const auto& [key, word] : std::vector<std::pair<std::string, std::string>>{
             {"input", "sent"}, {"capture", "ok"}, {"review", "fine"}, {"completion", "maybe"}}) {
        JSONObject object = *bare.objectValue();
        object.set(key, JSONValue(word));
        EXPECT_THROW(RecordingReceipt::fromJSON(JSONValue(object), "receipt"), RecordingError) << key;
    }
    EXPECT_FALSE(RecordingReceipt::fromJSON(bare, "receipt").pageChange.has_value());
    EXPECT_THROW(RecordingReceipt::fromJSON(JSONValue(std::string("receipt")), "receipt"), RecordingError);
}

TEST(RecordedExecution, GivesTheValueOrThrowsTheOperationsError) {
    const RecordedExecution<int> done(OperationOutcome<int>(42), bareReceipt());
    EXPECT_TRUE(done.succeeded());
    EXPECT_EQ(done.value(), 42);
    RecordedExecution<void> failed(OperationOutcome<void>(std::make_exception_ptr(std::runtime_error("gone"))),
                                   bareReceipt());
    EXPECT_FALSE(failed.succeeded());
    EXPECT_THROW(failed.value(), std::runtime_error);
    failed.pointerObservation = RecordedPointerObservation{InActionPointerFrameEvidence{}, "png"};
    EXPECT_EQ(failed.pointerObservation->png, "png");
}

} // namespace
