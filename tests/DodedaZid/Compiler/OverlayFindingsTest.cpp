#include "DodedaZid/Compiler/OverlayFindings.h"

#include "DodedaZid/Compiler/Plan.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

ResolvedOverlay overlay(std::string id, std::int64_t start, std::int64_t frames, JSONObject graphic = {}) {
    ResolvedOverlay o;
    o.id = std::move(id);
    o.sceneId = "scene";
    o.startFrame = start;
    o.frames = frames;
    o.graphic = std::move(graphic);
    return o;
}

ScenePlan tenSeconds(std::vector<ResolvedOverlay> overlays = {}) {
    auto plan = FramingTests::tenSeconds();
    plan.overlays = std::move(overlays);
    return plan;
}

TakeFraming::Action click(std::string event, std::string description, double at, FrameRect target) {
    auto action = FramingTests::actionAt(std::move(event), "click", std::move(description), at);
    action.target = target;
    return action;
}

TakeFraming factsWith(std::vector<TakeFraming::Action> actions) {
    return FramingTests::factsOf(std::move(actions), 1920, 1080, std::nullopt);
}

ShownTake shownWith(std::vector<TakeFraming::Action> actions) {
    ShownTake take;
    take.take.id = "take-1";
    take.sourceId = "movie";
    take.width = 1920;
    take.height = 1080;
    take.facts = factsWith(std::move(actions));
    return take;
}

// Lower thirds at the four positions (left when the position is unknown), and a title at the
// top left, on the 2880 × 1620 design canvas.
std::optional<FrameRect> layout(const JSONObject& graphic) {
    const JSONValue* kind = graphic.get("template");
    if (!kind || !kind->stringValue())
        return std::nullopt;
    if (*kind->stringValue() == "title")
        return FrameRect{0, 0, 1200, 300};
    const JSONValue* position = graphic.get("position");
    const std::string where = position && position->stringValue() ? *position->stringValue() : "left";
    if (where == "right")
        return FrameRect{1680, 1300, 1200, 300};
    if (where == "top-left")
        return FrameRect{0, 0, 1200, 300};
    if (where == "top-right")
        return FrameRect{1680, 0, 1200, 300};
    return FrameRect{0, 1300, 1200, 300};
}

} // namespace

TEST(OverlayFindings, CoverShareAndTextSize) {
    EXPECT_EQ(covered(std::nullopt, {0, 0, 10, 10}), 0);
    EXPECT_EQ(covered(FrameRect{0, 0, 10, 10}, {5, -5, 20, 20}), 0.5);
    EXPECT_EQ(covered(FrameRect{0, 0, 0, 10}, {-5, -5, 20, 20}), 0);
    EXPECT_EQ(covered(FrameRect{0, 0, 10, 10}, {10, 0, 10, 10}), 0);
    ResolvedFraming::Source source;
    source.pixelsPerPoint = 2;
    source.pageZoom = 1.25;
    EXPECT_DOUBLE_EQ(textPixels({0, 0, 3840, 2160}, source, {1920, 1080}, 13), 16.25);
}

