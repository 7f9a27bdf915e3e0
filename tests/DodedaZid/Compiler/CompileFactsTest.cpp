#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/KeyPresses.h"
#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedPrivateArea.h"
#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/Compiler/SceneCompiler.h"

using namespace DodedaZid;
using CompilerTests::compact;
using CompilerTests::failure;
using CompilerTests::keysOf;
using CompilerTests::parse;

namespace {

TakeFraming::Action action(std::string eventId, std::string tool, std::optional<double> inputStart,
                           std::optional<double> inputEnd, std::optional<double> settled) {
    TakeFraming::Action action;
    action.eventId = std::move(eventId);
    action.tool = std::move(tool);
    action.inputStart = inputStart;
    action.inputEnd = inputEnd;
    action.settled = settled;
    return action;
}

Shot played(double start, double end, std::int64_t from, std::int64_t frames, std::string source = "a.mov") {
    Shot shot(ShotKind::play, frames, "recorded-action", "s1", std::move(source));
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.outputStartFrame = from;
    shot.outputEndFrame = from + frames;
    return shot;
}

} // namespace

TEST(MediaFacts, VoicesAnalysesAndClickRingsRoundTrip) {
    EXPECT_EQ(compact(VoiceEntry::ready(48000).json()), R"({"status":"ready","clip":{"samples":48000}})");
    const VoiceEntry full = VoiceEntry::ready(96000, "voices/n1.wav", "ab", "k1", std::vector<JSONValue>{JSONValue("w")}, 48000);
    EXPECT_EQ(keysOf(*full.json()["clip"]), (std::vector<std::string>{"path", "samples", "sampleRate", "sha", "key", "words"}));
    EXPECT_EQ(VoiceEntry::fromJSON(full.json(), "$"), full);
    EXPECT_FALSE(VoiceEntry::fromJSON(parse(R"({"status":"missing","clip":"x"})"), "$").clip);
    EXPECT_EQ(failure([] { VoiceEntry::fromJSON(parse("{}"), "$.voices.n1"); }), "$.voices.n1.status: must be string.");

    const PictureAnalysis bare{"missing", {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(compact(bare.json()), R"({"status":"missing","path":null,"sha256":null})");
    EXPECT_EQ(PictureAnalysis::fromJSON(bare.json(), "$"), bare);
    const PictureAnalysis current = PictureAnalysis::current("", {}, {}, {});
    EXPECT_EQ(current.status, "current");
    EXPECT_EQ(current.sha256, std::string(64, '0'));
    EXPECT_EQ(current.spans, std::vector<AnalysisSpan>{});
    const PictureAnalysis read = PictureAnalysis::fromJSON(
        parse(R"({"status":"current","path":"a.json","sha256":"00","message":null,"durationSeconds":4,"spans":[{"start":0,"end":1,"kind":"wait"}],"counts":3})"),
        "$");
    EXPECT_FALSE(read.counts);
    EXPECT_EQ(PictureAnalysis::fromJSON(read.json(), "$"), read);
    EXPECT_EQ(failure([] { PictureAnalysis::fromJSON(parse(R"({"status":"current","spans":null})"), "$.analysis"); }),
              "$.analysis.spans: must be an array.");
    EXPECT_EQ(failure([] { PictureAnalysis::fromJSON(parse(R"({"status":"current","spans":[{"start":0,"end":1}]})"), "$.analysis"); }),
              "$.analysis.spans[0].kind: must be string.");

    EXPECT_EQ(compact(ClickRings::current({}).json()), R"({"status":"current","seconds":[]})");
    const ClickRings rings{"invalid", {1.5, 2}, "Unreadable."};
    EXPECT_EQ(ClickRings::fromJSON(rings.json(), "$"), rings);
    EXPECT_EQ(failure([] { ClickRings::fromJSON(parse(R"({"status":"current","seconds":[1,"2"]})"), "$.rings"); }),
              "$.rings.seconds[1]: must be a finite number.");
}

TEST(MediaFacts, SourceMediaReadsItsOwnKeysOnly) {
    const SourceMedia made("takes/t1/movie.mov", 12.5, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(compact(made.json()), R"({"path":"takes/t1/movie.mov","durationSeconds":12.5})");
    EXPECT_EQ(keysOf(SourceMedia("p", 1, 10, 20, 0.5).json()),
              (std::vector<std::string>{"path", "durationSeconds", "originSeconds", "width", "height"}));
    const SourceMedia odd(*parse(R"({"path":3,"width":"wide","durationSeconds":"long"})").objectValue());
    EXPECT_FALSE(odd.path());
    EXPECT_FALSE(odd.durationSeconds());
    EXPECT_EQ(odd.width(), JSONValue("wide"));
    EXPECT_FALSE(odd.height());
    EXPECT_EQ(SourceMedia(*parse(R"({"a":1,"b":2})").objectValue()), SourceMedia(*parse(R"({"b":2,"a":1})").objectValue()));
}

TEST(MediaFacts, ActionSpansAndInputStarts) {
    TakeFraming facts;
    auto withKeys = action("press-keys", "press", 1, 2, std::nullopt);
    withKeys.keys = "cmd+z";
    facts.actions = {
        action("click-same", "click", 1, std::nullopt, 1),      action("click-input-end", "click", 1, 1.2, std::nullopt),
        action("press-long", "press", 0.5, 0.9, std::nullopt),  action("press-short", "press", 0.5, 0.89, std::nullopt),
        withKeys,                                                action("type", "type", 3, 4, 5),
        action("no-input", "click", std::nullopt, 1, 2),
    };
    EXPECT_EQ(ActionSpan::spans(facts),
              (std::vector<ActionSpan>{{"click-input-end", 1, 1.2}, {"press-long", 0.5, 0.9}}));
    const auto starts = ActionInputStart::starts(facts);
    ASSERT_EQ(starts.size(), 6u);
    EXPECT_EQ(starts.back(), (ActionInputStart{"type", 3}));
}

TEST(SceneCompileInput, StartsWithEveryOtherMemberAtItsDefault) {
    const SceneCompileInput input(Tutorial("tut", "T"), Scene("s1", "S"), Take("s1", "t1", "takes/t1/movie.mov", "now"),
                                  SourceMedia("takes/t1/movie.mov", 3, std::nullopt, std::nullopt, std::nullopt), {},
                                  "current", std::nullopt, std::nullopt);
    EXPECT_TRUE(input.otherTakes.empty() && input.framingFacts.empty() && input.takeScans.empty());
    EXPECT_FALSE(input.plannedAutomaticFraming || input.videoSize || input.brandCanvas);
    EXPECT_TRUE(input.actionSpans.empty() && input.inputStarts.empty() && input.appSound.empty());
    EXPECT_FALSE(input.clipOnCanvas || input.isClip);
    EXPECT_EQ(input.cameraJoin, (FramingCompiler::Join{std::nullopt, false, true}));
}

TEST(TakeFraming, LooksUpActionsPointerAndWindows) {
    TakeFraming facts(100, 100, std::nullopt, std::nullopt, std::nullopt, {}, {{1, 10, 10}, {2, 20, 20}, {3, 30, 30}});
    auto first = action("a1", "click", 2, std::nullopt, 1.5);
    first.settleEventId = "e2";
    first.segmentEnd = 3;
    facts.actions = {first, action("e2", "click", 1, 1, 1)};
    EXPECT_EQ(facts.action("e2"), &facts.actions[0]);
    EXPECT_EQ(facts.action("none"), nullptr);
    EXPECT_EQ(first.span(), std::make_pair(2.0, 2.0));

    EXPECT_EQ(facts.cursorAt(0.5)->seconds, 1);
    EXPECT_EQ(facts.cursorAt(2)->seconds, 2);
    EXPECT_EQ(facts.cursorAt(2.9)->seconds, 2);
    EXPECT_EQ(facts.cursorAt(10)->seconds, 3);
    const auto seconds = [](const std::vector<TakeFraming::Point>& path) {
        std::vector<double> times;
        for (const auto& point : path)
            times.push_back(point.seconds);
        return times;
    };
    EXPECT_EQ(seconds(facts.cursorPath(1.5, 2.5)), (std::vector<double>{1, 2}));
    EXPECT_TRUE(facts.cursorPath(0, 0.5).empty());
    EXPECT_EQ(seconds(facts.cursorPath(4, 5)), (std::vector<double>{3}));

    EXPECT_FALSE(facts.windowAt(1));
    const TakeFraming::WindowState::Window editor{"Editor", FrameRect{0, 0, 20, 20}};
    const TakeFraming::WindowState::Window over{"Other", FrameRect{15, 15, 30, 30}};
    facts.windows = {{0.5, std::nullopt, {editor, over}}, {2.5, "Editor", {editor}}};
    EXPECT_EQ(facts.windowAt(2), editor);  // the pointer (20, 20) lies on its right edge, listed first
    EXPECT_EQ(facts.windowAt(0.1), editor);
    EXPECT_EQ(facts.windowAt(3), editor);  // no window under (30, 30): the front application's
    facts.windows = {{0.5, std::nullopt, {editor}}};
    EXPECT_FALSE(facts.windowAt(3));

    const TakeFraming::Notice notice{"Saved", FrameRect{}, 1, 2, false, false};
    EXPECT_TRUE(notice.shows(0.9999995));
    EXPECT_TRUE(notice.shows(1.9999985));
    EXPECT_FALSE(notice.shows(1.999999));
    EXPECT_FALSE(notice.shows(std::nan("")));

    const auto moment = [](const char* kind, double seconds) {
        return JSONValue::object({{"kind", kind}, {"timeNanoseconds", JSONValue::integer(static_cast<std::int64_t>(seconds * 1e9))}});
    };
    EXPECT_EQ(TakeFraming::menuShown({moment("cursor.menu", 1), moment("accessibility.menu-press", 0.5),
                                      moment("accessibility.menu-press", 1.4)},
                                     std::nullopt),
              (TakeFraming::MenuRange{1, 1.4 + 0.35}));
    EXPECT_EQ(TakeFraming::menuShown({moment("cursor.menu", 1)}, 0.8), (TakeFraming::MenuRange{1, 4.25}));
    EXPECT_FALSE(TakeFraming::menuShown({moment("accessibility.menu-press", 1)}, 2));
}

TEST(Pacing, NormalizedSpansGiveReadingThenWaitPrecedence) {
    const auto spans = Pacing::normalizeSpans({{0, 10}, {9, 12}, {20, 20.0000000001}},  // static
                                              {{2, 4}, {std::nan(""), 5}},              // wait
                                              {{3, 5}},                                 // reading
                                              0);
    EXPECT_EQ(spans, (std::vector<AnalysisSpan>{{0, 2, "static"}, {2, 3, "wait"}, {3, 5, "reading"}, {5, 12, "static"}}));
    EXPECT_EQ(Pacing::normalizeSpans({{0, 1}}, {}, {{0, 1}}, 0), (std::vector<AnalysisSpan>{{0, 1, "reading"}}));
    EXPECT_EQ(Pacing::normalizeSpans({{0, 1}, {1.5, 4}}, {}, {}, 2), (std::vector<AnalysisSpan>{{1.5, 4, "static"}}));
}

TEST(SceneCompiler, SourceFramesAndPicturesOverShots) {
    Shot hold(ShotKind::hold, 30, "result-hold", "s1", "a.mov");
    hold.atSeconds = 4;
    hold.outputStartFrame = 60;
    hold.outputEndFrame = 90;
    const std::vector<Shot> shots = {played(2, 4, 0, 60), hold, played(10, 12, 90, 60, "b.mov")};
    EXPECT_DOUBLE_EQ(*SceneCompiler::sourceFrame(shots, 3, std::nullopt), 30);
    EXPECT_DOUBLE_EQ(*SceneCompiler::sourceFrame(shots, 4, std::nullopt), 60);
    EXPECT_DOUBLE_EQ(*SceneCompiler::sourceFrame(shots, 11, std::string("b.mov")), 120);
    EXPECT_FALSE(SceneCompiler::sourceFrame(shots, 11, std::string("a.mov")));
    EXPECT_FALSE(SceneCompiler::sourceFrame(shots, 7, std::nullopt));

    const FrameRate thirty = FrameRate::parse("30");
    EXPECT_DOUBLE_EQ(SceneCompiler::pictureAt(shots, 30, thirty), 3);
    EXPECT_EQ(SceneCompiler::pictureAt(shots, 70, thirty), 4);
    EXPECT_DOUBLE_EQ(SceneCompiler::pictureAt(shots, 500, thirty), 12 - 0.0000001);
    EXPECT_EQ(failure([&] { SceneCompiler::pictureAt({}, 0, thirty); }), "No source picture.");
}

TEST(SceneCompiler, SpokenWordsMatchNormalisedWords) {
    struct Norm {
        std::string text;
        std::string normal;
    };
    for (const auto& c : std::vector<Norm>{{"Save,", "save"}, {"Don't", "dont"}, {"e.g.", "e.g"}, {"Node.js", "node.js"},
                                           {"HELLO!!", "hello"}, {"2.0.", "2.0"}, {"-", ""}, {"Caf\u00e9", "caf\u00e9"},
                                           {"Cafe\u0301", "cafe"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SceneCompiler::norm(c.text), c.normal);
    }
    const JSONValue words = parse(
        R"([{"text":"Open","start":0.1},{"text":"open","start":0.5},{"text":"opened","start":0.9},{"text":"node.js","start":1.2},3])");
    const auto startOf = [&](std::string_view word, std::int64_t occurrence) -> std::optional<double> {
        const auto found = SceneCompiler::spokenWord(&words, word, occurrence);
        return found ? (*found)["start"]->numberValue() : std::nullopt;
    };
    EXPECT_EQ(startOf("open", 1), 0.5);
    EXPECT_EQ(startOf("open", 2), 0.9);
    EXPECT_EQ(startOf("Node", 0), 1.2);
    EXPECT_EQ(startOf("open", 3), std::nullopt);
    EXPECT_EQ(startOf("open", -1), std::nullopt);
    EXPECT_EQ(startOf("!!", 0), std::nullopt);
    EXPECT_EQ(SceneCompiler::spokenWord(nullptr, "open", 0), std::nullopt);
}

TEST(ResolvedPrivateArea, ResolvesShownTakesAndWritesOneFlatObject) {
    Scene scene("s1", "S");
    const auto area = [](std::string take, double x) {
        PrivateArea a;
        a.take = std::move(take);
        a.rect = FrameRect{x, 0, 10, 10};
        return a;
    };
    EXPECT_TRUE(ResolvedPrivateArea::resolve(scene, {{"A", "a.mov"}}).empty());
    scene.privateAreas = std::vector<PrivateArea>{area("A", 1), area("B", 2), area("A", 1)};
    EXPECT_TRUE(ResolvedPrivateArea::resolve(scene, {}).empty());
    const auto resolved = ResolvedPrivateArea::resolve(scene, {{"A", "a.mov"}});
    EXPECT_EQ(resolved, (std::vector<ResolvedPrivateArea>{{"s1", "a.mov", area("A", 1)}, {"s1", "a.mov", area("A", 1)}}));

    EXPECT_EQ(compact(resolved.front().json()), R"({"sceneId":"s1","sourceId":"a.mov","take":"A","rect":[1,0,10,10]})");
    ResolvedPrivateArea always = resolved.front();
    always.area.always = true;
    EXPECT_EQ(keysOf(always.json()), (std::vector<std::string>{"sceneId", "sourceId", "take", "rect", "always"}));
    EXPECT_EQ(ResolvedPrivateArea::fromJSON(parse(compact(always.json())), "$"), always);
    EXPECT_EQ(failure([] { ResolvedPrivateArea::fromJSON(parse(R"({"sceneId":"s1"})"), "$.private[0]"); }),
              "$.private[0].sourceId: must be string.");
    EXPECT_EQ(failure([] { ResolvedPrivateArea::fromJSON(parse(R"({"sceneId":"s1","sourceId":"m"})"), "$.private[0]"); }),
              "$.private[0].take: must be string.");
    EXPECT_EQ(failure([] { ResolvedPrivateArea::fromJSON(parse("[]"), "$.private[0]"); }), "$.private[0]: must be an object.");
}

TEST(ResolvedKeyPress, WritesCountOnlyWhenFolded) {
    const ResolvedKeyPress once{"action-1", "s1", {"\u2318", "Z"}, std::nullopt, 3, 48};
    EXPECT_EQ(compact(once.json()), R"({"id":"action-1","sceneId":"s1","caps":["⌘","Z"],"start":3,"end":48})");
    const ResolvedKeyPress folded{"action-1.2", "s1", {"Tab"}, 3, 3, 48};
    EXPECT_EQ(ResolvedKeyPress::fromJSON(folded.json(), "$"), folded);
    EXPECT_EQ(failure([] { ResolvedKeyPress::fromJSON(parse(R"({"id":"a","sceneId":"s","caps":["x",1]})"), "$.keyPresses[0]"); }),
              "$.keyPresses[0].caps[1]: must be string.");
}
