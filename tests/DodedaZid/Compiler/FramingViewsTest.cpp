#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/ResolvedCanvas.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;
using FramingCamera::Point;

namespace {

ShownTake shownTake(std::int64_t width, std::int64_t height, std::optional<TakeFraming> facts = std::nullopt) {
    ShownTake shown;
    shown.take.id = "take-1";
    shown.sourceId = "movie";
    shown.facts = std::move(facts);
    shown.width = width;
    shown.height = height;
    return shown;
}

TakeFraming factsOf(std::int64_t width, std::int64_t height, std::optional<double> density,
                    std::vector<TakeFraming::Action> actions = {}) {
    TakeFraming facts;
    facts.width = width;
    facts.height = height;
    facts.pixelsPerPoint = density;
    facts.actions = std::move(actions);
    return facts;
}

TakeFraming::Action clickOn(FrameRect target) {
    TakeFraming::Action action;
    action.eventId = "e1";
    action.tool = "click";
    action.description = "Click Save";
    action.segmentStart = 1;
    action.segmentEnd = 2;
    action.target = target;
    return action;
}

std::string text(const JSONObject& object) {
    return JSONWriter::stringify(JSONValue(object));
}

} // namespace

TEST(FramingFollowPath, AbsentPointsHoldTheStartOrOpeningView) {
    const FrameRect start{500, 300, 960, 540};
    const FramingCamera::Size source{2880, 1800};
    const auto none = FramingCamera::followPath(start, std::vector<std::optional<Point>>(8), nullptr, 30, source,
                                                FramingCamera::followRate);
    ASSERT_EQ(none.size(), 8u);
    for (const auto& view : none)
        EXPECT_EQ(view, start);

    // One known point on frame 5, far to the right: frames 0 to 5 show the opening view (start
    // followed to the point) and every later frame holds it.
    std::vector<std::optional<Point>> cursor(12);
    cursor[5] = Point{2000, 600};
    const auto views = FramingCamera::followPath(start, cursor, nullptr, 30, source, 3.5);
    const auto opening = FramingCamera::follow(start, 2000, 600, source);
    ASSERT_NE(opening, start);
    for (const auto& view : views)
        EXPECT_EQ(view, opening);
}

TEST(FramingFollowPath, ChasesAMovingPointAndComesToRest) {
    const FrameRect start{0, 0, 960, 540};
    const FramingCamera::Size source{2880, 1800};
    // The point runs right from x 480 to 1400 in ten frames and stays: the camera chases it,
    // never lets it come closer than 8 % of the view to the edge, stays on the recording and
    // finally stops still.
    std::vector<std::optional<Point>> cursor(240, Point{1400, 270});
    for (int j = 0; j < 10; ++j)
        cursor[static_cast<std::size_t>(j)] = Point{480 + 92.0 * j, 270};
    const auto views = FramingCamera::followPath(start, cursor, nullptr, 30, source, 3.5);
    ASSERT_EQ(views.size(), 240u);
    EXPECT_EQ(views[0], start);
    for (std::size_t j = 1; j < views.size(); ++j) {
        const auto& view = views[j];
        EXPECT_EQ(view.width, 960);
        EXPECT_GE(view.x, 0);
        EXPECT_LE(view.maxX(), 2880);
        EXPECT_LE(cursor[j]->x, view.midX() + 0.42 * 960 + 1e-9);
    }
    EXPECT_GT(views[1].x, 0);
    // Settled: the point lies inside the middle zone and the last frames are bit for bit equal.
    const auto& last = views.back();
    EXPECT_EQ(views[views.size() - 2], last);
    EXPECT_EQ(views[views.size() - 20], last);
    EXPECT_GE(1400, last.x + 0.2 * 960 - 1e-6);
    EXPECT_LE(1400, last.x + 0.8 * 960 + 1e-6);

    // A view taller than the recording keeps the start's centre on that axis.
    const FrameRect tall{0, -100, 960, 2000};
    const auto held = FramingCamera::followPath(tall, cursor, nullptr, 30, source, 3.5);
    for (const auto& view : held)
        EXPECT_EQ(view.y, -100);

    // With a pace given, the lead follows it; the caret zone is used when given per frame.
    const std::vector<Point> pace(240, Point{0, 0});
    const std::vector<FramingCamera::Zone> zones(240, FramingCamera::Zone::caret());
    const auto paced = FramingCamera::followPath(start, cursor, &pace, 30, source, 3.5, &zones);
    ASSERT_EQ(paced.size(), 240u);
    EXPECT_LE(1400, paced.back().x + 0.64 * 960 + 1e-6);
    EXPECT_GE(1400, paced.back().x + 0.12 * 960 - 1e-6);
}

