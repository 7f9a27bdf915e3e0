#include "tests/DodedaZid/Compiler/EditPlannerFixtures.h"
#include "tests/DodedaZid/Compiler/ShotFixtures.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <functional>

using namespace DodedaZid;
using namespace DodedaZid::EditPlanner;
using namespace EditPlannerFixtures;

namespace {

JSONValue wordList(const std::vector<std::pair<std::string, double>>& words) {
    JSONValue::Array list;
    for (const auto& word : words) {
        JSONObject object;
        object.set("text", JSONValue(word.first));
        object.set("start", JSONValue(word.second));
        object.set("end", JSONValue(word.second + 0.25));
        list.emplace_back(std::move(object));
    }
    return JSONValue(std::move(list));
}

VoiceEntry voice(const std::string& id, double seconds, const std::vector<std::pair<std::string, double>>& words) {
    return VoiceEntry::ready(static_cast<std::int64_t>(seconds * 48000), "voices/build-form/" + id + ".wav", "sha-" + id,
                             "key-" + id, *wordList(words).arrayValue(), 48000);
}

TakeFraming::Action recorded(std::string eventId, std::string tool, std::string description, double segmentStart,
                             double segmentEnd, std::optional<double> inputStart, std::optional<double> inputEnd,
                             std::optional<double> settled, std::int64_t step, std::vector<double> downs = {}) {
    TakeFraming::Action a = action(std::move(eventId), std::move(tool), segmentStart, segmentEnd, inputStart,
                                   inputEnd, settled);
    a.description = std::move(description);
    a.sceneStep = step;
    a.pointerDowns = std::move(downs);
    return a;
}

const std::string sceneText = R"({
  "version": 2, "id": "build-form", "revision": 1, "title": "Fill in the form", "instructions": "",
  "fixture": {"path": "", "entry": "", "reset": ""},
  "requiredState": "The app is open.", "resultState": "The form is saved.", "enabled": true, "silent": false,
  "selectedTakeId": "take-1",
  "range": {"startSeconds": 0, "endSeconds": null},
  "narration": [
    {"id": "n1", "text": "Open the form and type a title.", "anchor": {"type": "event", "eventId": "a1", "offsetSeconds": 0, "word": "Open", "occurrence": 1}, "removed": false, "audioPath": null},
    {"id": "n2", "text": "Now click Save to keep it.", "anchor": {"type": "event", "eventId": "a5", "offsetSeconds": 0, "word": "Save", "occurrence": 1}, "removed": false, "audioPath": null}
  ],
  "steps": [
    {"do": "click", "what": "Open the form", "target": {"text": "New form"}, "line": "n1"},
    {"do": "type", "what": "Type the title", "text": "Quarterly report", "line": "n1"},
    {"do": "click", "what": "Click Load", "target": {"text": "Load"}},
    {"do": "scroll", "what": "Scroll to Save", "target": {"text": "Save"}},
    {"do": "click", "what": "Click Save", "target": {"text": "Save"}, "line": "n2"}
  ],
  "edit": {"mode": "fit", "openingHoldSeconds": 0.5, "endingHoldSeconds": 0.5, "speechLeadSeconds": 0.12,
           "speechGapSeconds": 0.2, "allowLongHolds": false, "openingFrameSeconds": null, "endingFrameSeconds": null,
           "holds": [], "cuts": [], "shots": []},
  "notes": ""
})";

// A recorded scene that fills in a form: a click opens it (narrated), the title is typed,
// a long load is waited out and its result stands still a moment, the page is scrolled to
// Save and Save is clicked (narrated), and the picture stands still to the end of the
// 20 s take. The take's scan is stored
// beside its movie in a tutorial folder and loaded as the studio loads it.
struct FormScene {
    WendlorinTests::TemporaryFolder folder;
    Tutorial tutorial = Domain::tutorial(ShotFixtures::fixtureDocument("tutorial.json"));
    Take take{"build-form", "take-1", "scenes/build-form/takes/take-1/movie.mov", "2026-12-01T10:00:00.000Z"};
    Scene scene = Scene::fromJSON(CompilerTests::parse(sceneText), "$");
    std::map<std::string, VoiceEntry> voices;
    TakeFraming facts;
    TakeScan storedScan = scan();
    double duration = 20;
    std::string captureStatus = "current";

