#include "DodedaZid/Documents/ProjectInit.h"
#include "DodedaZid/Documents/ProjectValidation.h"
#include "DodedaZid/Model/FramingPreference.h"

#include "PlanTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace DodedaZid::DocumentsTests {
namespace {

namespace fs = std::filesystem;

struct Choices {
    std::optional<std::string> brand;
    std::optional<TutorialVoice> voice;
    std::optional<std::string> chosenBrand;
    std::optional<TutorialVoice> chosenVoice;
    std::optional<std::string> language;
    std::optional<std::string> chosenLanguage;
};

JSONObject create(const fs::path& target, const JSONValue& plan, const Choices& choices = {}) {
    SequentialUUIDSource ids(1);
    return ProjectInit::create(target.string(), plan, ids, choices.brand, choices.voice, choices.chosenBrand,
                               choices.chosenVoice, choices.language, choices.chosenLanguage);
}

std::string text(const JSONValue* value) {
    return value ? JSONWriter::stringify(*value) : "(none)";
}

// Staging folders of creations left in a folder.
std::vector<std::string> stagingFolders(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".studio-init-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(ProjectInit, APlanMakesACompleteTutorialFolderThatValidates) {
    OwnEnvironment environment;
    fs::create_directories(environment / "tutorials");
    const fs::path target = environment / "tutorials/export-report";
    const JSONValue plan = validPlan();
    const JSONObject result = create(target, plan);

    EXPECT_EQ(tree(target), (std::vector<std::string>{".production",
                                                      ".production/evidence",
                                                      ".production/plan.json",
                                                      ".production/recorder",
                                                      ".production/requests",
                                                      ".production/teaching-brief.json",
                                                      "analysis",
                                                      "demo",
                                                      "demo-snapshots",
                                                      "output",
                                                      "prompt.md",
                                                      "recordings",
                                                      "scenes",
                                                      "scenes/scene-00000002-000",
                                                      "scenes/scene-00000002-000/scene.json",
                                                      "scenes/scene-00000004-000",
                                                      "scenes/scene-00000004-000/scene.json",
                                                      "source",
                                                      "tutorial.json",
                                                      "voices"}));
    EXPECT_EQ(readText(target / "prompt.md"), "");
    EXPECT_EQ(readText(target / ".production/plan.json"), JSONWriter::pretty(plan) + "\n");
    EXPECT_EQ(readText(target / ".production/teaching-brief.json"), JSONWriter::pretty(validBrief()) + "\n");
    EXPECT_TRUE(stagingFolders(environment / "tutorials").empty());

    const ProjectValidation check = ProjectValidation::run(target.string());
    EXPECT_EQ(check.errors, std::vector<std::string>{});
    EXPECT_EQ(check.sceneCount, 2);

    const JSONValue tutorial = readJSON(target / "tutorial.json");
    const JSONValue framing =
        OutputFraming::ofPicture(FramingPreference::read(PlatformKit::Defaults::application())).json();
    EXPECT_EQ(text(tutorial["output"]),
              R"({"fps":"60","format":"auto","size":{"width":1920,"height":1080},"framing":)" +
                  JSONWriter::stringify(framing) + R"(,"ending":{"pauseSeconds":3,"fadeToBlack":true}})");

    EXPECT_EQ(result.keys(),
              (std::vector<std::string>{"tutorial", "sceneOrder", "framing", "warnings", "next", "call"}));
    // The check's warnings reach the agent.
    EXPECT_EQ(text(result.get("warnings")),
              "[\"scene-00000004-000: no step names narration line 2 (voice-00000006-000, \u201CThe PDF "
              "opens right "
              "away.\u201D): add the step it speaks about (a hold or a point will do), or drop the line.\"]");
    EXPECT_EQ(text(result.get("tutorial")), JSONWriter::quote(target.string()));
    EXPECT_EQ(text(result.get("sceneOrder")), R"(["scene-00000002-000","scene-00000004-000"])");
    EXPECT_EQ(*result.get("framing"), framing);
    EXPECT_EQ(
        text(result.get("next")),
        R"("Review the planned whole script: studio_tutorial_context {phase: planned}, compare the plan with an )"
        R"(outline made without it (independentOutline), fill in the one row its reviewTemplate requires, add )"
        R"(rows only for what needs repair, submit it with studio_submit_tutorial_review and make the repairs )"
        R"(yourself. Then record each scene: wendlorin record PROJECT SCENE, from the scene's steps. No )"
        R"(rehearsal.")");
    EXPECT_EQ(text(result.get("call")), R"({"tool":"studio_tutorial_context","arguments":{"tutorial":)" +
                                            JSONWriter::quote(target.string()) + R"(,"phase":"planned"}})");
}

