#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"
#include "tests/DodedaZid/Compiler/ScheduleFixtures.h"

#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Compiler/ResolvedOverlay.h"

using namespace DodedaZid;
using CompilerTests::compact;
using CompilerTests::failure;
using CompilerTests::keysOf;
using CompilerTests::parse;

namespace {

ResolvedFraming bare() {
    return ResolvedFraming("s1", {}, {}, {1920, 1080}, {}, {}, 60);
}

} // namespace

TEST(ResolvedFraming, WritesWhatIsSetInItsOrder) {
    const ResolvedFraming framing = ScheduleFixtures::framing();
    const JSONValue written = framing.json();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"sceneId", "startFrame", "frames", "source", "automatic", "style", "canvas",
                                        "cursor", "video", "keys", "sources", "annotations", "annotationStyle",
                                        "annotationsOff"}));
    EXPECT_EQ(compact(*written["keys"]),
              R"([{"frame":0,"sourceId":"takes/t1/movie.mov","view":[0,0,2880,1800],"move":"cut","frames":0},)"
              R"({"frame":30,"sourceId":"takes/t1/movie.mov","view":[100.25,50.5,960,540],"move":"glide","frames":12,"follow":"caret","shot":1}])");
    EXPECT_EQ(compact(*written["sources"]),
              R"([{"sourceId":"takes/t1/movie.mov","width":2880,"height":1800,"pixelsPerPoint":2,"cornerRadius":20.5,)"
              R"("cursorTrack":"takes/t1/cursor.json","pageZoom":1.25,"bottomCornerRadius":0,"ownCorners":["top"],)"
              R"("caret":[{"start":1.5,"end":2.25,"points":[[1.5,300.5,200,18],[2.25,340,200,18]]}],)"
              R"("typing":[[1.5,2.25]],"pointing":[[0.125,1]]}])");
    EXPECT_EQ(compact(*written["annotations"]),
              R"([{"id":"a1","type":"callout","sourceId":"takes/t1/movie.mov","target":[10,20,30,40],"start":12,)"
              R"("land":18,"until":60,"end":66,"text":"Click here","from":[5,6],"label":[],"side":"left",)"
              R"("color":"#ff0000","fontSize":14.5,"movieSeconds":2.125,"controls":[[1,2,3,4]],"dim":true}])");

    // Reading what was written gives the same framing and the same bytes.
    const ResolvedFraming read = ResolvedFraming::fromJSON(written, "$.framing");
    EXPECT_EQ(read, framing);
    EXPECT_EQ(compact(read.json()), compact(written));
}

TEST(ResolvedFraming, LeavesOutWhatIsEmptyAndRoundsStoredPlaces) {
    ResolvedFraming framing = bare();
    framing.annotationStyle = JSONObject{{"theme", "bold"}};
    framing.warnings = {"Moved."};
    ResolvedFraming::Source source;
    source.sourceId = "m";
    source.width = 100;
    source.height = 50;
    source.cornerRadius = 10.125;
    source.typing = {{0.0625, 1}, {-0.0625, 0}};
    source.caret = {{0, 1, {{0.0005, 1.25, 2.35, 3}}}};
    framing.sources = {source};
    framing.keys = {{0, "m", FrameRect{0, 0, 10, 5}, FramingMove::glide, 4, true, std::nullopt, FramingFollow::cursor},
                    {5, "m", FrameRect{0, 0, 10, 5}, FramingMove::fade, 4, false, std::nullopt, FramingFollow::work}};
    EXPECT_EQ(compact(framing.json()),
              R"({"sceneId":"s1","startFrame":0,"frames":60,"canvas":{},"cursor":{},"video":{"width":1920,"height":1080},)"
              R"("keys":[{"frame":0,"sourceId":"m","view":[0,0,10,5],"move":"glide","frames":4,"follow":true},)"
              R"({"frame":5,"sourceId":"m","view":[0,0,10,5],"move":"fade","frames":4}],)"
              R"("sources":[{"sourceId":"m","width":100,"height":50,"pixelsPerPoint":1,"cornerRadius":10.13,"cursorTrack":null,)"
              R"("caret":[{"start":0,"end":1,"points":[[0.001,1.3,2.4,3]]}],"typing":[[0.063,1],[-0.063,0]]}]})");
    const ResolvedFraming read = ResolvedFraming::fromJSON(framing.json(), "$");
    EXPECT_FALSE(read.annotationStyle);
    EXPECT_EQ(read.sources.front().pageZoom, 1);
    EXPECT_EQ(read.keys.front().following, FramingFollow::cursor);
    EXPECT_TRUE(read.warnings.empty());
    // Warnings and findings are not compared.
    ResolvedFraming noted = bare();
    noted.warnings = {"A warning."};
    noted.findings = {FramingCompiler::Finding{FramingCompiler::Finding::Kind::shortShot, "Short.", {}, 0, {}, 0.5}};
    EXPECT_EQ(noted, bare());
}

