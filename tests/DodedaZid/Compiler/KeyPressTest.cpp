#include "DodedaZid/Compiler/KeyPresses.h"

#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Model/OutputSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DodedaZid;
using Caps = std::vector<std::string>;

namespace {

TakeFraming::Action keyAction(std::string id, std::string keys, std::vector<double> downs, std::int64_t count = 1,
                              double start = 0) {
    TakeFraming::Action action;
    action.eventId = std::move(id);
    action.tool = "press";
    action.keys = std::move(keys);
    action.keyDowns = std::move(downs);
    action.keyCount = count;
    action.segmentStart = start;
    return action;
}

FramingCompiler::ShownTake shownTake(std::string sourceId, std::vector<TakeFraming::Action> actions) {
    FramingCompiler::ShownTake shown;
    shown.sourceId = std::move(sourceId);
    shown.facts = TakeFraming(1920, 1080, std::nullopt, std::nullopt, std::nullopt, std::move(actions), {});
    return shown;
}

// A play shot of source seconds [start, end) shown from an output frame at 30 fps.
Shot play(std::string sourceId, double start, double end, std::int64_t outputStart) {
    Shot shot(ShotKind::play, std::llround((end - start) * 30), "play", "scene", std::move(sourceId));
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.outputStartFrame = outputStart;
    shot.outputEndFrame = outputStart + shot.outputFrames;
    return shot;
}

const FrameRate rate30(30, 1);

} // namespace