    FormScene() {
        take.events = {CaptureEvent("a1", 1.05, "action", "Open the form", false),
                       CaptureEvent("a2", 2.2, "action", "Type the title", false),
                       CaptureEvent("a3", 6.25, "action", "Click Load", false),
                       CaptureEvent("a4", 12.2, "action", "Scroll to Save", false),
                       CaptureEvent("a5", 15.45, "action", "Click Save", false)};
        voices = {{"n1", voice("n1", 2.0, {{"Open", 0.0}, {"the", 0.3}, {"form", 0.45}, {"and", 0.8}, {"type", 1.0},
                                           {"a", 1.3}, {"title.", 1.4}})},
                  {"n2", voice("n2", 1.8, {{"Now", 0.0}, {"click", 0.3}, {"Save", 0.7}, {"to", 1.0}, {"keep", 1.2},
                                           {"it.", 1.5}})}};
        facts = TakeFraming(1920, 1080, 2.0, {}, {},
                            {recorded("a1", "click", "Open the form", 0.0, 2.0, 1.0, 1.1, 1.5, 1, {1.05}),
                             recorded("a2", "type", "Type the title", 2.0, 6.0, 2.2, 5.8, 5.9, 2),
                             recorded("a3", "click", "Click Load", 6.0, 12.0, 6.2, 6.3, 11.0, 3, {6.25}),
                             recorded("a4", "scroll", "Scroll to Save", 12.0, 14.5, 12.2, std::nullopt, 14.3, 4),
                             recorded("a5", "click", "Click Save", 14.5, 16.5, 15.4, 15.5, 16.0, 5, {15.45})},
                            {{0.5, 100, 100}, {1.0, 400, 300}, {5.9, 400, 300}, {6.2, 600, 300}, {14.6, 600, 300},
                             {15.4, 800, 500}, {20, 800, 500}});
        // Typing changes a few cells, the load shows a spinner once and then the result, the
        // scroll moves most of the page and the click on Save changes the form.
        std::vector<TakeScan::DiffSample> samples;
        for (int i = 0; i < 18; ++i)
            samples.push_back(sample(2.3 + 0.2 * i, cells(2000 + 3 * i, 3)));
        samples.push_back(sample(6.4, cells(2500, 30)));
        samples.push_back(sample(11.0, cells(1000, 100)));
        for (int i = 0; i < 10; ++i)
            samples.push_back(sample(12.3 + 0.2 * i, cells(0, 400)));
        samples.push_back(sample(15.6, cells(3000, 50)));
        storedScan.samples = samples;
        storedScan.movieSize = 4096;
        const std::filesystem::path root = folder.path();
        CompilerTests::writeFile(root / take.path, std::string(4096, 'm'));
        CompilerTests::writeFile(root / TakeScan::cacheRelativePath(scene.id, take.id),
                                 JSONWriter::stringify(storedScan.json()));
    }

    SceneInput input() const {
        ProjectFiles files(folder.path().string());
        std::optional<TakeScan> loaded = TakeScan::loadCached(files, scene.id, take, take.path, 1920, 1080);
        EXPECT_TRUE(loaded);
        PictureAnalysis analysis =
            PictureAnalysis::current("analysis.json", {{6.8, 10.9}, {11.05, 12.15}, {16.1, 20}}, {{6.8, 10.9}}, {});
        return SceneInput(tutorial, scene, take, SourceMedia(take.path, duration, 1920, 1080, {}), voices,
                          captureStatus, analysis, ClickRings::current({1.05, 6.25, 15.45}), facts, loaded);
    }
};

std::set<std::string> issueCodes(const ScenePlan& plan) {
    std::set<std::string> codes;
    for (const auto& issue : plan.issues)
        codes.insert(issue.code);
    return codes;
}

void expectUntouched(const SceneResult& result, const SceneInput& input) {
    EXPECT_EQ(result.sceneId, input.scene.id);
    EXPECT_TRUE(result.scene == input.scene);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.prefitTrimCount, 0);
    EXPECT_EQ(result.silentCutCount, 0);
    EXPECT_EQ(result.speedCount, 0);
    EXPECT_FALSE(result.rangeTrimmed);
    EXPECT_FALSE(result.skippedReason && result.rolledBackReason);
}

} // namespace

