#include "DodedaZid/Documents/MadeFrom.h"

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

namespace fs = std::filesystem;

using Map = std::map<std::string, std::string>;

// A source tutorial and a copy of it side by side in one folder.
class Library {
public:
    Library() {
        source("tutorial.json", R"({"id": "tutorial-src", "sceneOrder": ["intro", "main", "gone"]})");
        source("scenes/intro/scene.json", R"({"id": "intro", "narration": ["Say hello."],
            "instructions": "Open it.", "steps": [{"do": "click", "what": "Open"}], "notes": "free"})");
        source("scenes/main/scene.json",
               R"({"id": "main", "narration": [{"text": "Then this."}], "kind": "title"})");
        source("scenes/gone/scene.json", R"({"id": "gone", "narration": []})");
        copy("tutorial.json", R"({"id": "tutorial-copy", "sceneOrder": []})");
    }
    fs::path sourceFolder() const { return environment_ / "library/source"; }
    fs::path copyFolder() const { return environment_ / "library/copy"; }
    void source(const std::string& path, const std::string& json) const {
        writeText(sourceFolder() / path, json);
    }
    void copy(const std::string& path, const std::string& json) const {
        writeText(copyFolder() / path, json);
    }
    // The copy's tutorial.json records the given madeFrom.
    void record(const JSONValue& madeFrom) const {
        JSONObject tutorial = *readJSON(copyFolder() / "tutorial.json").objectValue();
        tutorial.set("madeFrom", madeFrom);
        writeJSON(copyFolder() / "tutorial.json", tutorial);
    }
    std::string report() const {
        const auto result = MadeFrom::report(copyFolder().string());
        return result ? JSONWriter::stringify(*result) : "(none)";
    }

private:
    OwnEnvironment environment_;
};

TEST(MadeFrom, TheRecordReadsAndWritesItsJSON) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3", "(none)"},
        {R"({"script": {}})", "(none)"},
        {R"({"tutorial": 4})", "(none)"},
        {R"({"tutorial": "t"})", R"({"tutorial":"t","script":{},"scenes":{}})"},
        {R"({"tutorial": "t", "script": {"b": "2", "a": 1, "c": "3"}, "scenes": [1], "extra": true})",
         R"({"tutorial":"t","script":{"b":"2","c":"3"},"scenes":{}})"},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        const auto record = MadeFrom::fromJSON(parse(json));
        EXPECT_EQ(record ? JSONWriter::stringify(record->json()) : "(none)", expected);
    }
    // Entries are written in ascending key order, whatever order they were made in.
    Map script;
    script["zeta"] = "1";
    script["alpha"] = "2";
    EXPECT_EQ(JSONWriter::stringify(MadeFrom("t", script, {{"b", "x"}, {"a", "y"}}).json()),
              R"({"tutorial":"t","script":{"alpha":"2","zeta":"1"},"scenes":{"a":"y","b":"x"}})");
}

TEST(MadeFrom, FingerprintsOfTheWordsAndTheStepsOfEachScene) {
    Library library;
    library.source("tutorial.json",
                   R"({"id": "tutorial-src", "sceneOrder": ["intro", "mixed", "off", "on", "list",
        "lost", "broken", 7]})");
    library.source("scenes/mixed/scene.json", R"({"narration": ["a", 5, {"text": "b"}, {"text": 1}]})");
    library.source("scenes/off/scene.json", R"({"enabled": false, "narration": ["x"]})");
    library.source("scenes/on/scene.json", R"({"enabled": "no"})");
    library.source("scenes/list/scene.json", "[1]");
    library.source("scenes/broken/scene.json", R"({"id": "broken"} x)");
    const MadeFrom::Fingerprints prints = MadeFrom::fingerprints(library.sourceFolder().string());
    EXPECT_EQ(prints.id, "tutorial-src");
    EXPECT_EQ(prints.script, (Map{{"intro", "c8e2c1437abb87b6"},
                                  {"mixed", "7e18f737311b2dc3"},
                                  {"on", "e3b0c44298fc1c14"},
                                  {"list", "e3b0c44298fc1c14"}}));
    EXPECT_EQ(prints.scenes, (Map{{"intro", "434b0b90008e1be4"},
                                  {"mixed", "44136fa355b3678a"},
                                  {"on", "44136fa355b3678a"},
                                  {"list", "44136fa355b3678a"}}));

    library.source("tutorial.json", R"({"sceneOrder": []})");
    EXPECT_EQ(failure([&] { MadeFrom::fingerprints(library.sourceFolder().string()); }),
              library.sourceFolder().string() + "/tutorial.json has no id.");
    library.source("tutorial.json", "{");
    EXPECT_EQ(failure([&] { MadeFrom::fingerprints(library.sourceFolder().string()); }),
              "tutorial.json: Invalid JSON at byte 1: expected a key");
}