TEST(FramingViews, BoundingRectangle) {
    EXPECT_FALSE(FrameRect::bounding(std::vector<Point>{}));
    EXPECT_EQ(FrameRect::bounding(std::vector<Point>{{5, 7}}), (FrameRect{5, 7, 0, 0}));
    EXPECT_EQ(FrameRect::bounding(std::vector<Point>{{5, 7}, {-1, 9}, {3, 2}}), (FrameRect{-1, 2, 6, 7}));
    EXPECT_EQ(JSONWriter::stringify(FrameRect{0.125, -0.125, 10, 10}.json()), "[0.13,-0.13,10,10]");
}

TEST(FramingFindings, SeverityAndCheck) {
    struct Case {
        std::string_view kind;
        CompileWarnings::Kind severity;
    };
    const Case cases[] = {
        {"shortShot", CompileWarnings::Kind::note},           {"restless", CompileWarnings::Kind::check},
        {"shotLeftOut", CompileWarnings::Kind::broken},       {"noFocus", CompileWarnings::Kind::broken},
        {"overlaysTogether", CompileWarnings::Kind::broken},  {"annotationLeftOut", CompileWarnings::Kind::broken},
        {"cutGlides", CompileWarnings::Kind::note},           {"areaClamped", CompileWarnings::Kind::note},
        {"annotationBrief", CompileWarnings::Kind::note},     {"cursorJumps", CompileWarnings::Kind::check},
        {"annotationOutlives", CompileWarnings::Kind::check}, {"noticeGone", CompileWarnings::Kind::check},
    };
    for (const auto& c : cases) {
        const auto kind = parseFindingKind(c.kind);
        ASSERT_TRUE(kind) << c.kind;
        EXPECT_EQ((Finding{*kind, "m"}.severity()), c.severity) << c.kind;
    }
    int broken = 0, note = 0, check = 0;
    for (int i = 0; i < 34; ++i) {
        const auto severity = Finding{static_cast<Finding::Kind>(i), "m"}.severity();
        broken += severity == CompileWarnings::Kind::broken;
        note += severity == CompileWarnings::Kind::note;
        check += severity == CompileWarnings::Kind::check;
    }
    EXPECT_EQ(broken, 4);
    EXPECT_EQ(note, 11);
    EXPECT_EQ(check, 19);
    EXPECT_EQ(parseFindingKind("shortShot"), Finding::Kind::shortShot);
    EXPECT_FALSE(parseFindingKind("ShortShot"));

    const Finding bare{Finding::Kind::moveCut, "Framing shot 2's glide is cut."};
    EXPECT_EQ(bare.check(), (FramingCheck{"moveCut", std::nullopt, std::nullopt}));
    Finding full = bare;
    full.subject = "shot@e1";
    full.value = 0.42;
    EXPECT_EQ(full.check(), (FramingCheck{"moveCut", "shot@e1", 0.42}));
}

TEST(FramingViews, DensityAndTextSize) {
    EXPECT_EQ(pixelsPerPoint(shownTake(2560, 1600)), 2);
    EXPECT_EQ(pixelsPerPoint(shownTake(1920, 1080)), 1);
    EXPECT_EQ(pixelsPerPoint(shownTake(2000, 1200)), 2);
    EXPECT_DOUBLE_EQ(textPixels(shownTake(1920, 1080), 1.5), 19.5);
    auto facts = factsOf(1920, 1080, 2);
    facts.pageZoom = 1.25;
    EXPECT_DOUBLE_EQ(textPixels(shownTake(1920, 1080, facts), 0.5), 16.25);
}

