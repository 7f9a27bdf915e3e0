#include "DodedaZid/Compiler/ShotPlacement.h"

#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

using Key = ResolvedFraming::Key;
using FramingTests::planOf;
using FramingTests::play;
using FramingTests::tenSeconds;

ShownTake movieTake(std::int64_t width = 2880, std::int64_t height = 1800) {
    ShownTake shown;
    shown.take.id = "take-1";
    shown.take.events = {CaptureEvent("e0", 0.5, "action", "Open", false), CaptureEvent("e1", 2, "action", "Click", false),
                         CaptureEvent("e2", 5, "action", "Type", false), CaptureEvent("e3", 8, "action", "Save", false),
                         CaptureEvent("e4", 29.0 / 3, "action", "Press", false),
                         CaptureEvent("e5", 10.0 / 3, "action", "Zoom", false)};
    shown.sourceId = "movie";
    shown.width = width;
    shown.height = height;
    return shown;
}

FramingShot shotAt(std::string event, double offset, FramingView view, FramingMove move = FramingMove::cut) {
    auto shot = FramingShot::make(FramingAt(std::move(event), offset), std::move(view), move);
    return shot;
}

Framing framingOf(std::vector<FramingShot> shots, std::optional<FramingStyle> style = std::nullopt) {
    Framing framing;
    framing.shots = std::move(shots);
    framing.style = style;
    return framing;
}

Placement placed(const Framing& framing, const ScenePlan& plan, const ShownTake& selected = movieTake(),
                 Join join = Join{}, const ShownTakes& others = {}) {
    return place(framing, plan, selected, others, {1920, 1080}, std::nullopt, {}, join, {});
}

FrameRect canvasOf(const ShownTake& take) {
    return FramingCamera::canvasView({static_cast<double>(take.width), static_cast<double>(take.height)}, {1920, 1080},
                                     defaultPadding);
}

std::vector<std::string> messages(const Placement& placement) {
    std::vector<std::string> out;
    for (const auto& note : placement.notes)
        out.push_back(note.message);
    return out;
}

} // namespace

TEST(ShotPlacement, NoShotsGiveTheOpeningCanvasView) {
    const auto placement = placed(Framing{}, tenSeconds());
    ASSERT_EQ(placement.framing.keys.size(), 1u);
    const Key& key = placement.framing.keys[0];
    EXPECT_EQ(key.frame, 0);
    EXPECT_EQ(key.sourceId, "movie");
    EXPECT_EQ(key.view, canvasOf(movieTake()));
    EXPECT_EQ(key.move, FramingMove::cut);
    EXPECT_FALSE(key.shot);
    EXPECT_TRUE(placement.notes.empty());
    EXPECT_EQ(placement.framing.frames, 300);
    EXPECT_EQ(placement.framing.sceneId, "scene");
    ASSERT_EQ(placement.shown.size(), 1u);
}

