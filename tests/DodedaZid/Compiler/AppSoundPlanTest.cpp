#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/AppSoundPlan.h"
#include "DodedaZid/Compiler/Plan.h"

using namespace DodedaZid;
using CompilerTests::compact;
using CompilerTests::failure;
using CompilerTests::parse;

namespace {

using Segment = AppSoundPlan::Segment;
const std::map<std::string, std::string> paths = {{"a.mov", "takes/a/app-audio.wav"}, {"b.mov", "takes/b/app-audio.wav"}};

Shot played(double start, double end, std::optional<std::int64_t> from, std::optional<std::int64_t> to,
            std::string sceneId = "s1", std::string sourceId = "a.mov") {
    Shot shot(ShotKind::play, to.value_or(0) - from.value_or(0), "recorded-action", std::move(sceneId), std::move(sourceId));
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.outputStartFrame = from;
    shot.outputEndFrame = to;
    return shot;
}

} // namespace

TEST(AppSoundPlan, PlacesPlayedShotsAndJoinsThoseThatRunOn) {
    const FrameRate thirty = FrameRate::parse("30");
    const std::string a = "takes/a/app-audio.wav";
    struct Case {
        std::string name;
        std::vector<Shot> shots;
        std::vector<Segment> segments;
    };
    Shot sped = played(10, 12, 0, 60);
    sped.speed = 1.5;
    Shot held = played(10, 12, 0, 60);
    held.type = ShotKind::hold;
    Shot graphic = played(10, 12, 0, 60);
    graphic.type = ShotKind::graphic;
    Shot removed = played(10, 12, 0, 60);
    removed.removed = true;
    Shot kept = played(10, 12, 0, 60);
    kept.removed = false;
    const std::vector<Case> cases = {
        {"continuing shots join", {played(10, 12, 0, 60), played(12, 14, 60, 120)}, {{a, "s1", 0, 480000, 192000}}},
        {"a cut in the recording", {played(10, 12, 0, 60), played(20, 22, 60, 120)},
         {{a, "s1", 0, 480000, 96000}, {a, "s1", 96000, 960000, 96000}}},
        {"a millisecond of drift joins", {played(10, 12, 0, 60), played(12.001, 14, 60, 120)},
         {{a, "s1", 0, 480000, 96000 + 95952}}},
        {"more drift does not", {played(10, 12, 0, 60), played(12.0011, 14, 60, 120)},
         {{a, "s1", 0, 480000, 96000}, {a, "s1", 96000, 576053, 95947}}},
        {"a frame's gap joins", {played(10, 12, 0, 60), played(12 + 1.0 / 30, 14 + 1.0 / 30, 61, 121)}, {{a, "s1", 0, 480000, 193600}}},
        {"two frames' gap does not", {played(10, 12, 0, 60), played(12 + 2.0 / 30, 14, 62, 122)},
         {{a, "s1", 0, 480000, 96000}, {a, "s1", 99200, 579200, 92800}}},
        {"another scene never joins", {played(10, 12, 0, 60), played(12, 14, 60, 120, "s2")},
         {{a, "s1", 0, 480000, 96000}, {a, "s2", 96000, 576000, 96000}}},
        {"output shorter than source", {played(10, 11, 0, 2)}, {{a, "s1", 0, 480000, 3200}}},
        {"source shorter than output", {played(10, 10.5, 0, 30)}, {{a, "s1", 0, 480000, 24000}}},
        {"no sound of sped, held, graphic, removed, endless or unknown shots",
         {sped, held, graphic, removed, played(1, 2, 0, std::nullopt), played(1, 2, 0, 30, "s1", "c.mov")}, {}},
        {"removed false takes part", {kept}, {{a, "s1", 0, 480000, 96000}}},
        {"before the recording", {played(-0.001, 1, 0, 30)}, {}},
        {"rounds into the recording", {played(-0.00001, 1, 0, 30)}, {{a, "s1", 0, 0, 48000}}},
        {"no shots", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppSoundPlan::place(c.shots, thirty, paths), c.segments);
    }
    const auto ntsc = AppSoundPlan::place({played(0, 10, 1, 3)}, FrameRate::parse("30000/1001"), paths);
    EXPECT_EQ(ntsc, (std::vector<Segment>{{a, "s1", 1602, 0, 3203}}));
}

