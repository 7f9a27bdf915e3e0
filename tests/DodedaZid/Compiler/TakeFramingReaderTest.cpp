#include "DodedaZid/Compiler/CaretEstimate.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Project/Sidecars.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/Support/TemporaryFolder.h"

#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace DodedaZid;
using CompilerTests::actionEventId;
using CompilerTests::readFile;
using CompilerTests::writeFile;
namespace fs = std::filesystem;

namespace {

const std::string takeFolder = "scenes/intro/takes/take-1/";

// A project folder holding a copy of the fixture take.
struct FixtureTake {
    WendlorinTests::TemporaryFolder folder;
    ProjectFiles files{folder.path().string()};
    Take take{"intro", "take-1", takeFolder + "tutorial.mov", "2025-01-01T00:00:00.000Z"};
    SourceMedia source{takeFolder + "tutorial.mov", 10, 1600, 1000, std::nullopt};

    FixtureTake() {
        fs::create_directories(folder / takeFolder);
        for (const auto& entry : fs::directory_iterator(fs::path(WENDLORIN_FIXTURES) / "takes/framing-facts"))
            fs::copy_file(entry.path(), folder / (takeFolder + entry.path().filename().string()));
    }
    fs::path file(const std::string& name) const { return folder / (takeFolder + name); }
};

} // namespace

TEST(TakeFramingReader, FactsFromTheSideFiles) {
    FixtureTake fixture;
    const auto facts = Sidecars::readTakeFraming(fixture.files, fixture.take, fixture.source);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 1600);
    EXPECT_EQ(facts->height, 1000);
    ASSERT_EQ(facts->actions.size(), 4u);

    const auto& menu = facts->actions[0];
    EXPECT_EQ(menu.eventId, actionEventId("open-menu"));
    EXPECT_EQ(menu.settleEventId, "settle-" + menu.eventId.substr(7));
    EXPECT_EQ(menu.description, "Open the File menu");
    EXPECT_EQ(menu.purpose, "show the menu");
    EXPECT_EQ(menu.sceneStep, 1);
    EXPECT_EQ(menu.stepId, "step-1");
    EXPECT_EQ(menu.span(), std::make_pair(1.1, 1.5));
    EXPECT_EQ(menu.target, (FrameRect{10, 20, 60, 24}));
    EXPECT_EQ(menu.targetRole, "AXMenuBarItem");
    EXPECT_EQ(menu.targetLabel, "File");
    EXPECT_EQ(menu.textPoints, 13.0);
    EXPECT_EQ(menu.changedParts, (std::vector<FrameRect>{{10, 44, 200, 300}}));
    ASSERT_EQ(menu.opened.size(), 1u);
    EXPECT_EQ(menu.opened[0].kind, "window");
    EXPECT_EQ(menu.pointerDowns, std::vector<double>{1.15});
    ASSERT_TRUE(menu.menuShown);
    EXPECT_DOUBLE_EQ(menu.menuShown->lower, 1.2);
    EXPECT_DOUBLE_EQ(menu.menuShown->upper, 1.4 + 0.35);

    // The select-all before typing is how the recorder enters the title: no key press.
    const auto& selectAll = facts->actions[1];
    EXPECT_EQ(selectAll.keys, std::nullopt);
    EXPECT_EQ(selectAll.keyCount, 1);

    const auto& typing = facts->actions[2];
    EXPECT_TRUE(typing.caretEstimated);
    ASSERT_EQ(typing.caret.size(), 4u);
    EXPECT_DOUBLE_EQ(typing.caret.front().seconds, 2.6 - 0.001);
    EXPECT_DOUBLE_EQ(typing.caret.front().x, 100);
    EXPECT_DOUBLE_EQ(typing.caret.back().y, 420);
    EXPECT_DOUBLE_EQ(typing.caret.back().height, 33.8);

    const auto& undo = facts->actions[3];
    EXPECT_EQ(undo.keys, "cmd+z");
    EXPECT_EQ(undo.keyCount, 3);
    EXPECT_EQ(undo.keyDowns, (std::vector<double>{4.1, 4.2, 4.3}));

    EXPECT_EQ(facts->pixelsPerPoint, 2.0);
    EXPECT_FALSE(facts->windowCorners);
    EXPECT_EQ(facts->windowTopCorners, false);
    EXPECT_EQ(facts->windowBottomCorners, true);
    EXPECT_EQ(facts->recorderTake, "session-7");
    EXPECT_EQ(facts->window, "-/7");
    EXPECT_EQ(facts->continuesTake, "session-6");
    EXPECT_FALSE(facts->page);

    EXPECT_EQ(facts->cursorTrack, takeFolder + "cursor-track.json");
    EXPECT_EQ(facts->cursorSize, 24.0);
    std::vector<double> times;
    for (const auto& point : facts->cursor)
        times.push_back(point.seconds);
    EXPECT_EQ(times, (std::vector<double>{1.0, 1.012, 1.03, 2.0}));

    ASSERT_EQ(facts->windows.size(), 2u);
    EXPECT_EQ(facts->windows[0].seconds, 0);
    ASSERT_EQ(facts->windows[0].windows.size(), 1u);
    EXPECT_EQ(facts->windows[0].windows[0].application, "Finder");
    EXPECT_EQ(facts->windows[1].frontApplication, "Editor");

    ASSERT_EQ(facts->notices.size(), 2u);
    EXPECT_EQ(facts->notices[0].text, "");
    EXPECT_EQ(facts->notices[0].gone, std::nullopt);
    EXPECT_EQ(facts->notices[1].text, "Saved");
    EXPECT_TRUE(facts->notices[1].withPage);
    EXPECT_EQ(facts->notices[1].gone, 5.0);
    EXPECT_TRUE(facts->notices[1].goneWithPage);
}

