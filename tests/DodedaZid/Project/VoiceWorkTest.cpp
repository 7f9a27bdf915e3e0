// The narration parts of a loaded tutorial and the voice work chosen from them: imports of
// items' own recordings and rewrites of stored voices.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/RecordedIdentity.h"
#include "DodedaZid/Project/StudioVoices.h"
#include "DodedaZid/Project/VoiceImport.h"
#include "DodedaZid/Project/VoiceRewrites.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DodedaZid;
using namespace DodedaZid::StudioVoices;
using testing::ElementsAre;
using testing::IsEmpty;
using WendlorinTests::copyFixture;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

ScenePlan planRemoving(const std::string& sceneId, std::vector<std::string> itemIds) {
    ScenePlan plan(sceneId, sceneId, true, "complete", JSONObject(), FrameRate(30, 1));
    for (const auto& item : itemIds)
        plan.removedNarration.emplace_back("segment", item, sceneId, "", 0, true);
    return plan;
}

SceneReport::Voice voice(std::string id, std::string status, std::optional<JSONObject> clip = std::nullopt) {
    std::string key = "key-of-" + status;
    return {std::move(id), std::move(status), std::move(key), std::move(clip), std::nullopt};
}

std::vector<std::string> idsOf(const std::vector<Part>& parts) {
    std::vector<std::string> ids;
    for (const auto& part : parts)
        ids.push_back(part.sceneId + "/" + part.itemId);
    return ids;
}

struct Tutorial {
    TemporaryFolder temporary;
    std::filesystem::path root = copyFixture("two-scenes", temporary.path());
    Project project = Project::load(root.string());

    JSONObject storedVoice(const std::string& scene, const std::string& item) const {
        const auto state = readSceneState(project.files, scene);
        return *state.get("voices")->objectValue()->get(item)->objectValue();
    }
};

TEST(VoiceParts, ListsEveryItemWithItsExclusionAndCompiledVoice) {
    Tutorial tutorial;
    auto& intro = tutorial.project.scenes.at("intro");
    intro.narration.push_back(Narration("voice-marks", "<voice lang=\"fr\"> </voice>  "));
    intro.narration.push_back(Narration("voice-gone", "Said before.", std::nullopt, true));
    intro.narration.push_back(Narration("voice-cut", "Cut by the compile."));
    intro.narration.push_back(Narration("voice-empty-cut", " "));

    ProjectCompilation compilation;
    SceneReport report{"intro", "take-a", planRemoving("intro", {"voice-cut", "voice-empty-cut"}), {}};
    report.voices = {voice("voice-1", "ready", JSONObject{{"sha", 3}, {"origin", nullptr}}),
                     voice("voice-2", "import-needed")};
    compilation.scenes.push_back(report);
    // A second report of the same scene does not count.
    compilation.scenes.push_back({"intro", std::nullopt, std::nullopt, {voice("voice-1", "stale")}});

    const auto all = parts(tutorial.project, compilation);
    EXPECT_THAT(idsOf(all),
                ElementsAre("intro/voice-1", "intro/voice-2", "intro/voice-marks", "intro/voice-gone",
                            "intro/voice-cut", "intro/voice-empty-cut", "setup/voice-3"));
    EXPECT_EQ(all[0].status, "ready");
    EXPECT_EQ(all[0].key, "key-of-ready");
    EXPECT_EQ(all[0].sha(), std::nullopt);
    EXPECT_EQ(all[0].origin(), std::nullopt);
    EXPECT_EQ(all[2].exclusion, Exclusion::empty);
    EXPECT_EQ(all[3].exclusion, Exclusion::removed);
    EXPECT_EQ(all[4].exclusion, Exclusion::omitted);
    EXPECT_FALSE(all[4].isIncluded());
    EXPECT_EQ(all[5].exclusion, Exclusion::empty);
    EXPECT_EQ(all[0].exclusion, std::nullopt);
    // No report for the scene: missing, no key, no clip, nothing omitted.
    EXPECT_EQ(all[6].status, "missing");
    EXPECT_EQ(all[6].key, "");
    EXPECT_EQ(all[6].clip, std::nullopt);
    EXPECT_THAT(idsOf(importsNeeded(tutorial.project, compilation)), ElementsAre("intro/voice-2"));

    intro.enabled = false;
    intro.silent = true;
    for (const auto& part : parts(tutorial.project, compilation)) {
        if (part.sceneId == "intro") {
            EXPECT_EQ(part.exclusion, Exclusion::sceneDisabled) << part.itemId;
            EXPECT_FALSE(part.sceneEnabled);
        }
    }
    intro.enabled = true;
    for (const auto& part : parts(tutorial.project, compilation)) {
        if (part.sceneId == "intro") {
            EXPECT_EQ(part.exclusion, Exclusion::sceneSilent) << part.itemId;
        }
    }

    // A scene of the order without a document gives no parts.
    tutorial.project.scenes.erase("setup");
    EXPECT_EQ(parts(tutorial.project, compilation).size(), 6u);
    EXPECT_EQ(parseExclusion("scene-silent"), Exclusion::sceneSilent);
    EXPECT_EQ(parseExclusion("silent"), std::nullopt);
}

