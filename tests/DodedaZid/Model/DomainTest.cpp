#include "DodedaZid/Model/Domain.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;
using ModelTests::with;

JSONValue tutorialDocument() { return Tutorial("intro", "Intro").json(); }

TEST(DomainTutorial, ChecksSchemaThenReaderThenRules) {
    const Tutorial read = Domain::tutorial(tutorialDocument());
    EXPECT_EQ(read, Tutorial("intro", "Intro"));

    const JSONValue noPublishWrongFormat = with(with(tutorialDocument(), "publish", std::nullopt), "format", JSONValue("x"));
    JSONValue oddSize = tutorialDocument();
    oddSize.objectValue()->get("output")->objectValue()->set("size", parse(R"({"width": 1921, "height": 1080})"));
    const std::vector<std::pair<JSONValue, std::string>> cases = {
        {parse("[]"), "$: must be an object."},
        {with(tutorialDocument(), "format", JSONValue("other")), R"($.format: must be "quillory-scenes".)"},
        {noPublishWrongFormat, "$.publish: is required."},
        {with(tutorialDocument(), "version", JSONValue(3)), "$.version: must be 2."},
        {with(tutorialDocument(), "brand", JSONValue("My-Brand")), "$.brand: has an invalid format."},
        {oddSize, "output.size: The video's width and height must be even numbers of pixels."},
    };
    for (const auto& [document, message] : cases) {
        SCOPED_TRACE(document.description());
        EXPECT_EQ(failure([&] { Domain::tutorial(document); }), message);
    }
}

TEST(DomainTutorial, DropsTheEarlierOutputKeys) {
    JSONValue document = tutorialDocument();
    JSONObject& output = *document.objectValue()->get("output")->objectValue();
    output.set("width", JSONValue(1920));
    output.set("height", JSONValue(1080));
    output.set("bitrate", JSONValue(8000000));
    EXPECT_EQ(Tutorial::fromJSON(document, "$").output.width, 1920);
    const Tutorial checked = Domain::tutorial(document);
    EXPECT_EQ(checked.output.width, std::nullopt);
    EXPECT_EQ(checked.output.height, std::nullopt);
    EXPECT_EQ(checked.output.bitrate, std::nullopt);
    EXPECT_EQ(JSONWriter::stringify(*checked.json().objectValue()->get("output")), R"({"fps":"30","format":"auto"})");
}

TEST(DomainTutorial, ValidatingARecordChecksWhatItWouldWrite) {
    Tutorial tutorial("intro", "Intro");
    tutorial.voice.speed = 1.25;
    EXPECT_EQ(failure([&] { Domain::validateTutorial(tutorial); }), "$.voice.speed: must be at most 1.2.");
    tutorial.voice.speed = 1;
    tutorial.output.size = OutputSize{318, 8000};
    EXPECT_EQ(failure([&] { Domain::validateTutorial(tutorial); }),
              "$.output.size.width: must be at least 320.");
    tutorial.output.size = OutputSize{7682, 4320};
    EXPECT_EQ(failure([&] { Domain::validateTutorial(tutorial); }), "$.output.size.width: must be at most 7680.");
}

JSONValue takeDocument() {
    Take take("intro", "take-1", "clips/intro.mov", "2025-03-04T05:06:07.089Z");
    take.events = {CaptureEvent("open", 1, "action", "Open", true), CaptureEvent("save", 8, "verified", "Saved", false)};
    return take.json();
}

TEST(DomainTake, ChecksSchemaReaderAndRules) {
    EXPECT_EQ(Domain::take(takeDocument()).events.size(), 2u);
    JSONValue repeated = takeDocument();
    (*repeated.objectValue()->get("events")->arrayValue())[1].objectValue()->set("id", JSONValue("open"));
    JSONValue noSpace = takeDocument();
    (*noSpace.objectValue()->get("events")->arrayValue())[0].objectValue()->set("cursor", parse(R"({"x": 1, "y": 2})"));
    const std::vector<std::pair<JSONValue, std::string>> cases = {
        {with(takeDocument(), "notes", std::nullopt), "$.notes: is required."},
        {with(takeDocument(), "extra", JSONValue(1)), "$.extra: is not a supported field."},
        {with(takeDocument(), "timeline", JSONValue("output")), R"($.timeline: must be "recorded-media".)"},
        {with(takeDocument(), "version", JSONValue(3)), "$.version: must be 2."},
        {with(takeDocument(), "inputKey", JSONValue(std::string(64, 'A'))), "$.inputKey: does not match an allowed value."},
        {with(takeDocument(), "status", JSONValue("lost")),
         R"($.status: choose "recording", "complete", "failed".)"},
        {noSpace, "$.events[0].cursor: does not match an allowed value."},
        {repeated, "Capture event: IDs must be unique."},
        {with(takeDocument(), "path", JSONValue("clips/intro.gif")), "A take must reference a local video recording."},
        {with(takeDocument(), "path", JSONValue("../intro.mov")),
         "$.path: must be a safe project-relative path, never a URL, absolute path or traversal."},
    };
    for (const auto& [document, message] : cases) {
        SCOPED_TRACE(document.description());
        EXPECT_EQ(failure([&] { Domain::take(document); }), message);
    }
    for (const char* path : {"clips/Intro.MOV", "a.mp4", "a.webm", "a.m4v", "a.MKV"})
        EXPECT_EQ(Domain::take(with(takeDocument(), "path", JSONValue(path))).path, path);
    EXPECT_EQ(failure([&] {
                  Take take = Take::fromJSON(takeDocument(), "$");
                  take.path = "clips/intro.txt";
                  Domain::validateTake(take);
              }),
              "A take must reference a local video recording.");
}

TEST(Domain, UnknownSceneAndMediaPath) {
    EXPECT_EQ(Domain::unknownScene("outro", {"intro", "setup"}).message(),
              "No scene 'outro' in tutorial.sceneOrder; the scenes are: intro, setup.");
    EXPECT_EQ(Domain::unknownScene("outro", {}).message(),
              "No scene 'outro' in tutorial.sceneOrder; the tutorial has no scenes yet.");
    EXPECT_EQ(Domain::mediaPath("voices/a b.wav"), "voices/a b.wav");
    EXPECT_EQ(failure([] { Domain::mediaPath("/tmp/x"); }),
              "path: must be a safe project-relative path, never a URL, absolute path or traversal.");
}

TEST(Domain, SourceRangeJSON) {
    const SourceRange range = SourceRange::fromJSON(parse(R"({"start": 1.5, "end": 3})"), "$");
    EXPECT_EQ(range, (SourceRange{1.5, 3}));
    EXPECT_EQ(JSONWriter::stringify(range.json()), R"({"start":1.5,"end":3})");
    EXPECT_EQ(failure([] { SourceRange::fromJSON(parse(R"({"start": 1})"), "$.range"); }),
              "$.range.end: must be a finite number.");
}

} // namespace
} // namespace DodedaZid