TEST(ShotPlacement, StartsAgainstTheTakesRun) {
    // The take comes on screen at frame 90 after another recording; an event 0.5 s into it
    // with an offset of −1 s would start at frame 75.
    const auto plan = planOf({play("intro", 0, 3, 0, 90), play("movie", 0, 10, 90, 300)});
    const auto early = placed(framingOf({shotAt("e0", -1, FramingView::canvas(), FramingMove::glide)}), plan);
    ASSERT_EQ(early.notes.size(), 1u);
    EXPECT_EQ(early.notes[0].kind, Finding::Kind::startsEarly);
    EXPECT_EQ(early.notes[0].message, "Framing shot 1 would start 0.50 s before take take-1 comes on screen; it starts "
                                      "as the take comes on screen, with a cut.");
    EXPECT_EQ(early.notes[0].shot, 0);
    EXPECT_EQ(early.notes[0].subject, "shot@e0");
    EXPECT_FALSE(early.notes[0].eventId);
    EXPECT_FALSE(early.notes[0].value);
    ASSERT_EQ(early.framing.keys.size(), 1u);
    EXPECT_EQ(early.framing.keys[0].frame, 90);
    EXPECT_EQ(early.framing.keys[0].move, FramingMove::cut);
    EXPECT_EQ(early.framing.keys[0].shot, 0);

    // Before the scene's own start.
    const auto beforeScene = placed(framingOf({shotAt("e0", -1, FramingView::canvas())}), tenSeconds());
    ASSERT_EQ(beforeScene.notes.size(), 1u);
    EXPECT_EQ(beforeScene.notes[0].message,
              "Framing shot 1 would start 0.50 s before the scene starts; it starts with the scene, with a cut.");
    EXPECT_EQ(beforeScene.framing.keys.at(0).frame, 0);
    EXPECT_EQ(beforeScene.framing.keys.at(0).shot, 0);

    // At the scene's total frames: left out. On the run's last frame: kept; one later: left out.
    const auto atEnd = placed(framingOf({shotAt("e3", 2, FramingView::canvas())}), tenSeconds());
    EXPECT_EQ(messages(atEnd),
              std::vector<std::string>{"Framing shot 1 would start 0.00 s after the scene ends; the shot is left out."});
    EXPECT_EQ(atEnd.notes[0].kind, Finding::Kind::shotLeftOut);
    EXPECT_EQ(atEnd.framing.keys.size(), 1u);  // the opening view alone

    const auto twoTakes = planOf({play("movie", 0, 5, 0, 150), play("intro", 0, 5, 150, 150)});
    const auto lastFrame = placed(framingOf({shotAt("e1", 89.0 / 30, FramingView::window())}, FramingStyle::promo), twoTakes);
    EXPECT_TRUE(lastFrame.notes.empty()) << testing::PrintToString(messages(lastFrame));
    ASSERT_EQ(lastFrame.framing.keys.size(), 2u);
    EXPECT_EQ(lastFrame.framing.keys[1].frame, 149);
    const auto leaves = placed(framingOf({shotAt("e1", 3, FramingView::window())}), twoTakes);
    EXPECT_EQ(messages(leaves), std::vector<std::string>{"Framing shot 1 would start 0.00 s after take take-1 leaves "
                                                         "the screen; the shot is left out."});
}