TEST(VoiceParts, CharactersCountScalarsOfTheSpokenText) {
    Part part;
    part.text = "e\xCC\x81";
    EXPECT_EQ(part.characters(), 2u);
    part.text = "\xC3\xA9";
    EXPECT_EQ(part.characters(), 1u);
    part.text = "Say <voice lang=\"fr\">bonjour</voice>!";
    EXPECT_EQ(part.characters(), 12u);
}

// A tutorial whose intro items 1 and 2 and setup item 3 have recordings of their own,
// each waiting for import.
struct ImportTutorial : Tutorial {
    ProjectCompilation compilation;
    ImportTutorial() {
        const std::vector<std::pair<std::string, std::string>> items = {
            {"intro", "voice-1"}, {"intro", "voice-2"}, {"setup", "voice-3"}};
        for (const auto& [scene, item] : items) {
            auto& narration = project.scenes.at(scene).narration;
            for (auto& line : narration)
                if (line.id == item) {
                    line.audioPath = "recordings/" + item + ".wav";
                    writeText(root / *line.audioPath, "recording of " + item);
                }
        }
        compilation.scenes.push_back(
            {"intro",
             "take-a",
             std::nullopt,
             {voice("voice-1", "import-needed"), voice("voice-2", "import-needed")}});
        compilation.scenes.push_back({"setup", "take-2", std::nullopt, {voice("voice-3", "import-needed")}});
    }
};

JSONValue importedEntry(const Part& part, const std::string& bytes) {
    return JSONValue::object({{"path", "voices/" + part.sceneId + "/" + part.itemId + ".wav"},
                              {"origin", "agent-import"},
                              {"inputPath", *part.audioPath},
                              {"bytes", JSONValue::integer(static_cast<std::int64_t>(bytes.size()))}});
}