TEST(TakeFramingReader, RequiredAndOptionalFiles) {
    FixtureTake fixture;
    // Optional files may be missing or malformed.
    fs::remove(fixture.file("manifest.json"));
    writeFile(fixture.file("windows.json"), "{\"states\": 5}");
    writeFile(fixture.file("notices.json"), "not json");
    fs::remove(fixture.file("cursor-track.json"));
    ASSERT_EQ(::mkfifo(fixture.file("cursor-track.json").c_str(), 0600), 0);
    auto facts = Sidecars::readTakeFraming(fixture.files, fixture.take, fixture.source);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->windowCorners);
    EXPECT_EQ(facts->windowTopCorners, std::nullopt);
    EXPECT_TRUE(facts->windows.empty());
    EXPECT_TRUE(facts->notices.empty());
    EXPECT_TRUE(facts->cursor.empty());
    EXPECT_EQ(facts->cursorTrack, std::nullopt);

    // The source size and the activity document with its entries are required.
    EXPECT_FALSE(Sidecars::readTakeFraming(fixture.files, fixture.take,
                                           SourceMedia(takeFolder + "tutorial.mov", 10, 1600, std::nullopt,
                                                       std::nullopt)));
    writeFile(fixture.file("activity.json"), R"({"entries": {}})");
    EXPECT_FALSE(Sidecars::readTakeFraming(fixture.files, fixture.take, fixture.source));
    writeFile(fixture.file("activity.json"), R"({"entries": []})");
    facts = Sidecars::readTakeFraming(fixture.files, fixture.take, fixture.source);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->actions.empty());
    fs::remove(fixture.file("activity.json"));
    EXPECT_FALSE(Sidecars::readTakeFraming(fixture.files, fixture.take, fixture.source));
    // A link that leaves the project is no activity document either.
    fs::create_symlink("/etc/hostname", fixture.file("activity.json"));
    EXPECT_FALSE(Sidecars::readTakeFraming(fixture.files, fixture.take, fixture.source));
}

