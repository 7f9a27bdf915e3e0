#include "DodedaZid/Compiler/AnnotationCompiler.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Model/Scene.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

using Key = ResolvedFraming::Key;
using FramingTests::shownTake;
using FramingTests::tenSeconds;

Key key(std::int64_t frame, FrameRect view, FramingMove move = FramingMove::cut, std::int64_t frames = 0) {
    return FramingTests::key(frame, view, std::nullopt, move, frames);
}

ResolvedFraming framingOf(std::vector<Key> keys) {
    ResolvedFraming::Source source;
    source.sourceId = "movie";
    source.width = 2880;
    source.height = 1800;
    return ResolvedFraming("scene", JSONObject{{"padding", 0.06}}, JSONObject{}, {1920, 1080}, std::move(keys),
                           {source}, 300);
}

Scene sceneOf(std::initializer_list<std::string_view> annotations) {
    Scene scene("scene", "Scene");
    scene.annotations.emplace();
    for (const auto& text : annotations)
        scene.annotations->push_back(SceneAnnotation::fromJSON(JSONParser::parse(std::string(text)), "annotation"));
    return scene;
}

std::vector<std::string> messages(const AnnotationCompiler::Timing& timing) {
    std::vector<std::string> out;
    for (const auto& finding : timing.findings)
        out.push_back(finding.message);
    return out;
}

const FrameRect wide{0, 0, 2880, 1620};
const FrameRect closeUp{0, 0, 1920, 1080};

} // namespace

TEST(AnnotationTiming, EntranceExitAndStillHolds) {
    EXPECT_EQ(roundedFrames(30 * AnnotationCompiler::entrance(SceneAnnotation::Kind::callout, "draw")), 17);
    EXPECT_EQ(roundedFrames(30 * AnnotationCompiler::exit("draw")), 7);
    EXPECT_EQ(roundedFrames(25 * AnnotationCompiler::entrance(SceneAnnotation::Kind::box, "draw")), 9);
    EXPECT_EQ(roundedFrames(25 * AnnotationCompiler::exit("draw")), 6);
    EXPECT_EQ(AnnotationCompiler::entrance(SceneAnnotation::Kind::label, "fade"), 0.3);
    EXPECT_EQ(AnnotationCompiler::entrance(SceneAnnotation::Kind::label, "None"), 0.28);
    EXPECT_EQ(AnnotationCompiler::exit("none"), 0);

    const auto none = AnnotationCompiler::stillHold(40, 0, framingOf({}), "movie");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->start, 0);
    EXPECT_EQ(none->end, 300);
    const auto framing = framingOf({key(0, wide), key(100, closeUp, FramingMove::glide, 30)});
    EXPECT_EQ(AnnotationCompiler::stillHold(40, 0, framing, "movie"), (AnnotationCompiler::StillHold{0, 100, wide}));
    EXPECT_EQ(AnnotationCompiler::stillHold(40, 110, framing, "movie"),
              (AnnotationCompiler::StillHold{130, 300, closeUp}));
    EXPECT_FALSE(AnnotationCompiler::stillHold(40, 0, framing, "other"));
}