TEST(ProjectInit, TheBundledExamplePlanMakesAValidTutorial) {
    OwnEnvironment environment;
    const JSONValue plan = readJSON(fs::path(WENDLORIN_SOURCE_DIR) / "examples/plan.json");
    const fs::path target = environment / "example";
    const JSONObject result = create(target, plan);
    const ProjectValidation check = ProjectValidation::run(target.string());
    EXPECT_EQ(check.errors, std::vector<std::string>{});
    EXPECT_EQ(check.sceneCount, 3);
    EXPECT_EQ(text(result.get("sceneOrder")), R"(["open-report","page-setup","export-pdf"])");
    EXPECT_EQ(result.get("warnings"), nullptr);
    // The plan's own ending and publishing texts are the tutorial's.
    const JSONValue tutorial = readJSON(target / "tutorial.json");
    EXPECT_EQ(text((*tutorial["output"])["ending"]), R"({"pauseSeconds":2,"fadeToBlack":true})");
    EXPECT_EQ(text((*tutorial["publish"])["tags"]), R"(["reports","pdf","export"])");
}

TEST(ProjectInit, APathIsStandardisedAndMissingParentsAreMade) {
    OwnEnvironment environment;
    const JSONObject result = create(environment.home().string() + "/a//b/./c/../new", validPlan());
    EXPECT_EQ(text(result.get("tutorial")), JSONWriter::quote((environment / "a/b/new").string()));
    EXPECT_TRUE(fs::is_regular_file(environment / "a/b/new/tutorial.json"));
    // A leading tilde is the home folder.
    create("~/tilde", validPlan());
    EXPECT_TRUE(fs::is_regular_file(environment / "tilde/tutorial.json"));
}

TEST(ProjectInit, AFailedCreationLeavesThePathAsItWas) {
    OwnEnvironment environment;
    // Refused before anything is written: no parent folder is made.
    const JSONValue noInstructions =
        patched(validPlan(), R"([{"op":"remove","path":"/scenes/0/instructions"}])");
    EXPECT_EQ(
        failure([&] { create(environment / "x/y/new", noInstructions); }),
        "scenes[0] (\"Open the report\"): Each scene needs a title, instructions and proposed narration (or "
        "silent:true); missing: instructions.");
    EXPECT_FALSE(fs::exists(environment / "x"));

    // Refused by the check of the staged project: the parents stay, the staging folder goes.
    const JSONValue keyedToNoTake =
        patched(validPlan(), R"([{"op":"add","path":"/scenes/0/id","value":"intro"},
        {"op":"add","path":"/scenes/0/framing","value":{"canvas":"brand",
         "shots":[{"at":{"event":"start","take":"t5"},"view":"canvas"}]}}])");
    EXPECT_EQ(
        failure([&] { create(environment / "x/y/new", keyedToNoTake); }),
        "The new project does not validate: intro: framing shot 1 is keyed to take t5, which is missing");
    EXPECT_TRUE(fs::is_directory(environment / "x/y"));
    EXPECT_TRUE(fs::is_empty(environment / "x/y"));

    const std::string exists = "Project path already exists; create into a new folder";
    fs::create_directories(environment / "empty");
    EXPECT_EQ(failure([&] { create(environment / "empty", validPlan()); }), exists);
    EXPECT_TRUE(fs::is_empty(environment / "empty"));
    writeText(environment / "file", "x");
    EXPECT_EQ(failure([&] { create(environment / "file", validPlan()); }), exists);
    fs::create_symlink(environment / "nowhere", environment / "dangling");
    EXPECT_EQ(failure([&] { create(environment / "dangling", validPlan()); }), exists);
    EXPECT_FALSE(fs::exists(environment / "nowhere"));
    EXPECT_TRUE(stagingFolders(environment.home()).empty());
}

