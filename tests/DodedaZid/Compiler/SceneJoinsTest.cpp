#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/Compiler/AppSoundFacts.h"
#include "DodedaZid/Compiler/CompilationGraphics.h"
#include "DodedaZid/Compiler/CursorJumps.h"
#include "DodedaZid/Compiler/SceneJoins.h"
#include "DodedaZid/Compiler/TransitionTargets.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>

using namespace DodedaZid;
using CompilerTests::compact;
using FramingCompiler::ShownTake;
using WendlorinTests::TemporaryFolder;

namespace {

const FrameRate thirty(30, 1);

ShownTake takeOf(const std::string& id, const std::string& source, std::optional<std::string> window = {},
                 bool page = false, std::vector<TakeFraming::Point> cursor = {}) {
    ShownTake shown;
    shown.take.id = id;
    shown.sourceId = source;
    shown.width = 1000;
    shown.height = 500;
    TakeFraming facts(1000, 500, 1.0, std::nullopt, std::nullopt, {}, std::move(cursor));
    facts.window = std::move(window);
    facts.page = page;
    shown.facts = facts;
    return shown;
}

ScenePlan planOf(const std::string& id, std::vector<Shot> shots) {
    ScenePlan plan(id, "Scene " + id, true, "current", JSONObject{}, thirty);
    std::int64_t total = 0;
    for (auto& shot : shots) {
        shot.outputStartFrame = total;
        total += shot.outputFrames;
        shot.outputEndFrame = total;
    }
    plan.shots = std::move(shots);
    plan.totalFrames = total;
    plan.durationSeconds = static_cast<double>(total) / 30;
    return plan;
}

Shot playOf(const std::string& source, double start, double end, std::int64_t frames) {
    Shot shot(ShotKind::play, frames, "recorded-action", "s", source);
    shot.startSeconds = start;
    shot.endSeconds = end;
    return shot;
}

std::string wav(const std::vector<std::int16_t>& samples, std::size_t header = 44) {
    std::string bytes(header, '\0');
    for (std::int16_t sample : samples) {
        bytes.push_back(static_cast<char>(sample & 0xff));
        bytes.push_back(static_cast<char>((sample >> 8) & 0xff));
    }
    return bytes;
}

std::vector<std::int16_t> level(double value, std::size_t count) {
    return std::vector<std::int16_t>(count, static_cast<std::int16_t>(std::lround(value * 32768)));
}

} // namespace

TEST(SceneJoins, PicturesAcrossJoinsAreClassified) {
    using Picture = SceneJoin::Picture;
    const ShownTake editor1 = takeOf("t1", "a.mov", "editor/1");
    struct Case {
        std::optional<ShownTake> from;
        std::optional<ShownTake> into;
        bool carriesOn;
        Picture picture;
    };
    const std::vector<Case> cases{
        {std::nullopt, editor1, false, Picture::graphic},
        {editor1, takeOf("t2", "a.mov", "viewer/9"), false, Picture::continues},
        {editor1, takeOf("t2", "b.mov", "editor/2"), false, Picture::sameApp},
        {editor1, takeOf("t2", "b.mov", "viewer/1"), false, Picture::newPlace},
        {takeOf("t1", "a.mov", "-/1"), takeOf("t2", "b.mov", "-/2"), false, Picture::newPlace},
        {takeOf("t1", "a.mov", "cdp:1"), takeOf("t2", "b.mov", "cdp:2"), false, Picture::sameApp},
        {takeOf("t1", "a.mov", "web/1", true), takeOf("t2", "b.mov", "web/1", true), false, Picture::sameApp},
        {takeOf("t1", "a.mov", "web/1", true), takeOf("t2", "b.mov", "web/1", true), true, Picture::continues},
        {takeOf("t1", "a.mov", "app/1"), takeOf("t2", "b.mov", "app/1"), false, Picture::continues},
        {takeOf("t1", "a.mov"), takeOf("t2", "b.mov", "app/1"), false, Picture::unknown},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(SceneJoins::picture(c.from ? &*c.from : nullptr, c.into ? &*c.into : nullptr, c.carriesOn), c.picture)
            << i;
    }
}

