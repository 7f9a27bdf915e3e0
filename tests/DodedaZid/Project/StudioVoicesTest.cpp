#include "DodedaZid/Project/StudioVoices.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Project/ProjectWriter.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::namesIn;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path root = temporary / "tutorial";
    Folder() { std::filesystem::create_directories(root); }
    ProjectFiles files() const { return ProjectFiles(root.string()); }
};

TEST(StudioVoices, SceneStateReadsDefaultsAndWritesInKeyOrder) {
    Folder folder;
    const auto files = folder.files();
    EXPECT_EQ(StudioVoices::sceneStatePath("intro"), ".studio/scenes/intro.json");
    JSONObject state = StudioVoices::readSceneState(files, "intro");
    EXPECT_EQ(state.keys(), (std::vector<std::string>{"version", "voices", "proxies"}));
    state = StudioVoices::settingVoice(state, "voice-1", JSONValue::object({{"path", "voices/intro/a.wav"}}));
    EXPECT_FALSE(state.has("importFailures"));
    StudioVoices::writeSceneState(state, "intro", files);
    EXPECT_EQ(
        readText(folder.root / ".studio/scenes/intro.json"),
        "{\n  \"version\": 2,\n  \"voices\": {\n    \"voice-1\": {\n      \"path\": \"voices/intro/a.wav\"\n"
        "    }\n  },\n  \"proxies\": {}\n}\n");

    writeText(folder.root / ".studio/scenes/list.json", "[1]");
    EXPECT_THAT([&] { StudioVoices::readSceneState(files, "list"); },
                ThrowsMessage<StudioError>(StrEq(".studio/scenes/list.json: must be a JSON object.")));
}

TEST(StudioVoices, SettingAVoiceClearsItsImportFailureOnly) {
    JSONObject state{{"version", 2},
                     {"voices", JSONObject{{"a", 1}, {"b", 2}}},
                     {"importFailures", JSONObject{{"b", JSONObject{{"message", "bad"}}}}}};
    state = StudioVoices::settingVoice(state, "b", JSONValue("new"));
    EXPECT_EQ(state.get("voices")->objectValue()->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*state.get("voices")->objectValue()->get("b"), JSONValue("new"));
    EXPECT_EQ(*state.get("importFailures"), JSONValue(JSONObject()));
    // A state whose "voices" is no object gets a fresh one.
    JSONObject odd{{"voices", JSONValue::array({})}};
    odd = StudioVoices::settingVoice(odd, "x", JSONValue(true));
    EXPECT_EQ(*odd.get("voices"), JSONValue::object({{"x", true}}));
}

TEST(StudioVoices, OwnershipRefusesATruthyOwner) {
    Folder folder;
    const auto files = folder.files();
    StudioVoices::checkOwnership(files);
    struct Owner {
        std::string document;
        std::optional<std::string> refusal;
    };
    const std::vector<Owner> cases = {
        {"{\"owner\": false}", {}},
        {"{\"owner\": 0}", {}},
        {"{\"owner\": \"\"}", {}},
        {"{\"owner\": null}", {}},
        {"{}", {}},
        {"[\"owner\"]", {}},
        {"{\"owner\": \"batch\"}",
         "Project is owned by batch; reopen after the production claim is released."},
        {"{\"owner\": []}", "Project is owned by ; reopen after the production claim is released."},
        {"{\"owner\": 2}", "Project is owned by 2; reopen after the production claim is released."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        writeText(folder.root / ".studio/ownership.json", c.document);
        if (c.refusal)
            EXPECT_THAT([&] { StudioVoices::checkOwnership(files); },
                        ThrowsMessage<StudioError>(StrEq(*c.refusal)));
        else
            EXPECT_NO_THROW(StudioVoices::checkOwnership(files));
    }
    writeText(folder.root / ".studio/ownership.json", "{");
    EXPECT_THROW(StudioVoices::checkOwnership(files), JSONParser::SyntaxError);
}

TEST(StudioVoices, WriteTextStaysInsideAndNeverWritesThroughALink) {
    Folder folder;
    std::filesystem::create_directories(folder.temporary / "outside");
    std::filesystem::create_directories(folder.root / "inside");
    writeText(folder.root / "inside/target.txt", "kept");
    std::filesystem::create_symlink(folder.temporary / "outside", folder.root / "a");
    std::filesystem::create_symlink(folder.root / "inside", folder.root / "alias");
    std::filesystem::create_symlink(folder.root / "inside/target.txt", folder.root / "link.txt");
    const auto files = folder.files();

    StudioVoices::writeText("one", "new/deeper/c.txt", files);
    EXPECT_EQ(readText(folder.root / "new/deeper/c.txt"), "one");
    EXPECT_THAT(namesIn(folder.root / "new/deeper"), ElementsAre("c.txt"));
    // A folder link that stays inside is followed, as reading follows it.
    StudioVoices::writeText("two", "alias/d.txt", files);
    EXPECT_EQ(readText(folder.root / "inside/d.txt"), "two");

    struct Refusal {
        std::string path;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {"a/b/c.txt", "Symlink escapes project."},
        {"a/c.txt", "Symlink escapes project."},
        {"link.txt", "Refusing to write link.txt through a symbolic link."},
        {"inside", "Expected a project file at inside."},
        {"../x.txt", "path: must be a safe project-relative path, never a URL, absolute path or traversal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_THAT([&] { StudioVoices::writeText("x", c.path, files); },
                    ThrowsMessage<StudioError>(StrEq(c.message)));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.temporary / "outside"));
    EXPECT_EQ(readText(folder.root / "inside/target.txt"), "kept");

    StudioVoices::writeJSON(JSONValue::object({{"a", 1}}), "doc.json", files);
    EXPECT_EQ(readText(folder.root / "doc.json"), "{\n  \"a\": 1\n}\n");
}

