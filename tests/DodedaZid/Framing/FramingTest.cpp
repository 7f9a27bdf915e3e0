#include "DodedaZid/Model/Framing.h"

#include "FramingTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using namespace FramingTests;

// A framing object with count shots (or regions) of the smallest valid form.
std::string withShots(std::size_t count, const std::string& bad = {}, std::size_t badAt = 0) {
    std::string json = R"({"shots": [)";
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            json += ",";
        json += (!bad.empty() && i == badAt) ? bad : R"({"at": {"event": "e)" + std::to_string(i) + R"("}, "view": "canvas"})";
    }
    return json + "]}";
}

std::string withRegions(std::size_t count) {
    std::string json = R"({"shots": [], "regions": [)";
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            json += ",";
        json += R"({"event": "e)" + std::to_string(i) + R"(", "role": "result", "rect": [0, 0, 10, 10]})";
    }
    return json + "]}";
}

TEST(Framing, TheSmallestFramingIsTheBrandsCanvasAndNoShots) {
    const Framing framing = Framing::fromJSON(parse(R"({"shots": []})"), "$.framing");
    EXPECT_EQ(framing, Framing());
    EXPECT_TRUE(framing.canvas.isBrand());
    EXPECT_EQ(framing.cursor, std::nullopt);
    EXPECT_TRUE(framing.shots.empty());
    EXPECT_EQ(framing.motionBlur, std::nullopt);
    EXPECT_TRUE(framing.regions.empty());
    EXPECT_EQ(framing.style, std::nullopt);
    EXPECT_EQ(compact(framing.json()), R"({"canvas":"brand","shots":[]})");
}

TEST(Framing, WritesItsKeysInOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"style": "lively", "regions": [], "motionBlur": true, "shots": [], "cursor": {}, "canvas": "brand"})",
         R"({"canvas":"brand","cursor":{},"shots":[],"motionBlur":0.5,"style":"lively"})"},
        {R"({"shots": [], "motionBlur": false, "cursor": null, "style": null, "extra": [1]})",
         R"({"canvas":"brand","shots":[],"motionBlur":0})"},
        {R"({"shots": [], "motionBlur": 0.25, "canvas": {"padding": 0.1}})",
         R"({"canvas":{"padding":0.1},"shots":[],"motionBlur":0.25})"},
        // Region rectangles are written in hundredths.
        {R"({"shots": [], "regions": [{"take": "t1", "rect": [10.126, 20.125, 300.004, 0.125], "role": "result",)"
         R"( "event": "e1"}]})",
         R"({"canvas":"brand","shots":[],"regions":[{"event":"e1","role":"result","rect":[10.13,20.13,300,0.13],)"
         R"("take":"t1"}]})"},
        {R"({"shots": [{"view": "window", "at": {"event": "e1"}}, {"at": {"event": "e2"}, "view": "canvas"}]})",
         R"({"canvas":"brand","shots":[{"at":{"event":"e1"},"view":"window"},{"at":{"event":"e2"},)"
         R"("view":"canvas"}]})"},
    };
    for (const auto& [json, written] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(rewritten<Framing>(json), written);
    }
}

TEST(Framing, RefusesWithTheFirstBreach) {
    const std::string p = "$.scenes[0].framing";
    const std::string blur = p + ".motionBlur: false, true or a shutter from 0 to 1.";
    expectRefusals<Framing>(
        {
            {"[]", p + ": must be an object."},
            {"{}", p + ".shots: must be an array."},
            {R"({"shots": null})", p + ".shots: must be an array."},
            {R"({"shots": {}})", p + ".shots: must be an array."},
            {R"({"canvas": null, "shots": []})",
             p + R"(.canvas: "brand" or an object with background, padding, shadow and fill.)"},
            {R"({"canvas": "brand", "cursor": [], "shots": []})", p + ".cursor: must be an object."},
            {R"({"shots": [{"at": {"event": "e1"}, "view": "canvas", "move": "jump"}]})",
             p + ".shots[0].move: cut, glide or fade."},
            {R"({"shots": [], "motionBlur": 1.01})", blur},
            {R"({"shots": [], "motionBlur": -0.1})", blur},
            {R"({"shots": [], "motionBlur": "true"})", blur},
            {R"({"shots": [], "motionBlur": [0.5]})", blur},
            {R"({"shots": [], "motionBlur": {}})", blur},
            {R"({"shots": [], "regions": null})", p + ".regions: must be an array."},
            {R"({"shots": [], "regions": [{"event": "e1", "role": "result", "rect": [0, 0, 1]}]})",
             p + ".regions[0].rect: [x, y, width, height] in the recording's pixels."},
            {R"({"shots": [], "style": "Calm"})", p + R"(.style: "calm", "lively" or "promo".)"},
            {R"({"shots": [], "style": 1})", p + ".style: must be string or null."},
            // The shots are read before the motion blur.
            {R"({"shots": [1], "motionBlur": 2})", p + ".shots[0]: must be an object."},
        },
        p);
}