TEST(SceneJoins, JoinsAreWordedAndAdvised) {
    SceneJoin join{"a", "b", SceneJoin::Picture::continues, "cut", SceneJoin::Source::automaticCut, "fade", std::nullopt};
    EXPECT_EQ(join.description(), "the picture goes on (the same window); cut (the whole video's fade is left out where "
                                  "the picture goes on)");
    EXPECT_EQ(compact(join.json()),
              R"({"before":"a","after":"b","picture":"continues","transition":"cut","source":"automatic-cut","leftOut":"fade"})");
    join.leftOut.reset();
    EXPECT_EQ(join.json().objectValue()->keys().size(), 5u);
    EXPECT_EQ(parseSceneJoinPicture("same-app"), SceneJoin::Picture::sameApp);
    EXPECT_FALSE(parseSceneJoinSource("Scene"));

    EXPECT_FALSE(SceneJoins::note(SceneJoin::Picture::continues, "cut", SceneJoin::Source::scene));
    EXPECT_EQ(*SceneJoins::note(SceneJoin::Picture::continues, "fade", SceneJoin::Source::video),
              "The picture goes on across this join, but a fade plays over it: over the same screen it reads as a "
              "flicker or a needless pause. A cut is seamless here.");
    EXPECT_TRUE(SceneJoins::note(SceneJoin::Picture::newPlace, "circle", SceneJoin::Source::scene)
                    ->starts_with("A circle draws attention to itself"));
    EXPECT_FALSE(SceneJoins::note(SceneJoin::Picture::newPlace, "fade", SceneJoin::Source::scene));
    const auto joinOf = [](std::string transition) {
        return SceneJoin{"a", "b", SceneJoin::Picture::newPlace, std::move(transition), SceneJoin::Source::scene, {}, {}};
    };
    EXPECT_FALSE(SceneJoins::mixNote({joinOf("fade"), joinOf("cut"), joinOf("fade"), joinOf("wipe")}));
    EXPECT_EQ(*SceneJoins::mixNote({joinOf("fade"), joinOf("wipe"), joinOf("circle")}),
              "The video plays 3 kinds of transition (circle, fade, wipe): keep to one or two, so a transition means "
              "one thing.");
    EXPECT_TRUE(SceneJoins::cameraNote("push", true, false).find("the camera moves just before it:") != std::string::npos);
}

TEST(SceneJoins, TransitionsOpenFromTheLastPicture) {
    ScenePlan plan = planOf("a", {playOf("a.mov", 0, 2, 60)});
    const std::vector<ShownTake> shown{takeOf("t1", "a.mov", "app/1", false, {{1.9, 500, 250}})};
    const ResolvedFraming::VideoSize video{1920, 1080};
    const auto last = TransitionTargets::lastPicture(plan, shown, video);
    ASSERT_TRUE(last);
    EXPECT_NEAR(last->seconds, 59.0 / 30, 1e-12);
    EXPECT_EQ(last->view, (FrameRect{0, -31.25, 1000, 562.5}));

    ResolvedTransition fade("fade", 15, std::nullopt, std::nullopt);
    TransitionTargets::place(fade, TransitionTarget::ofPoint(500, 250), plan, shown, video);
    EXPECT_FALSE(fade.origin);
    ResolvedTransition circle("circle", 15, std::nullopt, std::nullopt);
    TransitionTargets::place(circle, std::nullopt, plan, shown, video);
    ASSERT_TRUE(circle.origin);
    EXPECT_NEAR((*circle.origin)[0], 0.5, 1e-12);
    EXPECT_NEAR((*circle.origin)[1], 281.25 / 562.5, 1e-12);
    ResolvedTransition window("window", 15, std::nullopt, std::nullopt);
    TransitionTargets::place(window, TransitionTarget::ofRect(FrameRect{0, 250, 10, 10}), plan, shown, video);
    ASSERT_TRUE(window.area);
    EXPECT_EQ((*window.area)[0], 0);
    EXPECT_EQ((*window.area)[2], 0.03);
    ResolvedTransition outside("zoom", 15, std::nullopt, std::nullopt);
    TransitionTargets::place(outside, TransitionTarget::ofRect(FrameRect{-12, 250, 10, 10}), plan, shown, video);
    EXPECT_FALSE(outside.area);
}