TEST(AnnotationTiming, LandingLateAndShort) {
    const auto framing = framingOf({key(0, wide), key(100, closeUp, FramingMove::glide, 30)});
    // The hold begins at 130; a callout needs 17 frames to come in.
    auto timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "callout", "text": "Here", "target": {"rect": [100, 100, 200, 100]},
                     "at": {"seconds": 4.8333333333}, "label": [50, 60]})",
                 R"({"id": "b", "type": "box", "target": {"rect": [100, 100, 200, 100]}, "at": {"seconds": 4.5}})"}),
        tenSeconds(), framing, {shownTake()}, "draw");
    ASSERT_EQ(timing.annotations.size(), 2u);
    const auto& a = timing.annotations[0];
    EXPECT_EQ(a.land, 147);
    EXPECT_EQ(a.start, 130);
    EXPECT_EQ(a.until, 237);
    EXPECT_EQ(a.end, 244);
    EXPECT_EQ(a.type, "callout");
    EXPECT_EQ(a.text, "Here");
    EXPECT_EQ(a.label, (std::vector<double>{50, 60}));
    EXPECT_EQ(a.movieSeconds, 4.9);
    EXPECT_FALSE(a.dim);
    EXPECT_EQ(timing.annotations[1].land, 140);  // a box comes in over 10 frames
    ASSERT_EQ(timing.findings.size(), 1u);
    EXPECT_EQ(timing.findings[0].kind, Finding::Kind::annotationLate);
    EXPECT_EQ(timing.findings[0].subject, "annotation@b");
    EXPECT_EQ(timing.findings[0].message, "Annotation b: lands 0.17 s after its moment, waiting for the camera to stop.");

    // 12 frames late.
    timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "callout", "text": "Look", "target": {"rect": [100, 100, 200, 100]}, "at": {"seconds": 4.5}})"}),
        tenSeconds(), framing, {shownTake()}, "draw");
    ASSERT_EQ(timing.findings.size(), 1u);
    EXPECT_EQ(timing.findings[0].message, "Annotation a: lands 0.40 s after its moment, waiting for the camera to stop.");
    EXPECT_DOUBLE_EQ(*timing.findings[0].value, 0.4);

    // The camera cuts away 20 frames after the landing: until is land + 13, too short.
    timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "highlight", "target": {"rect": [100, 100, 200, 100]}, "at": {"seconds": 2.6666666667}})"}),
        tenSeconds(), framingOf({key(0, wide), key(100, closeUp)}), {shownTake()}, "draw");
    ASSERT_EQ(timing.annotations.size(), 1u);
    EXPECT_EQ(timing.annotations[0].land, 80);
    EXPECT_EQ(timing.annotations[0].until, 93);
    EXPECT_TRUE(timing.annotations[0].dim);
    EXPECT_EQ(messages(timing), std::vector<std::string>{
                                    "Annotation a: is on screen for only 0.43 s after it lands; give it at least 1 s."});

    // Motion "none": it appears and goes at once.
    timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "arrow", "target": {"rect": [100, 100, 200, 100]}, "at": {"seconds": 1},
                     "until": {"seconds": 4}})"}),
        tenSeconds(), framingOf({}), {shownTake()}, "none");
    ASSERT_EQ(timing.annotations.size(), 1u);
    EXPECT_EQ(timing.annotations[0].start, 30);
    EXPECT_EQ(timing.annotations[0].end, 120);
    EXPECT_TRUE(timing.findings.empty());

    // No keys: the canvas for the whole scene; an until past the end is cut there.
    timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "box", "target": {"rect": [100, 100, 200, 100]}, "at": {"seconds": 1},
                     "until": {"seconds": 20}})"}),
        tenSeconds(), framingOf({}), {shownTake()}, "draw");
    EXPECT_EQ(messages(timing), std::vector<std::string>{"Annotation a: goes out at 9.77 s, 0.20 s early, at the end of "
                                                         "the scene."});
    EXPECT_EQ(timing.findings.at(0).kind, Finding::Kind::annotationCut);
}