TEST(ResolvedFraming, ReadsLenientPartsAndRefusesTheRestInOrder) {
    const ResolvedFraming lenient = ResolvedFraming::fromJSON(
        parse(R"({"sceneId":"s","style":"bold","canvas":3,"cursor":[],"video":{"width":10,"height":10},"keys":{},)"
              R"("sources":[{"sourceId":"m","width":1,"height":1,"pixelsPerPoint":1,"cornerRadius":0,"ownCorners":["top",3],)"
              R"("caret":[{"start":0,"end":1,"points":[[1,2,3]]}],"typing":[[1.5,"x",2.5],[1],5]}]})"),
        "$");
    EXPECT_FALSE(lenient.style);
    EXPECT_TRUE(lenient.canvas.isEmpty());
    EXPECT_TRUE(lenient.keys.empty());
    EXPECT_EQ(lenient.sources.front().ownCorners, std::vector<std::string>{"top"});
    EXPECT_TRUE(lenient.sources.front().caret.empty());
    EXPECT_EQ(lenient.sources.front().typing, (std::vector<ResolvedFraming::Span>{{1.5, 2.5}}));

    const std::string video = R"("video":{"width":10,"height":10})";
    const std::vector<CompilerTests::Refusal> cases = {
        {R"([])", "$: must be an object."},
        {R"({"video":{}})", "$.sceneId: must be string."},
        {R"({"sceneId":"s","style":3})", "$.style: must be string or null."},
        {R"({"sceneId":"s"})", "$.video.width: must be an integer."},
        {R"({"sceneId":"s","video":[]})", "$.video: must be an object."},
        {R"({"sceneId":"s",)" + video + R"(,"keys":[{"move":"zoom"}]})", "$.keys[0].move: unknown move."},
        {R"({"sceneId":"s",)" + video + R"(,"keys":[{"move":"cut","frame":0,"sourceId":"m","frames":0}]})",
         "$.keys[0].view: must be an object."},
        {R"({"sceneId":"s",)" + video + R"(,"keys":[3]})", "$.keys[0]: must be an object."},
        {R"({"sceneId":"s",)" + video + R"(,"sources":[{"sourceId":"m","width":1,"height":1}]})",
         "$.sources[0].pixelsPerPoint: must be a finite number."},
        {R"({"sceneId":"s",)" + video + R"(,"annotations":[{"id":"a","type":"box","sourceId":"m","start":0}]})",
         "$.annotations[0].target: must be an object."},
        {R"({"sceneId":"s",)" + video +
             R"(,"annotationsOff":[{"id":"a","type":"box","sourceId":"m","target":[0,0,1,1],"start":0,"land":0,"until":0,"end":0,"controls":[[1]]}]})",
         "$.annotationsOff[0].controls[0]: must be an object."},
        {R"({"sceneId":"s",)" + video + R"(,"automatic":{"shots":3}})", "$.automatic.shots: must be an array."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { ResolvedFraming::fromJSON(parse(c.text), "$"); }), c.message);
    }
}

TEST(ResolvedOverlay, ReadsAnyGraphicAsAnObject) {
    for (const std::string graphic : {"", R"(,"graphic":null)", R"(,"graphic":"x")"}) {
        SCOPED_TRACE(graphic);
        const auto overlay = ResolvedOverlay::fromJSON(
            parse(R"({"id":"o","sceneId":"s","startFrame":0,"frames":12.0,"durationSeconds":0.4,"offsetFrames":0)" +
                  graphic + "}"),
            "$.overlays[0]");
        EXPECT_EQ(overlay.frames, 12);
        EXPECT_EQ(compact(overlay.json()),
                  R"({"id":"o","sceneId":"s","startFrame":0,"frames":12,"durationSeconds":0.4,"offsetFrames":0,"graphic":{}})");
    }
    EXPECT_EQ(failure([] {
                  ResolvedOverlay::fromJSON(parse(R"({"id":"o","sceneId":"s","startFrame":0,"frames":12.5})"), "$.overlays[0]");
              }),
              "$.overlays[0].frames: must be an integer.");
    EXPECT_EQ(failure([] {
                  ResolvedOverlay::fromJSON(parse(R"({"id":"o","sceneId":"s","startFrame":0,"frames":1,"offsetFrames":0})"),
                                            "$.overlays[0]");
              }),
              "$.overlays[0].durationSeconds: must be a finite number.");
}

TEST(ResolvedTransition, DirectionWordsOriginsAndAreas) {
    const auto read = [](const std::string& extra) {
        return ResolvedTransition::fromJSON(parse(R"({"type":"wipe","frames":10)" + extra + "}"), "$.transition");
    };
    EXPECT_FALSE(read(R"(,"direction":"diagonal")").direction());
    EXPECT_FALSE(read(R"(,"direction":"Left")").direction());
    EXPECT_EQ(compact(read(R"(,"direction":"diagonal")").json()), R"({"type":"wipe","frames":10})");
    EXPECT_EQ(read(R"(,"origin":[0.5,"x",0.25])").origin, (std::array<double, 2>{0.5, 0.25}));
    for (const std::string origin : {"[1,2,3]", "[0.5]", "{}"})
        EXPECT_FALSE(read(R"(,"origin":)" + origin).origin) << origin;
    EXPECT_EQ(read(R"(,"area":[0.1,0.2,"x",0.3,0.4])").area, (std::array<double, 4>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_FALSE(read(R"(,"color":null)").color);
    EXPECT_EQ(failure([&] { read(R"(,"color":5)"); }), "$.transition.color: must be string or null.");
    EXPECT_EQ(failure([&] { read(R"(,"startFrame":1.5)"); }), "$.transition.startFrame: must be an integer.");

    ResolvedTransition transition("iris", 20, std::nullopt, "vertical");
    EXPECT_EQ(transition.directionIndex, 9);
    EXPECT_EQ(transition.direction(), "vertical");
    transition.sceneId = "s2";
    transition.origin = std::array<double, 2>{0.333333, 0.66666};
    transition.area = std::array<double, 4>{0.99995, 0, 1, 1};
    EXPECT_EQ(compact(transition.json()),
              R"({"sceneId":"s2","type":"iris","frames":20,"direction":"vertical","origin":[0.3333,0.6667],"area":[1,0,1,1]})");
    transition.setDirection("sideways");
    EXPECT_FALSE(transition.directionIndex);
}