TEST(TakeFramingReader, SideFileReadIsCappedAndHashed) {
    FixtureTake fixture;
    const auto file = Sidecars::jsonFile(fixture.files, takeFolder + "manifest.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->hash, PlatformKit::sha256Hex(readFile(fixture.file("manifest.json"))));
    EXPECT_FALSE(Sidecars::jsonFile(fixture.files, takeFolder + "missing.json"));
    writeFile(fixture.file("big.json"), std::string(Sidecars::sideFileLimit + 1, ' '));
    try {
        Sidecars::jsonFile(fixture.files, takeFolder + "big.json");
        ADD_FAILURE() << "an oversized side file was read";
    } catch (const StudioError& error) {
        EXPECT_EQ(error.message(), "Recorded activity file is too large: " + takeFolder + "big.json");
    }
}

TEST(TakeFramingReader, CacheFollowsTheFiles) {
    FixtureTake fixture;
    const auto activity = fixture.file("activity.json");
    const auto first = Sidecars::loadTakeFraming(fixture.files, fixture.take, fixture.source);
    ASSERT_TRUE(first);

    // Same size and time: the cached facts are served without reading.
    const auto stamp = fs::last_write_time(activity);
    std::string text = readFile(activity);
    const auto at = text.find("Open the File menu");
    text.replace(at, 4, "Shut");
    writeFile(activity, text);
    fs::last_write_time(activity, stamp);
    EXPECT_EQ(Sidecars::loadTakeFraming(fixture.files, fixture.take, fixture.source), first);

    // Touching one file reads the take anew.
    fs::last_write_time(activity, stamp + std::chrono::seconds(5));
    const auto reread = Sidecars::loadTakeFraming(fixture.files, fixture.take, fixture.source);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->actions[0].description, "Shut the File menu");

    // Two threads at once get the same facts.
    std::optional<TakeFraming> a, b;
    std::thread one([&] { a = Sidecars::loadTakeFraming(fixture.files, fixture.take, fixture.source); });
    std::thread two([&] { b = Sidecars::loadTakeFraming(fixture.files, fixture.take, fixture.source); });
    one.join();
    two.join();
    EXPECT_EQ(a, reread);
    EXPECT_EQ(b, reread);
}

// The cache belongs to the process, so this runs in a fresh one where it starts empty.
TEST(TakeFramingReader, CacheEmptiesAtTheTwoHundredFiftySeventhTake) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        FixtureTake fixture;
        const auto activity = fixture.file("activity.json");
        const auto stamp = fs::last_write_time(activity);
        const auto description = [&] {
            return Sidecars::loadTakeFraming(fixture.files, fixture.take, fixture.source)->actions[0].description;
        };
        // Other source sizes are other takes to the cache.
        const auto others = [&](int count, int from) {
            for (int i = 0; i < count; ++i)
                Sidecars::loadTakeFraming(
                    fixture.files, fixture.take,
                    SourceMedia(takeFolder + "tutorial.mov", 10, 2000 + from + i, 1000, std::nullopt));
        };
        if (description() != "Open the File menu")
            return 1;
        std::string text = readFile(activity);
        text.replace(text.find("Open"), 4, "Shut");
        writeFile(activity, text);
        fs::last_write_time(activity, stamp);
        others(254, 0);
        if (description() != "Open the File menu") // 255 takes: still served from the cache
            return 2;
        others(2, 1000); // the 257th take empties the cache
        return description() == "Shut the File menu" ? 0 : 3;
    };
    EXPECT_EXIT(std::exit(run()), ::testing::ExitedWithCode(0), "");
}