TEST(FramingViews, FocusViewNearWidthAndSharpness) {
    const auto action = clickOn({1000, 800, 100, 30});
    const auto shown = shownTake(2880, 1800, factsOf(2880, 1800, 2, {action}));
    // Margin 48, padded 196 × 126, needed width 224, narrowest 1280 at good: clamped.
    const auto good = focusView(action, shown, {1920, 1080}, true);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->clamped);
    EXPECT_EQ(good->view, (FrameRect{1050 - 640, 815 - 360, 1280, 720}));
    const auto sharp = focusView(action, shown, {1920, 1080}, FramingSharpness::sharp);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->view.width, 1920);
    EXPECT_EQ(sharp->view.x, 1050 - 960);
    // Kept inside the recording; no view without facts or focus area.
    const auto corner = clickOn({2800, 1750, 60, 40});
    const auto atCorner = focusView(corner, shownTake(2880, 1800, factsOf(2880, 1800, 2, {corner})), {1920, 1080},
                                    FramingSharpness::close);
    ASSERT_TRUE(atCorner);
    EXPECT_DOUBLE_EQ(atCorner->view.maxX(), 2880);
    EXPECT_DOUBLE_EQ(atCorner->view.maxY(), 1800);
    EXPECT_FALSE(focusView(action, shownTake(2880, 1800), {1920, 1080}, true));
    TakeFraming::Action nothing = action;
    nothing.target.reset();
    EXPECT_FALSE(focusView(nothing, shownTake(2880, 1800, factsOf(2880, 1800, 2)), {1920, 1080}, true));

    EXPECT_EQ(padded({100, 100, 100, 30}, 2), (FrameRect{52, 52, 196, 126}));
    EXPECT_EQ(padded({0, 0, 800, 100}, 1), (FrameRect{-100, -100, 1000, 300}));

    EXPECT_EQ(zoomSharpness(FramingCamera::Size{1920, 1080}, {1920, 1080}), FramingSharpness::enlarged);
    EXPECT_EQ(zoomSharpness(shownTake(2880, 1800), {1920, 1080}), FramingSharpness::sharp);

    // 2880 × 1800 at 2 pixels per point: full width 3200, fit 0.6, legible 20/26; the close view
    // shows 13-point text 20 pixels high.
    // 2880 × 1800 at 2 pixels per point: full width 3200, the whole recording fits at 0.6, text is
    // legible from 20/26; the close view is limited by the 0.72 room: 1920 ÷ (0.6 ÷ 0.72).
    EXPECT_NEAR(nearViewWidth(shownTake(2880, 1800, factsOf(2880, 1800, 2)), {1920, 1080}), 2304, 1e-9);
    // A recording as large as the video at 1 pixel per point: 13-point text 20 pixels high.
    EXPECT_NEAR(nearViewWidth(shownTake(1920, 1080), {1920, 1080}), 1920 / (20.0 / 13), 1e-9);
    // A small recording: the whole recording enlarged by a further 1 ÷ 0.72.
    EXPECT_NEAR(nearViewWidth(shownTake(800, 450), {1920, 1080}), 800 * 0.72, 1e-9);
}

TEST(FramingViews, ShowsControl) {
    const FrameRect view{0, 0, 600, 400};
    EXPECT_TRUE(showsControl(view, {100, 100, 50, 20}, std::nullopt, std::nullopt, 0));
    EXPECT_TRUE(showsControl(view, {-2, 100, 50, 20}, std::nullopt, std::nullopt, 4));
    EXPECT_FALSE(showsControl(view, {-2, 100, 50, 20}, std::nullopt, std::nullopt, 1));
    // A search field 1000 wide in a 600-wide view, near width 800: 320 pixels must show.
    const FrameRect field{200, 100, 1000, 30};
    EXPECT_TRUE(showsControl(view, field, std::nullopt, 800.0, 0));
    EXPECT_TRUE(showsControl(view, field, Point{300, 110}, 800.0, 0));
    EXPECT_FALSE(showsControl(view, field, Point{700, 110}, 800.0, 0));
    EXPECT_FALSE(showsControl(view, {290, 100, 1000, 30}, std::nullopt, 800.0, 0));  // 310 visible
    EXPECT_FALSE(showsControl(view, {200, 390, 1000, 30}, std::nullopt, 800.0, 0));  // bottom outside
    EXPECT_FALSE(showsControl({300, 0, 600, 400}, field, std::nullopt, 800.0, 0));   // left edge outside
    EXPECT_FALSE(showsControl(view, field, std::nullopt, std::nullopt, 0));
    EXPECT_FALSE(showsControl(view, {200, 100, 500, 30}, std::nullopt, 800.0, 0));   // not wide enough
}

