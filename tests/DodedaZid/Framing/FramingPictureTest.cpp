#include "DodedaZid/Model/FramingPicture.h"
#include "DodedaZid/Model/OutputFraming.h"

#include "FramingTestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace DodedaZid {
namespace {

using namespace FramingTests;
using Background = FramingPicture::Background;
using Pointer = FramingPicture::Pointer;
using ZoomOff = FramingPicture::ZoomOff;

std::string zoomsOff(std::size_t count, const std::string& bad = {}, std::size_t badAt = 0) {
    std::string json = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            json += ",";
        json += (!bad.empty() && i == badAt) ? bad : R"({"scene": "s1", "event": "e)" + std::to_string(i) + R"("})";
    }
    return json + "]";
}

TEST(FramingPicture, AnEmptyObjectIsTheDefaultPicture) {
    const auto picture = FramingPicture::fromJSON(parse("{}"), "$.output.framing");
    EXPECT_EQ(picture, FramingPicture());
    EXPECT_TRUE(picture.zoom);
    EXPECT_EQ(picture.background, Background::brand());
    EXPECT_EQ(picture.amount, std::nullopt);
    EXPECT_TRUE(picture.zoomsOff.empty());
    EXPECT_EQ(picture.style, std::nullopt);
    EXPECT_EQ(picture.corners, std::nullopt);
    EXPECT_EQ(picture.pointer, std::nullopt);
    EXPECT_EQ(compact(picture.json()), R"({"zoom":true,"background":"brand"})");
}

TEST(FramingPicture, WritesItsKeysInOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"pointer": {"hideWhenIdle": false, "textCursor": true, "motion": false, "size": 3, "style": "white-arrow"},)"
         R"( "corners": 40, "style": "promo", "zoomsOff": [{"take": "t1", "event": "e1", "scene": "s1"}],)"
         R"( "amount": 0.2, "background": {"image": "art/desk.png", "other": 2}, "zoom": false})",
         R"({"zoom":false,"background":{"image":"art/desk.png"},"amount":0.2,"zoomsOff":[{"scene":"s1","event":"e1",)"
         R"("take":"t1"}],"style":"promo","corners":40,"pointer":{"style":"white-arrow","size":3,"motion":false,)"
         R"("textCursor":true,"hideWhenIdle":false}})"},
        {R"({"zoom": null, "background": "none", "amount": null, "zoomsOff": [], "style": null, "corners": 0,)"
         R"( "pointer": {}})",
         R"({"zoom":true,"background":"none","corners":0})"},
        {R"({"background": "blur", "amount": 0.02, "pointer": {"size": 0.5, "style": null}})",
         R"({"zoom":true,"background":"blur","amount":0.02,"pointer":{"size":0.5}})"},
        {R"({"zoomsOff": [{"scene": "", "event": "", "take": null}]})",
         R"({"zoom":true,"background":"brand","zoomsOff":[{"scene":"","event":""}]})"},
    };
    for (const auto& [json, written] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(rewritten<FramingPicture>(json), written);
    }
}

