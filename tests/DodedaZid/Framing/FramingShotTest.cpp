#include "DodedaZid/Model/FramingShot.h"

#include "FramingTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using namespace FramingTests;

TEST(FramingShot, ReadsTheSmallestShotWithItsDefaults) {
    const FramingShot shot = FramingShot::fromJSON(parse(R"({"at": {"event": "e1"}, "view": "canvas"})"), "$");
    EXPECT_EQ(shot.at, (FramingAt{"e1", 0, std::nullopt}));
    EXPECT_EQ(shot.view, FramingView::canvas());
    EXPECT_EQ(shot.move, FramingMove::cut);
    EXPECT_FALSE(shot.cutAsked);
    EXPECT_EQ(shot.duration, std::nullopt);
    EXPECT_EQ(shot.follow, std::nullopt);
    EXPECT_EQ(shot.sharpness, FramingSharpness::sharp);
}

struct Rewrite {
    std::string json;
    std::string written;
};

TEST(FramingShot, WritesItsKeysInOrderLeavingOutWhatSaysNothing) {
    const std::vector<Rewrite> cases = {
        {R"({"at":{"event":"e1"},"view":"canvas"})", R"({"at":{"event":"e1"},"view":"canvas"})"},
        // A cut is written back only when the document asked for it.
        {R"({"at":{"event":"e1"},"view":"window","move":"cut"})",
         R"({"at":{"event":"e1"},"view":"window","move":"cut"})"},
        {R"({"at":{"event":"e1"},"view":"window","move":"glide"})",
         R"({"at":{"event":"e1"},"view":"window","move":"glide"})"},
        // A zero offset and the default sharpness are not written; a view rectangle is
        // written as stored, not rounded.
        {R"({"sharpness":"sharp","view":{"rect":[10.125,-3.005,640.333,480]},"at":{"offset":0,"event":"e1"}})",
         R"({"at":{"event":"e1"},"view":{"rect":[10.125,-3.005,640.333,480]}})"},
        {R"({"unknown":1,"sharpness":"close","follow":"caret","duration":0.5,"move":"fade",)"
         R"("view":{"focus":"e7"},"at":{"take":"t2","offset":-1.5,"event":"e1"}})",
         R"({"at":{"event":"e1","offset":-1.5,"take":"t2"},"view":{"focus":"e7"},"move":"fade","duration":0.5,)"
         R"("follow":"caret","sharpness":"close"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(rewritten<FramingShot>(c.json), c.written);
    }
}

TEST(FramingShot, RefusesWithTheFirstBreach) {
    const std::string long_ = R"(: "canvas", "window", {"rect": [x, y, width, height]} or {"focus": action event}.)";
    const std::string short_ = R"(: "canvas", "window", {"rect": [...]} or {"focus": action event}.)";
    const std::string rect = ".rect: [x, y, width, height] in the recording's pixels, at least 16 × 16.";
    const std::string p = "$.shots[2]";
    expectRefusals<FramingShot>(
        {
            {R"([])", p + ": must be an object."},
            {R"({"view": "canvas"})", p + ".at: must be an object."},
            {R"({"at": "e1", "view": "canvas"})", p + ".at: must be an object."},
            {R"({"at": {}, "view": "canvas"})", p + ".at.event: must be string."},
            {R"({"at": {"event": 3}, "view": "canvas"})", p + ".at.event: must be string."},
            {R"({"at": {"event": "e1", "offset": "1"}, "view": "canvas"})",
             p + ".at.offset: must be a number or null."},
            {R"({"at": {"event": "e1", "offset": 600.5}, "view": "canvas"})",
             p + ".at.offset: at most 600 seconds either way."},
            {R"({"at": {"event": "e1", "offset": -601}, "view": "canvas"})",
             p + ".at.offset: at most 600 seconds either way."},
            // The take's type is checked before the offset's range.
            {R"({"at": {"event": "e1", "offset": 900, "take": 2}, "view": "canvas"})",
             p + ".at.take: must be string or null."},
            {R"({"at": {"event": "e1"}})", p + ".view: required."},
            {R"({"at": {"event": "e1"}, "view": null})", p + ".view" + short_},
            {R"({"at": {"event": "e1"}, "view": "Canvas"})", p + ".view" + short_},
            {R"({"at": {"event": "e1"}, "view": 3})", p + ".view" + short_},
            {R"({"at": {"event": "e1"}, "view": ["canvas"]})", p + ".view" + short_},
            {R"({"at": {"event": "e1"}, "view": {}})", p + ".view" + long_},
            {R"({"at": {"event": "e1"}, "view": {"focus": ""}})", p + ".view" + long_},
            {R"({"at": {"event": "e1"}, "view": {"focus": 7}})", p + ".view" + long_},
            {R"({"at": {"event": "e1"}, "view": {"rect": [0, 0, 15.9, 100]}})", p + ".view" + rect},
            {R"({"at": {"event": "e1"}, "view": {"rect": [0, 0, 100, 15]}})", p + ".view" + rect},
            {R"({"at": {"event": "e1"}, "view": {"rect": [0, 0, 100]}})", p + ".view" + rect},
            {R"({"at": {"event": "e1"}, "view": {"rect": [0, 0, 100, 100, 1]}})", p + ".view" + rect},
            {R"({"at": {"event": "e1"}, "view": {"rect": [0, 0, 100, "9"]}})", p + ".view" + rect},
            // An array under "rect" decides, even beside a valid focus.
            {R"({"at": {"event": "e1"}, "view": {"rect": [], "focus": "e2"}})", p + ".view" + rect},
            {R"({"at": {"event": "e1"}, "view": "canvas", "move": "Cut"})", p + ".move: cut, glide or fade."},
            {R"({"at": {"event": "e1"}, "view": "canvas", "move": 1})", p + ".move: must be string or null."},
            {R"({"at": {"event": "e1"}, "view": "canvas", "duration": 0.09})", p + ".duration: 0.1 to 5 seconds."},
            {R"({"at": {"event": "e1"}, "view": "canvas", "duration": 5.01})", p + ".duration: 0.1 to 5 seconds."},
            {R"({"at": {"event": "e1"}, "view": "canvas", "duration": true})",
             p + ".duration: must be a number or null."},
            {R"({"at": {"event": "e1"}, "view": "canvas", "follow": "pointer"})",
             p + R"(.follow: "cursor", "caret" or "work".)"},
            {R"({"at": {"event": "e1"}, "view": "canvas", "sharpness": "Good"})",
             p + R"(.sharpness: "sharp", "good", "enlarged" or "close".)"},
            {R"({"at": {"event": "e1"}, "view": "canvas", "sharpness": ["good"]})",
             p + ".sharpness: must be string or null."},
        },
        p);
}

TEST(FramingShot, AcceptsTheEndsOfEveryRange) {
    const std::vector<std::string> accepted = {
        R"({"at": {"event": "e1", "offset": -600}, "view": "canvas", "duration": 0.1})",
        R"({"at": {"event": "e1", "offset": 600}, "view": "canvas", "duration": 5})",
        R"({"at": {"event": "e1", "offset": null, "take": null}, "view": {"rect": [-5, -5, 16, 16]},)"
        R"( "move": null, "duration": null, "follow": null, "sharpness": null})",
    };
    for (const auto& json : accepted) {
        SCOPED_TRACE(json);
        EXPECT_NO_THROW(FramingShot::fromJSON(parse(json), "$"));
    }
}

TEST(FramingShot, ViewFallsBackToTheFocusWhenRectIsNoArray) {
    EXPECT_EQ(FramingView::fromJSON(parse(R"({"rect": "x", "focus": "e2"})"), "$"), FramingView::ofFocus("e2"));
    EXPECT_EQ(FramingView::fromJSON(parse(R"({"rect": [1, 2, 30, 40], "focus": "e2"})"), "$"),
              FramingView::ofRect({1, 2, 30, 40}));
    EXPECT_EQ(FramingView::fromJSON(parse(R"("window")"), "$"), FramingView::window());
    EXPECT_NE(FramingView::ofRect({1, 2, 30, 40}), FramingView::ofRect({1, 2, 30, 41}));
    EXPECT_NE(FramingView::canvas(), FramingView::window());
}

TEST(FramingShot, AskedCutIsPartOfTheShot) {
    const auto asked = FramingShot::fromJSON(parse(R"({"at": {"event": "e1"}, "view": "canvas", "move": "cut"})"), "$");
    const auto implied = FramingShot::fromJSON(parse(R"({"at": {"event": "e1"}, "view": "canvas"})"), "$");
    EXPECT_TRUE(asked.cutAsked);
    EXPECT_EQ(asked.move, implied.move);
    EXPECT_NE(asked, implied);
    const auto glide = FramingShot::fromJSON(parse(R"({"at": {"event": "e1"}, "view": "canvas", "move": "glide"})"), "$");
    EXPECT_FALSE(glide.cutAsked);
}

TEST(FramingShot, DerivedFlagsSetFollowAndSharpness) {
    FramingShot shot = FramingShot::make({"e1"}, FramingView::canvas());
    shot.follow = FramingFollow::caret;
    EXPECT_FALSE(shot.followCursor());
    shot.setFollowCursor(false);
    EXPECT_EQ(shot.follow, std::nullopt);
    shot.setFollowCursor(true);
    EXPECT_EQ(shot.follow, FramingFollow::cursor);

    shot.sharpness = FramingSharpness::close;
    shot.setGood(false);
    EXPECT_EQ(shot.sharpness, FramingSharpness::sharp);
    shot.setGood(true);
    EXPECT_TRUE(shot.good());

    // A given follow or sharpness wins over the flags.
    const auto made = FramingShot::make({"e1"}, FramingView::canvas(), FramingMove::glide, 1.0, true, true,
                                        FramingSharpness::enlarged, FramingFollow::work);
    EXPECT_EQ(made.follow, FramingFollow::work);
    EXPECT_EQ(made.sharpness, FramingSharpness::enlarged);
    EXPECT_FALSE(made.cutAsked);
    const auto flagged = FramingShot::make({"e1"}, FramingView::canvas(), FramingMove::cut, std::nullopt, true, true);
    EXPECT_EQ(flagged.follow, FramingFollow::cursor);
    EXPECT_EQ(flagged.sharpness, FramingSharpness::good);
}

TEST(FramingShot, ReadsBackWhatItWrites) {
    const std::vector<FramingShot> shots = {
        FramingShot::make({"e1"}, FramingView::canvas()),
        FramingShot::make({"e1", -2.25, "take-2"}, FramingView::window(), FramingMove::fade, 0.35),
        FramingShot::make({"e9", 600}, FramingView::ofRect({0.333, -12.5, 1280.4, 720.6}), FramingMove::glide, 5.0,
                          false, false, FramingSharpness::close, FramingFollow::work),
        FramingShot::make({"e3"}, FramingView::ofFocus("e4"), FramingMove::cut, std::nullopt, true, true),
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(compact(shot.json()));
        EXPECT_EQ(FramingShot::fromJSON(shot.json(), "$"), shot);
    }
    FramingShot asked = shots[0];
    asked.cutAsked = true;
    EXPECT_EQ(FramingShot::fromJSON(asked.json(), "$"), asked);
}

TEST(FramingSharpness, NeededDependsOnTheViewWidthAlone) {
    struct Case {
        double width;
        double height;
        double videoWidth;
        FramingSharpness needed;
    };
    const std::vector<Case> cases = {
        {1920, 1080, 1920, FramingSharpness::sharp},
        {3840, 10, 1920, FramingSharpness::sharp},
        {1280, 5000, 1920, FramingSharpness::good},
        {960, 540, 1920, FramingSharpness::enlarged},
        {959, 540, 1920, FramingSharpness::close},
        {640, 360, 1920, FramingSharpness::close},
        {1919, 1080, 1920, FramingSharpness::good},
        // A width of 1 or less counts as 1.
        {0.5, 10, 1, FramingSharpness::sharp},
        {-4, 10, 1, FramingSharpness::sharp},
        {0.5, 10, 2, FramingSharpness::enlarged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " in " + std::to_string(c.videoWidth));
        EXPECT_EQ(neededSharpness({0, 0, c.width, c.height}, c.videoWidth), c.needed);
    }
    EXPECT_EQ(limit(FramingSharpness::sharp), 1.0);
    EXPECT_EQ(limit(FramingSharpness::good), 1.5);
    EXPECT_EQ(limit(FramingSharpness::enlarged), 2.0);
    EXPECT_EQ(limit(FramingSharpness::close), 3.0);
}

TEST(FramingShot, WordsAreCaseSensitive) {
    EXPECT_EQ(parseFramingMove("glide"), FramingMove::glide);
    EXPECT_EQ(parseFramingMove("Glide"), std::nullopt);
    EXPECT_EQ(parseFramingFollow("work"), FramingFollow::work);
    EXPECT_EQ(parseFramingFollow("Work"), std::nullopt);
    EXPECT_EQ(parseFramingSharpness("enlarged"), FramingSharpness::enlarged);
    EXPECT_EQ(parseFramingSharpness(""), std::nullopt);
    std::vector<std::string> follows, sharpnesses;
    for (auto follow : allFramingFollows)
        follows.emplace_back(toString(follow));
    for (auto sharpness : allFramingSharpnesses)
        sharpnesses.emplace_back(toString(sharpness));
    EXPECT_EQ(follows, (std::vector<std::string>{"cursor", "caret", "work"}));
    EXPECT_EQ(sharpnesses, (std::vector<std::string>{"sharp", "good", "enlarged", "close"}));
}

} // namespace
} // namespace DodedaZid