TEST(CursorJumps, JumpsAreFoundAndExplained) {
    // The pointer leaps 300 points at 1 s of take t1; a cut at 1.5 s meets a pointer 400 points away.
    std::vector<TakeFraming::Point> track{{0, 100, 100}, {1.0, 400, 100}, {2.0, 400, 100}, {2.5, 400, 500}};
    const std::vector<ShownTake> shown{takeOf("t1", "a.mov", "app/1", false, track)};
    ScenePlan plan = planOf("a", {playOf("a.mov", 0, 1.5, 45), playOf("a.mov", 2.5, 3, 15)});
    const auto found = CursorJumps::findings(plan, shown);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].message, "At 1.00 s into the scene the pointer jumps 300 points in one frame, in the recording "
                                "itself: take t1 has no path between 0.97 s and 1.00 s. Look at the preview; if the jump "
                                "shows, record that part again with the pointer moving there.");
    EXPECT_EQ(*found[0].subject, "t1@1.0");
    EXPECT_EQ(found[1].message, "At 1.50 s into the scene the pointer jumps 400 points in one frame, where the picture "
                                "goes from 1.47 s to 2.50 s of take t1. Move that cut or pause to where the pointer is "
                                "in the same place on both sides, or keep the passage between.");
    // A 150-point move is not a jump.
    ScenePlan small = planOf("b", {playOf("b.mov", 0, 1, 30)});
    const std::vector<ShownTake> near{takeOf("t2", "b.mov", "app/1", false, {{0, 100, 100}, {0.5, 250, 100}})};
    EXPECT_TRUE(CursorJumps::findings(small, near).empty());

    // At a join with a cut the jump is reported; a circle transition hides it.
    ScenePlan next = planOf("c", {playOf("a.mov", 2.5, 3, 15)});
    const auto join = CursorJumps::joinFinding(planOf("a", {playOf("a.mov", 0, 1.5, 45)}), shown, next, shown, false);
    ASSERT_TRUE(join);
    EXPECT_EQ(*join->subject, "join@a");
    EXPECT_EQ(*join->value, 400);
    next.transition = ResolvedTransition("circle", 10, std::nullopt, std::nullopt);
    EXPECT_FALSE(CursorJumps::joinFinding(plan, shown, next, shown, false));
    CursorJumps::add(found, plan);
    EXPECT_EQ(plan.warnings.size(), 2u);
}

TEST(AppSoundFacts, AudibleStretchesAreMeasuredWindowByWindow) {
    EXPECT_TRUE(AppSoundFacts::measure(wav({}, 45)).empty());
    EXPECT_EQ(AppSoundFacts::measure(wav(level(0.5, 1))).size(), 1u);
    const auto loud = AppSoundFacts::measure(wav(level(0.01, 48000)));
    ASSERT_EQ(loud.size(), 1u);
    EXPECT_EQ(loud[0].start, 0);
    EXPECT_EQ(loud[0].end, 1);
    EXPECT_EQ(loud[0].kind, "sound");
    EXPECT_TRUE(AppSoundFacts::measure(wav(level(0.005, 48000))).empty());
    // 0.1 s loud, then quiet until 0.34 s (bridged) or 0.36 s (two spans).
    for (const auto& [quiet, spans] : {std::pair<std::size_t, std::size_t>{11520, 1}, {12480, 2}}) {
        auto samples = level(0.1, 4800);
        const auto silence = level(0, quiet);
        samples.insert(samples.end(), silence.begin(), silence.end());
        const auto tail = level(0.1, 960);
        samples.insert(samples.end(), tail.begin(), tail.end());
        EXPECT_EQ(AppSoundFacts::measure(wav(samples)).size(), spans) << quiet;
    }
    // A loud final window of 100 samples ends the span at the last sample.
    auto samples = level(0, 960);
    const auto tail = level(0.1, 100);
    samples.insert(samples.end(), tail.begin(), tail.end());
    EXPECT_EQ(AppSoundFacts::measure(wav(samples))[0].end, 1060.0 / 48000);
}