TEST(FramingPicture, RefusesWithTheFirstBreach) {
    const std::string p = "$.output.framing";
    const std::string background = p + R"(.background: "brand", "blur", "none" or {"image": project path}.)";
    expectRefusals<FramingPicture>(
        {
            {R"("auto")", p + ": must be an object."},
            {R"({"zoom": "yes"})", p + ".zoom: must be boolean."},
            {R"({"background": null})", background},
            {R"({"background": "Brand"})", background},
            {R"({"background": ["blur"]})", background},
            {R"({"background": {"image": ""}})", p + R"(.background: {"image": project path}.)"},
            {R"({"background": {"path": "a.png"}})", p + R"(.background: {"image": project path}.)"},
            {R"({"amount": "0.1"})", p + ".amount: must be a number or null."},
            {R"({"zoomsOff": {}})", p + ".zoomsOff: must be an array."},
            {R"({"zoomsOff": null})", p + ".zoomsOff: must be an array."},
            {R"({"zoomsOff": [1]})", p + ".zoomsOff[0]: must be an object."},
            {R"({"zoomsOff": [{"event": "e1"}]})", p + ".zoomsOff[0].scene: must be string."},
            {R"({"zoomsOff": [{"scene": "s1"}]})", p + ".zoomsOff[0].event: must be string."},
            {R"({"zoomsOff": [{"scene": "s1", "event": "e1", "take": 1}]})", p + ".zoomsOff[0].take: must be string or null."},
            // An element's error comes before the amount's range.
            {R"({"amount": 5, "zoomsOff": )" + zoomsOff(5, R"({"scene": "s1", "event": 3})", 3) + "}",
             p + ".zoomsOff[3].event: must be string."},
            {R"({"amount": 0.0199})", p + ".amount: 0.02 to 0.2 of the video's height."},
            {R"({"amount": 0.2001})", p + ".amount: 0.02 to 0.2 of the video's height."},
            {R"({"amount": 0.5, "zoomsOff": )" + zoomsOff(2001) + "}", p + ".amount: 0.02 to 0.2 of the video's height."},
            {R"({"zoomsOff": )" + zoomsOff(2001) + R"(, "style": 3})", p + ".zoomsOff: at most 2000 zooms."},
            {R"({"style": 3})", p + ".style: must be string or null."},
            {R"({"style": "Calm"})", p + R"(.style: "calm", "lively" or "promo".)"},
            {R"({"corners": "4"})", p + ".corners: must be a number or null."},
            {R"({"corners": -1})", p + ".corners: 0 to 40 points."},
            {R"({"corners": 40.5})", p + ".corners: 0 to 40 points."},
            {R"({"pointer": null})", p + ".pointer: must be an object."},
            {R"({"pointer": {"style": 1}})", p + ".pointer.style: must be string or null."},
            {R"({"pointer": {"style": "whiteArrow"}})",
             p + R"(.pointer.style: "system", "arrow", "white-arrow", "hand", "touch".)"},
            {R"({"pointer": {"size": "big"}})", p + ".pointer.size: must be a number or null."},
            {R"({"pointer": {"size": 9, "motion": 1}})", p + ".pointer.motion: must be boolean."},
            {R"({"pointer": {"size": 9, "textCursor": "no"}})", p + ".pointer.textCursor: must be boolean."},
            {R"({"pointer": {"size": 9, "hideWhenIdle": []}})", p + ".pointer.hideWhenIdle: must be boolean."},
            {R"({"pointer": {"size": 0.49}})", p + ".pointer.size: 0.5 to 3 times the recorded cursor."},
            {R"({"pointer": {"size": 3.01}})", p + ".pointer.size: 0.5 to 3 times the recorded cursor."},
        },
        p);
}

TEST(FramingPicture, AcceptsTheEndsOfItsRanges) {
    for (const std::string json : {R"({"amount": 0.02, "corners": 0, "pointer": {"size": 0.5}})",
                                   R"({"amount": 0.2, "corners": 40, "pointer": {"size": 3}})"}) {
        SCOPED_TRACE(json);
        EXPECT_NO_THROW(FramingPicture::fromJSON(parse(json), "$"));
    }
    const auto many = FramingPicture::fromJSON(parse(R"({"zoomsOff": )" + zoomsOff(2000) + "}"), "$");
    EXPECT_EQ(many.zoomsOff.size(), 2000u);
}

TEST(FramingPicture, KeyOfASceneHoldsOnlyItsZoomsOff) {
    FramingPicture picture;
    picture.amount = 0.1;
    picture.style = FramingStyle::lively;
    picture.zoomsOff = {{"s1", "e1", std::nullopt}, {"s2", "e2", "t2"}, {"s1", "e3", "t1"}};
    EXPECT_EQ(compact(picture.key("s1")),
              R"({"zoom":true,"background":"brand","amount":0.1,"zoomsOff":[{"scene":"s1","event":"e1"},)"
              R"({"scene":"s1","event":"e3","take":"t1"}],"style":"lively"})");
    EXPECT_EQ(compact(picture.key("s3")), R"({"zoom":true,"background":"brand","amount":0.1,"style":"lively"})");
    EXPECT_EQ(picture.zoomsOffForScene("s1"), (std::vector<ZoomOff>{picture.zoomsOff[0], picture.zoomsOff[2]}));
    EXPECT_TRUE(picture.zoomsOffForScene("S1").empty());

    // Zoom-offs of other scenes leave a scene's key alone.
    FramingPicture other = picture;
    other.zoomsOff.push_back({"s2", "e9", std::nullopt});
    EXPECT_EQ(other.key("s1"), picture.key("s1"));
    EXPECT_NE(other.key("s2"), picture.key("s2"));
}