TEST(FramingCanvas, BrandAndCustomSettings) {
    Framing framing;
    EXPECT_EQ(text(canvas(framing, std::nullopt)),
              R"({"background":{"type":"gradient","angle":135,"stops":[{"color":"#2B3A55","offset":0},)"
              R"({"color":"#141B2B","offset":1}]},"padding":0.06,"shadow":true})");
    EXPECT_EQ(text(canvas(framing, JSONObject{{"padding", 0.1}})),
              R"({"background":{"type":"gradient","angle":135,"stops":[{"color":"#2B3A55","offset":0},)"
              R"({"color":"#141B2B","offset":1}]},"padding":0.1,"shadow":true})");
    EXPECT_EQ(text(canvas(framing, JSONObject{{"shadow", "soft"}, {"background", "x"}, {"corners", 3}})),
              R"({"background":"x","padding":0.06,"shadow":"soft"})");

    framing.canvas = FramingCanvas::ofCustom(CanvasSettings(std::nullopt, std::nullopt, 8.0, std::nullopt, true));
    EXPECT_EQ(text(canvas(framing, std::nullopt)),
              R"({"background":{"type":"blur"},"padding":0,"shadow":false,"fill":true})");
    framing.canvas = FramingCanvas::ofCustom(CanvasSettings(std::nullopt, std::nullopt, 8.0));
    EXPECT_EQ(text(canvas(framing, JSONObject{{"background", JSONValue::object({{"type", "color"}})}})),
              R"({"background":{"type":"color"},"padding":0.06,"shadow":true,"corners":8})");
    framing.canvas = FramingCanvas::ofCustom(
        CanvasSettings(CanvasBackground::ofGradient({"#ff0000", "#00ff00", "#0000ff"}, 90), 0.02, std::nullopt, false));
    EXPECT_EQ(text(canvas(framing, std::nullopt)),
              R"({"background":{"type":"gradient","angle":90,"stops":[{"color":"#FF0000","offset":0},)"
              R"({"color":"#00FF00","offset":0.5},{"color":"#0000FF","offset":1}]},"padding":0.02,"shadow":false})");
    framing.canvas = FramingCanvas::ofCustom(CanvasSettings(CanvasBackground::brand(), 0.02));
    EXPECT_EQ(text(canvas(framing, JSONObject{{"background", "brand-bg"}})),
              R"({"background":"brand-bg","padding":0.02,"shadow":true})");
    framing.canvas = FramingCanvas::ofCustom(CanvasSettings(CanvasBackground::ofColor("#abcdef")));
    EXPECT_EQ(text(canvas(framing, std::nullopt)),
              R"({"background":{"type":"color","color":"#ABCDEF"},"padding":0.06,"shadow":true})");
    framing.canvas = FramingCanvas::ofCustom(CanvasSettings(CanvasBackground::ofImage("brand/back.png")));
    EXPECT_EQ(JSONWriter::stringify(canvas(framing, std::nullopt).get("background")->json()),
              R"({"type":"image","path":"brand/back.png"})");
    EXPECT_EQ(JSONWriter::stringify(defaultBackground()), JSONWriter::stringify(*canvas(Framing{}, std::nullopt).get("background")));
}

TEST(FramingCanvas, CornerRadii) {
    using Radii = std::pair<double, double>;
    EXPECT_EQ(cornerRadii(JSONObject{{"fill", true}, {"corners", 8}}, true, true), (Radii{0, 0}));
    EXPECT_EQ(cornerRadii(JSONObject{{"corners", 8}}, true, true), (Radii{8, 8}));
    EXPECT_EQ(cornerRadii(JSONObject{{"corners", "8"}, {"fill", "yes"}}, true, true), (Radii{26, 34}));
    EXPECT_EQ(cornerRadii(JSONObject{}, true, false), (Radii{26, 26}));
    EXPECT_EQ(cornerRadii(JSONObject{}, false, true), (Radii{26, 26}));
    EXPECT_EQ(cornerRadii(JSONObject{}, false, false), (Radii{12, 12}));
}