TEST(AppSoundFacts, TakeFoldersGiveTheRecordersSpansOrAMeasure) {
    TemporaryFolder project;
    const std::filesystem::path take = project.path() / "takes" / "t1";
    std::filesystem::create_directories(take);
    const ProjectFiles files(project.path().string());
    EXPECT_FALSE(AppSoundFacts::audible(files, "takes/t1"));
    CompilerTests::writeFile(take / "app-audio.json", R"({"audible": [[1, 2], [3, 3], ["a", 4], [5, 6, 7]]})");
    EXPECT_FALSE(AppSoundFacts::audible(files, "takes/t1"));
    CompilerTests::writeFile(take / "app-audio.wav", wav(level(0.01, 48000)));
    EXPECT_EQ(*AppSoundFacts::audible(files, "takes/t1"), (std::vector<AnalysisSpan>{{1, 2, "sound"}}));
    CompilerTests::writeFile(take / "app-audio.json", R"({"audible": []})");
    EXPECT_TRUE(AppSoundFacts::audible(files, "takes/t1")->empty());
    CompilerTests::writeFile(take / "app-audio.json", R"({"measured": true})");
    EXPECT_EQ(*AppSoundFacts::audible(files, "takes/t1"), (std::vector<AnalysisSpan>{{0, 1, "sound"}}));
    // A FIFO in place of the sound is not read (and never blocks): sound, never audible.
    std::filesystem::remove(take / "app-audio.wav");
    ASSERT_EQ(mkfifo((take / "app-audio.wav").c_str(), 0600), 0);
    const auto fifo = AppSoundFacts::audible(files, "takes/t1");
    EXPECT_TRUE(!fifo || fifo->empty());
    EXPECT_FALSE(AppSoundFacts::audible(files, "../outside"));
}

TEST(CompilationGraphics, PromotionalVideosPointWithAHand) {
    EXPECT_FALSE(CompilationGraphics::canvasFor(std::nullopt, std::nullopt));
    EXPECT_FALSE(CompilationGraphics::canvasFor(std::nullopt, std::string("tutorial")));
    EXPECT_EQ(compact(JSONValue(*CompilationGraphics::canvasFor(std::nullopt, std::string("promo")))),
              R"({"cursor":{"style":"hand","size":2}})");
    const JSONObject sized{{"padding", JSONValue(0.05)}, {"cursor", JSONValue(JSONObject{{"size", JSONValue(1.5)}})}};
    EXPECT_EQ(compact(JSONValue(*CompilationGraphics::canvasFor(sized, std::string("promo")))),
              R"({"padding":0.05,"cursor":{"size":1.5,"style":"hand"}})");
    const JSONObject text{{"cursor", JSONValue("big")}};
    EXPECT_EQ(compact(JSONValue(*CompilationGraphics::canvasFor(text, std::string("promo")))),
              R"({"cursor":{"style":"hand","size":2}})");
    CompilationGraphics graphics;
    graphics.canvas = sized;
    EXPECT_EQ(graphics.forKind(std::string("promo")).canvas->keys(), (std::vector<std::string>{"padding", "cursor"}));
}