TEST(ProjectInit, TwoCreationsIntoOnePathCannotBothWin) {
    OwnEnvironment environment;
    const fs::path target = environment / "race";
    constexpr int creations = 8;
    std::latch start(creations);
    std::atomic<int> won = 0;
    std::vector<std::string> failures(creations);
    std::vector<std::thread> threads;
    for (int i = 0; i < creations; ++i)
        threads.emplace_back([&, i] {
            JSONValue plan = patched(validPlan(), R"([{"op":"replace","path":"/title","value":"Creation )" +
                                                      std::to_string(i) + R"("}])");
            start.arrive_and_wait();
            try {
                SequentialUUIDSource ids(100 * i + 1);
                ProjectInit::create(target.string(), plan, ids, {}, {}, {}, {}, {}, {});
                ++won;
            } catch (const StudioError& error) {
                failures[static_cast<std::size_t>(i)] = error.message();
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(won.load(), 1);
    for (const std::string& message : failures)
        if (!message.empty()) {
            EXPECT_EQ(message, "Project path already exists; create into a new folder");
        }
    // The winner's folder is whole: one creation's title and scenes, nothing of another.
    EXPECT_TRUE(ProjectValidation::run(target.string()).valid());
    const std::string title = *readJSON(target / "tutorial.json")["title"]->stringValue();
    EXPECT_EQ(title.rfind("Creation ", 0), 0u);
    EXPECT_EQ(tree(target / "scenes").size(), 4u);
    EXPECT_TRUE(stagingFolders(environment.home()).empty());
}