TEST(MadeFrom, WordsAndStepsChangeTheirOwnFingerprintOnly) {
    Library library;
    const auto before = MadeFrom::fingerprints(library.sourceFolder().string());
    const std::string intro = "scenes/intro/scene.json";
    struct Change {
        std::string scene;
        bool words;
        bool steps;
    };
    const std::vector<Change> changes = {
        {R"({"id": "intro", "narration": ["Say goodbye."], "instructions": "Open it.",
             "steps": [{"do": "click", "what": "Open"}], "notes": "free"})",
         true, false},
        {R"({"id": "intro", "narration": ["Say hello."], "instructions": "Open it.",
             "steps": [{"do": "click", "what": "Close"}], "notes": "free"})",
         false, true},
        // The same steps with their keys in another order are other steps.
        {R"({"id": "intro", "narration": ["Say hello."], "instructions": "Open it.",
             "steps": [{"what": "Open", "do": "click"}], "notes": "free"})",
         false, true},
        {R"({"id": "intro", "narration": ["Say hello."], "instructions": "Open it.",
             "steps": [{"do": "click", "what": "Open"}], "notes": "changed", "title": "New"})",
         false, false},
        // The five keys are taken in their own order, not the file's.
        {R"({"steps": [{"do": "click", "what": "Open"}], "instructions": "Open it.", "narration": ["Say hello."]})",
         false, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.scene);
        library.source(intro, change.scene);
        const auto after = MadeFrom::fingerprints(library.sourceFolder().string());
        EXPECT_EQ(after.script.at("intro") != before.script.at("intro"), change.words);
        EXPECT_EQ(after.scenes.at("intro") != before.scenes.at("intro"), change.steps);
    }
}

TEST(MadeFrom, TheReportOfACopyFollowingItsSource) {
    Library library;
    const std::string source = library.sourceFolder().string();
    library.record(MadeFrom::following(source).json());
    EXPECT_EQ(library.report(),
              R"({"tutorial":"tutorial-src","project":")" + source + R"(","state":"up-to-date"})");

    library.source("scenes/intro/scene.json", R"({"id": "intro", "narration": ["Say goodbye."],
        "instructions": "Open it.", "steps": [{"do": "click", "what": "Open"}]})");
    library.source("scenes/main/scene.json",
                   R"({"id": "main", "narration": [{"text": "Then this."}], "kind": "card"})");
    library.source("scenes/extra/scene.json", R"({"id": "extra"})");
    library.source("tutorial.json", R"({"id": "tutorial-src", "sceneOrder": ["extra", "main", "intro"]})");
    EXPECT_EQ(
        library.report(),
        R"({"tutorial":"tutorial-src","project":")" + source +
            R"(","state":"out-of-date",)"
            R"("wordsChanged":["intro"],"stepsChanged":["main"],"scenesAdded":["extra"],"scenesRemoved":["gone"],)"
            R"("note":"The source changed since this copy followed it: bring the named scenes over (translate the )"
            R"(changed words; re-make the changed steps), then studio_follow_source with those scenes."})");

    // Catching up with one scene brings only that scene's fingerprints up to date.
    const MadeFrom recorded =
        *MadeFrom::fromJSON(*readJSON(library.copyFolder() / "tutorial.json")["madeFrom"]);
    const MadeFrom caughtUp = recorded.caughtUp(source, std::vector<std::string>{"intro", "gone"});
    EXPECT_EQ(caughtUp.tutorial, "tutorial-src");
    EXPECT_FALSE(caughtUp.script.count("gone"));
    EXPECT_EQ(caughtUp.changes(source), (MadeFrom::Changes{{}, {"main"}, {"extra"}, {}}));
    EXPECT_EQ(recorded.caughtUp(source, std::nullopt), MadeFrom::following(source));

    // Tutorials are found by their id: a source that lost its id is no longer found.
    EXPECT_EQ(MadeFrom::locate("tutorial-src", library.copyFolder().string()), source);
    library.source("tutorial.json", R"({"sceneOrder": []})");
    EXPECT_EQ(MadeFrom::locate("tutorial-src", library.copyFolder().string()), std::nullopt);
}

TEST(MadeFrom, ReportsOfCopiesThatCannotBeCompared) {
    Library library;
    EXPECT_EQ(library.report(), "(none)");
    library.record(parse(R"({"script": {}})"));
    EXPECT_EQ(library.report(), "(none)");

    library.record(parse(R"({"tutorial": "tutorial-elsewhere"})"));
    EXPECT_EQ(
        library.report(),
        R"({"tutorial":"tutorial-elsewhere","state":"source-not-found","note":"The tutorial it was made from )"
        R"((tutorial-elsewhere) is not in its collection's or project's folder: nothing to compare with."})");

    // A source found by its id whose scene order no longer reads.
    library.record(parse(R"({"tutorial": "tutorial-src"})"));
    library.source("tutorial.json", R"({"id": "tutorial-src", "sceneOrder": "intro"})");
    EXPECT_EQ(library.report(), R"({"tutorial":"tutorial-src","project":")" +
                                    library.sourceFolder().string() + R"(","state":"up-to-date"})");
}

} // namespace
} // namespace DodedaZid::DocumentsTests
