#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gtest/gtest.h>

using namespace RecordingCore;

namespace {
std::string line(const JournalEvent& event, EventDateForm form = EventDateForm::referenceSeconds) {
    return encodeCompact(event.json(form));
}
JournalEvent readLine(std::string_view text, EventDateForm form = EventDateForm::referenceSeconds) {
    return JournalEvent::fromJSON(parseRecordText(text, "line"), "line", form);
}
} // namespace

TEST(JournalEvent, MinimalEventIsTwoSortedKeys) {
    EXPECT_EQ(line(JournalEvent("interval.begin", 42)), R"({"kind":"interval.begin","sourceNanoseconds":42})");
}

TEST(JournalEvent, LineIsCompactSortedWithEscapedSlashes) {
    JournalEvent event("pointer.down", 5);
    event.videoNanoseconds = 3;
    event.actionID = "a/b";
    event.point = CursorPoint{10.5, 20};
    event.videoPoint = CursorPoint{21, 40};
    event.button = 0;
    event.keyCode = 36;
    event.sourceProcessID = 77;
    event.sourceUserData = -9;
    event.cursorShape = CursorShape::resizeNESW;
    event.app = CDPAppEventFields{"ok", std::nullopt, "Save", CDPAppEventTarget{"btn", CoordinateRect{1, 2, 3, 4}, std::nullopt}};
    EXPECT_EQ(line(event),
              R"({"actionID":"a\/b","app":{"label":"Save","status":"ok","target":{"rect":{"height":4,"width":3,"x":1,"y":2},"ui_id":"btn"}},)"
              R"("button":0,"cursorShape":"resize-nesw","keyCode":36,"kind":"pointer.down","point":{"x":10.5,"y":20},)"
              R"("sourceNanoseconds":5,"sourceProcessID":77,"sourceUserData":-9,"videoNanoseconds":3,"videoPoint":{"x":21,"y":40}})");
    EXPECT_EQ(readLine(line(event)), event);
}

TEST(JournalEvent, ReceiverStartIsSecondsInTheJournalAndISOTextInTheManifest) {
    JournalEvent event("key.down", 1);
    // 2025-01-02T03:04:05Z is 757479845 seconds after 2001-01-01T00:00:00Z.
    event.receiverStart = 757479845.0;
    EXPECT_EQ(line(event), R"({"kind":"key.down","receiverStart":757479845,"sourceNanoseconds":1})");
    EXPECT_EQ(line(event, EventDateForm::iso8601),
              R"({"kind":"key.down","receiverStart":"2025-01-02T03:04:05Z","sourceNanoseconds":1})");
    EXPECT_EQ(readLine(line(event, EventDateForm::iso8601), EventDateForm::iso8601), event);
    event.receiverStart = 757479845.25;
    EXPECT_EQ(readLine(line(event)), event);
}

TEST(JournalEvent, ReadingTakesNullAsAbsentAndRefusesWhatDoesNotFit) {
    const auto event = readLine(R"({"kind":"pointer.move","sourceNanoseconds":9,"scene":null,"extra":[1],"details":"x"})");
    EXPECT_EQ(event.scene, std::nullopt);
    EXPECT_EQ(event.details, "x");

    const std::vector<std::string> refused = {
        R"({"kind":"pointer.move"})",
        R"({"kind":"pointer.move","sourceNanoseconds":1.5})",
        R"({"kind":"pointer.move","sourceNanoseconds":"1"})",
        R"({"kind":"pointer.move","sourceNanoseconds":1,"sourceProcessID":4294967296})",
        R"({"kind":"pointer.move","sourceNanoseconds":1,"rawEventType":-1})",
        R"({"kind":"pointer.move","sourceNanoseconds":1,"cursorShape":"hand"})",
        R"({"kind":"pointer.move","sourceNanoseconds":1,"point":{"x":1}})",
        R"({"sourceNanoseconds":1})",
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(readLine(text), RecordingError);
    }
}

TEST(JournalEvent, EqualityCoversEveryField) {
    JournalEvent a("key.down", 1), b("key.down", 1);
    EXPECT_EQ(a, b);
    b.dispatchSequence = 7;
    EXPECT_NE(a, b);
    a.dispatchSequence = 7;
    a.inputRoute = "public";
    EXPECT_NE(a, b);
}
