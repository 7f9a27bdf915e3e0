#include "DodedaZid/Compiler/FramingFindings.h"

#include "DodedaZid/Compiler/Plan.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

using Key = ResolvedFraming::Key;
using FramingTests::key;
using FramingTests::tenSeconds;
const auto shownWith = [](std::vector<TakeFraming::Action> actions) { return FramingTests::shownTake(std::move(actions)); };
const auto action = FramingTests::actionAt;

ResolvedFraming framingOf(std::vector<Key> keys, double pixelsPerPoint = 2) {
    ResolvedFraming::Source source;
    source.sourceId = "movie";
    source.width = 2880;
    source.height = 1800;
    source.pixelsPerPoint = pixelsPerPoint;
    return ResolvedFraming("scene", JSONObject{{"padding", 0.06}}, JSONObject{}, {1920, 1080}, std::move(keys),
                           {source}, 300);
}

std::vector<Finding> actionFindingsOf(const TakeFraming::Action& a, const ResolvedFraming& framing,
                                      const std::vector<FramingRegion>& regions = {}) {
    const auto take = shownWith({a});
    std::set<std::int64_t> moving;
    return actionFindings(a, *take.facts, take, tenSeconds(), framing, 30, regions, Framing{}, moving);
}

} // namespace

TEST(FramingFindings, ShortShotsAndARestlessCamera) {
    const FrameRect view{0, 0, 1920, 1080};
    const auto framing = framingOf({key(0, view, 0), key(14, view, 1, FramingMove::glide, 12), key(50, view, 2),
                                    key(86, view, 3)});
    const auto found = findings(framing, tenSeconds(), {}, 30, {}, {}, FramingPace::calm());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, Finding::Kind::shortShot);
    EXPECT_EQ(found[0].message, "Framing shot 1 is on screen for only 0.47 s; keep each view about 1.2 s or longer (an "
                                "opening view at least 0.5 s).");
    EXPECT_EQ(found[0].value, 0.47);
    EXPECT_EQ(found[0].shot, 0);
    EXPECT_EQ(found[1].message,
              "Framing shot 2 is still for only 0.80 s after its glide; keep each view about 1.2 s or longer.");
    EXPECT_EQ(found[1].value, 0.8);

    // Ten seconds count as a quarter minute: more than 10 ÷ 4 + 1 moves are restless.
    std::vector<Key> keys;
    for (std::int64_t i = 0; i < 5; ++i)
        keys.push_back(key(i * 60, view, i));
    const auto calm = findings(framingOf(keys), tenSeconds(), {}, 30, {}, {}, FramingPace::calm());
    ASSERT_EQ(calm.size(), 1u);
    EXPECT_EQ(calm[0].kind, Finding::Kind::restless);
    EXPECT_EQ(calm[0].message,
              "The framing moves 4 times in 15 s; fewer moves (about 10 a minute or less) are calmer to watch.");
    EXPECT_EQ(calm[0].value, 16);
    keys.pop_back();
    EXPECT_TRUE(findings(framingOf(keys), tenSeconds(), {}, 30, {}, {}, FramingPace::calm()).empty());
}

TEST(FramingFindings, StillMovingWhenAnActionLands) {
    const auto framing =
        framingOf({key(0, {0, 0, 2880, 1620}, std::nullopt), key(100, {0, 0, 1920, 1080}, 1, FramingMove::glide, 30)});
    const auto first = action("e1", "click", "Click Save", 4);  // frame 120, progress 0.67
    const auto second = action("e2", "click", "Click Open", 4.1);
    const auto take = shownWith({first, second});
    std::set<std::int64_t> moving;
    auto found = actionFindings(first, *take.facts, take, tenSeconds(), framing, 30, {}, Framing{}, moving);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Finding::Kind::stillMoving);
    EXPECT_EQ(found[0].message, "Framing shot 2 is still gliding when “Click Save” lands (4.00 s into the scene); start "
                                "it earlier (a more negative offset) or give it a shorter duration.");
    EXPECT_EQ(found[0].value, 0.67);
    EXPECT_EQ(found[0].eventId, "e1");
    EXPECT_EQ(found[0].shot, 1);
    EXPECT_TRUE(actionFindings(second, *take.facts, take, tenSeconds(), framing, 30, {}, Framing{}, moving).empty());
    std::set<std::int64_t> fresh;
    EXPECT_TRUE(actionFindings(action("e3", "click", "Late", 4.2), *take.facts, take, tenSeconds(), framing, 30, {},
                               Framing{}, fresh)
                    .empty());  // progress 0.87
    // Cut away: nothing at all.
    EXPECT_TRUE(actionFindingsOf(action("e4", "click", "Gone", 12), framing).empty());
}