TEST(VoiceImport, StoresEachRecordingAndRecordsFailures) {
    ImportTutorial tutorial;
    std::vector<std::string> asked;
    const auto result =
        autoImport(tutorial.project, tutorial.compilation,
                   [&](const Part& part, const ProjectFiles::FileInfo& info, const std::string& bytes) {
                       asked.push_back(info.relativePath);
                       if (part.itemId == "voice-2")
                           throw StudioError("The recording is not a WAVE file.");
                       return importedEntry(part, bytes);
                   });
    EXPECT_THAT(asked,
                ElementsAre("recordings/voice-1.wav", "recordings/voice-2.wav", "recordings/voice-3.wav"));
    EXPECT_THAT(result.imported, ElementsAre("intro/voice-1", "setup/voice-3"));
    EXPECT_EQ(result.failed,
              (std::map<std::string, std::string>{{"intro/voice-2", "The recording is not a WAVE file."}}));
    EXPECT_EQ(result.stoppedReason, std::nullopt);
    EXPECT_TRUE(result.changedProject());

    EXPECT_EQ(JSONValue(tutorial.storedVoice("intro", "voice-1")),
              JSONValue::object({{"path", "voices/intro/voice-1.wav"},
                                 {"origin", "agent-import"},
                                 {"inputPath", "recordings/voice-1.wav"},
                                 {"bytes", 20}}));
    const auto info = tutorial.project.files.file("recordings/voice-2.wav");
    const auto state = readSceneState(tutorial.project.files, "intro");
    const JSONObject& failure = *state.get("importFailures")->objectValue()->get("voice-2")->objectValue();
    EXPECT_EQ(failure.keys(),
              (std::vector<std::string>{"path", "size", "lastModified", "message", "sampledSha256"}));
    EXPECT_EQ(*failure.get("sampledSha256"), JSONValue(sampledSHA256(info.absolutePath, info.size)));
    EXPECT_TRUE(
        RecordedIdentity::matches(state.get("importFailures")->objectValue()->get("voice-2"), info, true));

    // A later import of the same item clears its failure and keeps the empty record set.
    tutorial.compilation.scenes = {{"intro", "take-a", std::nullopt, {voice("voice-2", "import-needed")}}};
    const auto again = autoImport(tutorial.project, tutorial.compilation,
                                  [](const Part& part, const ProjectFiles::FileInfo&,
                                     const std::string& bytes) { return importedEntry(part, bytes); });
    EXPECT_THAT(again.imported, ElementsAre("intro/voice-2"));
    EXPECT_EQ(*readSceneState(tutorial.project.files, "intro").get("importFailures"),
              JSONValue(JSONObject()));
}

TEST(VoiceImport, StopsForOwnersAndChangesAndSkipsGoneRecordings) {
    const auto never = [](const Part&, const ProjectFiles::FileInfo&, const std::string&) -> JSONValue {
        ADD_FAILURE() << "imported";
        return nullptr;
    };
    {
        // Nothing waits: no file is looked at, ownership included.
        ImportTutorial tutorial;
        writeText(tutorial.root / ".studio/ownership.json", "{\"owner\": \"batch\"}");
        const auto result = autoImport(tutorial.project, ProjectCompilation{}, never);
        EXPECT_EQ(result, AutoImportResult{});
        EXPECT_FALSE(result.changedProject());
        const auto owned = autoImport(tutorial.project, tutorial.compilation, never);
        EXPECT_EQ(owned.stoppedReason,
                  "Project is owned by batch; reopen after the production claim is released.");
        EXPECT_FALSE(owned.changedProject());
    }
    {
        ImportTutorial tutorial;
        std::filesystem::remove(tutorial.root / "recordings/voice-1.wav");
        std::filesystem::remove(tutorial.root / "recordings/voice-2.wav");
        std::filesystem::remove(tutorial.root / "recordings/voice-3.wav");
        EXPECT_EQ(autoImport(tutorial.project, tutorial.compilation, never), AutoImportResult{});
    }
    {
        // The agent saves tutorial.json while the first recording is imported.
        ImportTutorial tutorial;
        const std::string stateBefore = readText(tutorial.root / ".studio/scenes/intro.json");
        const auto result = autoImport(
            tutorial.project, tutorial.compilation,
            [&](const Part& part, const ProjectFiles::FileInfo&, const std::string& bytes) {
                writeText(tutorial.root / "tutorial.json", readText(tutorial.root / "tutorial.json") + " ");
                return importedEntry(part, bytes);
            });
        EXPECT_THAT(result.imported, IsEmpty());
        EXPECT_EQ(result.stoppedReason, "tutorial.json changed while a recording was imported.");
        EXPECT_EQ(readText(tutorial.root / ".studio/scenes/intro.json"), stateBefore);
    }
    {
        // The scene's recorded movie is replaced while the second scene's recording is imported.
        ImportTutorial tutorial;
        const auto result =
            autoImport(tutorial.project, tutorial.compilation,
                       [&](const Part& part, const ProjectFiles::FileInfo&, const std::string& bytes) {
                           if (part.sceneId == "setup")
                               writeText(tutorial.root / "source/take-2/tutorial.mov", "a new movie");
                           return importedEntry(part, bytes);
                       });
        EXPECT_THAT(result.imported, ElementsAre("intro/voice-1", "intro/voice-2"));
        EXPECT_EQ(result.stoppedReason, "The original recording changed during the operation.");
    }
}