TEST(AppSoundPlan, AudibleSpansMeetTheirSegments) {
    const std::vector<Segment> segments = {{"takes/a/app-audio.wav", "s1", 96000, 480000, 192000}};
    const auto spans = [&](std::vector<AnalysisSpan> audible) {
        return AppSoundPlan::audibleSpans(segments, {{"a.mov", {"takes/a/app-audio.wav", std::move(audible)}},
                                                     {"b.mov", {"takes/b/app-audio.wav", {{0, 100, "sound"}}}}});
    };
    EXPECT_EQ(spans({{9, 11, "sound"}, {13.5, 20, "sound"}}),
              (std::vector<AppSoundPlan::Span>{{96000, 144000}, {264000, 288000}}));
    EXPECT_TRUE(spans({{20, 30, "sound"}}).empty());
    EXPECT_TRUE(spans({{1e300, 2e300, "sound"}}).empty());
    EXPECT_TRUE(AppSoundPlan::audibleSpans(segments, {}).empty());
}

TEST(AppSoundPlan, ReadsStrictlyExceptTheAudibleList) {
    const AppSoundPlan empty = AppSoundPlan::fromJSON(parse(R"({"gainDb":0,"duckDb":-12,"segments":[]})"), "appSound");
    EXPECT_TRUE(empty.segments.empty());
    EXPECT_TRUE(empty.audible.empty());
    EXPECT_EQ(compact(empty.json()), R"({"gainDb":0,"duckDb":-12,"segments":[],"audible":[]})");

    const AppSoundPlan lenient = AppSoundPlan::fromJSON(
        parse(R"({"gainDb":0,"duckDb":-12,"segments":[],"audible":[[1,2],[3],"x",[4.9,7.2],[5,"6"],[1e300,2],[-2.5,3],null,{}]})"),
        "appSound");
    EXPECT_EQ(lenient.audible, (std::vector<AppSoundPlan::Span>{{1, 2}, {4, 7}, {-2, 3}}));
    EXPECT_TRUE(AppSoundPlan::fromJSON(parse(R"({"gainDb":0,"duckDb":0,"segments":[],"audible":{}})"), "appSound")
                    .audible.empty());

    const std::vector<CompilerTests::Refusal> cases = {
        {"[]", "appSound: must be an object."},
        {R"({"duckDb":0,"segments":[]})", "appSound.gainDb: must be a finite number."},
        {R"({"gainDb":0,"segments":[]})", "appSound.duckDb: must be a finite number."},
        {R"({"gainDb":0,"duckDb":0})", "appSound.segments: must be an array."},
        {R"({"gainDb":0,"duckDb":0,"segments":null})", "appSound.segments: must be an array."},
        {R"({"gainDb":0,"duckDb":0,"segments":[{"path":"p","sceneId":"s","outputStartSample":0,"sourceStartSample":0,"samples":1.5}]})",
         "appSound.segments[0].samples: must be an integer."},
        {R"({"gainDb":0,"duckDb":0,"segments":[{"sceneId":"s"}]})", "appSound.segments[0].path: must be string."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { AppSoundPlan::fromJSON(parse(c.text), "appSound"); }), c.message);
    }

    const AppSoundPlan plan{1.5, -9, {{"takes/a/app-audio.wav", "s1", 0, 480000, 192000}}, {{0, 48000}, {96000, 96001}}};
    EXPECT_EQ(compact(plan.json()),
              R"({"gainDb":1.5,"duckDb":-9,"segments":[{"path":"takes/a/app-audio.wav","sceneId":"s1","outputStartSample":0,"sourceStartSample":480000,"samples":192000}],"audible":[[0,48000],[96000,96001]]})");
    EXPECT_EQ(AppSoundPlan::fromJSON(parse(compact(plan.json())), "appSound"), plan);
}