TEST(EditPlannerScene, PlansTrimsAndSpeedUpsThatKeepEveryTie) {
    const FormScene form;
    const SceneInput input = form.input();
    const SceneResult result = planScene(input, ReplanMode::replaceAll);
    ASSERT_FALSE(result.skippedReason) << *result.skippedReason;
    ASSERT_FALSE(result.rolledBackReason) << *result.rolledBackReason;
    EXPECT_EQ(result.notes, (std::vector<std::string>{
                                "silent speed cohesive typing [3.30-5.80s] x1.79",
                                "silent speed loading wait [6.80-10.90s] x3.15",
                                "silent verified cut (static-dead) [11.37-11.93s] save 0.57s",
                                "silent speed cohesive scroll [12.20-14.30s] x1.83",
                                "trim end -> 17.05s (verified silent trailing static)",
                            }));
    EXPECT_TRUE(result.asks.empty());
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.speedCount, 3);
    EXPECT_EQ(result.silentCutCount, 1);
    EXPECT_EQ(result.prefitTrimCount, 0);
    EXPECT_TRUE(result.rangeTrimmed);
    EXPECT_EQ(result.scene.range.endSeconds, 17.05);
    EXPECT_EQ(result.scene.range.endOrigin, "auto");
    ASSERT_EQ(result.scene.edit.cuts.size(), 1u);
    EXPECT_EQ(result.scene.edit.cuts[0], (EditCut{"auto-cut-1", 11.367, 11.933, "remove", "auto"}));
    EXPECT_EQ(result.scene.edit.speed->size(), 3u);

    // Compiled, the planned scene is shorter, keeps every tie as close as before and adds
    // no issue.
    const ScenePlan before = SceneCompiler::compileScene(input.compile(input.scene, std::nullopt));
    const ScenePlan after = SceneCompiler::compileScene(input.compile(result.scene, std::nullopt));
    EXPECT_LT(after.totalFrames, before.totalFrames - 150);
    const auto tiesBefore = measureTies(input.scene, input.take, before);
    const auto tiesAfter = measureTies(result.scene, input.take, after);
    ASSERT_EQ(tiesBefore.size(), 2u);
    ASSERT_EQ(tiesAfter.size(), 2u);
    for (std::size_t i = 0; i < tiesAfter.size(); ++i) {
        EXPECT_EQ(tiesAfter[i].key, tiesBefore[i].key);
        EXPECT_LE(std::fabs(tiesAfter[i].error), std::fabs(tiesBefore[i].error) + 0.2);
    }
    const std::set<std::string> known = issueCodes(before);
    for (const auto& code : issueCodes(after))
        EXPECT_TRUE(known.count(code)) << code;
    EXPECT_NO_THROW(Domain::validateSceneJSON(result.scene.json()));

    // The same input planned twice gives the same result, notes included.
    EXPECT_EQ(planScene(input, ReplanMode::replaceAll), result);
}