TEST(ProjectInit, SettingsComeFromChoicesLevelsAndPreferences) {
    struct Case {
        std::string name;
        std::string projectLevel; // wendlorin-project.json above the tutorial, or empty
        std::vector<std::pair<std::string, JSONValue>> preferences;
        Choices choices;
        std::string planPatch;
        std::vector<std::pair<std::string, std::string>> expected; // member of tutorial.json, its text
    };
    const TutorialVoice german{"eleven", "german", std::nullopt};
    const TutorialVoice fallback{"eleven", "default", std::nullopt};
    const std::vector<Case> cases = {
        {"no level, no preference: the defaults and the last choices",
         "",
         {},
         {"house", fallback, {}, {}, "de", {}},
         "",
         {{"language", R"("de")"},
          {"brand", R"("house")"},
          {"voice/choice", R"({"provider":"eleven","voice":"default"})"},
          {"output/size", R"({"width":1920,"height":1080})"},
          {"output/fps", R"("60")"}}},
        {"a level's language, voice and brand are inherited, not written",
         R"({"version": 1, "title": "P", "brand": "acme", "languages": [{"tag": "de", "voice": {"provider": "eleven", "voice": "german"}}]})",
         {},
         {"house", fallback, {}, {}, "fr", {}},
         "",
         {{"language", "(none)"}, {"brand", "(none)"}, {"voice/choice", "(none)"}}},
        {"chosen values win over the levels",
         R"({"version": 1, "title": "P", "brand": "acme", "languages": ["de"]})",
         {},
         {{}, {}, "chosen", german, {}, "it"},
         "",
         {{"language", R"("it")"},
          {"brand", R"("chosen")"},
          {"voice/choice", R"({"provider":"eleven","voice":"german"})"}}},
        {"a level's size and framing leave the tutorial's out; its ending applies",
         R"({"version": 1, "title": "P", "output": {"size": {"width": 1280, "height": 720}, "framing": "off",
             "ending": {"pauseSeconds": 1, "fadeToBlack": false}}})",
         {},
         {},
         "",
         {{"output", R"({"fps":"60","format":"auto"})"}}},
        {"the plan's own ending wins over a level's",
         R"({"version": 1, "title": "P", "output": {"ending": {"pauseSeconds": 1, "fadeToBlack": false}}})",
         {},
         {},
         R"([{"op":"add","path":"/output","value":{"ending":{"pauseSeconds":4,"fadeToBlack":true}}}])",
         {{"output/ending", R"({"pauseSeconds":4,"fadeToBlack":true})"}}},
        {"the person's size and frame rate",
         "",
         {{"videoSize", "1280x720"}, {"frameRate", "30"}},
         {},
         "",
         {{"output/size", R"({"width":1280,"height":720})"}, {"output/fps", R"("30")"}}},
        {"an odd size and a rate that is no choice fall back",
         "",
         {{"videoSize", "1921x1080"}, {"frameRate", "48"}},
         {},
         "",
         {{"output/size", R"({"width":1920,"height":1080})"}, {"output/fps", R"("60")"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnEnvironment environment;
        if (!c.projectLevel.empty())
            writeText(environment / "work/wendlorin-project.json", c.projectLevel);
        for (const auto& [key, value] : c.preferences)
            environment.setPreference(key, value);
        const JSONValue plan = c.planPatch.empty() ? validPlan() : patched(validPlan(), c.planPatch);
        create(environment / "work/new", plan, c.choices);
        const JSONValue tutorial = readJSON(environment / "work/new/tutorial.json");
        for (const auto& [member, expected] : c.expected) {
            const JSONValue* value = &tutorial;
            std::string rest = member;
            while (value && !rest.empty()) {
                const auto slash = rest.find('/');
                value = (*value)[rest.substr(0, slash)];
                rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            }
            if (member == "output" && value) {
                // Framing comes from the person's picture unless a level gives one.
                JSONObject output = *value->objectValue();
                output.remove("ending");
                EXPECT_EQ(JSONWriter::stringify(output), expected) << member;
                EXPECT_EQ((*value)["ending"], nullptr);
                continue;
            }
            EXPECT_EQ(text(value), expected) << member;
        }
    }
}

TEST(ProjectInit, ATeamFolderSetsTheSize) {
    OwnEnvironment environment;
    writeText(
        environment / "team/.bramel-team/settings.json",
        R"({"format": "bramel-team-settings", "version": 1, "picture": {"video": {"width": 2560, "height": 1440}}})");
    environment.setPreference("videoSize", "1280x720");
    create(environment / "team/projects/new", validPlan());
    EXPECT_EQ(text((*readJSON(environment / "team/projects/new/tutorial.json")["output"])["size"]),
              R"({"width":2560,"height":1440})");
}

// The clip library's rules for draft folders, as the creation asks them.
ProjectInit::Neighbours clipLibrary(std::optional<ProjectInit::DraftSettings> settings) {
    ProjectInit::Neighbours operations;
    operations.isDraft = [](const std::string& folder) {
        return fs::exists(fs::path(folder) / "clips.json") && !fs::exists(fs::path(folder) / "tutorial.json");
    };
    operations.isAdoptable = [isDraft = operations.isDraft](const std::string& folder) {
        if (!isDraft(folder))
            return false;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "clips.json" && name != "clips" && name != "analysis" && name != ".DS_Store")
                return false;
        }
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::path(folder) / "analysis", error)) {
            const std::string name = entry.path().filename().string();
            if (name != "clips" && name != ".DS_Store")
                return false;
        }
        return true;
    };
    operations.readDraft = [settings](const std::string& folder) {
        if (!settings)
            throw StudioError(fs::path(folder).filename().string() + " has no clips.json.");
        return *settings;
    };
    return operations;
}

