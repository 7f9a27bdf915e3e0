// Menu pictures and their timing, the pointer playback of a track, and the frame clock
// of a pointer movie.
#include "Recorder/RecordingCore/CursorPlayback.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

MenuPicture::Item item(std::string title, std::optional<std::string> shortcut = std::nullopt) {
    return {std::move(title), std::move(shortcut), true, false};
}

MenuPicture oneLevel(std::int64_t chosen = 0) {
    MenuPicture picture;
    picture.path = {"File", "Open"};
    picture.menus = {{{item("Open"), item(""), item("Close")}, chosen}};
    return picture;
}

TEST(MenuPicture, ValidityFollowsItsLimits) {
    struct Case {
        const char* name;
        std::function<void(MenuPicture&)> change;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"as made", [](MenuPicture&) {}, true},
        {"a path of one entry",
         [](MenuPicture& p) {
             p.path = {"File"};
             p.menus.clear();
         },
         false},
        {"a path of seven entries",
         [](MenuPicture& p) {
             p.path.assign(7, "x");
             p.menus.assign(6, p.menus[0]);
         },
         false},
        {"one menu too many", [](MenuPicture& p) { p.menus.push_back(p.menus[0]); }, false},
        {"an empty path entry", [](MenuPicture& p) { p.path[1] = ""; }, false},
        {"a menu of no items",
         [](MenuPicture& p) {
             p.menus[0].items.clear();
             p.menus[0].chosen = 0;
         },
         false},
        {"a menu of 41 items", [](MenuPicture& p) { p.menus[0].items.assign(41, item("x")); }, false},
        {"a menu of 40 items", [](MenuPicture& p) { p.menus[0].items.assign(40, item("x")); }, true},
        {"chosen -1", [](MenuPicture& p) { p.menus[0].chosen = -1; }, false},
        {"chosen equal to the count", [](MenuPicture& p) { p.menus[0].chosen = 3; }, false},
        {"a 17-character shortcut",
         [](MenuPicture& p) { p.menus[0].items[0].shortcut = std::string(17, 'k'); }, false},
        {"16 characters of 4 bytes each",
         [](MenuPicture& p) {
             std::string keys;
             for (int i = 0; i < 16; ++i)
                 keys += "\xF0\x9F\x98\x80";
             p.menus[0].items[0].shortcut = keys;
         },
         true},
        {"an empty bar title",
         [](MenuPicture& p) {
             p.barTitles = std::vector<std::string>{"File", ""};
         },
         false},
        {"25 bar titles", [](MenuPicture& p) { p.barTitles = std::vector<std::string>(25, "M"); }, false},
        {"a path entry of 129 characters", [](MenuPicture& p) { p.path[1] = std::string(129, 'a'); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuPicture picture = oneLevel();
        c.change(picture);
        EXPECT_EQ(picture.valid(), c.valid);
    }
}

TEST(MenuPicture, BarFallsBackToTheLogoAndTheFirstPathEntry) {
    MenuPicture picture = oneLevel();
    const MenuPicture::Bar fallback{{std::string(MenuPicture::logoTitle), "File"}, 1};
    EXPECT_EQ(picture.resolvedBar(), fallback);
    picture.barTitles = std::vector<std::string>{"A", "B", "File"};
    EXPECT_EQ(picture.resolvedBar(), fallback);
    for (std::int64_t index : {-1, 3}) {
        picture.chosenBarIndex = index;
        EXPECT_EQ(picture.resolvedBar(), fallback);
    }
    picture.chosenBarIndex = 2;
    EXPECT_EQ(picture.resolvedBar(), (MenuPicture::Bar{{"A", "B", "File"}, 2}));
}

TEST(MenuPicture, TimingOfAOneLevelMenu) {
    const MenuPicture picture = oneLevel();
    EXPECT_NEAR(picture.levelTravelPoints(0), 39.204591567825318, 1e-12);
    EXPECT_DOUBLE_EQ(picture.levelGlideSeconds(0), 0.30);
    EXPECT_DOUBLE_EQ(picture.levelDuration(0), 0.68);
    EXPECT_DOUBLE_EQ(picture.levelOpenStart(0), 1.17);
    EXPECT_DOUBLE_EQ(picture.pressSeconds(), 1.85);
    EXPECT_DOUBLE_EQ(picture.leadSeconds(), 2.25);
    EXPECT_DOUBLE_EQ(picture.totalSeconds(), 2.57);
    EXPECT_EQ(picture.totalNanoseconds(), 2570000000);
    EXPECT_DOUBLE_EQ(picture.levelTravelPoints(5), 80);

    // Far down a long menu the glide reaches its cap.
    MenuPicture longMenu = oneLevel();
    longMenu.menus[0].items.assign(40, item("x"));
    longMenu.menus[0].chosen = 39;
    EXPECT_DOUBLE_EQ(longMenu.levelGlideSeconds(0), 1.5);
    EXPECT_DOUBLE_EQ(longMenu.levelDuration(0), 1.88);

    MenuPicture empty;
    EXPECT_DOUBLE_EQ(empty.pressSeconds(), 1.9);
}

TEST(MenuPicture, AShowingCutShortRunsTheWholeAnimationFaster) {
    const MenuPicture picture = oneLevel();
    EXPECT_DOUBLE_EQ(picture.animationTime(0.5, 1.0), 0.5 * 2.57);
    EXPECT_DOUBLE_EQ(picture.animationTime(0.5, 2.55), 0.5);
    EXPECT_DOUBLE_EQ(picture.animationTime(0.5, 0.05), 0.5);
    EXPECT_DOUBLE_EQ(picture.animationTime(9, 2.57), 2.57);
    EXPECT_DOUBLE_EQ(picture.animationTime(-1, 2.57), 0);
    EXPECT_DOUBLE_EQ(picture.animationTime(NAN, 2.57), 0);
}

TEST(MenuPicture, JSONKeepsFieldOrderAndLeavesAbsentValuesOut) {
    MenuPicture picture = oneLevel();
    picture.menus[0].items[0].shortcut = "⌘O";
    picture.dark = true;
    EXPECT_EQ(
        picture.encoded(),
        R"({"path":["File","Open"],"menus":[{"items":[{"title":"Open","shortcut":"⌘O","enabled":true,"submenu":false},)"
        R"({"title":"","enabled":true,"submenu":false},{"title":"Close","enabled":true,"submenu":false}],"chosen":0}],"dark":true})");
    EXPECT_EQ(MenuPicture::fromJSON(picture.json(), "menu"), picture);
    EXPECT_THROW(MenuPicture::fromJSON(JSONValue::object({{"path", JSONValue::Array{}}}), "menu"),
                 RecordingError);
}

CursorTrackFrame event(std::int64_t time, std::string kind, std::optional<CursorPoint> point = std::nullopt,
                       std::optional<std::int64_t> scene = 0) {
    CursorTrackFrame frame;
    frame.timeNanoseconds = time;
    frame.kind = std::move(kind);
    frame.point = point;
    frame.scene = scene;
    return frame;
}

CursorTrackDocument track(std::vector<CursorTrackFrame> events, std::int64_t duration = 10000000000) {
    return CursorTrackDocument("tutorial.mov", 320, 240, duration, 28, std::move(events));
}

TEST(CursorPlayback, RefusesTracksThatCannotBePlayed) {
    const std::string dimensions =
        "Unsupported or excessive cursor track dimensions, duration or event count.";
    struct Case {
        const char* name;
        std::function<void(CursorTrackDocument&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"schema version 3", [](CursorTrackDocument& d) { d.schemaVersion = 3; }, dimensions},
        {"15 pixels wide", [](CursorTrackDocument& d) { d.pixelWidth = 15; }, dimensions},
        {"10000 × 9000 pixels",
         [](CursorTrackDocument& d) {
             d.pixelWidth = 10000;
             d.pixelHeight = 9000;
         },
         dimensions},
        {"no duration", [](CursorTrackDocument& d) { d.durationNanoseconds = 0; }, dimensions},
        {"longer than a day", [](CursorTrackDocument& d) { d.durationNanoseconds = 86400000000001; },
         dimensions},
        {"pointer size 3.5", [](CursorTrackDocument& d) { d.cursorSize = 3.5; }, dimensions},
        {"pointer size NaN", [](CursorTrackDocument& d) { d.cursorSize = NAN; }, dimensions},
        {"times 10, 10, 9",
         [](CursorTrackDocument& d) {
             d.events = {event(10, "key.down"), event(10, "key.up"), event(9, "key.down")};
         },
         "Cursor timestamps must be ordered and inside the video."},
        {"a time after the end",
         [](CursorTrackDocument& d) { d.events = {event(d.durationNanoseconds + 1, "key.down")}; },
         "Cursor timestamps must be ordered and inside the video."},
        {"a negative time", [](CursorTrackDocument& d) { d.events = {event(-1, "key.down")}; },
         "Cursor timestamps must be ordered and inside the video."},
        {"x 100000.5",
         [](CursorTrackDocument& d) {
             d.events = {event(0, "pointer.move", CursorPoint{100000.5, 0})};
         },
         "Invalid cursor point."},
        {"y infinite",
         [](CursorTrackDocument& d) {
             d.events = {event(0, "pointer.move", CursorPoint{0, INFINITY})};
         },
         "Invalid cursor point."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorTrackDocument document = track({});
        c.change(document);
        EXPECT_THAT([&] { CursorPlayback{document}; }, ThrowsMessage<RecordingError>(StrEq(c.message)));
    }
    EXPECT_NO_THROW(CursorPlayback(
        track({event(0, "pointer.move", CursorPoint{-100000, 100000}), event(10000000000, "key.down")})));
}

TEST(CursorPlayback, PosesStartAtTheFirstPointAndGlideOnlyBetweenCloseMoves) {
    CursorTrackFrame shape = event(0, "cursor.shape");
    shape.shape = CursorShape::ibeam;
    const CursorPlayback playback(track({
        shape, event(100, "pointer.move", CursorPoint{0, 0}),
        event(100000100, "pointer.move", CursorPoint{100, 50}), // 100 ms later: glides
        event(200000101, "pointer.move", CursorPoint{200, 50}), // 100 ms + 1 ns later: jumps
        event(200000200, "pointer.down"),                       // no glide kind
        event(250000000, "pointer.move", CursorPoint{300, 50}),
        event(250000000, "pointer.move", CursorPoint{310, 60}), // same time: no glide
    }));
    EXPECT_EQ(playback.pose(99), std::nullopt);
    const auto first = playback.pose(100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->point, (CursorPoint{0, 0}));
    EXPECT_EQ(first->shape, CursorShape::ibeam);
    EXPECT_EQ(playback.pose(50000100)->point, (CursorPoint{50, 25}));
    EXPECT_EQ(playback.pose(50000100)->timeNanoseconds, 100);
    EXPECT_EQ(playback.pose(100000100)->point, (CursorPoint{100, 50}));
    EXPECT_EQ(playback.pose(150000000)->point, (CursorPoint{100, 50}));
    EXPECT_EQ(playback.pose(200000200)->point, (CursorPoint{200, 50}));
    EXPECT_EQ(playback.pose(225000000)->point, (CursorPoint{200, 50}));
    EXPECT_EQ(playback.pose(250000000)->point, (CursorPoint{310, 60}));
}

TEST(CursorPlayback, GlidesNeedTheSameSceneAndAction) {
    CursorTrackFrame a = event(0, "pointer.drag", CursorPoint{0, 0});
    CursorTrackFrame b = event(10, "pointer.drag", CursorPoint{10, 0});
    CursorTrackFrame c = event(20, "pointer.drag", CursorPoint{20, 0});
    b.actionID = "b";
    c.actionID = "b";
    const CursorPlayback playback(track({a, b, c}));
    EXPECT_EQ(playback.pose(5)->point, (CursorPoint{0, 0}));
    EXPECT_EQ(playback.pose(15)->point, (CursorPoint{15, 0}));
}

TEST(CursorPlayback, ClicksAreKeptAtTheLastPointAndShownForTheirScene) {
    CursorTrackFrame press = event(1000, "pointer.down");
    press.button = 2;
    CursorTrackFrame otherScene = event(3000, "pointer.down", CursorPoint{7, 7}, 1);
    const CursorPlayback playback(track(
        {event(0, "pointer.move", CursorPoint{40, 30}), press, event(2000, "pointer.down"), otherScene}));
    EXPECT_EQ(playback.clicks(2000, 1500),
              (std::vector<CursorClick>{{1000, {40, 30}, 2, 0}, {2000, {40, 30}, 0, 0}}));
    EXPECT_EQ(playback.clicks(2000, 999), (std::vector<CursorClick>{{2000, {40, 30}, 0, 0}}));
    EXPECT_EQ(playback.clicks(3000, 5000), (std::vector<CursorClick>{{3000, {7, 7}, 0, 1}}));

    CursorTrackDocument quiet = track({event(0, "pointer.move", CursorPoint{40, 30}), press});
    quiet.clickEffects = false;
    EXPECT_TRUE(CursorPlayback(quiet).clicks(1000, 400000000).empty());
    EXPECT_TRUE(CursorPlayback(track({event(5, "pointer.down")})).clicks(5, 10).empty());
}

CursorTrackFrame menuEvent(std::int64_t time, const MenuPicture& picture,
                           std::optional<std::int64_t> scene = 0) {
    CursorTrackFrame frame = event(time, "cursor.menu", std::nullopt, scene);
    frame.text = picture.encoded();
    return frame;
}

TEST(CursorPlayback, MenusShowUntilTheirAnimationEndsOrAnInterruptingEvent) {
    const MenuPicture picture = oneLevel();
    const std::int64_t total = picture.totalNanoseconds();
    const auto showings = [&](std::vector<CursorTrackFrame> events, std::int64_t duration = 10000000000) {
        events.insert(events.begin(), event(0, "pointer.move", CursorPoint{1, 1}));
        return CursorPlayback(track(std::move(events), duration)).menus();
    };
    struct Case {
        const char* name;
        std::vector<CursorTrackFrame> events;
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        std::int64_t duration = 10000000000;
    };
    CursorTrackFrame invalid = menuEvent(100, picture);
    invalid.text = R"({"path":["File"],"menus":[]})";
    CursorTrackFrame unreadable = menuEvent(100, picture);
    unreadable.text = "{";
    const std::vector<Case> cases = {
        {"alone", {menuEvent(100, picture)}, {{100, 100 + total}}},
        {"moves and releases in the scene",
         {menuEvent(100, picture), event(200, "pointer.move", CursorPoint{2, 2}), event(300, "pointer.up")},
         {{100, 100 + total}}},
        {"a key press", {menuEvent(100, picture), event(500, "key.down")}, {{100, 500}}},
        {"a change of scene",
         {menuEvent(100, picture), event(500, "pointer.move", CursorPoint{2, 2}, 1)},
         {{100, 500}}},
        {"a press at its own time", {menuEvent(100, picture), event(100, "pointer.down")}, {}},
        {"the next menu",
         {menuEvent(100, picture), menuEvent(700, picture)},
         {{100, 700}, {700, 700 + total}}},
        {"cut by the end of the movie", {menuEvent(100, picture)}, {{100, 1000000000}}, 1000000000},
        {"an invalid picture", {invalid}, {}},
        {"text that is no menu", {unreadable}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        for (const auto& show : showings(c.events, c.duration))
            spans.emplace_back(show.start, show.end);
        EXPECT_EQ(spans, c.spans);
    }
}

TEST(CursorPlayback, AMenuIsOnScreenForThePoseOfItsScene) {
    const MenuPicture picture = oneLevel();
    const CursorPlayback playback(
        track({event(0, "pointer.move", CursorPoint{1, 1}), menuEvent(100, picture)}));
    EXPECT_EQ(playback.menu(99), std::nullopt);
    ASSERT_TRUE(playback.menu(100));
    EXPECT_EQ(playback.menu(100)->picture, picture);
    EXPECT_EQ(playback.menu(100 + picture.totalNanoseconds()), std::nullopt);
    // Without any pose there is nothing on screen.
    EXPECT_EQ(CursorPlayback(track({menuEvent(100, picture)})).menu(200), std::nullopt);
}

TEST(PointerburnSchedule, FramesFallOnTheTruncatedGridThenOnTheMastersLastFrames) {
    const PointerburnSchedule thirty(30, 1000000000);
    EXPECT_EQ(thirty.next(0, std::nullopt), 33333333);
    EXPECT_EQ(thirty.next(33333333, std::nullopt), 66666666);
    EXPECT_EQ(thirty.next(66666666, std::nullopt), 100000000);
    const PointerburnSchedule sixty(60, 1000000000);
    EXPECT_EQ(sixty.next(0, std::nullopt), 16666666);
    EXPECT_EQ(sixty.next(16666666, std::nullopt), 33333333);
    EXPECT_EQ(sixty.next(33333333, std::nullopt), 50000000);
    // Started off the grid, the clock joins it.
    EXPECT_EQ(thirty.next(40000000, std::nullopt), 66666666);

    EXPECT_EQ(thirty.next(966666666, 980000000), 980000000);
    EXPECT_EQ(thirty.next(966666666, 966666666), std::nullopt);
    EXPECT_EQ(thirty.next(966666666, 1000000000), std::nullopt);
    EXPECT_EQ(thirty.next(966666666, std::nullopt), std::nullopt);

    EXPECT_THAT([&] { thirty.next(1000000000, std::nullopt); },
                ThrowsMessage<RecordingError>(StrEq("Invalid pointerburn position.")));
    EXPECT_THAT([&] { thirty.next(-1, std::nullopt); },
                ThrowsMessage<RecordingError>(StrEq("Invalid pointerburn position.")));
    for (const auto& [fps, duration] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {25, 1000}, {30, 0}, {60, INT64_MAX / 60 - 1000000000}}) {
        SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(duration) + " ns");
        EXPECT_THAT([&] { PointerburnSchedule(fps, duration); },
                    ThrowsMessage<RecordingError>(StrEq("Invalid pointerburn time range.")));
    }
    EXPECT_NO_THROW(PointerburnSchedule(60, INT64_MAX / 60 - 1000000001));
}

} // namespace
