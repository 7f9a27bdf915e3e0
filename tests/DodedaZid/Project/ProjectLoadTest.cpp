#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/Project.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::copyFixture;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

std::vector<std::string> takeIds(const Project& project, const std::string& scene) {
    std::vector<std::string> ids;
    for (const auto& take : project.takes.at(scene))
        ids.push_back(take.id);
    return ids;
}

TEST(ProjectLoad, ReadsTheWholeTutorialFolder) {
    TemporaryFolder temporary;
    const auto root = copyFixture("two-scenes", temporary.path());
    const std::string tutorialBefore = readText(root / "tutorial.json");
    // Text files and the leftovers of an interrupted write are not take records.
    writeText(root / "scenes/setup/takes/notes.txt", "not a take");
    writeText(root / "scenes/setup/takes/.studio-write-Ab12Cd", "{");

    const Project project = Project::load(root.string());
    EXPECT_EQ(project.root(), std::filesystem::canonical(root).string());
    EXPECT_EQ(project.tutorial.id, "tutorial-two-scenes");
    EXPECT_THAT(project.tutorial.sceneOrder, ElementsAre("intro", "setup"));
    ASSERT_EQ(project.scenes.size(), 2u);
    EXPECT_EQ(project.scenes.at("intro").title, "Introduction");
    EXPECT_EQ(project.scenes.at("setup").selectedTakeId, "take-2");
    EXPECT_THAT(takeIds(project, "intro"), ElementsAre("take-a"));
    EXPECT_THAT(takeIds(project, "setup"), ElementsAre("take-1", "take-2"));
    EXPECT_EQ(JSONValue(project.sceneState.at("intro")),
              JSONParser::parse(readText(root / ".studio/scenes/intro.json")));
    EXPECT_EQ(project.sceneState.at("setup").keys(),
              (std::vector<std::string>{"version", "voices", "proxies"}));
    EXPECT_EQ(JSONValue(project.state),
              JSONValue::object({{"version", 2}, {"media", JSONObject()}, {"exports", JSONObject()}}));
    // Loading only reads.
    EXPECT_EQ(readText(root / "tutorial.json"), tutorialBefore);
}

TEST(ProjectLoad, EmptySceneOrderAndDefaultStates) {
    TemporaryFolder temporary;
    const auto root = temporary / "empty";
    writeText(root / "tutorial.json", JSONWriter::pretty(Tutorial("tutorial-empty", "Empty").json()));
    const Project project = Project::load(root.string());
    EXPECT_TRUE(project.scenes.empty());
    EXPECT_TRUE(project.takes.empty());
    EXPECT_TRUE(project.sceneState.empty());
    EXPECT_EQ(project.state.keys(), (std::vector<std::string>{"version", "media", "exports"}));
}