TEST(EditPlannerScene, KeepManualKeepsThePersonsEntries) {
    FormScene form;
    form.scene.edit.cuts = {cut("mine", 8.0, 8.5, "remove"), cut("auto-cut-4", 3.0, 3.5, "remove", "auto"),
                            cut("theirs", 0.2, 0.4, "keep")};
    form.scene.edit.speed = std::vector<SpeedSpan>{{2.5, 4.0, 2.0, "auto"}, {4.5, 5.5, 1.5, {}}};
    form.scene.edit.holds = {EditHold{"pause", 9.5, 1.0, {}, {}}, EditHold{"auto-hold", 10.0, 1.0, {}, "auto"}};
    form.scene.range.endSeconds = 19.0;
    form.scene.range.endOrigin = "auto";
    const SceneInput input = form.input();
    const SceneResult result = planScene(input, ReplanMode::keepManual);
    ASSERT_FALSE(result.skippedReason);
    ASSERT_FALSE(result.rolledBackReason) << *result.rolledBackReason;
    EXPECT_TRUE(result.changed);
    // The person's speed-up and cut take the typing and the load; the scroll is sped up.
    EXPECT_EQ(result.speedCount, 1);

    // Every entry without origin "auto" is there as it was; the old automatic ones are gone.
    std::vector<EditCut> manualCuts;
    for (const auto& c : result.scene.edit.cuts)
        if (c.origin != std::optional<std::string>("auto"))
            manualCuts.push_back(c);
    EXPECT_EQ(manualCuts, (std::vector<EditCut>{form.scene.edit.cuts[2], form.scene.edit.cuts[0]}));
    for (const auto& c : result.scene.edit.cuts)
        EXPECT_NE(c.id, "auto-cut-4");
    std::vector<SpeedSpan> manualSpeeds;
    for (const auto& span : *result.scene.edit.speed)
        if (span.origin != std::optional<std::string>("auto"))
            manualSpeeds.push_back(span);
    EXPECT_EQ(manualSpeeds, (std::vector<SpeedSpan>{{4.5, 5.5, 1.5, {}}}));
    EXPECT_EQ(result.scene.edit.holds, (std::vector<EditHold>{form.scene.edit.holds[0]}));
    // The automatic speed-ups go around the person's edits.
    for (const auto& span : *result.scene.edit.speed) {
        if (span.origin != std::optional<std::string>("auto"))
            continue;
        for (const auto& mine : {std::pair{4.5, 5.5}, std::pair{8.0, 8.5}, std::pair{0.2, 0.4}})
            EXPECT_TRUE(span.endSeconds <= mine.first + 0.01 || span.startSeconds >= mine.second - 0.01)
                << span.startSeconds << "-" << span.endSeconds;
    }

    // When every edit is the planner's own, keeping the manual ones is replacing them all.
    FormScene automatic;
    automatic.scene.edit.cuts = {cut("auto-cut-4", 3.0, 3.5, "remove", "auto")};
    automatic.scene.range.startSeconds = 0.5;
    automatic.scene.range.startOrigin = "auto";
    const SceneInput autoInput = automatic.input();
    SceneResult kept = planScene(autoInput, ReplanMode::keepManual);
    SceneResult replaced = planScene(autoInput, ReplanMode::replaceAll);
    EXPECT_EQ(kept, replaced);
    EXPECT_EQ(kept.scene.range.startSeconds, 0);
    EXPECT_FALSE(kept.scene.range.startOrigin);
}

TEST(EditPlannerScene, SkipReasonsInTheirOrder) {
    struct Case {
        std::string name;
        std::function<void(FormScene&, SceneInput&)> change;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a title scene, even disabled", [](FormScene&, SceneInput& in) {
             in.scene.kind = "title";
             in.scene.enabled = false;
         }, "title scene"},
        {"disabled and manual", [](FormScene&, SceneInput& in) {
             in.scene.enabled = false;
             in.scene.edit.mode = EditMode::manual;
         }, "scene is disabled"},
        {"manual timeline, also a clip", [](FormScene&, SceneInput& in) {
             in.scene.edit.mode = EditMode::manual;
             in.isClip = true;
         }, "manual timeline scene (kept untouched)"},
        {"a clip without duration", [](FormScene&, SceneInput& in) {
             in.isClip = true;
             in.source = SourceMedia(JSONObject{});
         }, "clip scene"},
        {"a duration of 0.2 s", [](FormScene&, SceneInput& in) { in.source = SourceMedia("movie.mov", 0.2, 1920, 1080, {}); },
         "recording has no inspected duration"},
        {"no duration", [](FormScene&, SceneInput& in) { in.source = SourceMedia(JSONObject{}); },
         "recording has no inspected duration"},
        {"a duration that is text", [](FormScene&, SceneInput& in) {
             JSONObject object;
             object.set("durationSeconds", JSONValue("20"));
             in.source = SourceMedia(object);
         }, "recording has no inspected duration"},
        {"a take of another scene", [](FormScene&, SceneInput& in) { in.take.sceneId = "elsewhere"; },
         "scene could not be compiled before planning"},
        {"a duration too long to count in frames",
         [](FormScene&, SceneInput& in) { in.source = SourceMedia("movie.mov", 1e300, 1920, 1080, {}); },
         "scene could not be compiled before planning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormScene form;
        SceneInput input = form.input();
        c.change(form, input);
        const SceneResult result = planScene(input, ReplanMode::replaceAll);
        EXPECT_EQ(result.skippedReason, c.reason);
        EXPECT_FALSE(result.rolledBackReason);
        expectUntouched(result, input);
        EXPECT_TRUE(result.asks.empty());
        EXPECT_TRUE(result.notes.empty());
    }
}