TEST(ShotPlacement, ShotsThatCannotBePlacedNeverThrow) {
    auto foreign = shotAt("e1", 0, FramingView::canvas());
    foreign.at.take = "take-9";
    const auto huge = shotAt("e1", 1e300, FramingView::canvas());
    const auto hugeEarly = shotAt("e1", -1e300, FramingView::canvas());
    const auto nan = shotAt("e2", std::numeric_limits<double>::quiet_NaN(), FramingView::canvas());
    const auto placement = placed(
        framingOf({shotAt("nope", 0, FramingView::canvas()), foreign, huge, hugeEarly, nan,
                   shotAt("e2", 0, FramingView::ofFocus("e2")), shotAt("e3", 0, FramingView::ofRect({0, 0, 100, 50}))},
                  FramingStyle::promo),
        tenSeconds());
    ASSERT_EQ(placement.notes.size(), 7u) << testing::PrintToString(messages(placement));
    EXPECT_EQ(placement.notes[0].message, "Framing shot 1: event nope is not in take take-1; the shot is left out.");
    EXPECT_EQ(placement.notes[1].message, "Framing shot 2: take take-9 is not shown in this scene; the shot is left out.");
    EXPECT_EQ(placement.notes[1].subject, "shot@take-9/e1");
    EXPECT_EQ(placement.notes[2].message, "Framing shot 3: its offset of 1e+300 s lies beyond any frame of the scene; "
                                          "the shot is left out.");
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(placement.notes[i].kind, Finding::Kind::shotLeftOut) << placement.notes[i].message;
        EXPECT_EQ(placement.notes[i].shot, static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(placement.notes[5].message, "Framing shot 6: take take-1 has no action e2 with recorded regions; the "
                                          "recording fills the frame instead.");
    EXPECT_EQ(placement.notes[5].kind, Finding::Kind::noFocus);
    EXPECT_EQ(placement.notes[6].kind, Finding::Kind::areaClamped);
    EXPECT_EQ(placement.notes[6].message, "Framing shot 7: the area is smaller than the sharpness limit allows (1920 × "
                                          "1080 recording pixels); it is shown that large instead.");
    for (const auto& key : placement.framing.keys) {
        EXPECT_GE(key.frame, 0);
        EXPECT_LT(key.frame, 300);
    }
}

TEST(ShotPlacement, ViewsByKind) {
    // A recording narrower than the video: no close view is sharp.
    const auto small = placed(framingOf({shotAt("e1", 0, FramingView::ofRect({10, 10, 100, 50}))}, FramingStyle::promo), tenSeconds(),
                              movieTake(1280, 720));
    ASSERT_EQ(small.notes.size(), 1u) << testing::PrintToString(messages(small));
    EXPECT_EQ(small.notes[0].kind, Finding::Kind::recordingSmall);
    EXPECT_EQ(small.notes[0].message,
              "Framing shot 1: the recording is smaller than the video, so no view of it closer than the whole "
              "recording is sharp; it is shown whole. Record it larger, or choose a smaller video size.");

    // A focus view from the take's facts, and the description of an action that says nothing.
    auto take = movieTake();
    auto click = FramingTests::actionAt("e1", "click", "Click Save", 2);
    click.target = FrameRect{1000, 800, 100, 30};
    TakeFraming::Action silent = click;
    silent.eventId = "e3";
    silent.description = "Press Return";
    silent.target.reset();
    silent.inputEnd = 8;
    take.facts = FramingTests::factsOf({click, silent});
    const auto focus = placed(
        framingOf({shotAt("e1", 0, FramingView::ofFocus("e1")), shotAt("e3", 0, FramingView::ofFocus("e3"))},
                  FramingStyle::promo),
        tenSeconds(), take);
    ASSERT_EQ(focus.notes.size(), 1u);
    EXPECT_EQ(focus.notes[0].message, "Framing shot 2: the recording says nothing about where Press Return works (no "
                                      "target, change or cursor path); the recording fills the frame instead.");
    ASSERT_EQ(focus.framing.keys.size(), 3u);
    EXPECT_EQ(focus.framing.keys[1].view, (FrameRect{1050 - 960, 815 - 540, 1920, 1080}));
    EXPECT_EQ(focus.framing.keys[2].view, FramingCamera::windowView({2880, 1800}, {1920, 1080}));
}

TEST(ShotPlacement, SameFramesLateStartsAndTheEnteringView) {
    const auto same = placed(
        framingOf({shotAt("e1", 0, FramingView::canvas()), shotAt("e1", 0, FramingView::ofRect({0, 0, 1920, 1080}))},
                  FramingStyle::promo),
        tenSeconds());
    ASSERT_EQ(same.notes.size(), 1u) << testing::PrintToString(messages(same));
    EXPECT_EQ(same.notes[0].kind, Finding::Kind::sameFrame);
    EXPECT_EQ(same.notes[0].shot, 0);
    EXPECT_EQ(same.notes[0].message,
              "Framing shots 1 and 2 start at the same frame (2.00 s into the scene); shot 2 is shown.");
    ASSERT_EQ(same.framing.keys.size(), 2u);
    EXPECT_EQ(same.framing.keys[1].shot, 1);

    // A first key 0.3 s after the scene starts (calm: shortest opening 0.5 s) starts with it.
    const auto late = placed(framingOf({shotAt("start", 0.3, FramingView::window())}), tenSeconds());
    ASSERT_EQ(late.notes.size(), 1u);
    EXPECT_EQ(late.notes[0].kind, Finding::Kind::startsLate);
    EXPECT_EQ(late.notes[0].message,
              "Framing shot 1 starts 0.30 s after the scene starts; it starts then, so the canvas does not flash.");
    ASSERT_EQ(late.framing.keys.size(), 1u);
    EXPECT_EQ(late.framing.keys[0].frame, 0);

    // The view the previous scene ended on: the scene starts there and glides to its first view.
    const auto first = shotAt("start", 0, FramingView::window());
    Join join;
    join.entering = FrameRect{100, 100, 1920, 1080};
    const auto entered = placed(framingOf({first}), tenSeconds(), movieTake(), join);
    ASSERT_EQ(entered.framing.keys.size(), 2u);
    EXPECT_EQ(entered.framing.keys[0].view, *join.entering);
    EXPECT_FALSE(entered.framing.keys[0].shot);
    EXPECT_EQ(entered.framing.keys[1].frame, 1);
    EXPECT_EQ(entered.framing.keys[1].move, FramingMove::glide);
    // Within half a percent of the first view: nothing is inserted.
    join.entering = FramingCamera::windowView({2880, 1800}, {1920, 1080});
    join.entering->x += 5;
    EXPECT_EQ(placed(framingOf({first}), tenSeconds(), movieTake(), join).framing.keys.size(), 1u);
    // A second key at frame 1 or 0: the entering view replaces the first key.
    join.entering = FrameRect{100, 100, 1920, 1080};
    const auto replaced = placed(framingOf({first, shotAt("start", 1.0 / 30, FramingView::ofRect({0, 0, 1920, 1080}))}),
                                 tenSeconds(), movieTake(), join);
    ASSERT_GE(replaced.framing.keys.size(), 2u);
    EXPECT_EQ(replaced.framing.keys[0].view, *join.entering);
    EXPECT_EQ(replaced.framing.keys[1].shot, 1);
}

TEST(ShotPlacement, CutsWithinARecordingGlide) {
    const auto framing =
        framingOf({shotAt("e1", 0, FramingView::canvas()), shotAt("e2", 0, FramingView::ofRect({0, 0, 1920, 1080}))});
    const auto glides = placed(framing, tenSeconds());
    ASSERT_EQ(glides.notes.size(), 1u);
    EXPECT_EQ(glides.notes[0].kind, Finding::Kind::cutGlides);
    EXPECT_EQ(glides.notes[0].message, "Framing shot 2 cuts from one view of the recording to another, which reads "
                                       "as a jump; it glides instead.");
    const Key& glide = glides.framing.keys.back();
    EXPECT_EQ(glide.move, FramingMove::glide);
    EXPECT_GT(glide.frames, 0);
    EXPECT_EQ(glide.frame + glide.frames, 150);  // ends where the cut stood

    for (const auto& unchanged :
         {placed(framingOf(framing.shots, FramingStyle::promo), tenSeconds()),
          placed(framing, tenSeconds(), movieTake(), Join{std::nullopt, false, false})}) {
        EXPECT_TRUE(unchanged.notes.empty());
        EXPECT_EQ(unchanged.framing.keys.back().move, FramingMove::cut);
        EXPECT_EQ(unchanged.framing.keys.back().frame, 150);
    }
}

TEST(ShotPlacement, GlidesStayClearOfActions) {
    // A cut at frame 300 of a 20-second take becomes a 0.7 s glide (21 frames) ending there;
    // an action of the recording at frame 290 moves it to start at 290 − 8 − 21.
    const auto plan = planOf({play("movie", 0, 20, 0, 600)});
    auto target = shotAt("e4", 1.0 / 3, FramingView::ofRect({0, 0, 1920, 1080}));
    target.duration = 0.7;
    const auto clear = placed(framingOf({target}), plan);
    ASSERT_EQ(clear.framing.keys.size(), 2u);
    EXPECT_EQ(clear.framing.keys[1].frame, 279);
    EXPECT_EQ(clear.framing.keys[1].frames, 21);

    auto take = movieTake();
    TakeFraming facts;
    facts.width = 2880;
    facts.height = 1800;
    TakeFraming::Action typing;
    typing.eventId = "e4";
    typing.tool = "type";
    typing.segmentStart = 9;
    typing.segmentEnd = 10;
    typing.inputEnd = 29.0 / 3;
    facts.actions = {typing};
    take.facts = facts;
    const auto moved = placed(framingOf({target}), plan, take);
    ASSERT_EQ(moved.framing.keys.size(), 2u);
    EXPECT_EQ(moved.framing.keys[1].frame, 261);
    EXPECT_EQ(moved.framing.keys[1].frames, 21);
}

TEST(ShotPlacement, MovesCutShortAreReported) {
    auto glide = shotAt("e2", 0, FramingView::ofRect({0, 0, 1920, 1080}), FramingMove::glide);
    glide.duration = 0.8;
    const auto next = shotAt("e2", 10.0 / 30, FramingView::ofRect({900, 700, 1920, 1080}));
    const auto cutShort = placed(framingOf({shotAt("e1", 0, FramingView::canvas()), glide, next}), tenSeconds(),
                                 movieTake(), Join{std::nullopt, false, false});
    ASSERT_EQ(cutShort.notes.size(), 1u);
    EXPECT_EQ(cutShort.notes[0].kind, Finding::Kind::moveCut);
    EXPECT_EQ(cutShort.notes[0].shot, 1);
    EXPECT_EQ(cutShort.notes[0].value, 0.42);
    EXPECT_EQ(cutShort.notes[0].message, "Framing shot 2's glide is cut to 0.33 s by the next shot (it needs about "
                                         "0.80 s); start it earlier, or leave it out.");

    // A fade into the scene's last frames: cut by the scene's end.
    auto fade = shotAt("e3", 1.9, FramingView::ofRect({0, 0, 1920, 1080}), FramingMove::fade);
    const auto atEnd = placed(framingOf({fade}), tenSeconds(), movieTake(), Join{std::nullopt, false, false});
    ASSERT_EQ(atEnd.notes.size(), 1u);
    EXPECT_EQ(atEnd.framing.keys.back().frames, 3);
    EXPECT_EQ(atEnd.notes[0].message, "Framing shot 1's fade is cut to 0.10 s by the scene's end (it needs about "
                                      "0.70 s); start it earlier, or leave it out.");
}

TEST(ShotPlacement, StillViewsTooShortAreLeftOut) {
    // A zoom-in that holds for 0.3 s before another view (promo: shortest kept 0.5 s).
    const auto zoomIn = placed(framingOf({shotAt("e1", 0, FramingView::ofRect({0, 0, 1920, 1080})),
                                          shotAt("e1", 0.3, FramingView::ofRect({960, 720, 1920, 1080}))},
                                         FramingStyle::promo),
                               tenSeconds());
    ASSERT_EQ(zoomIn.notes.size(), 1u);
    EXPECT_EQ(zoomIn.notes[0].kind, Finding::Kind::tooShort);
    EXPECT_EQ(zoomIn.notes[0].shot, 0);
    EXPECT_EQ(zoomIn.notes[0].value, 0.3);
    EXPECT_EQ(zoomIn.notes[0].message, "Framing shot 1 would be still for only 0.30 s; it is left out (a zoom that "
                                       "quick reads as a jump), so the camera stays on the view before.");
    ASSERT_EQ(zoomIn.framing.keys.size(), 2u);
    EXPECT_EQ(zoomIn.framing.keys[1].shot, 1);

    // A zoom-out held as briefly stays; the next shot is left out instead.
    const auto zoomOut = placed(framingOf({shotAt("e1", -1, FramingView::ofRect({0, 0, 1920, 1080})),
                                           shotAt("e1", 0, FramingView::canvas()),
                                           shotAt("e1", 0.3, FramingView::ofRect({960, 720, 1920, 1080}))},
                                          FramingStyle::promo),
                                tenSeconds());
    ASSERT_EQ(zoomOut.notes.size(), 1u);
    EXPECT_EQ(zoomOut.notes[0].kind, Finding::Kind::tooShort);
    EXPECT_EQ(zoomOut.notes[0].shot, 2);
    EXPECT_FALSE(zoomOut.notes[0].value);
    EXPECT_EQ(zoomOut.notes[0].message,
              "Framing shot 3 is left out: it would leave the wider view after only 0.30 s; the camera stays wide.");
    ASSERT_EQ(zoomOut.framing.keys.size(), 3u);
    EXPECT_EQ(zoomOut.framing.keys[2].shot, 1);

    // Without smoothing nothing is adjusted.
    const auto kept = placed(framingOf({shotAt("e1", 0, FramingView::ofRect({0, 0, 1920, 1080})),
                                        shotAt("e1", 0.3, FramingView::ofRect({960, 720, 1920, 1080}))},
                                       FramingStyle::promo),
                             tenSeconds(), movieTake(), Join{std::nullopt, false, false});
    EXPECT_TRUE(kept.notes.empty());
    EXPECT_EQ(kept.framing.keys.size(), 3u);
}

TEST(ShotPlacement, ClickedControlsComeIntoView) {
    auto take = movieTake();
    auto click = FramingTests::actionAt("e2", "click", "Click Save", 5);
    click.target = FrameRect{2500, 1500, 100, 40};
    take.facts = FramingTests::factsOf({click});
    const auto placement =
        placed(framingOf({shotAt("e1", 0, FramingView::ofRect({0, 0, 960, 540}))}, FramingStyle::promo), tenSeconds(),
               take);
    ASSERT_EQ(placement.notes.size(), 2u);
    EXPECT_EQ(placement.notes[0].kind, Finding::Kind::areaClamped);
    EXPECT_EQ(placement.notes[1].kind, Finding::Kind::clickShown);
    EXPECT_FALSE(placement.notes[1].shot);
    EXPECT_EQ(placement.notes[1].message,
              "The camera moves out to the whole recording before “Click Save”, whose control is outside the view.");
    ASSERT_EQ(placement.framing.keys.size(), 3u);
    const Key& out = placement.framing.keys[2];
    EXPECT_EQ(out.view, canvasOf(take));
    EXPECT_EQ(out.move, FramingMove::glide);
    EXPECT_FALSE(out.shot);
    // It ends by the action's start (frame 135), clear of the click at frame 150.
    const auto glide = std::llround(30 * FramingCamera::glideSeconds({0, 0, 1920, 1080}, canvasOf(take),
                                                                     FramingPace::promo()));
    EXPECT_EQ(out.frame, 135 - glide);
    EXPECT_EQ(out.frames, glide);
}

TEST(ShotPlacement, ClickedControlsLeaveOutAViewThatHidesThem) {
    // The whole recording shows the control; a zoom 0.1 s before the click would hide it.
    auto take = movieTake();
    auto click = FramingTests::actionAt("e2", "click", "Click Save", 103.0 / 30);
    click.target = FrameRect{2500, 1500, 100, 40};
    take.facts = FramingTests::factsOf({click});
    const auto placement =
        placed(framingOf({shotAt("e5", 0, FramingView::ofRect({0, 0, 1920, 1080}))}, FramingStyle::promo),
               tenSeconds(), take);
    EXPECT_EQ(messages(placement),
              std::vector<std::string>{"Framing shot 1 is left out: it would hide “Click Save”'s control as it lands."});
    EXPECT_EQ(placement.notes.at(0).kind, Finding::Kind::clickShown);
    EXPECT_EQ(placement.notes.at(0).shot, 0);
    ASSERT_EQ(placement.framing.keys.size(), 1u);
    EXPECT_FALSE(placement.framing.keys[0].shot);

    // A control in view as it lands changes nothing.
    click.target = FrameRect{500, 500, 100, 40};
    take.facts = FramingTests::factsOf({click});
    EXPECT_TRUE(placed(framingOf({shotAt("e5", 0, FramingView::ofRect({0, 0, 1920, 1080}))}, FramingStyle::promo),
                       tenSeconds(), take)
                    .notes.empty());
}

TEST(ShotPlacement, MessagesOnScreenStayInView) {
    // A zoom to a message at 5 s: the message shows from `appears` to `gone`.
    const std::string text = "Your changes were saved to the cloud and will sync shortly.";
    const auto framing = framingOf({shotAt("e1", 0, FramingView::ofRect({0, 0, 1920, 1080})),
                                    shotAt("e2", 0, FramingView::ofRect({960, 720, 1920, 1080}))},
                                   FramingStyle::promo);
    const auto withNotice = [&](std::string words, double appears, double gone) {
        auto take = movieTake();
        take.facts = FramingTests::factsOf({});
        take.facts->notices = {TakeFraming::Notice{std::move(words), {2000, 1400, 400, 100}, appears, gone}};
        return placed(framing, tenSeconds(), take);
    };
    // On screen for 0.6 s once the camera is there, and no earlier start can show it longer.
    auto placement = withNotice(text, 5, 5.6);
    ASSERT_EQ(placement.notes.size(), 1u);
    EXPECT_EQ(placement.notes[0].kind, Finding::Kind::noticeGone);
    EXPECT_EQ(placement.notes[0].shot, 1);
    EXPECT_EQ(placement.notes[0].value, 0.6);
    EXPECT_EQ(placement.notes[0].message,
              "Framing shot 2 goes to the message “" + text.substr(0, 40) +
                  "”, which is on screen for only 0.60 s once the camera is there; it is left out. Hold the picture "
                  "while the message shows (a pause in the words there), or say it earlier.");
    ASSERT_EQ(placement.framing.keys.size(), 2u);
    EXPECT_EQ(withNotice("", 5, 5.6).notes.at(0).message.find("Framing shot 2 goes to a message, which"), 0u);

    // A freeze of the picture while the message shows keeps it long enough in view.
    auto frozen = FramingTests::planOf({play("movie", 0, 5.2, 0, 156), play("movie", 5.2, 10, 176, 144)});
    Shot hold(ShotKind::hold, 20, "freeze", "scene", "movie");
    hold.atSeconds = 5.2;
    hold.outputStartFrame = 156;
    hold.outputEndFrame = 176;
    frozen.shots.insert(frozen.shots.begin() + 1, hold);
    auto take = movieTake();
    take.facts = FramingTests::factsOf({});
    take.facts->notices = {TakeFraming::Notice{text, {2000, 1400, 400, 100}, 5, 5.6}};
    const auto held = placed(framing, frozen, take);
    EXPECT_TRUE(held.notes.empty()) << testing::PrintToString(messages(held));
    EXPECT_EQ(held.framing.keys.size(), 3u);

    // Shown from 4.5 s: the zoom starts 0.2 s after it appears, so it stays in view for a second.
    placement = withNotice(text, 4.5, 5.8);
    ASSERT_EQ(placement.notes.size(), 1u);
    EXPECT_EQ(placement.notes[0].kind, Finding::Kind::noticeShown);
    EXPECT_EQ(placement.notes[0].message,
              "Framing shot 2 starts earlier, so the message “" + text.substr(0, 40) + "” is in view while it shows.");
    ASSERT_EQ(placement.framing.keys.size(), 3u);
    EXPECT_EQ(placement.framing.keys[2].frame, 141);
}

TEST(ShotPlacement, SourcesAndPointerSettings) {
    const auto bare = placed(Framing{}, tenSeconds());
    EXPECT_EQ(JSONWriter::stringify(JSONValue(bare.framing.cursor)),
              R"({"size":1.2,"hideWhenIdle":true,"clickEffect":true,"smoothing":0,"style":"white-arrow",)"
              R"("motion":true,"textCursor":true})");
    EXPECT_EQ(bare.framing.canvas.keys().back(), "motionBlur");
    EXPECT_EQ(bare.framing.canvas.get("motionBlur")->numberValue(), 0.5);
    ASSERT_EQ(bare.framing.sources.size(), 1u);
    const auto& source = bare.framing.sources[0];
    EXPECT_EQ(source.pixelsPerPoint, 2);
    EXPECT_EQ(source.pageZoom, 1);
    EXPECT_EQ(source.ownCorners, (std::vector<std::string>{"top", "bottom"}));
    EXPECT_EQ(source.cornerRadius, 52);
    EXPECT_EQ(source.bottomCornerRadius, 68);
    EXPECT_TRUE(source.caret.empty());
    EXPECT_TRUE(source.typing.empty());

    // The brand's pointer object fills what the framing leaves open; an unknown style word
    // gives the white arrow; the system style leaves the text cursor out.
    Framing framing;
    framing.cursor = FramingCursor(2.0);
    framing.motionBlur = 0.25;
    const JSONObject brand{{"cursor", JSONValue::object({{"size", 3}, {"smoothing", 0.4}, {"style", "sparkle"},
                                                         {"hideWhenIdle", "no"}})}};
    auto placement = place(framing, tenSeconds(), movieTake(1920, 1080), {}, {1920, 1080}, brand, {}, Join{}, {});
    EXPECT_EQ(JSONWriter::stringify(JSONValue(placement.framing.cursor)),
              R"({"size":2,"hideWhenIdle":true,"clickEffect":true,"smoothing":0.4,"style":"white-arrow",)"
              R"("motion":true,"textCursor":true})");
    EXPECT_EQ(placement.framing.canvas.get("motionBlur")->numberValue(), 0.25);
    EXPECT_EQ(placement.framing.sources.at(0).pixelsPerPoint, 1);
    framing.cursor->style = PointerStyle::system;
    framing.cursor->hidden = true;
    placement = place(framing, tenSeconds(), movieTake(), {}, {1920, 1080}, brand, {}, Join{}, {});
    EXPECT_EQ(JSONWriter::stringify(JSONValue(placement.framing.cursor)),
              R"({"size":2,"hideWhenIdle":true,"clickEffect":true,"smoothing":0.4,"hidden":true,"style":"system",)"
              R"("motion":true})");

    // Sources in the order their takes come on screen, ties by take id; takes the plan never
    // shows are not shown.
    auto intro = movieTake(1280, 720);
    intro.take.id = "take-0";
    intro.sourceId = "intro";
    auto unused = intro;
    unused.take.id = "take-5";
    unused.sourceId = "unused";
    const auto plan = planOf({play("intro", 0, 3, 0, 90), play("movie", 0, 10, 90, 300)});
    const auto two = placed(Framing{}, plan, movieTake(), Join{}, {{"take-0", intro}, {"take-5", unused}});
    ASSERT_EQ(two.framing.sources.size(), 2u);
    EXPECT_EQ(two.framing.sources[0].sourceId, "intro");
    EXPECT_EQ(two.framing.sources[1].sourceId, "movie");
    ASSERT_EQ(two.shown.size(), 2u);
    EXPECT_EQ(two.shown[0].take.id, "take-1");
    EXPECT_EQ(two.shown[1].take.id, "take-0");
}
