// The pointer track document: its shapes, the shape rule, its exact file form, and the
// export map built from scenes and read from its own JSON.
#include "Recorder/RecordingCore/CursorExportMapping.h"
#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(CursorShapeWords, EveryShapeReadsBackFromItsWordAndOtherSpellingsAreRefused) {
    const std::vector<std::string> words = {"arrow",       "ibeam",       "pointer",    "grab",
                                            "grabbing",    "crosshair",   "resize-ew",  "resize-ns",
                                            "resize-nesw", "resize-nwse", "not-allowed"};
    ASSERT_EQ(allCursorShapes.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(toString(allCursorShapes[i]), words[i]);
        EXPECT_EQ(parseCursorShape(words[i]), allCursorShapes[i]);
    }
    for (const char* word : {"Arrow", "RESIZE-EW", "resizeEW", "not_allowed", ""}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(parseCursorShape(word), std::nullopt);
    }
}

TEST(CursorSemantics, TheFirstRuleThatAppliesDecides) {
    struct Case {
        const char* name;
        std::optional<std::string> role;
        bool enabled;
        std::optional<CursorShape> hint;
        CursorSemanticAction action;
        CursorShape shape;
    };
    const std::vector<Case> cases = {
        {"a drag over a disabled link", "AXLink", false, std::nullopt, CursorSemanticAction::drag,
         CursorShape::grabbing},
        {"typing on a link", "AXLink", true, std::nullopt, CursorSemanticAction::type, CursorShape::ibeam},
        {"hint over a link", "AXLink", true, CursorShape::crosshair, CursorSemanticAction::hover,
         CursorShape::crosshair},
        {"hint over a disabled element", std::nullopt, false, CursorShape::crosshair,
         CursorSemanticAction::hover, CursorShape::notAllowed},
        {"nothing known", std::nullopt, true, std::nullopt, CursorSemanticAction::hover, CursorShape::arrow},
        {"a button", "AXButton", true, std::nullopt, CursorSemanticAction::hover, CursorShape::arrow},
        {"a link", "AXLink", true, std::nullopt, CursorSemanticAction::hover, CursorShape::pointer},
        {"a link role in lower case", "axlink", true, std::nullopt, CursorSemanticAction::hover,
         CursorShape::arrow},
        {"a search field", "AXSearchField", true, std::nullopt, CursorSemanticAction::hover,
         CursorShape::ibeam},
        {"a combo box", "AXComboBox", true, std::nullopt, CursorSemanticAction::hover, CursorShape::ibeam},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CursorSemantics::resolve(c.role, c.enabled, c.hint, c.action), c.shape);
    }
}

TEST(CursorTrackDocument, IsWrittenCompactWithSortedKeysAndReadsBackEqual) {
    CursorTrackFrame full;
    full.timeNanoseconds = 5;
    full.kind = "cursor.menu";
    full.point = CursorPoint{10.5, 20};
    full.shape = CursorShape::resizeNESW;
    full.shapeSource = "explicit";
    full.button = 1;
    full.modifiers = 1048576;
    full.actionID = "open/file";
    full.scene = 2;
    full.text = "a/b";
    CursorTrackFrame bare;
    bare.timeNanoseconds = 7;
    bare.kind = "key.down";
    const CursorTrackDocument document("tutorial.mov", 1920, 1080, 1000, 28, {full, bare});

    EXPECT_EQ(
        document.encoded(),
        R"({"clickEffects":true,"cursorSize":28,"durationNanoseconds":1000,"events":[)"
        R"({"actionID":"open\/file","button":1,"kind":"cursor.menu","modifiers":1048576,"point":{"x":10.5,"y":20},)"
        R"("scene":2,"shape":"resize-nesw","shapeSource":"explicit","text":"a\/b","timeNanoseconds":5},)"
        R"({"kind":"key.down","timeNanoseconds":7}],"pixelHeight":1080,"pixelWidth":1920,"schemaVersion":2,)"
        R"("video":"tutorial.mov"})");
    EXPECT_EQ(CursorTrackDocument::decode(document.encoded()), document);
}