TEST(FramingPicture, ZoomOffsHashByAllThreeMembers) {
    std::unordered_set<ZoomOff> set = {{"s1", "e1", std::nullopt}, {"s1", "e1", "t1"}, {"s1", "e1", std::nullopt}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.contains({"s1", "e1", "t1"}));
    EXPECT_FALSE(set.contains({"s2", "e1", "t1"}));
}

// A framing with a custom canvas, a cursor and two shots, to apply pictures to.
Framing sampleFraming() {
    Framing framing;
    framing.canvas = FramingCanvas::ofCustom({CanvasBackground::ofColor("#112233"), 0.1, std::nullopt, true});
    FramingCursor cursor;
    cursor.size = 2;
    cursor.hideWhenIdle = false;
    cursor.clickEffect = true;
    cursor.smoothing = 0.4;
    cursor.hidden = true;
    framing.cursor = cursor;
    framing.shots = {FramingShot::make({"e1"}, FramingView::canvas()),
                     FramingShot::make({"e2"}, FramingView::ofFocus("e2"), FramingMove::glide)};
    framing.motionBlur = 0.3;
    framing.regions = {{"e2", FramingRegion::Role::result, {0, 0, 50, 50}, std::nullopt}};
    framing.style = FramingStyle::calm;
    return framing;
}

TEST(FramingPicture, AppliesBackgroundMarginAndCorners) {
    // The default picture changes nothing.
    EXPECT_EQ(FramingPicture().applied(sampleFraming()), sampleFraming());
    EXPECT_EQ(FramingPicture().applied(Framing()), Framing());

    FramingPicture none;
    none.background = Background::none();
    none.amount = 0.05;
    Framing applied = none.applied(sampleFraming());
    // Filling the video keeps the canvas's padding and background.
    EXPECT_EQ(applied.canvas,
              FramingCanvas::ofCustom({CanvasBackground::ofColor("#112233"), 0.1, std::nullopt, true, true}));
    EXPECT_EQ(none.applied(Framing()).canvas, FramingCanvas::ofCustom({std::nullopt, std::nullopt, std::nullopt,
                                                                        std::nullopt, true}));

    FramingPicture blur;
    blur.background = Background::blur();
    blur.amount = 0.15;
    blur.corners = 12;
    EXPECT_EQ(blur.applied(Framing()).canvas,
              FramingCanvas::ofCustom({CanvasBackground::blur(), 0.15, 12, std::nullopt, std::nullopt}));
    EXPECT_EQ(blur.applied(sampleFraming()).canvas,
              FramingCanvas::ofCustom({CanvasBackground::blur(), 0.15, 12, true, std::nullopt}));

    FramingPicture image;
    image.background = Background::ofImage("art/desk.png");
    EXPECT_EQ(image.applied(Framing()).canvas,
              FramingCanvas::ofCustom({CanvasBackground::ofImage("art/desk.png"), std::nullopt, std::nullopt}));

    // Settings left with nothing set leave the canvas exactly as it was.
    Framing rounded;
    rounded.canvas = FramingCanvas::ofCustom({std::nullopt, std::nullopt, 20});
    EXPECT_EQ(FramingPicture().applied(rounded), rounded);
    FramingPicture corners;
    corners.corners = 6;
    EXPECT_EQ(corners.applied(rounded).canvas, FramingCanvas::ofCustom({std::nullopt, std::nullopt, 6}));

    // Only a margin on the brand's canvas.
    FramingPicture margin;
    margin.amount = 0.2;
    EXPECT_EQ(margin.applied(Framing()).canvas, FramingCanvas::ofCustom({std::nullopt, 0.2}));
}