TEST(FramingFindings, TargetsChangesCaretAndResults) {
    const auto framing = framingOf({key(0, {100, 100, 1920, 1080}, 0)});
    auto click = action("e1", "click", "Click Save", 2);
    click.target = FrameRect{99, 200, 100, 40};
    EXPECT_TRUE(actionFindingsOf(click, framing).empty());
    click.target = FrameRect{97, 200, 100, 40};
    auto found = actionFindingsOf(click, framing, {FramingRegion("e1", FramingRegion::Role::result, {0, 0, 10, 10})});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Finding::Kind::targetOutside);
    EXPECT_EQ(found[0].subject, "e1");
    EXPECT_EQ(found[0].message, "At “Click Save” (2.00 s into the scene) its target is outside the view.");

    auto change = action("e2", "click", "Click away", 2);
    change.changedParts = {FrameRect{2500, 1300, 200, 100}};
    found = actionFindingsOf(change, framing);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "At “Click away” (2.00 s into the scene) what it changed is outside the view.");
    change.changedParts = {FrameRect{2020, 1180, 200, 100}};  // touches the view's corner: outside
    EXPECT_EQ(actionFindingsOf(change, framing).size(), 1u);
    change.changedParts = {FrameRect{0, 0, 2600, 1500}};  // larger than the view
    EXPECT_TRUE(actionFindingsOf(change, framing).empty());

    auto typing = action("e3", "type", "Type the name", 3);
    typing.caret = {TakeFraming::Caret{2.5, 500, 500, 20}, TakeFraming::Caret{3, 2100, 500, 20}};
    typing.caretEstimated = true;
    typing.target = FrameRect{2500, 1500, 100, 40};  // never judged while the caret is known
    found = actionFindingsOf(typing, framing);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Finding::Kind::caretLeaves);
    EXPECT_EQ(found[0].message, "While “Type the name” types, the text caret leaves the view at 3.00 s (estimated: this "
                                "take did not record the caret): follow it (\"follow\": \"caret\") or widen the view.");
    typing.caret[1].x = 2020;  // on the edge: inside
    EXPECT_TRUE(actionFindingsOf(typing, framing).empty());

    const auto settled = action("e4", "click", "Click Apply", 2);
    const auto region = [](FrameRect rect, std::optional<std::string> take = std::nullopt) {
        return FramingRegion("e4", FramingRegion::Role::result, rect, std::move(take));
    };
    found = actionFindingsOf(settled, framing, {region({100, 100, 1930, 1080})});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "When “Click Apply” has settled (2.00 s into the scene) its declared result is not all "
                                "in view: it is larger than the view, so glide out to a wider view (window or canvas) at "
                                "its settle.");
    found = actionFindingsOf(settled, framing, {region({104, 100, 1924, 1080})});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find(": move the view over it."), std::string::npos);
    EXPECT_TRUE(actionFindingsOf(settled, framing, {region({102, 100, 1920, 1080})}).empty());
    EXPECT_TRUE(
        actionFindingsOf(settled, framing, {region({2500, 1500, 100, 100}, "take-2"), region({2500, 1500, 100, 100})})
            .empty());
}

