#include "DodedaZid/Model/OutputProfile.h"
#include "DodedaZid/Model/OutputSettings.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;

OutputSettings read(const std::string& text) { return OutputSettings::fromJSON(parse(text), "$.output"); }
std::string written(const OutputSettings& output) { return JSONWriter::stringify(output.json()); }

TEST(OutputSettings, TheTwoRequiredTextsAloneReadToTheDefaultShape) {
    const OutputSettings output = read(R"({"fps": "30", "format": "auto"})");
    EXPECT_EQ(output, OutputSettings("30", "auto"));
    EXPECT_EQ(written(output), R"({"fps":"30","format":"auto"})");
}

TEST(OutputSettings, WritesEveryKeyInTheStudiosOrderWhateverOrderItWasReadIn) {
    const OutputSettings output = read(R"({
      "madeWithMark": true, "cutsOnBeats": false, "ending": {"pauseSeconds": 3, "fadeToBlack": true},
      "blackOut": false, "transition": {"type": "fade", "durationSeconds": 0.5},
      "keyPressesOff": [{"scene": "a", "keyPress": "⌘S"}], "keyPresses": true,
      "annotationsOff": [{"scene": "a", "annotation": "n1"}], "annotations": true,
      "framing": "auto", "size": {"width": 1920, "height": 1080}, "bitrate": 8000000,
      "format": "mp4", "height": 720, "width": 1280, "fps": "60"})");
    EXPECT_EQ(written(output),
              R"({"fps":"60","width":1280,"height":720,"format":"mp4","bitrate":8000000,)"
              R"("size":{"width":1920,"height":1080},"framing":"auto","annotations":true,)"
              R"("annotationsOff":[{"scene":"a","annotation":"n1"}],"keyPresses":true,)"
              R"("keyPressesOff":[{"scene":"a","keyPress":"⌘S"}],"transition":{"type":"fade","durationSeconds":0.5},)"
              R"("blackOut":false,"ending":{"pauseSeconds":3,"fadeToBlack":true},"cutsOnBeats":false,"madeWithMark":true})");
    EXPECT_EQ(OutputSettings::fromJSON(output.json(), "$.output"), output);
}

TEST(OutputSettings, NullAndEmptyMembers) {
    const OutputSettings output =
        read(R"({"fps": "30", "format": "auto", "size": null, "transition": null, "ending": null,
                 "annotationsOff": [], "width": null, "annotations": null})");
    EXPECT_EQ(output, OutputSettings("30", "auto"));
    EXPECT_EQ(written(output), R"({"fps":"30","format":"auto"})");
}

TEST(OutputSettings, RefusesMisshapenMembersWithTheirPaths) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"format": "auto"})", "$.output.fps: must be string."},
        {R"({"fps": "30", "format": 1})", "$.output.format: must be string."},
        {R"({"fps": "30", "format": "auto", "size": 3})", "$.output.size: must be an object."},
        {R"({"fps": "30", "format": "auto", "size": {"width": 319.5, "height": 1080}})",
         "$.output.size.width: must be an integer."},
        {R"({"fps": "30", "format": "auto", "framing": null})",
         R"($.output.framing: "auto", "off" or the person's picture {zoom, background, amount, zoomsOff}.)"},
        {R"({"fps": "30", "format": "auto", "framing": "on"})",
         R"($.output.framing: "auto", "off" or the person's picture {zoom, background, amount, zoomsOff}.)"},
        {R"({"fps": "30", "format": "auto", "annotations": "yes"})", "$.output.annotations: must be boolean."},
        {R"({"fps": "30", "format": "auto", "annotationsOff": null})", "$.output.annotationsOff: must be an array."},
        {R"({"fps": "30", "format": "auto", "keyPressesOff": null})", "$.output.keyPressesOff: must be an array."},
        {R"({"fps": "30", "format": "auto", "keyPressesOff": [{"scene": "a"}]})",
         "$.output.keyPressesOff[0].keyPress: must be string."},
        {R"({"fps": "30", "format": "auto", "annotationsOff": [{"scene": "a", "annotation": "x"}, 1]})",
         "$.output.annotationsOff[1]: must be an object."},
        {R"({"fps": "30", "format": "auto", "transition": "fade"})", "$.output.transition: must be an object."},
        {R"({"fps": "30", "format": "auto", "bitrate": 1.5})", "$.output.bitrate: must be an integer."},
        {R"({"fps": "30", "format": "auto", "ending": {"pauseSeconds": 10.5}})",
         "$.output.ending.pauseSeconds must be between 0 and 10 seconds."},
        {R"({"fps": "30", "format": "auto", "ending": {"pauseSeconds": -1}})",
         "$.output.ending.pauseSeconds must be between 0 and 10 seconds."},
        {R"({"fps": "30", "format": "auto", "ending": {"pauseSeconds": -1, "fadeToBlack": 3}})",
         "$.output.ending.fadeToBlack: must be boolean."},
        {R"({"fps": "30", "format": "auto", "ending": {"fadeToBlack": true}})",
         "$.output.ending.pauseSeconds: must be a finite number."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure([&] { read(text); }), message);
    }
}