TEST(FramingPicture, AppliesThePointerOverTheCursor) {
    FramingPicture picture;
    picture.pointer = Pointer{PointerStyle::touch, std::nullopt, true, std::nullopt, true};
    const Framing applied = picture.applied(sampleFraming());
    FramingCursor expected = *sampleFraming().cursor;
    expected.hideWhenIdle = true;
    expected.style = PointerStyle::touch;
    expected.motion = true;
    expected.textCursor = std::nullopt;
    EXPECT_EQ(applied.cursor, expected);

    // A framing without a cursor gets one holding only the pointer's members.
    picture.pointer = Pointer{std::nullopt, 1.4, std::nullopt, false, std::nullopt};
    FramingCursor made;
    made.size = 1.4;
    made.textCursor = false;
    EXPECT_EQ(picture.applied(Framing()).cursor, made);

    // No pointer, or an empty one, leaves the cursor as it was.
    picture.pointer = Pointer();
    EXPECT_EQ(picture.applied(Framing()).cursor, std::nullopt);
    EXPECT_EQ(picture.applied(sampleFraming()).cursor, sampleFraming().cursor);
}

TEST(FramingPicture, ZoomOffRemovesEveryShotAndTheRestStays) {
    FramingPicture picture;
    picture.zoom = false;
    picture.style = FramingStyle::promo;
    picture.zoomsOff = {{"s1", "e1", std::nullopt}};
    const Framing applied = picture.applied(sampleFraming());
    EXPECT_TRUE(applied.shots.empty());
    EXPECT_EQ(applied.motionBlur, 0.3);
    EXPECT_EQ(applied.regions, sampleFraming().regions);
    EXPECT_EQ(applied.style, FramingStyle::calm);

    // Zoom-offs are not applied here.
    picture.zoom = true;
    EXPECT_EQ(picture.applied(sampleFraming()).shots, sampleFraming().shots);
}

TEST(FramingPicture, ReadsBackWhatItWrites) {
    std::vector<FramingPicture> pictures(4);
    pictures[1].zoom = false;
    pictures[1].background = Background::none();
    pictures[1].amount = 0.02;
    pictures[2].background = Background::ofImage("pictures/a b.png");
    pictures[2].zoomsOff = {{"s1", "e1", "t1"}, {"s2", "e2", std::nullopt}};
    pictures[2].corners = 8.5;
    pictures[2].style = FramingStyle::lively;
    pictures[3].background = Background::blur();
    pictures[3].pointer = Pointer{PointerStyle::system, 3, false, true, false};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(compact(picture.json()));
        EXPECT_EQ(FramingPicture::fromJSON(picture.json(), "$"), picture);
        EXPECT_EQ(OutputFraming::fromJSON(OutputFraming::ofPicture(picture).json(), "$"),
                  OutputFraming::ofPicture(picture));
    }
}

TEST(OutputFraming, AutoOffOrThePersonsPicture) {
    EXPECT_EQ(OutputFraming::fromJSON(parse(R"("auto")"), "$"), OutputFraming::automatic());
    EXPECT_EQ(OutputFraming::fromJSON(parse(R"("off")"), "$"), OutputFraming::off());
    const auto chosen = OutputFraming::fromJSON(parse(R"({"zoom": false})"), "$");
    EXPECT_EQ(chosen.kind, OutputFraming::Kind::picture);
    EXPECT_FALSE(chosen.chosen.zoom);

    EXPECT_EQ(compact(OutputFraming::automatic().json()), R"("auto")");
    EXPECT_EQ(compact(OutputFraming::off().json()), R"("off")");
    EXPECT_EQ(compact(chosen.json()), R"({"zoom":false,"background":"brand"})");

    EXPECT_EQ(OutputFraming::automatic().picture(), FramingPicture::fromJSON(parse("{}"), "$"));
    EXPECT_EQ(OutputFraming::off().picture(), std::nullopt);
    EXPECT_EQ(chosen.picture(), chosen.chosen);
    EXPECT_NE(OutputFraming::automatic(), OutputFraming::ofPicture(FramingPicture()));

    const std::string message = R"(: "auto", "off" or the person's picture {zoom, background, amount, zoomsOff}.)";
    expectRefusals<OutputFraming>(
        {
            {R"("AUTO")", "$.output.framing" + message},
            {"null", "$.output.framing" + message},
            {"true", "$.output.framing" + message},
            {"[]", "$.output.framing" + message},
            // An object is read as a picture, with the picture's messages.
            {R"({"amount": 1})", "$.output.framing.amount: 0.02 to 0.2 of the video's height."},
        },
        "$.output.framing");
}

} // namespace
} // namespace DodedaZid
