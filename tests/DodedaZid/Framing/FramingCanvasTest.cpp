#include "DodedaZid/Model/FramingCanvas.h"
#include "DodedaZid/Model/FramingCursor.h"
#include "DodedaZid/Model/PointerStyle.h"

#include "FramingTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using namespace FramingTests;

TEST(FramingCanvas, BrandOrCustomSettings) {
    EXPECT_EQ(FramingCanvas::fromJSON(parse(R"("brand")"), "$"), FramingCanvas::brand());
    const auto empty = FramingCanvas::fromJSON(parse("{}"), "$");
    EXPECT_FALSE(empty.isBrand());
    EXPECT_NE(empty, FramingCanvas::brand());
    EXPECT_EQ(compact(empty.json()), "{}");
    EXPECT_EQ(compact(FramingCanvas::brand().json()), R"("brand")");

    const std::string message = R"(: "brand" or an object with background, padding, shadow and fill.)";
    expectRefusals<FramingCanvas>({{R"("custom")", "$.canvas" + message},
                                   {"null", "$.canvas" + message},
                                   {"[]", "$.canvas" + message},
                                   {"1", "$.canvas" + message}},
                                  "$.canvas");
}

TEST(FramingCanvas, SettingsWriteTheirKeysInOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"fill": false, "shadow": true, "padding": 0.25, "background": "#0a0B0c", "corners": 12})",
         R"({"background":"#0a0B0c","padding":0.25,"shadow":true,"fill":false})"},
        {R"({"background": {"gradient": ["#000000", "#ffffff"]}})",
         R"({"background":{"gradient":["#000000","#ffffff"],"angle":135}})"},
        {R"({"background": {"gradient": ["#000000", "#FFFFFF", "#123456"], "angle": -30.5}})",
         R"({"background":{"gradient":["#000000","#FFFFFF","#123456"],"angle":-30.5}})"},
        {R"({"background": {"gradient": ["#000000", "#ffffff"], "angle": "45"}})",
         R"({"background":{"gradient":["#000000","#ffffff"],"angle":135}})"},
        // A gradient wins over an image in the same object.
        {R"({"background": {"image": "art/bg.png", "gradient": ["#000000", "#111111"]}})",
         R"({"background":{"gradient":["#000000","#111111"],"angle":135}})"},
        {R"({"background": {"image": "art/bg.png", "other": 1}})", R"({"background":{"image":"art/bg.png"}})"},
        {R"({"background": "blur", "padding": null, "shadow": null})", R"({"background":"blur"})"},
        {R"({"background": "brand"})", R"({"background":"brand"})"},
        {R"({"padding": 0})", R"({"padding":0})"},
    };
    for (const auto& [json, written] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(rewritten<CanvasSettings>(json), written);
    }
}

TEST(FramingCanvas, SettingsAndBackgroundsRefuseWithTheFirstBreach) {
    const std::string p = "$.framing.canvas";
    const std::string colour = p + ".background: a colour is #RRGGBB.";
    const std::string longObject =
        p + R"(.background: "brand", "blur", a colour, {"gradient": [colours], "angle": degrees} or {"image": path}.)";
    expectRefusals<CanvasSettings>(
        {
            {R"("brand")", p + ": must be an object."},
            {R"({"background": "#12345"})", colour},
            {R"({"background": "#1234567"})", colour},
            {R"({"background": "0123456"})", colour},
            {R"({"background": "#12345g"})", colour},
            {R"({"background": "Brand"})", colour},
            {R"({"background": null})", p + R"(.background: "brand", "blur", a colour, a gradient or an image.)"},
            {R"({"background": 7})", p + R"(.background: "brand", "blur", a colour, a gradient or an image.)"},
            {R"({"background": {"gradient": ["#000000"]}})", p + ".background.gradient: 2 to 6 colours."},
            {R"({"background": {"gradient": ["#000000", "#000000", "#000000", "#000000", "#000000", "#000000",)"
             R"( "#000000"]}})",
             p + ".background.gradient: 2 to 6 colours."},
            // The colours are checked before they are counted.
            {R"({"background": {"gradient": ["#000000", 7]}})", p + ".background.gradient: colours as #RRGGBB."},
            {R"({"background": {"gradient": ["#00000"]}})", p + ".background.gradient: colours as #RRGGBB."},
            {R"({"background": {"gradient": "#000000"}})", p + ".background.gradient: 2 to 6 colours."},
            {R"({"background": {"gradient": null}})", p + ".background.gradient: 2 to 6 colours."},
            {R"({"background": {"image": ""}})", longObject},
            {R"({"background": {"image": 3}})", longObject},
            {R"({"background": {}})", longObject},
            {R"({"padding": "0.1"})", p + ".padding: must be a number or null."},
            {R"({"padding": 0.26})", p + ".padding: 0 to 0.25 of the video's height."},
            {R"({"padding": -0.01})", p + ".padding: 0 to 0.25 of the video's height."},
            // Every type is checked before the padding's range.
            {R"({"padding": 0.9, "fill": "yes"})", p + ".fill: must be boolean."},
            {R"({"shadow": 1})", p + ".shadow: must be boolean."},
        },
        p);
}

TEST(FramingCanvas, ColoursKeepTheirCaseAndAcceptFullWidthDigits) {
    struct Case {
        std::string text;
        bool colour;
    };
    const std::vector<Case> cases = {
        {"#aBcDeF", true},    {"#012345", true}, {"#０１２ａＢｆ", true}, {"#01234", false},
        {"#0123456", false},  {"x012345", false}, {"#01234g", false},   {"#０１２３４", false},
        {"#01234\xCC\x81", false},  // a combining mark makes no digit
        {"＃012345", false},  {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCanvasColor(c.text), c.colour);
    }
    EXPECT_EQ(CanvasBackground::fromJSON(parse(R"("#aBcDeF")"), "$"), CanvasBackground::ofColor("#aBcDeF"));
}

TEST(FramingCanvas, CornersAreHeldInMemoryOnly) {
    const CanvasSettings settings{CanvasBackground::blur(), 0.1, 16, true, std::nullopt};
    EXPECT_EQ(compact(settings.json()), R"({"background":"blur","padding":0.1,"shadow":true})");
    const auto readBack = CanvasSettings::fromJSON(settings.json(), "$");
    EXPECT_EQ(readBack.corners, std::nullopt);
    EXPECT_NE(readBack, settings);
    EXPECT_EQ(CanvasSettings::fromJSON(parse(R"({"corners": 12})"), "$"), CanvasSettings());
}

TEST(FramingCanvas, ReadsBackWhatItWrites) {
    const std::vector<FramingCanvas> canvases = {
        FramingCanvas::brand(),
        FramingCanvas::ofCustom({}),
        FramingCanvas::ofCustom({CanvasBackground::ofColor("#A0b1C2"), 0.05, std::nullopt, false, true}),
        FramingCanvas::ofCustom({CanvasBackground::ofGradient({"#000000", "#111111", "#222222"}, 33.3)}),
        FramingCanvas::ofCustom({CanvasBackground::ofImage("pictures/desk.jpg"), 0.25}),
        FramingCanvas::ofCustom({CanvasBackground::brand(), 0}),
        FramingCanvas::ofCustom({CanvasBackground::blur()}),
    };
    for (const auto& canvas : canvases) {
        SCOPED_TRACE(compact(canvas.json()));
        EXPECT_EQ(FramingCanvas::fromJSON(canvas.json(), "$"), canvas);
    }
    EXPECT_NE(CanvasBackground::ofGradient({"#000000", "#111111"}, 10),
              CanvasBackground::ofGradient({"#111111", "#000000"}, 10));
    EXPECT_NE(CanvasBackground::ofGradient({"#000000", "#111111"}, 10),
              CanvasBackground::ofGradient({"#000000", "#111111"}, 11));
}

TEST(FramingCursor, ReadsTheFourDocumentFields) {
    const auto empty = FramingCursor::fromJSON(parse("{}"), "$");
    EXPECT_EQ(empty, FramingCursor());
    EXPECT_EQ(compact(empty.json()), "{}");

    EXPECT_EQ(rewritten<FramingCursor>(
                  R"({"smoothing": 1, "clickEffect": false, "hideWhenIdle": true, "size": 0.5, "style": "hand",)"
                  R"( "hidden": true, "motion": true, "textCursor": true})"),
              R"({"size":0.5,"hideWhenIdle":true,"clickEffect":false,"smoothing":1})");
    EXPECT_EQ(FramingCursor::fromJSON(parse(R"({"style": "hand", "hidden": true})"), "$"), FramingCursor());
    EXPECT_EQ(rewritten<FramingCursor>(R"({"size": 3, "smoothing": 0, "clickEffect": null})"),
              R"({"size":3,"smoothing":0})");

    const std::string p = "$.framing.cursor";
    expectRefusals<FramingCursor>(
        {
            {"null", p + ": must be an object."},
            {R"({"size": 0.49})", p + ".size: 0.5 to 3 times the recorded cursor."},
            {R"({"size": 3.01})", p + ".size: 0.5 to 3 times the recorded cursor."},
            {R"({"smoothing": 1.5})", p + ".smoothing: 0 (as recorded) to 1."},
            {R"({"smoothing": -0.1})", p + ".smoothing: 0 (as recorded) to 1."},
            // The types come before the ranges.
            {R"({"size": 9, "smoothing": "x"})", p + ".smoothing: must be a number or null."},
            {R"({"size": 9, "smoothing": 4})", p + ".size: 0.5 to 3 times the recorded cursor."},
            {R"({"hideWhenIdle": "yes"})", p + ".hideWhenIdle: must be boolean."},
            {R"({"clickEffect": 0})", p + ".clickEffect: must be boolean."},
        },
        p);
}

TEST(FramingCursor, InMemoryFieldsAreNotWrittenButCompare) {
    FramingCursor styled;
    styled.size = 1.2;
    styled.style = PointerStyle::hand;
    FramingCursor plain;
    plain.size = 1.2;
    EXPECT_EQ(compact(styled.json()), compact(plain.json()));
    EXPECT_NE(styled, plain);
    FramingCursor onlyMemory;
    onlyMemory.hidden = true;
    onlyMemory.motion = false;
    onlyMemory.textCursor = true;
    EXPECT_EQ(compact(onlyMemory.json()), "{}");
}

TEST(PointerStyle, WordsAndOrder) {
    std::vector<std::string> words;
    for (auto style : allPointerStyles)
        words.emplace_back(toString(style));
    EXPECT_EQ(words, (std::vector<std::string>{"system", "arrow", "white-arrow", "hand", "touch"}));
    EXPECT_EQ(parsePointerStyle("white-arrow"), PointerStyle::whiteArrow);
    EXPECT_EQ(parsePointerStyle("whiteArrow"), std::nullopt);
    EXPECT_EQ(parsePointerStyle("Hand"), std::nullopt);
}

} // namespace
} // namespace DodedaZid