TEST(OutputSettings, EndingBounds) {
    const VideoEnding none = VideoEnding::fromJSON(parse(R"({"pauseSeconds": 0})"), "$");
    EXPECT_FALSE(none.fadeToBlack);
    EXPECT_FALSE(none.pauses());
    EXPECT_EQ(JSONWriter::stringify(none.json()), R"({"pauseSeconds":0,"fadeToBlack":false})");
    EXPECT_TRUE(VideoEnding::fromJSON(parse(R"({"pauseSeconds": 10})"), "$").pauses());
    EXPECT_FALSE(VideoEnding::fromJSON(parse(R"({"pauseSeconds": -0.0})"), "$").pauses());
    EXPECT_EQ(VideoEnding::standard, (VideoEnding{3, true}));
}

TEST(OutputSettings, DerivedSwitches) {
    OutputSettings output("30", "auto");
    output.annotationsOff = {{"s1", "a1"}};
    output.keyPressesOff = {{"s1", "⌘S"}};
    EXPECT_TRUE(output.shows("a2", "s1"));
    EXPECT_FALSE(output.shows("a1", "s1"));
    EXPECT_TRUE(output.shows("a1", "s2"));
    output.annotations = false;
    EXPECT_FALSE(output.shows("a2", "s1"));

    EXPECT_TRUE(output.shows("Tab", "s1", true));
    EXPECT_FALSE(output.shows("Tab", "s1", false));
    EXPECT_FALSE(output.shows("⌘S", "s1", true));
    output.keyPresses = false;
    EXPECT_FALSE(output.shows("Tab", "s1", true));
    EXPECT_FALSE(output.showsKeyPresses(true));
    output.keyPresses = true;
    EXPECT_TRUE(output.shows("Tab", "s1", false));

    EXPECT_TRUE(output.blacksOut());
    output.blackOut = false;
    EXPECT_FALSE(output.blacksOut());

    EXPECT_FALSE(output.framesAutomatically());
    output.framing = OutputFraming::off();
    EXPECT_FALSE(output.framesAutomatically());
    output.framing = OutputFraming::automatic();
    EXPECT_TRUE(output.framesAutomatically());
    output.framing = OutputFraming::fromJSON(parse(R"({"zoom": false})"), "$");
    EXPECT_TRUE(output.framesAutomatically());
}

TEST(OutputProfile, HoldsOnlyWhatDecidesTheRenderedPicture) {
    const OutputSettings plain = read(R"({"fps": "30", "format": "auto"})");
    for (const auto& scene : {std::optional<std::string>(), std::optional<std::string>("s1")})
        EXPECT_EQ(JSONWriter::stringify(JSONValue(OutputProfile::object(plain, scene))),
                  R"({"fps":"30","format":"auto","width":2880,"height":1620,"bitrate":20000000})");

    const OutputSettings legacy =
        read(R"({"fps": "60", "format": "mp4", "width": 1280, "height": 720, "bitrate": 5000000,
                 "size": {"width": 1920, "height": 1080}, "framing": "off"})");
    EXPECT_EQ(JSONWriter::stringify(JSONValue(OutputProfile::object(legacy, "s1"))),
              R"({"fps":"60","format":"mp4","width":2880,"height":1620,"bitrate":20000000,)"
              R"("size":{"width":1920,"height":1080},"framing":"off"})");

    OutputSettings looks = plain;
    looks.annotations = false;
    looks.keyPresses = true;
    looks.transition = Transition("fade");
    looks.blackOut = false;
    looks.ending = VideoEnding::standard;
    looks.cutsOnBeats = true;
    looks.madeWithMark = true;
    EXPECT_EQ(OutputProfile::object(looks, "s1"), OutputProfile::object(plain, "s1"));
}

TEST(OutputProfile, AScenesProfileListsOnlyItsOwnTurnedOffZooms) {
    const OutputSettings output = read(R"({"fps": "30", "format": "auto", "framing": {"zoom": true,
        "background": "brand", "zoomsOff": [{"scene": "s1", "event": "e1"}, {"scene": "s2", "event": "e2"}]}})");
    EXPECT_EQ(JSONWriter::stringify(*OutputProfile::object(output, "s1").get("framing")),
              R"({"zoom":true,"background":"brand","zoomsOff":[{"scene":"s1","event":"e1"}]})");
    EXPECT_EQ(JSONWriter::stringify(*OutputProfile::object(output, "s3").get("framing")),
              R"({"zoom":true,"background":"brand"})");
    EXPECT_EQ(JSONWriter::stringify(*OutputProfile::object(output, std::nullopt).get("framing")),
              R"({"zoom":true,"background":"brand","zoomsOff":[{"scene":"s1","event":"e1"},{"scene":"s2","event":"e2"}]})");

    // Turning off a zoom of another scene leaves the first scene's profile as it was.
    OutputSettings more = output;
    more.framing->chosen.zoomsOff.push_back(
        FramingPicture::ZoomOff::fromJSON(parse(R"({"scene": "s2", "event": "e9"})"), "$"));
    EXPECT_EQ(OutputProfile::object(more, "s1"), OutputProfile::object(output, "s1"));
    EXPECT_NE(OutputProfile::object(more, std::nullopt), OutputProfile::object(output, std::nullopt));
}

} // namespace
} // namespace DodedaZid