TEST(CaretEstimate, TypingTimesAndPaths) {
    const auto typing = [](std::string_view entry) { return Typing(JSONParser::parse(entry)).times; };
    EXPECT_EQ(typing(R"({"inputMoments":[{"kind":"key.down","timeNanoseconds":1000000000},
                                         {"kind":"text.inserted","timeNanoseconds":2000000000}]})"),
              std::vector<double>{2.0});
    std::string twelve = R"({"input":{"text":"hello"},"inputMoments":[)";
    for (int i = 1; i <= 12; ++i)
        twelve += std::string(i > 1 ? "," : "") + R"({"kind":"key.down","timeNanoseconds":)" + std::to_string(i) +
                  "000000000}";
    twelve += "]}";
    EXPECT_EQ(typing(twelve), (std::vector<double>{8, 9, 10, 11, 12}));
    auto withheld = twelve;
    withheld.replace(withheld.find("\"text\""), 6, "\"withheld\":true,\"text\"");
    EXPECT_EQ(typing(withheld).size(), 12u);
    EXPECT_TRUE(typing(R"({"inputMoments":[{"kind":"key.down","timeNanoseconds":1.5},
                                         {"kind":"key.down","timeNanoseconds":"1"},
                                         {"kind":"key.down","timeNanoseconds":9007199254740992}]})")
                    .empty());

    TakeFraming::Action action;
    action.changedParts = {{0, 0, 300, 60}};
    Typing two;
    two.times = {1.0, 2.0};
    auto path = CaretEstimate::path(action, two, 2, 1, std::nullopt);
    ASSERT_EQ(path.size(), 3u);
    // 60 pixels high with 13-point text at 2 pixels per point: two lines of 30 pixels.
    EXPECT_DOUBLE_EQ(path[0].height, 30);
    EXPECT_DOUBLE_EQ(path[0].y, 15);
    EXPECT_DOUBLE_EQ(path[2].y, 45);
    Typing one;
    one.times = {1.0};
    EXPECT_TRUE(CaretEstimate::path(action, one, 2, 1, std::nullopt).empty());
    action.changedParts = {{0, 0, 0, 60}};
    EXPECT_TRUE(CaretEstimate::path(action, two, 2, 1, std::nullopt).empty());
    // Changes far from the target are used together, then cut to the target grown by 4 points.
    action.target = FrameRect{100, 100, 200, 40};
    action.changedParts = {{500, 500, 50, 50}, {0, 90, 50, 50}};
    path = CaretEstimate::path(action, two, 2, 1, std::nullopt);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_DOUBLE_EQ(path[0].x, 92);
}

TEST(ActionFocus, OwnChangesLeaveSideChangesOut) {
    TakeFraming facts(1000, 800, 2.0, std::nullopt, std::nullopt, {}, {{0, 500, 400}});
    TakeFraming::Action typing;
    typing.tool = "type";
    // The field that changed near the pointer, a clock in the status strip, a distant blink.
    typing.changedParts = {{450, 380, 200, 30}, {900, 760, 60, 20}, {10, 300, 4, 4}};
    EXPECT_EQ(FramingCompiler::ownChanges(typing, facts), (std::vector<FrameRect>{{450, 380, 200, 30}}));
    TakeFraming::Action click;
    click.tool = "click";
    click.target = FrameRect{480, 390, 40, 20};
    click.changedParts = {{450, 380, 200, 30}, {0, 0, 1000, 800}};
    EXPECT_EQ(FramingCompiler::ownChanges(click, facts), (std::vector<FrameRect>{{450, 380, 200, 30}}));
    // The title-bar buttons of a window recording are no work of an action.
    click.changedParts = {{10, 10, 50, 20}};
    EXPECT_TRUE(FramingCompiler::workChanges(click, facts).empty());
}

TEST(ActionFocus, ChangedExtentAndFocusArea) {
    TakeFraming facts(1000, 800, 2.0, std::nullopt, std::nullopt, {}, {{0, 500, 400}});
    TakeFraming::Action typing;
    typing.tool = "type";
    typing.target = FrameRect{450, 380, 100, 30};
    typing.changedParts = {{400, 370, 300, 60}};
    EXPECT_EQ(FramingCompiler::focusArea(typing, facts), (FrameRect{400, 370, 300, 60}));
    // A keyboard action whose changes cover most of the recording has no focus.
    typing.changedParts = {{0, 0, 1000, 790}};
    EXPECT_EQ(FramingCompiler::focusArea(typing, facts), std::nullopt);
    EXPECT_TRUE(FramingCompiler::changesHalf(typing, facts));
    EXPECT_EQ(FramingCompiler::changedExtent(typing, facts), (FrameRect{0, 0, 1000, 790}));

    // A click: its target with the pointer at (500, 400) and a 32-pixel pointer below and right of it.
    TakeFraming::Action click;
    click.tool = "click";
    click.inputStart = 0.1;
    click.target = FrameRect{480, 390, 40, 20};
    EXPECT_EQ(FramingCompiler::focusArea(click, facts), (FrameRect{480, 390, 44, 34}));
    // Small changes only, below an eighth of the recording and none large: no extent.
    click.changedParts = {{10, 300, 4, 4}};
    EXPECT_EQ(FramingCompiler::changedExtent(click, facts), std::nullopt);
    EXPECT_FALSE(FramingCompiler::changesHalf(click, facts));
}