TEST(EditPlannerScene, RollbacksKeepThePersonsSceneAndReportWhy) {
    // The incoming scene does not compile (a cut past the end of the take), so no issue is
    // known; the planned scene shows the stale take's issue.
    {
        FormScene form;
        form.captureStatus = "stale";
        form.scene.edit.cuts = {cut("auto-cut-1", 21, 22, "remove", "auto")};
        const SceneInput input = form.input();
        const SceneResult result = planScene(input, ReplanMode::replaceAll);
        EXPECT_EQ(result.rolledBackReason,
                  "rolled back: planned edits introduced TAKE_STALE (Recording instructions changed after this take. "
                  "Review and explicitly accept it or record a new take.)");
        EXPECT_FALSE(result.skippedReason);
        expectUntouched(result, input);
        EXPECT_EQ(result.notes.size(), 5u);
        // The same issue in the incoming scene is known and does not roll back.
        FormScene known;
        known.captureStatus = "stale";
        EXPECT_FALSE(planScene(known.input(), ReplanMode::replaceAll).rolledBackReason);
    }
    // The planner trims the still end of the take, but the person holds a frame near the
    // end as the scene's last picture: the planned scene no longer compiles.
    {
        FormScene form;
        form.scene.edit.endingFrameSeconds = 19.5;
        const SceneInput input = form.input();
        const SceneResult result = planScene(input, ReplanMode::replaceAll);
        ASSERT_TRUE(result.rolledBackReason);
        EXPECT_EQ(result.rolledBackReason,
                  "rolled back: planned scene failed to compile (A safe hold-frame choice is outside the scene range.)");
        expectUntouched(result, input);
        EXPECT_EQ(result.notes.back(), "trim end -> 17.05s (verified silent trailing static)");
    }
    // A scroll that only brings the form into view opens the take; trimming it away also
    // cuts the tied click 0.03 s before its end, so the planned scene loses that tie. (A
    // line tied to a moment the person cut makes the missing anchor a known issue.)
    {
        FormScene form;
        form.take.events[0].seconds = 0.77;
        form.take.events.push_back(CaptureEvent("late", 18.0, "state", "Saved", false));
        form.facts.actions.insert(form.facts.actions.begin(),
                                  action("a0", "scroll", 0.0, 0.9, 0.2, std::nullopt, 0.8));
        form.facts.actions[0].description = "Bring the form into view";
        form.scene.edit.cuts = {cut("mine", 17.5, 18.5)};
        form.scene.narration.push_back(line("n3", "It is saved.", Anchor::event("late", 0, AnchorWord{"saved", 1})));
        form.voices.emplace("n3", voice("n3", 1.0, {{"It", 0.0}, {"is", 0.2}, {"saved.", 0.4}}));
        const SceneInput input = form.input();
        const SceneResult result = planScene(input, ReplanMode::keepManual);
        ASSERT_FALSE(result.skippedReason) << *result.skippedReason;
        ASSERT_TRUE(result.rolledBackReason);
        EXPECT_EQ(result.rolledBackReason, "rolled back: planned edits would take a1, the action \u201cOpen\u201d is "
                                           "said for, out of the picture");
        expectUntouched(result, input);
        EXPECT_EQ(result.notes.front(), "trim start -> 0.80s (fresh-cut leading synthetic bringToMiddle)");
    }
}

namespace {

const std::string monitorSceneText = R"({
  "version": 2, "id": "watch-export", "revision": 1, "title": "Watch the export",
  "instructions": "Keep the live progress page open while the export runs.",
  "fixture": {"path": "", "entry": "", "reset": ""},
  "requiredState": "The export has been started.", "resultState": "The export is done.", "enabled": true,
  "silent": false, "selectedTakeId": "take-1",
  "range": {"startSeconds": 0, "endSeconds": null},
  "narration": [
    {"id": "n1", "text": "The export starts now.", "anchor": {"type": "event", "eventId": "h1", "offsetSeconds": 0, "word": "starts", "occurrence": 1}, "removed": false, "audioPath": null},
    {"id": "n2", "text": "And now it finishes.", "anchor": {"type": "event", "eventId": "h2", "offsetSeconds": 0, "word": "finishes", "occurrence": 1}, "removed": false, "audioPath": null}
  ],
  "steps": [
    {"do": "hold", "what": "Wait for the export to start", "line": "n1"},
    {"do": "hold", "what": "Wait for the export to finish", "line": "n2"}
  ],
  "edit": {"mode": "fit", "openingHoldSeconds": 0.5, "endingHoldSeconds": 0.5, "speechLeadSeconds": 0.12,
           "speechGapSeconds": 0.2, "allowLongHolds": false, "openingFrameSeconds": null, "endingFrameSeconds": null,
           "holds": [], "cuts": [], "shots": []},
  "notes": ""
})";