TEST(KeyCaps, ChordsBecomeCaps) {
    struct Case {
        const char* chord;
        std::optional<Caps> caps;
    };
    const std::vector<Case> cases = {
        // The display order of modifiers is control, option, shift, command.
        {"cmd+shift+z", Caps{"⇧", "⌘", "Z"}},
        {"shift+tab", Caps{"⇧", "Tab"}},
        {"Ctrl+Option+Left", Caps{"⌃", "⌥", "←"}},
        {"hyper+k", Caps{"Hyper", "K"}},
        {"meta+hyper+cmd+k", Caps{"⌘", "Hyper", "Meta", "K"}},
        {"enter", Caps{"Return"}},
        {"f5", Caps{"F5"}},
        {"insert", Caps{"Insert"}},
        {"hello", Caps{"Hello"}},
        {" cmd + ä ", Caps{"⌘", "Ä"}},
        {"a", std::nullopt},
        {"shift+a", std::nullopt},
        {"shift+1", std::nullopt},
        {"cmd+", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCaps::caps(c.chord), c.caps) << c.chord;
}

TEST(KeyCaps, LabelsAndSpokenNames) {
    ResolvedKeyPress press;
    press.caps = {"⌘", "⇧", "Z"};
    press.count = 3;
    EXPECT_EQ(press.label(), "⌘⇧Z ×3");
    EXPECT_EQ(press.spokenName(), "Command Shift Z, 3 times");
    press.caps = {"⌃", "→"};
    press.count.reset();
    EXPECT_EQ(press.label(), "⌃→");
    EXPECT_EQ(press.spokenName(), "Control Right Arrow");
}

TEST(KeyPressCompiler, FoldsRepeatsAndNamesLaterCaptions) {
    const std::vector<Shot> shots = {play("take", 0, 10, 0)};
    const OutputSettings output("30", "auto");

    auto [folded, off] = KeyPressCompiler::resolve(
        "scene", shots, rate30, 300, {shownTake("take", {keyAction("action-1", "cmd+z", {1.0, 1.01, 1.5, 1.51, 2.0, 2.01}, 3)})},
        output, true);
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_TRUE(off.empty());
    EXPECT_EQ(folded[0].label(), "⌘Z ×3");
    EXPECT_EQ(folded[0].spokenName(), "Command Z, 3 times");
    EXPECT_EQ(folded[0].start, 30);
    EXPECT_EQ(folded[0].end, 60 + 45);

    auto [apart, _] = KeyPressCompiler::resolve(
        "scene", shots, rate30, 300,
        {shownTake("take", {keyAction("action-1", "cmd+z", {1.0, 1.01, 1.9, 1.91, 2.8, 2.81}, 3)})}, output, true);
    ASSERT_EQ(apart.size(), 3u);
    EXPECT_EQ(apart[0].id, "action-1");
    EXPECT_EQ(apart[1].id, "action-1.2");
    EXPECT_EQ(apart[2].id, "action-1.3");
    // Captions never overlap: each ends where the next starts.
    EXPECT_EQ(apart[0].end, apart[1].start);
    EXPECT_EQ(apart[2].end, apart[2].start + 45);

    // The same chord in two takes with different sources never folds.
    const std::vector<Shot> two = {play("a", 0, 5, 0), play("b", 0, 5, 150)};
    auto [separate, __] = KeyPressCompiler::resolve(
        "scene", two, rate30, 300,
        {shownTake("a", {keyAction("action-a", "cmd+z", {4.9, 4.91})}),
         shownTake("b", {keyAction("action-b", "cmd+z", {0.0, 0.01})})},
        output, true);
    ASSERT_EQ(separate.size(), 2u);
    EXPECT_EQ(separate[1].id, "action-b");
}

TEST(KeyPressCompiler, PressTimesTypingAndPlacement) {
    const std::vector<Shot> shots = {play("take", 0, 10, 0)};
    const OutputSettings output("30", "auto");
    const auto starts = [&](TakeFraming::Action action) {
        std::vector<std::int64_t> frames;
        for (const auto& press : KeyPressCompiler::pressed({shownTake("take", {std::move(action)})}))
            frames.push_back(std::llround(press.seconds * 100));
        return frames;
    };
    EXPECT_EQ(starts(keyAction("x", "cmd+a cmd+c", {1.0, 1.1, 2.0, 2.1})), (std::vector<std::int64_t>{110, 210}));
    EXPECT_EQ(starts(keyAction("x", "cmd+a cmd+c", {1.0, 1.1, 2.0})), (std::vector<std::int64_t>{100, 115}));
    EXPECT_TRUE(starts(keyAction("x", "h i", {1.0, 1.1})).empty());
    EXPECT_TRUE(starts(keyAction("x", "shift+h", {1.0, 1.1})).empty());
    EXPECT_EQ(KeyPressCompiler::pressed({shownTake("take", {keyAction("x", "hello", {1.0})})})[0].caps, Caps{"Hello"});
    // A recorded count far beyond any real repetition stays bounded.
    EXPECT_EQ(KeyPressCompiler::pressed({shownTake("take", {keyAction("x", "cmd+z", {}, 9007199254740991)})})[0].count,
              KeyPressCompiler::mostRepetitions);

    // Outside every play shot: no caption; at a shot's end: its output end frame, limited.
    auto [outside, _] = KeyPressCompiler::resolve("scene", shots, rate30, 300,
                                                  {shownTake("take", {keyAction("x", "cmd+z", {12.0})})}, output, true);
    EXPECT_TRUE(outside.empty());
    auto [atEnd, __] = KeyPressCompiler::resolve("scene", shots, rate30, 300,
                                                 {shownTake("take", {keyAction("x", "cmd+z", {10.0})})}, output, true);
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(atEnd[0].start, 299);
    EXPECT_EQ(atEnd[0].end, 300);
    // No frames at all: nothing.
    auto [empty, ___] = KeyPressCompiler::resolve("scene", shots, rate30, 0,
                                                  {shownTake("take", {keyAction("x", "cmd+z", {1.0})})}, output, true);
    EXPECT_TRUE(empty.empty());
}

TEST(KeyPressCompiler, SwitchedOffCaptionsAndBrandDefault) {
    const std::vector<Shot> shots = {play("take", 0, 10, 0)};
    const std::vector<FramingCompiler::ShownTake> shown = {
        shownTake("take", {keyAction("one", "cmd+z", {1.0}), keyAction("two", "cmd+s", {3.0})})};
    auto output = OutputSettings::fromJSON(
        JSONParser::parse(R"({"fps":"30","format":"auto","keyPressesOff":[{"scene":"scene","keyPress":"two"}]})"),
        "output");
    auto [shownList, offList] = KeyPressCompiler::resolve("scene", shots, rate30, 300, shown, output, true);
    ASSERT_EQ(shownList.size(), 1u);
    ASSERT_EQ(offList.size(), 1u);
    EXPECT_EQ(offList[0].id, "two");
    auto [none, all] = KeyPressCompiler::resolve("scene", shots, rate30, 300, shown, output, false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(all.size(), 2u);

    EXPECT_TRUE(KeyPressCompiler::brandShows(std::nullopt));
    EXPECT_TRUE(KeyPressCompiler::brandShows(JSONObject{}));
    EXPECT_TRUE(KeyPressCompiler::brandShows(*JSONParser::parse(R"({"keyPresses":{"show":"no"}})").objectValue()));
    EXPECT_FALSE(KeyPressCompiler::brandShows(*JSONParser::parse(R"({"keyPresses":{"show":false}})").objectValue()));
    EXPECT_EQ(FrameRate(1, 5).value * KeyPressCompiler::holdSeconds < 1, true);
}

TEST(EntryMechanics, PressesOfATextEntry) {
    using Item = EntryMechanics::Item;
    const Item type{"type", std::nullopt, true};
    const auto press = [](const char* keys) { return Item{"press", std::string(keys), false}; };
    struct Case {
        std::vector<Item> items;
        std::set<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {{press("cmd+a"), {"wait", std::nullopt, false}, type}, {0}},
        {{press("cmd+a"), {"click", std::nullopt, false}, type}, {}},
        {{press("backspace"), type}, {}},
        {{press("cmd+a"), press("backspace"), type}, {0, 1}},
        {{press("end"), {"paste", std::nullopt, true}}, {0}},
        {{press("end"), {"click", std::nullopt, false}}, {}},
        {{press("cmd+a cmd+c"), type}, {}},
        {{press("Command+A"), press("⌘ArrowDown"), {"move", std::nullopt, false}, type}, {0, 1}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(EntryMechanics::partOfEntry(cases[i].items), cases[i].expected) << "case " << i;

    EXPECT_EQ(EntryMechanics::normalisedChords("Command+A ⌘A ⌘+Shift+V cmd+arrowdown arrowup"),
              (std::vector<std::string>{"cmd+a", "cmd+a", "cmd+shift+v", "cmd+down", "up"}));
    EXPECT_TRUE(EntryMechanics::clearsField("Command+A"));
    EXPECT_TRUE(EntryMechanics::clearsField("⌘a"));
    EXPECT_FALSE(EntryMechanics::clearsField("backspace"));
    EXPECT_FALSE(EntryMechanics::clearsField("cmd+a enter"));
}

TEST(EntryMechanics, NarrationMentionsAndQuestions) {
    EXPECT_EQ(EntryMechanics::mentions("Select all the text and type the title").selectAll, "Select all");
    EXPECT_EQ(EntryMechanics::mentions("Press ⌘ V now").clipboard, "⌘ V");
    EXPECT_TRUE(EntryMechanics::mentions("Selection is allowed").isEmpty());

    const auto question = EntryMechanics::question("Select all the text and type the title", {});
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->starts_with("says \u201cSelect all\u201d, but the take only enters or replaces a value"));
    EXPECT_FALSE(EntryMechanics::question("Select all the text", {"cmd+a"}));
    EXPECT_FALSE(EntryMechanics::question("Paste the address", {"cmd+v"}));
    EXPECT_FALSE(EntryMechanics::question("Paste the address", {"shift+tab cmd+shift+v"}));
    EXPECT_NE(EntryMechanics::question("Paste the address", {})->find("\u201cPaste\u201d"), std::string::npos);
    // Shown keys are taken as written: a shown Command+A is not cmd+a.
    EXPECT_TRUE(EntryMechanics::question("Select all of it", {"Command+A"}));
    const auto both = EntryMechanics::question("Select all, then paste it", {"cmd+a"});
    ASSERT_TRUE(both);
    EXPECT_NE(both->find("\u201cpaste\u201d"), std::string::npos);
}