TEST(ProjectLoad, BrokenDocumentsNameTheirFile) {
    struct Breakage {
        std::string name;
        std::function<void(const std::filesystem::path&)> breakIt;
        std::string message;
        bool prefixOnly = false;
    };
    const std::vector<Breakage> cases = {
        {"no tutorial.json", [](const auto& root) { std::filesystem::remove(root / "tutorial.json"); },
         "tutorial.json: ", true},
        {"tutorial.json over 8 MiB",
         [](const auto& root) { writeText(root / "tutorial.json", std::string(8'388'609, ' ')); },
         "tutorial.json: Project text exceeds 8 MiB."},
        {"missing scene document",
         [](const auto& root) { std::filesystem::remove(root / "scenes/setup/scene.json"); },
         "scenes/setup/scene.json: ", true},
        {"scene under another id",
         [](const auto& root) {
             auto text = readText(root / "scenes/setup/scene.json");
             text.replace(text.find("\"setup\""), 7, "\"other\"");
             writeText(root / "scenes/setup/scene.json", text);
         },
         "scenes/setup/scene.json: Scene identity mismatch."},
        {"take under another file name",
         [](const auto& root) {
             std::filesystem::rename(root / "scenes/setup/takes/take-2.json",
                                     root / "scenes/setup/takes/take-3.json");
         },
         "scenes/setup/takes/take-3.json: Take identity does not match folder or filename."},
        {"take of another scene",
         [](const auto& root) {
             std::filesystem::copy(root / "scenes/intro/takes/take-a.json",
                                   root / "scenes/setup/takes/take-a.json");
         },
         "scenes/setup/takes/take-a.json: Take identity does not match folder or filename."},
        {"folder named like a take",
         [](const auto& root) { std::filesystem::create_directories(root / "scenes/setup/takes/x.json"); },
         "scenes/setup/takes/x.json: Expected a project file."},
        {"invalid scene state",
         [](const auto& root) { writeText(root / ".studio/scenes/intro.json", "{\"version\": "); },
         ".studio/scenes/intro.json: Invalid JSON at byte 12: unexpected end"},
        {"invalid folder state", [](const auto& root) { writeText(root / ".studio/state.json", "[1,]"); },
         ".studio/state.json: Invalid JSON at byte 3: unexpected token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder temporary;
        const auto root = copyFixture("two-scenes", temporary.path());
        c.breakIt(root);
        if (c.prefixOnly)
            EXPECT_THAT([&] { Project::load(root.string()); },
                        ThrowsMessage<StudioError>(StartsWith(c.message)));
        else
            EXPECT_THAT([&] { Project::load(root.string()); }, ThrowsMessage<StudioError>(StrEq(c.message)));
    }
}

TEST(ProjectLoad, StateDocumentsThatAreNoObjectsTakeTheDefault) {
    TemporaryFolder temporary;
    const auto root = copyFixture("two-scenes", temporary.path());
    writeText(root / ".studio/scenes/intro.json", "[1, 2]");
    writeText(root / ".studio/state.json", "\"text\"");
    const Project project = Project::load(root.string());
    EXPECT_EQ(JSONValue(project.sceneState.at("intro")),
              JSONValue::object({{"version", 2}, {"voices", JSONObject()}, {"proxies", JSONObject()}}));
    EXPECT_EQ(JSONValue(project.state),
              JSONValue::object({{"version", 2}, {"media", JSONObject()}, {"exports", JSONObject()}}));
}

TEST(ProjectLoad, FillsFromTheLevelsAboveTheLinkTarget) {
    TemporaryFolder temporary;
    const auto projectFolder = temporary / "Course";
    writeText(projectFolder / "wendlorin-project.json",
              R"({"version": 1, "title": "Course", "brand": "acme"})");
    const auto root = copyFixture("two-scenes", projectFolder);
    std::filesystem::create_symlink(root, temporary / "shortcut");
    const Project project = Project::load((temporary / "shortcut").string());
    EXPECT_EQ(project.root(), std::filesystem::canonical(root).string());
    EXPECT_EQ(project.tutorial.brand, "acme");
    EXPECT_EQ(JSONParser::parse(readText(root / "tutorial.json"))["brand"], nullptr);
    EXPECT_THAT(
        [&] { Project::load((temporary / "missing").string()); },
        ThrowsMessage<StudioError>(StrEq("Project folder not found: " + (temporary / "missing").string())));
}

TEST(ProjectLoad, FollowsThePaceOfTheVideoKind) {
    TemporaryFolder temporary;
    const auto root = copyFixture("two-scenes", temporary.path());
    Project::installPaceOfKind([](std::string_view kind) -> std::optional<Pace> {
        if (kind != "walkthrough")
            return std::nullopt;
        Pace pace;
        pace.lineGapSeconds = 0.5;
        pace.maxHoldSeconds = 4;
        return pace;
    });
    auto text = readText(root / "scenes/setup/scene.json");
    text.replace(text.find("\"speechGapSeconds\": 0.2"), 23, "\"speechGapSeconds\": 0.9");
    writeText(root / "scenes/setup/scene.json", text);

    EXPECT_EQ(Project::load(root.string()).scenes.at("intro").edit.speechGapSeconds(), 0.2);
    writeText(root / ".production/teaching-brief.json", R"({"kind": "walkthrough"})");
    const Project project = Project::load(root.string());
    EXPECT_EQ(project.scenes.at("intro").edit.speechGapSeconds(), 0.5);
    EXPECT_EQ(project.scenes.at("intro").edit.maxHoldSeconds(), 4);
    // A scene's own gap stays its own.
    EXPECT_EQ(project.scenes.at("setup").edit.speechGapSeconds(), 0.9);
    Project::installPaceOfKind({});
}

} // namespace
