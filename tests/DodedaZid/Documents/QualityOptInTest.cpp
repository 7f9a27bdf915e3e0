#include "DodedaZid/Documents/QualityOptIn.h"

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

namespace fs = std::filesystem;

// A valid tutorial folder without a quality contract.
class Tutorial {
public:
    Tutorial() {
        JSONValue tutorial = tutorialDocument({});
        tutorial.objectValue()->remove("quality");
        // A member the tutorial record does not know stays where it is.
        tutorial.objectValue()->set("madeFrom",
                                    parse(R"({"tutorial": "tutorial-src", "script": {}, "scenes": {}})"));
        writeJSON(file(), tutorial);
    }
    fs::path root() const { return folder_.path(); }
    fs::path file() const { return folder_.path() / "tutorial.json"; }
    JSONObject enable() const { return QualityOptIn::enable(root().string()); }

private:
    WendlorinTests::TemporaryFolder folder_;
};

TEST(QualityOptIn, AddsTheDefaultContractAtTheEnd) {
    Tutorial tutorial;
    const JSONValue before = readJSON(tutorial.file());
    const JSONObject result = tutorial.enable();
    EXPECT_EQ(
        JSONWriter::stringify(result),
        R"({"status":"enabled","quality":{"reduceUncovered":true,"requireListening":true,)"
        R"("requireAlignmentEvidence":true,"allowDeadAirScenes":[]},)"
        R"("next":"Run picture analysis for takes imported before this change, then the production report."})");
    JSONObject expected = *before.objectValue();
    expected.set("quality", *result.get("quality"));
    EXPECT_EQ(readText(tutorial.file()), JSONWriter::pretty(expected) + "\n");
    EXPECT_EQ(readJSON(tutorial.file()).objectValue()->keys().back(), "quality");
    // No history copy is kept, and the lock file stays.
    EXPECT_FALSE(fs::exists(tutorial.root() / ".history"));
    EXPECT_TRUE(fs::exists(tutorial.root() / ".production/adapter.lock"));

    // A second call finds the contract.
    const std::string written = readText(tutorial.file());
    EXPECT_EQ(JSONWriter::stringify(tutorial.enable()),
              R"({"status":"present","quality":)" + JSONWriter::stringify(*result.get("quality")) + "}");
    EXPECT_EQ(readText(tutorial.file()), written);
}

TEST(QualityOptIn, AContractThatIsThereStays) {
    // The project check runs first: a contract the schema refuses is reported by it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"reduceUncovered": false, "requireListening": false, "requireAlignmentEvidence": true,
             "allowDeadAirScenes": ["intro"], "maxSpeed": 4})",
         R"({"status":"present","quality":{"reduceUncovered":false,"requireListening":false,)"
         R"("requireAlignmentEvidence":true,"allowDeadAirScenes":["intro"],"maxSpeed":4}})"},
        {"{}", "The project is not valid: tutorial.json: $.quality.reduceUncovered: is required."},
        {"null", "The project is not valid: tutorial.json: $.quality: must be an object."},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        Tutorial tutorial;
        JSONValue document = readJSON(tutorial.file());
        document.objectValue()->set("quality", parse(value));
        writeJSON(tutorial.file(), document);
        const std::string before = readText(tutorial.file());
        std::string got;
        try {
            got = JSONWriter::stringify(tutorial.enable());
        } catch (const StudioError& error) {
            got = error.message();
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(readText(tutorial.file()), before);
    }
}

TEST(QualityOptIn, AnInvalidProjectIsRefusedBeforeTheLock) {
    Tutorial tutorial;
    JSONValue document = readJSON(tutorial.file());
    document.objectValue()->set("sceneOrder", JSONValue::array({"intro"}));
    writeJSON(tutorial.file(), document);
    const std::string before = readText(tutorial.file());
    EXPECT_EQ(failure([&] { tutorial.enable(); }),
              "The project is not valid: scenes/intro/scene.json: file is missing.");
    EXPECT_EQ(readText(tutorial.file()), before);
    EXPECT_FALSE(fs::exists(tutorial.root() / ".production"));

    WendlorinTests::TemporaryFolder empty;
    EXPECT_EQ(failure([&] { QualityOptIn::enable(empty.path().string()); }),
              "This folder is not a tutorial project: it has no tutorial.json. Create one with "
              "studio_init_tutorial, "
              "or pass the folder that has tutorial.json.");
}

// Someone who does not take the lock writes tutorial.json between the opt-in's read and its
// write: the opt-in refuses, and their text stays.
TEST(QualityOptIn, AChangeFromOutsideTheLockIsNeverOverwritten) {
    Tutorial tutorial;
    JSONValue changed = readJSON(tutorial.file());
    changed.objectValue()->set("title", "Changed meanwhile");
    const std::string theirs = JSONWriter::pretty(changed) + "\n";
    EXPECT_EQ(failure([&] {
                  QualityOptIn::enable(tutorial.root().string(), [&] { writeText(tutorial.file(), theirs); });
              }),
              "tutorial.json changed while enabling quality; retry");
    EXPECT_EQ(readText(tutorial.file()), theirs);
    // Tried again, it turns the contract on over their text.
    EXPECT_EQ(*tutorial.enable().get("status"), JSONValue("enabled"));
    EXPECT_EQ(*readJSON(tutorial.file())["title"], JSONValue("Changed meanwhile"));
}

} // namespace
} // namespace DodedaZid::DocumentsTests