void makeDraft(const fs::path& draft) {
    writeText(draft / "clips.json", R"({"version": 1, "clips": []})");
    writeText(draft / "clips/clip-1.mov", "movie");
    writeText(draft / "analysis/clips/clip-1/index.json", "{}");
    writeText(draft / "analysis/.DS_Store", "view");
    writeText(draft / ".DS_Store", "view");
}

TEST(ProjectInit, AClipDraftIsTakenOverWithItsClips) {
    OwnEnvironment environment;
    const fs::path draft = environment / "tutorials/export-report";
    makeDraft(draft);
    InstalledNeighbours installed(clipLibrary(
        ProjectInit::DraftSettings{TutorialVoice{"eleven", "draft", std::nullopt}, "draft-brand", "fr"}));

    const JSONObject result = create(draft, validPlan(), Choices{"house", {}, {}, {}, "de", {}});
    EXPECT_EQ(
        text(result.get("clips")),
        R"("The person's clips are part of the project: clips.json lists them in their order, their movies are )"
        R"(in clips/ and their index (transcript, storyboard, contact sheets) in analysis/clips/. Make a scene's )"
        R"(take from a clip with studio_import_clip.")");
    EXPECT_EQ(readText(draft / "clips/clip-1.mov"), "movie");
    EXPECT_EQ(readText(draft / "analysis/clips/clip-1/index.json"), "{}");
    EXPECT_TRUE(fs::exists(draft / "clips.json"));
    EXPECT_TRUE(fs::exists(draft / "tutorial.json"));
    // The file manager's settings went with the old folder.
    EXPECT_FALSE(fs::exists(draft / ".DS_Store"));
    EXPECT_FALSE(fs::exists(draft / "analysis/.DS_Store"));
    EXPECT_TRUE(stagingFolders(environment / "tutorials").empty());
    EXPECT_TRUE(ProjectValidation::run(draft.string()).valid());
    const JSONValue tutorial = readJSON(draft / "tutorial.json");
    EXPECT_EQ(text(tutorial["language"]), R"("fr")");
    EXPECT_EQ(text(tutorial["brand"]), R"("draft-brand")");
    EXPECT_EQ(text((*tutorial["voice"])["choice"]), R"({"provider":"eleven","voice":"draft"})");
}

TEST(ProjectInit, ADraftWhoseClipSetDoesNotReadIsStillTakenOver) {
    OwnEnvironment environment;
    const fs::path draft = environment / "draft";
    makeDraft(draft);
    InstalledNeighbours installed(clipLibrary(std::nullopt));
    create(draft, validPlan(), Choices{{}, {}, {}, {}, "de", {}});
    EXPECT_EQ(text(readJSON(draft / "tutorial.json")["language"]), R"("de")");
    EXPECT_TRUE(fs::exists(draft / "clips/clip-1.mov"));
}

TEST(ProjectInit, ADraftWithOtherFilesIsRefusedAndUnchanged) {
    OwnEnvironment environment;
    const fs::path draft = environment / "draft";
    makeDraft(draft);
    writeText(draft / "notes.txt", "mine");
    const std::vector<std::string> before = tree(draft);
    {
        InstalledNeighbours installed(clipLibrary(std::nullopt));
        EXPECT_EQ(failure([&] { create(draft, validPlan()); }),
                  "This draft folder holds files besides its clips (only clips.json, clips/ and "
                  "analysis/clips/ may "
                  "be there); move them out first");
    }
    EXPECT_EQ(tree(draft), before);
    // Without the clip library a draft is a folder like any other.
    EXPECT_EQ(failure([&] { create(draft, validPlan()); }),
              "Project path already exists; create into a new folder");
}

} // namespace
} // namespace DodedaZid::DocumentsTests
