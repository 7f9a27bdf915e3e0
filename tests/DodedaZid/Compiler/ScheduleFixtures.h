#pragma once
// Small compiled schedules with every member set, written as the compiler would make them.
#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Compiler/TutorialPlan.h"
#include "DodedaZid/Model/Framing.h"

namespace ScheduleFixtures {

using namespace DodedaZid;

inline Shot playShot() {
    Shot shot(ShotKind::play, 45, "speed-ramp", "s1", "takes/t1/movie.mov");
    shot.startSeconds = 1.5;
    shot.endSeconds = 4.75;
    shot.speed = 2.1666666666666665;
    shot.id = "s1-shot-0";
    shot.removed = false;
    shot.outputStartFrame = 0;
    shot.outputEndFrame = 45;
    shot.baseStartFrame = 0;
    shot.editorStartFrame = 0;
    shot.editorEndFrame = 45;
    shot.shotIndex = 0;
    shot.beatIndex = 0;
    shot.graphicOffsetFrames = 3;
    return shot;
}

inline Beat beat() {
    Beat beat("s1/n1", "n1", "s1", "Open the settings page.", 96000, false, JSONValue("voices/n1.wav"),
              JSONValue("ab12"), JSONValue(JSONObject{{"voice", "v1"}}),
              JSONValue::array({JSONValue::object({{"text", "Open"}, {"start", 0.1}, {"end", 0.4}})}),
              Anchor::event("action-1", 0.25, AnchorWord{"settings", 1}));
    beat.sourceAnchorSeconds = JSONField<double>(2.5);
    beat.audioStartSample = 4800;
    beat.fixedOutput = false;
    return beat;
}

inline ResolvedFraming framing() {
    ResolvedFraming framing("s1", JSONObject{{"padding", 0.05}}, JSONObject{{"size", 1.5}}, {1920, 1080},
                            {ResolvedFraming::Key{0, "takes/t1/movie.mov", FrameRect{0, 0, 2880, 1800},
                                                  FramingMove::cut, 0, false, std::nullopt, FramingFollow::cursor},
                             ResolvedFraming::Key{30, "takes/t1/movie.mov", FrameRect{100.25, 50.5, 960, 540},
                                                  FramingMove::glide, 12, true, 1, FramingFollow::caret}},
                            {}, 90);
    ResolvedFraming::Source source;
    source.sourceId = "takes/t1/movie.mov";
    source.width = 2880;
    source.height = 1800;
    source.pixelsPerPoint = 2;
    source.cursorTrack = "takes/t1/cursor.json";
    source.cornerRadius = 20.5;
    source.bottomCornerRadius = 0;
    source.pageZoom = 1.25;
    source.ownCorners = {"top"};
    source.caret = {ResolvedFraming::CaretRun{1.5, 2.25, {{1.5, 300.5, 200, 18}, {2.25, 340, 200, 18}}}};
    source.typing = {{1.5, 2.25}};
    source.pointing = {{0.125, 1}};
    framing.sources = {source};
    framing.style = FramingStyle::lively;
    framing.source = "automatic";
    framing.automatic = Framing::fromJSON(CompilerTests::parse(R"({"shots": [], "style": "lively"})"), "$");
    ResolvedFraming::Annotation note("a1", "callout", "Click here", "takes/t1/movie.mov", FrameRect{10, 20, 30, 40}, 12,
                                     18, 60, 66);
    note.from = std::vector<double>{5, 6};
    note.label = std::vector<double>{};
    note.side = "left";
    note.color = "#ff0000";
    note.fontSize = 14.5;
    note.movieSeconds = 2.125;
    note.controls = {FrameRect{1, 2, 3, 4}};
    note.dim = true;
    framing.annotations = {note};
    framing.annotationStyle = JSONObject{{"theme", "bold"}};
    framing.annotationsOff = {ResolvedFraming::Annotation("a2", "box", "", "takes/t1/movie.mov", FrameRect{1, 1, 5, 5},
                                                          0, 1, 2, 3)};
    return framing;
}

inline ScenePlan fullScenePlan() {
    ScenePlan plan("s1", "Open the settings", true, "current", JSONObject{{"sampleRate", 48000}, {"size", "1920x1080"}},
                   FrameRate::parse("30000/1001"));
    plan.sceneKind = "recorded";
    plan.sourceRange = SourceRange{1.5, 9.25};
    plan.takeId = "t1";
    plan.source = SourceMedia("takes/t1/movie.mov", 12.5, 2880, 1800, 0.25);
    plan.otherSources = std::vector<SourceMedia>{SourceMedia("takes/t2/movie.mov", 3, std::nullopt, std::nullopt, std::nullopt)};
    Shot hold(ShotKind::hold, 30, "result-hold", "s1", "takes/t1/movie.mov");
    hold.atSeconds = 4.75;
    hold.outputStartFrame = 45;
    hold.outputEndFrame = 75;
    Shot graphic(ShotKind::graphic, 15, "title", "s1", "graphic:s1");
    graphic.outputStartFrame = 75;
    graphic.outputEndFrame = 90;
    plan.shots = {playShot(), hold, graphic};
    Shot removed = playShot();
    removed.removed = true;
    removed.reason = "static-trim";
    plan.editorShots = {playShot(), removed, hold, graphic};
    plan.beats = {beat()};
    plan.totalFrames = 90;
    plan.totalSamples = plan.rate.sample(std::int64_t{90});
    plan.durationSeconds = 90 / plan.rate.value;
    Beat dropped = beat();
    dropped.reason = "video-removal";
    plan.removedNarration = {dropped};
    plan.issues = {Issue{"ANCHOR_LATE", "The anchor lands late.", "s1", "n1", 1.235, 2.5}};
    plan.warnings = {"The recording is stale."};
    plan.ready = false;
    plan.estimated = false;
    plan.heldFrames = 30;
    plan.captureBefore = "signed in";
    plan.captureAfter = "settings open";
    plan.graphic = JSONObject{{"template", "title"}, {"background", "brand"}};
    plan.overlays = {ResolvedOverlay{"o1", "s1", 10, 20, 1.5, 2, JSONObject{{"template", "lower-third"}}}};
    plan.transition = ResolvedTransition("wipe", 15, std::string("#000000"), "up-left");
    plan.transition->origin = std::array<double, 2>{0.25, 0.5};
    plan.transition->area = std::array<double, 4>{0.1, 0.2, 0.3, 0.4};
    plan.pictureAnalysis = JSONObject{{"path", nullptr}, {"sha256", nullptr}, {"status", "missing"}};
    plan.reduction = Reduction{true, 10, 60, 20, 50, 2};
    plan.framing = framing();
    PrivateArea area;
    area.take = "t1";
    area.rect = FrameRect{10, 20, 300, 40};
    area.always = true;
    area.note = "e-mail";
    plan.privateAreas = std::vector<ResolvedPrivateArea>{{"s1", "takes/t1/movie.mov", area}};
    plan.keyPresses = std::vector<ResolvedKeyPress>{{"action-2", "s1", {"⌘", "Z"}, 3, 40, 85}};
    plan.keyPressStyle = JSONObject{{"position", "bottom"}};
    plan.keyPressesOff = std::vector<ResolvedKeyPress>{{"action-3", "s1", {"Tab"}, std::nullopt, 50, 95}};
    return plan;
}

} // namespace ScheduleFixtures