// The stored voice of intro/voice-1 ("elevenlabs", no versions) as the compile saw it.
struct RewriteTutorial : Tutorial {
    ProjectCompilation compilation;
    RewriteTutorial() {
        compilation.scenes.push_back(
            {"intro", "take-a", std::nullopt, {voice("voice-1", "ready", storedVoice("intro", "voice-1"))}});
    }
    std::string entry(const JSONObject& changes) const {
        JSONObject stored = storedVoice("intro", "voice-1");
        for (const auto& [key, value] : changes)
            stored.set(key, value);
        return JSONWriter::stringify(JSONValue(stored));
    }
};

TEST(VoiceRewrites, EndingRepairsSetTheNewEntries) {
    RewriteTutorial tutorial;
    EXPECT_TRUE(mayNeedTailRepairs(tutorial.project, 5));
    EXPECT_FALSE(mayNeedTailRepairs(tutorial.project, 0));
    EXPECT_THAT(idsOf(tailRepairsNeeded(tutorial.project, tutorial.compilation, 5)),
                ElementsAre("intro/voice-1"));

    const std::string stored = JSONWriter::stringify(JSONValue(tutorial.storedVoice("intro", "voice-1")));
    std::string given;
    auto result = repairStoredTails(tutorial.project, tutorial.compilation, 5,
                                    [&](const Part&, const std::string& entry) -> std::optional<std::string> {
                                        given = entry;
                                        return tutorial.entry({{"tailCleanupVersion", 5}});
                                    });
    // The rewrite gets the stored entry as compact JSON in its own key order.
    EXPECT_EQ(given, stored);
    EXPECT_THAT(result.checked, ElementsAre("intro/voice-1"));
    EXPECT_THAT(result.repaired, IsEmpty());
    EXPECT_EQ(*tutorial.storedVoice("intro", "voice-1").get("tailCleanupVersion"), JSONValue(5));

    result =
        repairStoredTails(tutorial.project, tutorial.compilation, 5, [&](const Part&, const std::string&) {
            return std::optional<std::string>(tutorial.entry({{"path", "voices/intro/voice-1-clean.wav"}}));
        });
    EXPECT_THAT(result.repaired, ElementsAre("intro/voice-1"));
    EXPECT_TRUE(result.changedProject());
}