TEST(Framing, MotionBlurTakesBothEndsAndTheBooleans) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"true", 0.5}, {"false", 0.0}, {"0", 0.0}, {"1", 1.0}, {"0.3", 0.3}, {"null", std::nullopt},
    };
    for (const auto& [value, blur] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Framing::fromJSON(parse(R"({"shots": [], "motionBlur": )" + value + "}"), "$").motionBlur, blur);
    }
}

TEST(Framing, CountsShotsAndRegionsAfterReadingThem) {
    EXPECT_EQ(Framing::fromJSON(parse(withShots(300)), "$").shots.size(), 300u);
    EXPECT_EQ(refusal<Framing>(withShots(301), "$"), "$.shots: at most 300 shots.");
    // A bad shot anywhere is reported before the count.
    EXPECT_EQ(refusal<Framing>(withShots(301, R"({"at": {"event": "x"}})", 300), "$"), "$.shots[300].view: required.");
    EXPECT_EQ(Framing::fromJSON(parse(withRegions(100)), "$").regions.size(), 100u);
    EXPECT_EQ(refusal<Framing>(withRegions(101), "$"), "$.regions: at most 100 regions.");
}

TEST(Framing, ResultGivesTheFirstRegionOfAnAction) {
    Framing framing;
    framing.regions = {
        {"e1", FramingRegion::Role::result, {0, 0, 10, 10}, std::nullopt},
        {"e2", FramingRegion::Role::result, {5, 5, 20, 20}, "t1"},
        {"e1", FramingRegion::Role::result, {1, 1, 30, 30}, std::nullopt},
    };
    EXPECT_EQ(framing.result("e1"), framing.regions[0]);
    EXPECT_EQ(framing.result("e2"), framing.regions[1]);
    EXPECT_EQ(framing.result("E1"), std::nullopt);
    EXPECT_EQ(framing.result(""), std::nullopt);
}

TEST(Framing, ShotOrderIsPartOfEquality) {
    const auto a = Framing::fromJSON(parse(withShots(2)), "$");
    Framing b = a;
    std::swap(b.shots[0], b.shots[1]);
    EXPECT_NE(a, b);
}

TEST(Framing, ReadsBackWhatItWrites) {
    FramingCursor cursor;
    cursor.size = 1.5;
    cursor.smoothing = 0.25;
    std::vector<Framing> framings(4);
    framings[1].canvas = FramingCanvas::ofCustom({CanvasBackground::ofColor("#102030"), 0.08});
    framings[1].cursor = FramingCursor();
    framings[1].motionBlur = 0;
    framings[1].style = FramingStyle::promo;
    framings[2].cursor = cursor;
    framings[2].shots = {FramingShot::make({"e1", 0.5}, FramingView::ofRect({1.5, 2.5, 640, 360}), FramingMove::glide, 1.2),
                         FramingShot::make({"e2"}, FramingView::ofFocus("e2"), FramingMove::cut, std::nullopt, true)};
    framings[2].motionBlur = 0.75;
    framings[3].regions = {{"e1", FramingRegion::Role::result, {10.25, -3.5, 300, 0.5}, "t2"},
                           {"e3", FramingRegion::Role::result, {0, 0, 1, 1}, std::nullopt}};
    framings[3].style = FramingStyle::calm;
    for (const auto& framing : framings) {
        SCOPED_TRACE(compact(framing.json()));
        EXPECT_EQ(Framing::fromJSON(framing.json(), "$"), framing);
    }
}