TEST(AnnotationTiming, ControlsThatComeAndGo) {
    TakeFraming::Action click;
    click.eventId = "e1";
    click.tool = "click";
    click.segmentStart = 5.5;
    click.segmentEnd = 6.5;
    click.inputEnd = 6;
    click.target = FrameRect{400, 300, 120, 40};
    click.presence = TargetPresence{10.0 / 3, std::nullopt};
    TakeFraming::Action other = click;
    other.eventId = "e2";
    other.target = FrameRect{600, 300, 120, 40};
    other.presence.reset();

    // The control appears at frame 100; the moment is frame 60 with the camera resting.
    auto timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "callout", "text": "Look", "target": {"action": "e1"}, "at": {"seconds": 2}})"}), tenSeconds(),
        framingOf({}), {shownTake({click, other})}, "draw");
    ASSERT_EQ(timing.annotations.size(), 1u);
    EXPECT_EQ(timing.annotations[0].land, 117);
    EXPECT_EQ(timing.annotations[0].until, 180);  // the click
    EXPECT_EQ(timing.annotations[0].controls, std::vector<FrameRect>{other.target.value()});
    ASSERT_EQ(timing.findings.size(), 1u);
    EXPECT_EQ(timing.findings[0].kind, Finding::Kind::annotationEarly);
    EXPECT_EQ(timing.findings[0].message, "Annotation a: its moment would have it visible 1.90 s before its target is "
                                          "there (the control appears at 3.33 s); it comes in then and lands at 3.90 s.");
    EXPECT_DOUBLE_EQ(*timing.findings[0].value, 1.9);

    // Gone at frame 200, landing at 210: left out, named by the click when the take has it.
    click.presence = TargetPresence{std::nullopt, 20.0 / 3};
    const auto scene =
        sceneOf({R"({"id": "a", "type": "callout", "text": "Look", "target": {"action": "e1"}, "at": {"seconds": 7}})"});
    timing = AnnotationCompiler::resolve(scene, tenSeconds(), framingOf({}),
                                         {shownTake({click}, {CaptureEvent("e1", 6, "action", "Click", false)})}, "draw");
    EXPECT_TRUE(timing.annotations.empty());
    EXPECT_EQ(messages(timing), std::vector<std::string>{"Annotation a: its control has gone before it lands at 7.00 s "
                                                         "(it goes away when it is clicked at 6.00 s); land it earlier "
                                                         "(at). It is not drawn."});
    timing = AnnotationCompiler::resolve(scene, tenSeconds(), framingOf({}), {shownTake({click})}, "draw");
    EXPECT_EQ(messages(timing), std::vector<std::string>{"Annotation a: its control has gone before it lands at 7.00 s "
                                                         "(it goes away at 6.67 s); land it earlier (at). It is not drawn."});

    // Targets that cannot be drawn.
    TakeFraming::Action thin = click;
    thin.eventId = "e3";
    thin.target.reset();
    thin.presence.reset();
    thin.changedParts = {FrameRect{0, 400, 1000, 4}};
    thin.changed = FrameRect{0, 380, 1000, 60};
    timing = AnnotationCompiler::resolve(
        sceneOf({R"({"id": "a", "type": "box", "target": {"changed": "e3"}, "at": {"seconds": 1}})",
                 R"({"id": "b", "type": "box", "target": {"changed": "e3", "part": 0}, "at": {"seconds": 1}})",
                 R"({"id": "c", "type": "box", "target": {"action": "e3"}, "at": {"seconds": 1}})",
                 R"({"id": "d", "type": "box", "target": {"action": "e9"}, "at": {"seconds": 1}})",
                 R"({"id": "e", "type": "box", "target": {"rect": [0, 0, 10, 10], "take": "take-7"}, "at": {"seconds": 1}})",
                 R"({"id": "f", "type": "box", "target": {"rect": [0, 0, 10, 10]}, "at": {"event": "e9"}})"}),
        tenSeconds(), framingOf({}), {shownTake({thin})}, "draw");
    ASSERT_EQ(timing.annotations.size(), 1u);
    EXPECT_EQ(timing.annotations[0].target, (FrameRect{0, 380, 1000, 60}));
    EXPECT_EQ(messages(timing),
              (std::vector<std::string>{
                  "Annotation a: lands 5.33 s after its moment, waiting for what it points at to appear.",
                  "Annotation b: e3 recorded no changed part 0; it is not drawn.",
                  "Annotation c: the take recorded no control for e3; point at a rect instead. It is not drawn.",
                  "Annotation d: e9 is not a recorded action of take take-1; point at a rect instead. It is not drawn.",
                  "Annotation e: take take-7 is not shown in this scene; it is not drawn.",
                  "Annotation f: its moment is event e9, which is not in take take-1; it is not drawn."}));
    for (std::size_t i = 1; i < timing.findings.size(); ++i)
        EXPECT_EQ(timing.findings[i].kind, Finding::Kind::annotationLeftOut);
}

TEST(AnnotationTiming, WaitingForTheNextHold) {
    // The camera cuts at frame 100, 16 frames after the landing; the annotation asks to stay to
    // frame 180, so it waits for the next hold...
    const auto framing = framingOf({key(0, wide), key(100, closeUp)});
    const auto waits = R"({"id": "a", "type": "callout", "text": "Look", "target": {"rect": [100, 100, 200, 100]},
                           "at": {"seconds": 2.8}, "until": {"seconds": 6}})";
    auto timing = AnnotationCompiler::resolve(sceneOf({waits}), tenSeconds(), framing, {shownTake()}, "draw");
    ASSERT_EQ(timing.annotations.size(), 1u);
    EXPECT_EQ(timing.annotations[0].land, 117);
    EXPECT_EQ(timing.annotations[0].until, 213);

    // ...unless another annotation lands in the way.
    timing = AnnotationCompiler::resolve(
        sceneOf({waits, R"({"id": "b", "type": "box", "target": {"rect": [100, 100, 200, 100]}, "at": {"seconds": 4},
                            "until": {"seconds": 6}})"}),
        tenSeconds(), framing, {shownTake()}, "draw");
    ASSERT_GE(timing.findings.size(), 1u);
    EXPECT_EQ(timing.findings[0].kind, Finding::Kind::annotationCut);
    EXPECT_EQ(timing.findings[0].message,
              "Annotation a: goes out at 3.10 s, 2.90 s early, before the camera moves; move the camera later to keep "
              "it. It does not wait for the camera: it would run into annotation b, which lands at 4.00 s.");
    EXPECT_EQ(timing.annotations.at(0).land, 84);
}