TEST(OverlayFindings, OverlaysOnScreenTogether) {
    EXPECT_TRUE(togetherFindings(tenSeconds({overlay("a", 0, 30), overlay("b", 24, 30)})).empty());
    auto found = togetherFindings(tenSeconds({overlay("a", 0, 30), overlay("b", 23, 30)}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Finding::Kind::overlaysTogether);
    EXPECT_EQ(found[0].subject, "overlay@b+a");
    EXPECT_EQ(found[0].value, 0.2);
    EXPECT_EQ(found[0].message, "Overlay b comes in while overlay a is still on screen (together for 0.2 s, 0.8 s into "
                                "the scene): show one title or label at a time. Start it 1.3 s into the scene or later, "
                                "or leave one of them out.");
    // The third against the earlier overlay it shares more frames with; listed out of order.
    found = togetherFindings(tenSeconds({overlay("c", 30, 60), overlay("a", 0, 60), overlay("b", 10, 30)}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].subject, "overlay@b+a");
    EXPECT_EQ(found[1].subject, "overlay@c+a");
}

TEST(OverlayFindings, OverlaysOverControls) {
    // A lower third at the left from 2 s to 5 s hides "Click Save" as it lands at 3 s; at the
    // right or the top right it would keep every control clear, at the top left not, since
    // "Click Open" lands there at 5 s, one frame before a title that covers its place.
    const auto take = shownWith({click("e1", "Click Save", 3, {100, 900, 200, 50}),
                                 click("e2", "Click Open", 5, {100, 100, 100, 40})});
    const auto plan = tenSeconds({overlay("o1", 60, 90, {{"template", "lower-third"}, {"position", "left"}}),
                                  overlay("o2", 151, 30, {{"template", "title"}}), overlay("o3", 200, 30, {})});
    const auto found = overlayFindings(plan, {take}, {1920, 1080}, layout);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, Finding::Kind::overlayCovers);
    EXPECT_EQ(found[0].eventId, "e1");
    EXPECT_EQ(found[0].subject, "overlay@o1");
    EXPECT_EQ(found[0].value, 1);
    EXPECT_EQ(found[0].message,
              "Overlay o1 (lower third, left) covers the clicked control of “Click Save” as it lands, 3.00 s into the "
              "scene (about 100 % of it). Put it at position right or top-right; start it after 3.3 s; or make it "
              "shorter than 1.0 s.");
    EXPECT_EQ(found[1].eventId, "e2");
    EXPECT_EQ(found[1].message,
              "Overlay o2 (title) covers about 100 % of the place of the clicked control of “Click Open” (clicked 5.00 s "
              "into the scene) while it shows, 5.03–6.03 s; if that control is on screen then, the overlay hides it. No "
              "other position keeps the clicked controls clear: look at the preview, and if the control is on screen "
              "under it, move it in time or leave it out.");

    // Half a control covered at its own frame: 50 %; a tenth is a hit, less is not.
    const auto half = overlayFindings(
        tenSeconds({overlay("o1", 60, 90, {{"template", "lower-third"}, {"position", "nowhere"}})}),
        {shownWith({click("e1", "Click Save", 3, {700, 900, 200, 50})})}, {1920, 1080}, layout);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0].value, 0.5);
    EXPECT_NE(half[0].message.find("(lower third, nowhere)"), std::string::npos);
    const auto tenth = overlayFindings(tenSeconds({overlay("o1", 60, 90, {{"template", "lower-third"}})}),
                                       {shownWith({click("e1", "Click Save", 3, {780, 900, 200, 50})})}, {1920, 1080},
                                       layout);
    ASSERT_EQ(tenth.size(), 1u);
    EXPECT_EQ(tenth[0].value, 0.1);
    EXPECT_TRUE(overlayFindings(tenSeconds({overlay("o1", 60, 90, {{"template", "lower-third"}})}),
                                {shownWith({click("e1", "Click Save", 3, {781, 900, 200, 50})})}, {1920, 1080}, layout)
                    .empty());
}

TEST(OverlayFindings, CheckingAScheduleAddsItsWarnings) {
    auto plan = tenSeconds({overlay("o1", 60, 90, {{"template", "lower-third"}})});
    ResolvedFraming framing;
    framing.frames = 300;
    framing.video = {1920, 1080};
    plan.framing = framing;
    Take take;
    take.id = "take-1";
    take.path = "takes/take-1/movie.mov";
    // A recording of 1920 × 1200 pixels: without framing keys the camera shows its canvas view.
    const SceneTake scene{take, SourceMedia("movie", 10, 1920, 1200, std::nullopt),
                          factsWith({click("e1", "Click Save", 3, {100, 1000, 200, 50})})};
    checkOverlays(plan, {scene, SceneTake{take, SourceMedia("other", 10, 1920, 1080, std::nullopt), std::nullopt}},
                  {1920, 1080}, layout);
    ASSERT_EQ(plan.warnings.size(), 1u);
    ASSERT_EQ(plan.framing->findings.size(), 1u);
    EXPECT_EQ(plan.framing->warnings, plan.warnings);
    EXPECT_EQ(plan.framing->findings[0].message, plan.warnings[0]);
}