TEST(CursorTrackDocument, NullOptionalsReadAsAbsentWhileWrongValuesFailTheDocument) {
    const std::string head =
        R"({"schemaVersion":2,"video":"tutorial.mov","pixelWidth":64,"pixelHeight":64,"durationNanoseconds":9,)"
        R"("cursorSize":28,"clickEffects":false,"extra":1,"events":[)";
    const auto withEvent = [&](const std::string& event) { return head + event + "]}"; };

    const auto nulls = CursorTrackDocument::decode(withEvent(
        R"({"timeNanoseconds":1,"kind":"pointer.move","shape":null,"point":null,"scene":null,"x":3})"));
    ASSERT_EQ(nulls.events.size(), 1u);
    EXPECT_EQ(nulls.events[0].shape, std::nullopt);
    EXPECT_EQ(nulls.events[0].point, std::nullopt);
    EXPECT_FALSE(nulls.clickEffects);

    for (const std::string& text :
         {withEvent(R"({"timeNanoseconds":1,"kind":"pointer.move","shape":"hand"})"),
          withEvent(R"({"timeNanoseconds":1.5,"kind":"pointer.move"})"),
          withEvent(R"({"kind":"pointer.move"})"),
          withEvent(R"({"timeNanoseconds":1,"kind":"pointer.move","modifiers":-1})"),
          withEvent(R"({"timeNanoseconds":1,"kind":"pointer.move","button":"1"})"),
          std::string(R"({"schemaVersion":2,"video":"tutorial.mov","pixelWidth":64,"pixelHeight":64,)"
                      R"("durationNanoseconds":9,"cursorSize":28,"events":[]})")}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CursorTrackDocument::decode(text), RecordingError);
    }
}

TEST(CursorTrackDocument, NumbersBeyondTheDoublesAreRefused) {
    // The parser reads them as infinities, which the track could not be written with again:
    // the text is refused, and a value of that kind made in code is refused by its member.
    const std::string head = R"({"schemaVersion":2,"video":"tutorial.mov","pixelWidth":64,"pixelHeight":64,)"
                             R"("durationNanoseconds":9,"clickEffects":false,)";
    EXPECT_THAT([&] { CursorTrackDocument::decode(head + R"("cursorSize":2e888,"events":[]})"); },
                ThrowsMessage<RecordingError>(StrEq("cursorTrack: a number is beyond the range of doubles.")));
    EXPECT_THAT(
        [&] {
            CursorTrackDocument::decode(
                head + R"("cursorSize":28,"events":[{"timeNanoseconds":1,"kind":"pointer.move","point":{"x":-1e400,"y":0}}]})");
        },
        ThrowsMessage<RecordingError>(StrEq("cursorTrack: a number is beyond the range of doubles.")));
    JSONValue track = parseRecordText(head + R"("cursorSize":28,"events":[]})", "cursorTrack");
    track.objectValue()->set("cursorSize", JSONValue(std::numeric_limits<double>::infinity()));
    EXPECT_THAT([&] { CursorTrackDocument::fromJSON(track, "cursorTrack"); },
                ThrowsMessage<RecordingError>(StrEq("cursorTrack.cursorSize: must be a number that fits a double.")));
}

RecordedScene scene(std::int64_t index, std::int64_t start, std::int64_t duration) {
    RecordedScene recorded(index, "Scene " + std::to_string(index), start);
    recorded.durationNanoseconds = duration;
    recorded.completed = true;
    return recorded;
}

TEST(CursorExportMapping, ScenesFollowEachOtherFromZeroAndCutScenesAreLeftOut) {
    RecordedScene excluded = scene(2, 3000, 400);
    excluded.excludedByUser = true;
    const auto map = CursorExportMapping::fromScenes({scene(1, 500, 1000), excluded, scene(3, 9000, 250)});
    EXPECT_EQ(map.durationNanoseconds(), 1250);
    EXPECT_EQ(map.spans(), (std::vector<CursorExportSpan>{{1, 500, 0, 1000}, {3, 9000, 1000, 250}}));
    EXPECT_EQ(map.map(3, 9249), 1249);

    EXPECT_THAT([] { CursorExportMapping::fromScenes({scene(1, -1, 1000)}); },
                ThrowsMessage<RecordingError>(StrEq("Invalid export duration.")));
    EXPECT_THAT(
        [] {
            CursorExportMapping::fromScenes({scene(1, 0, INT64_MAX), scene(2, 0, 1)});
        },
        ThrowsMessage<RecordingError>(StrEq("Invalid export duration.")));
}

TEST(CursorExportMapping, TheMapsOwnJSONReadsBack) {
    const CursorExportMap map({{1, 500, 0, 1000}, {3, 0, 1000, 250}});
    const JSONValue json = CursorExportMapping::json(map);
    EXPECT_EQ(
        json.description(),
        R"({"spans":[{"scene":1,"recordingStart":500,"exportStart":0,"duration":1000},)"
        R"({"scene":3,"recordingStart":0,"exportStart":1000,"duration":250}],"durationNanoseconds":1250})");
    EXPECT_EQ(CursorExportMapping::fromJSON(json, "map").spans(), map.spans());
    EXPECT_THAT(
        [] {
            CursorExportMapping::fromJSON(JSONValue::object({{"spans", JSONValue::Array{}}}), "map");
        },
        ThrowsMessage<RecordingError>(StrEq("map.durationNanoseconds: is required.")));
}

} // namespace