TEST(VoiceRewrites, SkipsFailuresAndReplacedVoicesAndStopsOnChanges) {
    {
        RewriteTutorial tutorial;
        const auto result =
            repairStoredTails(tutorial.project, tutorial.compilation, 5, [](const Part&, const std::string&) {
                return std::optional<std::string>("{} x");
            });
        EXPECT_EQ(result.skipped,
                  (std::map<std::string, std::string>{
                      {"intro/voice-1", "Invalid JSON at byte 3: unexpected trailing content"}}));
        const auto failed =
            repairStoredTails(tutorial.project, tutorial.compilation, 5,
                              [](const Part&, const std::string&) -> std::optional<std::string> {
                                  throw StudioError("The voice store is busy.");
                              });
        EXPECT_EQ(failed.skipped.at("intro/voice-1"), "The voice store is busy.");
        const auto nothing = repairStoredTails(tutorial.project, tutorial.compilation, 5,
                                               [](const Part&, const std::string&) { return std::nullopt; });
        EXPECT_EQ(nothing, TailRepairResult{});
    }
    {
        // The voice was made again after the compile: its new entry stays.
        RewriteTutorial tutorial;
        StudioVoices::writeSceneState(
            settingVoice(readSceneState(tutorial.project.files, "intro"), "voice-1",
                         JSONValue::object({{"path", "voices/intro/regenerated.wav"}})),
            "intro", tutorial.project.files);
        const auto result = repairStoredTails(
            tutorial.project, tutorial.compilation, 5, [&](const Part&, const std::string&) {
                return std::optional<std::string>(tutorial.entry({{"tailCleanupVersion", 5}}));
            });
        EXPECT_EQ(result.skipped.at("intro/voice-1"),
                  "Its voice was replaced while the endings were cleaned.");
        EXPECT_EQ(*tutorial.storedVoice("intro", "voice-1").get("path"),
                  JSONValue("voices/intro/regenerated.wav"));
    }
    {
        RewriteTutorial tutorial;
        const std::string stateBefore = readText(tutorial.root / ".studio/scenes/intro.json");
        const auto result =
            trimStoredVoices(tutorial.project, tutorial.compilation, 1, [&](const Part&, const std::string&) {
                writeText(tutorial.root / "scenes/intro/scene.json",
                          readText(tutorial.root / "scenes/intro/scene.json") + "\n");
                return std::optional<std::string>(tutorial.entry({{"trimVersion", 1}}));
            });
        EXPECT_EQ(result.stoppedReason, "scenes/intro/scene.json changed while voices were trimmed.");
        EXPECT_EQ(readText(tutorial.root / ".studio/scenes/intro.json"), stateBefore);
    }
}

TEST(VoiceRewrites, TrimsReportTheSecondsCut) {
    struct TrimCase {
        std::string name;
        JSONObject newEntry;
        double cutSeconds;
    };
    const std::vector<TrimCase> cases = {
        {"shorter", {{"path", "voices/intro/t.wav"}, {"samples", 90000}, {"sha", "new"}}, 0.125},
        {"without samples", {{"path", "voices/intro/t.wav"}}, 0},
        {"longer", {{"path", "voices/intro/t.wav"}, {"samples", 100000}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RewriteTutorial tutorial;
        JSONObject clip = tutorial.storedVoice("intro", "voice-1");
        clip.set("samples", 96000);
        tutorial.compilation.scenes[0].voices[0].clip = clip;
        const auto result =
            trimStoredVoices(tutorial.project, tutorial.compilation, 1, [&](const Part&, const std::string&) {
                return std::optional<std::string>(JSONWriter::stringify(JSONValue(c.newEntry)));
            });
        ASSERT_EQ(result.trimmed.size(), 1u);
        EXPECT_EQ(result.trimmed[0].id, "intro/voice-1");
        EXPECT_DOUBLE_EQ(result.trimmed[0].cutSeconds, c.cutSeconds);
        EXPECT_EQ(result.trimmed[0].oldSha, "sha-voice-1");
    }
}

TEST(VoiceRewrites, SelectionsByOriginOwnRecordingAndVersion) {
    RewriteTutorial tutorial;
    auto& clip = *tutorial.compilation.scenes[0].voices[0].clip;
    // Version 0 selects only an entry below it.
    EXPECT_FALSE(mayNeedTrims(tutorial.project, 0));
    EXPECT_THAT(trimsNeeded(tutorial.project, tutorial.compilation, 0), IsEmpty());
    clip.set("trimVersion", -1);
    EXPECT_THAT(idsOf(trimsNeeded(tutorial.project, tutorial.compilation, 0)), ElementsAre("intro/voice-1"));
    // Another service's voice or an item with its own recording never gets an ending repair.
    clip.set("origin", "agent-import");
    EXPECT_THAT(tailRepairsNeeded(tutorial.project, tutorial.compilation, 5), IsEmpty());
    clip.set("origin", "elevenlabs");
    tutorial.project.scenes.at("intro").narration[0].audioPath = "recordings/own.wav";
    EXPECT_THAT(tailRepairsNeeded(tutorial.project, tutorial.compilation, 5), IsEmpty());
    EXPECT_FALSE(mayNeedTailRepairs(tutorial.project, 5));
    EXPECT_TRUE(mayNeedTrims(tutorial.project, 1));
}

} // namespace