// A scene that only watches an export run on its progress page: two holds, each waiting
// for the job, with a progress bar that moves a little and one big change half-way.
SceneInput monitorInput(bool withScan) {
    Take take("watch-export", "take-1", "scenes/watch-export/takes/take-1/movie.mov", "2026-12-01T10:00:00.000Z");
    take.events = {CaptureEvent("h1", 1.0, "action", "Wait for the export to start", false),
                   CaptureEvent("h2", 12.0, "action", "Wait for the export to finish", false)};
    std::map<std::string, VoiceEntry> voices = {
        {"n1", voice("n1", 1.5, {{"The", 0.0}, {"export", 0.2}, {"starts", 0.6}, {"now.", 1.0}})},
        {"n2", voice("n2", 1.5, {{"And", 0.0}, {"now", 0.2}, {"it", 0.5}, {"finishes.", 0.7}})}};
    auto hold = [](std::string id, std::string what, double start, double end, std::int64_t step, std::string line) {
        TakeFraming::Action a = action(std::move(id), "recording_hold", start, end);
        a.description = std::move(what);
        a.sceneStep = step;
        a.stepId = std::move(line);
        return a;
    };
    TakeFraming facts(1920, 1080, 2.0, {}, {},
                      {hold("h1", "Wait for the export to start", 1.0, 12.0, 1, "n1"),
                       hold("h2", "Wait for the export to finish", 12.0, 23.5, 2, "n2")},
                      {});
    std::optional<TakeScan> progress;
    if (withScan) {
        std::vector<TakeScan::DiffSample> samples;
        for (int i = 2; i < 24; ++i)
            samples.push_back(sample(i, cells(1000 + i, 3)));
        samples.push_back(sample(6.5, cells(2000, 40)));
        std::sort(samples.begin(), samples.end(),
                  [](const TakeScan::DiffSample& a, const TakeScan::DiffSample& b) { return a.seconds < b.seconds; });
        progress = scan(samples);
    }
    return SceneInput(Domain::tutorial(ShotFixtures::fixtureDocument("tutorial.json")),
                      Scene::fromJSON(CompilerTests::parse(monitorSceneText), "$"), take,
                      SourceMedia(take.path, 24, 1920, 1080, {}), voices, "current", std::nullopt, std::nullopt, facts,
                      progress);
}

} // namespace

TEST(EditPlannerScene, WatchedJobsAreSpedUpAroundTheirChanges) {
    const SceneResult result = planScene(monitorInput(true), ReplanMode::replaceAll);
    ASSERT_FALSE(result.skippedReason) << *result.skippedReason;
    ASSERT_FALSE(result.rolledBackReason) << *result.rolledBackReason;
    // The first and last 0.6 s of each hold, the big change at 6.5 s (0.25 s before to
    // 0.85 s after) and the narration stay at normal speed; the small progress changes do
    // not count.
    EXPECT_EQ(result.notes, (std::vector<std::string>{"silent speed (monitoring) [2.30-5.97s] x3.50",
                                                      "silent speed (monitoring) [7.63-11.00s] x3.00",
                                                      "silent speed (monitoring) [13.20-22.77s] x8.00"}));
    EXPECT_TRUE(result.asks.empty());
    EXPECT_EQ(result.speedCount, 3);
    EXPECT_EQ(*result.scene.edit.speed,
              (std::vector<SpeedSpan>{{2.3, 5.967, 3.5, "auto"}, {7.633, 11.0, 3.0, "auto"}, {13.2, 22.767, 8.0, "auto"}}));

    // Without a scan the scene is no monitoring scene: its holds are left as recorded.
    const SceneResult withoutScan = planScene(monitorInput(false), ReplanMode::replaceAll);
    EXPECT_FALSE(withoutScan.rolledBackReason);
    EXPECT_EQ(withoutScan.speedCount, 0);
    for (const auto& note : withoutScan.notes)
        EXPECT_EQ(note.find("monitoring"), std::string::npos) << note;
}