TEST(FramingFindings, TextSize) {
    auto measured = action("e1", "click", "Click Save", 2);
    measured.textPoints = 11.25;
    EXPECT_EQ(textName(measured), "the clicked control's 11.3-point text");
    EXPECT_EQ(textName(action("e2", "hover", "Hover", 2)), "the app's 13-point text");
    EXPECT_EQ(textOwner(action("e2", "type", "Type", 2)), "the focused control");
    EXPECT_EQ(textOwner(action("e2", "drag", "Drag", 2)), "the target");
    EXPECT_TRUE(smallTextPerAction({}, 20).empty());
    EXPECT_TRUE(smallTextPerAction({UnreadableAction{action("e2", "hover", "Hover", 2), 8, 26, "shot 1"}}, 20).empty());

    // A view twice the recording's width: text at a third of its picture size.
    const auto framing = framingOf({key(0, {0, 0, 5760, 3240}, std::nullopt)});
    const auto take = shownWith({measured, action("e2", "hover", "Hover", 3), action("e3", "scroll", "Scroll", 4),
                                 action("e4", "click", "Cut away", 12)});
    const auto found = findings(framing, tenSeconds(), {take}, 30, {}, {}, FramingPace::calm());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, Finding::Kind::smallText);
    EXPECT_EQ(found[0].eventId, "e1");
    EXPECT_EQ(found[0].value, 7.5);
    EXPECT_EQ(found[0].message,
              "At “Click Save” the clicked control's 11.3-point text is about 7.5 pixels tall (the opening canvas); "
              "about 20 pixels reads well. Zoom in with a window or focus view, or record the app larger. If viewers "
              "need not read this text (a thumbnail, an icon), accept this check with that reason.");
    EXPECT_EQ(found[1].message, "During 2 of the scene's 3 actions the app's 13-point text is about 8.7 pixels tall "
                                "(the opening canvas); about 20 pixels reads well. Zoom in with a window or focus view, "
                                "or record the app larger.");
    EXPECT_EQ(found[1].value, 8.7);
    EXPECT_FALSE(found[1].eventId);

    // At 1 pixel per point no view is sharp enough: the longer advice with the best height.
    const auto small = findings(framingOf({key(0, {0, 0, 5760, 3240}, std::nullopt)}, 1), tenSeconds(),
                                {shownWith({action("e2", "hover", "Hover", 3)})}, 30, {}, {}, FramingPace::calm());
    ASSERT_EQ(small.size(), 1u);
    EXPECT_NE(small[0].message.find("No sharp view of this recording reads well (at most 13.0 pixels)"),
              std::string::npos);

    const auto smallest = smallestText(tenSeconds(), take.facts, "movie");
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->action.eventId, "e1");
    EXPECT_EQ(smallest->points, 11.25);
    auto larger = measured;
    larger.textPoints = 15;
    const auto unmeasured = smallestText(tenSeconds(), shownWith({larger, action("e2", "hover", "Hover", 3)}).facts, "movie");
    ASSERT_TRUE(unmeasured);
    EXPECT_EQ(unmeasured->action.eventId, "e2");
    EXPECT_EQ(unmeasured->points, 13);
    EXPECT_FALSE(smallestText(tenSeconds(), shownWith({action("e2", "hover", "Hover", 3)}).facts, "movie"));
    EXPECT_FALSE(smallestText(tenSeconds(), std::nullopt, "movie"));
}

TEST(FramingFindings, ResultArea) {
    const auto take = shownWith({});
    auto scroll = action("e1", "scroll", "Scroll", 2);
    scroll.target = FrameRect{100, 300, 50, 20};  // its own changes lie about it
    scroll.changedParts = {FrameRect{100, 300, 200, 6}};
    EXPECT_FALSE(resultArea(scroll, *take.facts));
    scroll.changedParts.push_back(FrameRect{1500, 900, 100, 80});
    EXPECT_EQ(resultArea(scroll, *take.facts), (FrameRect{1500, 900, 100, 80}));
    auto typing = action("e2", "type", "Type", 2);
    typing.changedParts = {FrameRect{1500, 900, 100, 80}};
    EXPECT_FALSE(resultArea(typing, *take.facts));
}
