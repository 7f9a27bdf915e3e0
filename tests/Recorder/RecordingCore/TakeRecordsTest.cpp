#include "Recorder/RecordingCore/RecordedAction.h"
#include "Recorder/RecordingCore/RecordedScene.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gtest/gtest.h>

using namespace RecordingCore;

namespace {
template <class T>
T read(std::string_view text) {
    return T::fromJSON(parseRecordText(text, "record"), "record");
}
constexpr const char* assessment = R"({"input":"verified","capture":"recorded","rejected":false})";
} // namespace

TEST(RecordedScene, NewSceneWritesItsSevenKeys) {
    EXPECT_EQ(encodeCompact(RecordedScene(1, "Open the menu", 0).json()),
              R"({"accepted":true,"completed":false,"durationNanoseconds":0,"file":"scene-0001.mov","index":1,)"
              R"("label":"Open the menu","videoStartNanoseconds":0})");
    EXPECT_EQ(RecordedScene::fileName(12), "scene-0012.mov");
    EXPECT_EQ(RecordedScene::fileName(12345), "scene-12345.mov");
}

TEST(RecordedScene, ReadsBackEveryFieldAndRefusesWhatDoesNotFit) {
    RecordedScene scene(3, "Save", 1'500'000'000);
    scene.durationNanoseconds = 2'000'000'000;
    scene.accepted = false;
    scene.failure = "The stream stopped.";
    scene.completed = true;
    scene.review = ReviewDisposition::captureFailed;
    scene.finalFrameSignature = std::vector<std::uint8_t>{0, 128, 255};
    scene.supersededByRewind = "rewind_x";
    scene.excludedByUser = false;
    EXPECT_EQ(RecordedScene::fromJSON(scene.json(), "scene"), scene);

    const auto renamed = read<RecordedScene>(
        R"({"index":2,"label":"l","file":"other.mov","videoStartNanoseconds":0,"durationNanoseconds":0,"accepted":true,"completed":true,"review":null})");
    EXPECT_EQ(renamed.file(), "other.mov");
    EXPECT_EQ(renamed.review, std::nullopt);

    const std::string base = R"("index":2,"label":"l","file":"f","videoStartNanoseconds":0,"durationNanoseconds":0,"completed":true)";
    for (const std::string& text : {"{" + base + "}", "{" + base + R"(,"accepted":true,"finalFrameSignature":[256]})",
                                    "{" + base + R"(,"accepted":true,"finalFrameSignature":[-1]})",
                                    "{" + base + R"(,"accepted":true,"review":"maybe"})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read<RecordedScene>(text), RecordingError);
    }

    RecordedScene absent(1, "a", 0), falseFlag(1, "a", 0);
    falseFlag.excludedByUser = false;
    EXPECT_NE(absent, falseFlag);
}

TEST(RecordedAction, WritesOnlyWhatIsPresentAndEmptyListsStay) {
    RecordedAction action("8F0C6C3A-3E4B-4F0A-9C1D-2B3A4C5D6E7F", "click", std::nullopt,
                          ActionAssessment(InputDisposition::sentNeedsInspection, CaptureDisposition::recorded), std::nullopt);
    const JSONValue plain = action.json();
    EXPECT_EQ(plain.objectValue()->keys(), (std::vector<std::string>{"id", "name", "assessment"}));
    EXPECT_EQ(plain["observations"], nullptr);
    action.observations = std::vector<std::string>{};
    EXPECT_EQ(encodeCompact(*action.json()["observations"]), "[]");

    action.physical = PhysicalInputUse{std::string(250, 'r')};
    action.changedParts = std::vector<CoordinateRect>{{1, 2, 3, 4}};
    action.input = ActionInput::typed("Hello", false, false, std::nullopt);
    action.activity = ActionActivity("Opens the file menu.", std::nullopt, "step-1", 2);
    const auto back = RecordedAction::fromJSON(action.json(), "action");
    EXPECT_EQ(back.physical->reason.size(), 250u);
    EXPECT_EQ(back.changedParts, action.changedParts);
    EXPECT_EQ(back.input, action.input);
    EXPECT_EQ(back.activity, action.activity);
    EXPECT_EQ(encodeCompact(back.json()), encodeCompact(action.json()));
    EXPECT_EQ(encodeCompact(PhysicalInputUse{""}.json()), R"({"reason":""})");
}

TEST(RecordedAction, ReadingRules) {
    const auto action = read<RecordedAction>(std::string(R"({"id":"A","name":"type","scene":null,"unknown":{"x":1},"assessment":)") +
                                             assessment + "}");
    EXPECT_EQ(action.scene(), std::nullopt);
    EXPECT_EQ(action.name(), "type");
    const std::vector<std::string> refused = {
        std::string(R"({"id":"A","name":"type","scene":2.5,"assessment":)") + assessment + "}",
        R"({"id":"A","name":"type","scene":2})",
        std::string(R"({"id":"A","scene":2,"assessment":)") + assessment + "}",
        std::string(R"({"id":"A","name":"type","physical":{},"assessment":)") + assessment + "}",
        std::string(R"({"id":"A","name":"type","opened":[1],"assessment":)") + assessment + "}",
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read<RecordedAction>(text), RecordingError);
    }
}