TEST(StudioVoices, GuardNoticesChangedDocuments) {
    Folder folder;
    writeText(folder.root / "tutorial.json", "t1");
    writeText(folder.root / "scenes/intro/scene.json", "s1");
    writeText(folder.root / "scenes/intro/takes/take-1.json", "k1");
    const auto files = folder.files();
    auto guard = StudioVoices::ProjectGuard::capture(files, "intro", std::string("take-1"));
    EXPECT_EQ(guard.order, (std::vector<std::string>{"tutorial.json", "scenes/intro/scene.json", "prompt.md",
                                                     "scenes/intro/takes/take-1.json"}));
    EXPECT_EQ(guard.changedPath(files), std::nullopt);
    EXPECT_NO_THROW(guard.verify(files));

    writeText(folder.root / "scenes/intro/scene.json", "s2");
    writeText(folder.root / "tutorial.json", "t2");
    EXPECT_EQ(guard.changedPath(files), "tutorial.json");
    guard.accept("tutorial.json", "t2");
    EXPECT_EQ(guard.changedPath(files), "scenes/intro/scene.json");
    EXPECT_THAT(
        [&] { guard.verify(files); },
        ThrowsMessage<StudioError>(StrEq(
            "scenes/intro/scene.json changed during the operation. The saved output was not applied.")));
    guard.accept("scenes/intro/scene.json", "s2");
    guard.accept("not-remembered.json", "x");
    EXPECT_EQ(guard.texts.count("not-remembered.json"), 0u);
    // A document that appeared counts as changed, and so does one deleted.
    writeText(folder.root / "prompt.md", "now here");
    EXPECT_EQ(guard.changedPath(files), "prompt.md");
    std::filesystem::remove(folder.root / "prompt.md");
    std::filesystem::remove(folder.root / "scenes/intro/takes/take-1.json");
    EXPECT_EQ(guard.changedPath(files), "scenes/intro/takes/take-1.json");
}

TEST(StudioVoices, SceneReplacingImportDropsTheRecordingAndRaisesTheRevision) {
    Folder folder;
    const auto files = folder.files();
    Scene scene("intro", "Intro");
    scene.narration.push_back(
        Narration("voice-1", "Hello.", std::nullopt, false, std::string("voices/own.wav")));
    scene.narration.push_back(Narration("voice-2", "Again."));
    JSONValue document = scene.json();
    document.objectValue()->remove("revision");
    ProjectWriter::writeJSON(files, "scenes/intro/scene.json", document, false);

    auto [text, replaced] = StudioVoices::sceneReplacingImport(files, "intro", "voice-1");
    EXPECT_EQ(replaced.revision, 1);
    EXPECT_EQ(replaced.narration[0].audioPath, std::nullopt);
    const JSONValue written = JSONParser::parse(text);
    EXPECT_EQ(*written["revision"], JSONValue(1));
    EXPECT_EQ(*(*written["narration"]->arrayValue())[0]["audioPath"], JSONValue(nullptr));
    EXPECT_EQ(text.back(), '\n');

    document.objectValue()->set("revision", 7);
    ProjectWriter::writeJSON(files, "scenes/intro/scene.json", document, false);
    EXPECT_EQ(StudioVoices::sceneReplacingImport(files, "intro", "voice-2").second.revision, 8);
    EXPECT_THAT([&] { StudioVoices::sceneReplacingImport(files, "intro", "voice-9"); },
                ThrowsMessage<StudioError>(StrEq("Narration no longer exists.")));
    EXPECT_THAT([&] { StudioVoices::sceneReplacingImport(files, "other", "voice-1"); },
                ThrowsMessage<StudioError>(StrEq("scenes/other/scene.json: cannot read the scene.")));
    writeText(folder.root / "scenes/bare/scene.json", "{\"narration\": 3}");
    EXPECT_THAT([&] { StudioVoices::sceneReplacingImport(files, "bare", "voice-1"); },
                ThrowsMessage<StudioError>(StrEq("scenes/bare/scene.json: cannot read the scene.")));
}

} // namespace