TEST(FramingRegion, ReadsAndWritesInItsKeyOrder) {
    EXPECT_EQ(rewritten<FramingRegion>(R"({"event": "e1", "role": "result", "rect": [10, 20, 300, 200]})"),
              R"({"event":"e1","role":"result","rect":[10,20,300,200]})");
    EXPECT_EQ(rewritten<FramingRegion>(R"({"rect": [0, 0, 0.5, 0.5], "take": "t1", "role": "result", "event": "e1"})"),
              R"({"event":"e1","role":"result","rect":[0,0,0.5,0.5],"take":"t1"})");

    struct Rounding {
        FrameRect rect;
        std::string written;
    };
    const std::vector<Rounding> cases = {
        {{10.126, 20.125, 300.004, 0.125}, "[10.13,20.13,300,0.13]"},
        {{-0.125, 0, 1, 1}, "[-0.13,0,1,1]"},
        {{-1.005, -2.5, 0.994, 7.995}, "[-1,-2.5,0.99,8]"},
        {{1e6 + 0.015, 0.001, 0.004, 0.005}, "[1000000.02,0,0,0.01]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const FramingRegion region{"e1", FramingRegion::Role::result, c.rect, std::nullopt};
        EXPECT_EQ(compact(*region.json()["rect"]), c.written);
    }

    const std::string p = "$.regions[4]";
    const std::string rect = p + ".rect: [x, y, width, height] in the recording's pixels.";
    expectRefusals<FramingRegion>(
        {
            {"7", p + ": must be an object."},
            {R"({"role": "result", "rect": [0, 0, 1, 1]})", p + ".event: must be string."},
            {R"({"event": "e1", "rect": [0, 0, 1, 1]})", p + ".role: must be string."},
            {R"({"event": "e1", "role": "Result", "rect": [0, 0, 1, 1]})", p + ".role: result."},
            {R"({"event": "e1", "role": "result"})", p + ".rect: must be an array."},
            {R"({"event": "e1", "role": "result", "rect": {"x": 0}})", p + ".rect: must be an array."},
            {R"({"event": "e1", "role": "result", "rect": [0, 0, 0, 10]})", rect},
            {R"({"event": "e1", "role": "result", "rect": [0, 0, 10, -1]})", rect},
            {R"({"event": "e1", "role": "result", "rect": [0, 0, 10]})", rect},
            {R"({"event": "e1", "role": "result", "rect": [0, 0, 10, 10, 10]})", rect},
            {R"({"event": "e1", "role": "result", "rect": [0, "0", 10, 10]})", p + ".rect[1]: a number."},
            {R"({"event": "e1", "role": "result", "rect": [0, 0, 10, 10], "take": 5})",
             p + ".take: must be string or null."},
        },
        p);
    EXPECT_EQ(parseFramingRegionRole("result"), FramingRegion::Role::result);
    EXPECT_EQ(parseFramingRegionRole("Result"), std::nullopt);
}

TEST(FramingStyle, PacesOfTheThreeStyles) {
    EXPECT_EQ(pace(FramingStyle::calm), FramingPace());
    EXPECT_EQ(FramingPace::calm(), FramingPace());
    EXPECT_EQ(pace(FramingStyle::promo), FramingPace::promo());

    // lively is calm with ten suggested moves a minute, and nothing else.
    FramingPace lively = pace(FramingStyle::lively);
    EXPECT_NE(lively, FramingPace::calm());
    EXPECT_EQ(lively.suggestedMovesPerMinute, 10);
    lively.suggestedMovesPerMinute = 6;
    EXPECT_EQ(lively, FramingPace::calm());

    const FramingPace& calm = FramingPace::calm();
    EXPECT_EQ(calm.panLimit, 75.0 / 136.0);
    EXPECT_EQ(JSONWriter::stringify(calm.panLimit), "0.5514705882352942");
    EXPECT_EQ(calm.shortestKept(), 1.0);
    EXPECT_EQ(FramingPace::promo().shortestKept(), 0.5);

    const FramingPace& promo = FramingPace::promo();
    const std::vector<double> promoNumbers = {promo.shortestShot,  promo.shortestOpening, promo.movesPerMinute,
                                              promo.suggestedMovesPerMinute, promo.fadeSeconds, promo.shortestGlide,
                                              promo.longestGlide,  promo.glideBase,       promo.panLimit,
                                              promo.followRate};
    EXPECT_EQ(promoNumbers, (std::vector<double>{0.6, 0.3, 30, 24, 0.35, 0.35, 1.0, 0.3, 1.5, 5.0}));
    const std::vector<double> calmNumbers = {calm.shortestShot,  calm.shortestOpening, calm.movesPerMinute,
                                             calm.suggestedMovesPerMinute, calm.fadeSeconds, calm.shortestGlide,
                                             calm.longestGlide,  calm.glideBase,       calm.followRate};
    EXPECT_EQ(calmNumbers, (std::vector<double>{1.2, 0.5, 10, 6, 0.7, 0.8, 2.4, 0.7, 3.5}));

    EXPECT_EQ(parseFramingStyle("promo"), FramingStyle::promo);
    EXPECT_EQ(parseFramingStyle("Promo"), std::nullopt);
    std::vector<std::string> words;
    for (auto style : allFramingStyles)
        words.emplace_back(toString(style));
    EXPECT_EQ(words, (std::vector<std::string>{"calm", "lively", "promo"}));
}

} // namespace
} // namespace DodedaZid
