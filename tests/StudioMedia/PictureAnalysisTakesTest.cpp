#include "StudioMedia/Picture/PictureAnalysisTakes.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/StudioMedia/MovieTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace StudioMedia;
using Status = PictureAnalysisTakeResult::Status;
using WendlorinTests::readAll;
using WendlorinTests::writeAll;
namespace fs = std::filesystem;

const std::string activity = R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov",
  "durationNanoseconds": 1000000000, "entries": []})";

// A tutorial with the scenes "intro" and "setup"; takes are added by the tests.
class PictureAnalysisTakesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        movieBytes = new std::string;
        WendlorinTests::TemporaryFolder scratch;
        WendlorinTests::makeMovie(scratch / "m.mov",
                                  "color=c=white:s=320x180:r=10[bg];color=c=black:s=20x20:r=10[box];"
                                  "[bg][box]overlay=x='if(lt(t,0.5),10+n*10,60)':y=20",
                                  "1");
        *movieBytes = readAll(scratch / "m.mov");
    }
    static void TearDownTestSuite() { delete movieBytes; }

    void SetUp() override {
        writeAll(root / "tutorial.json", R"({"sceneOrder": ["intro", 7, "setup"]})");
        writeAll(root / "scenes/intro/scene.json", R"({"selectedTakeId": "t1"})");
        writeAll(root / "scenes/setup/scene.json", R"({"selectedTakeId": null})");
    }

    // An imported take of the scene: record, movie, activity journal and receipt.
    void importTake(const std::string& scene, const std::string& take, const std::string& receiptExtra = "") {
        const std::string folder = "scenes/" + scene + "/takes/" + take;
        writeAll(root / (folder + ".json"), R"({"status": "complete", "path": ")" + folder + R"(/tutorial.mov"})");
        writeAll(root / folder / "tutorial.mov", *movieBytes);
        writeAll(root / folder / "activity.json", activity);
        writeAll(root / folder / "adapter-import.json",
                 R"({"sceneId": ")" + scene + R"(", "takeId": ")" + take + R"(", "packageHashes": {"activity.json": ")" +
                     PlatformKit::sha256Hex(activity) + R"(", "tutorial.mov": ")" + PlatformKit::sha256Hex(*movieBytes) +
                     "\"}" + receiptExtra + "}");
    }

    PictureAnalysisTakeResult analyze(const std::string& scene, const std::string& take, bool force = false) {
        return PictureAnalyzer::analyzeTake(root.path(), scene, take, force, FFmpegProfile::ffmpeg9, std::nullopt);
    }

    std::string failure(const std::string& scene, const std::string& take) {
        try {
            analyze(scene, take);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }

    static inline std::string* movieBytes = nullptr;
    WendlorinTests::TemporaryFolder root;
};

TEST(PictureAnalyzer, ValidIdentifiers) {
    for (const char* valid : {"a", "Take-1_b", "Z9"})
        EXPECT_TRUE(PictureAnalyzer::validIdentifier(valid)) << valid;
    for (const char* invalid : {"", "1a", "_a", "-a", "a.b", "a b", "a/b", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(PictureAnalyzer::validIdentifier(invalid)) << invalid;
    EXPECT_TRUE(PictureAnalyzer::validIdentifier(std::string(80, 'a')));
    EXPECT_FALSE(PictureAnalyzer::validIdentifier(std::string(81, 'a')));
}

TEST_F(PictureAnalysisTakesTest, ImportedTakeWrittenThenCurrentThenChecked) {
    importTake("intro", "t1");
    const auto written = analyze("intro", "t1");
    EXPECT_EQ(written.status, Status::written) << written.detail.value_or("");
    EXPECT_EQ(written.sidecar, "scenes/intro/takes/t1/tutorial.mov.picture-analysis.json");
    ASSERT_TRUE(written.counts);
    EXPECT_GE(written.counts->staticCount, 1);
    EXPECT_TRUE(fs::exists(root / *written.sidecar));

    const auto current = analyze("intro", "t1");
    EXPECT_EQ(current, (PictureAnalysisTakeResult {"intro", "t1", Status::current, std::nullopt, written.sidecar,
                                                   std::nullopt}));
    EXPECT_EQ(analyze("intro", "t1", true).status, Status::written);

    // One changed byte of the movie, then of the journal too: the journal is checked first.
    std::string changed = *movieBytes;
    changed[changed.size() / 2] ^= 1;
    writeAll(root / "scenes/intro/takes/t1/tutorial.mov", changed);
    EXPECT_EQ(failure("intro", "t1"), "Selected movie changed since immutable import");
    writeAll(root / "scenes/intro/takes/t1/activity.json", activity + " ");
    EXPECT_EQ(failure("intro", "t1"), "Imported activity.json changed since import");
}

TEST_F(PictureAnalysisTakesTest, RecordAndReceiptChecks) {
    const auto record = [&](const std::string& take, const std::string& text) {
        writeAll(root / ("scenes/intro/takes/" + take + ".json"), text);
    };
    record("open", R"({"status": "recording"})");
    EXPECT_EQ(analyze("intro", "open"),
              (PictureAnalysisTakeResult {"intro", "open", Status::skipped, "Take is not complete", std::nullopt,
                                          std::nullopt}));
    record("numbered", R"({"status": "complete", "path": 5})");
    EXPECT_EQ(failure("intro", "numbered"), "KeyError: 'path'");
    record("outside", R"({"status": "complete", "path": "../m.mov"})");
    EXPECT_EQ(failure("intro", "outside"), "Expected a project-relative path inside the project: ../m.mov");
    EXPECT_EQ(failure("intro", "1bad"), "Invalid scene/take ID: 1bad");

    importTake("intro", "other");
    writeAll(root / "scenes/intro/takes/other/adapter-import.json", R"({"sceneId": "intro", "takeId": "t9"})");
    EXPECT_EQ(failure("intro", "other"), "Import receipt belongs to another take");
    writeAll(root / "scenes/intro/takes/other/adapter-import.json", R"({"takeId": "other"})");
    EXPECT_EQ(failure("intro", "other"), "Import receipt belongs to another take");
    writeAll(root / "scenes/intro/takes/other/adapter-import.json", R"({"sceneId": "intro", "takeId": "other"})");
    EXPECT_EQ(failure("intro", "other"), "Imported activity.json changed since import");
    writeAll(root / "scenes/intro/takes/other/adapter-import.json",
             R"({"sceneId": "intro", "takeId": "other", "packageHashes": {"activity.json": ")" +
                 PlatformKit::sha256Hex(activity).replace(0, 1, "F") + R"("}})");
    EXPECT_EQ(failure("intro", "other"), "Imported activity.json changed since import");

    // Without a receipt (and not a clip), or without a journal: not an imported take.
    importTake("intro", "bare");
    fs::remove(root / "scenes/intro/takes/bare/adapter-import.json");
    const std::string notImported = "Not an adapter-imported Hushlark take (no import receipt/activity)";
    EXPECT_EQ(analyze("intro", "bare").detail, notImported);
    importTake("intro", "journalless");
    fs::remove(root / "scenes/intro/takes/journalless/activity.json");
    EXPECT_EQ(analyze("intro", "journalless").detail, notImported);
}

TEST_F(PictureAnalysisTakesTest, ClipTakes) {
    writeAll(root / "clips/demo.mov", *movieBytes);
    writeAll(root / "clips.json", R"({"clips": [1, {"name": "x"}, {"file": "clips/demo.mov"}, {"file": "clips/demo.mov"}]})");
    writeAll(root / "scenes/intro/takes/c1.json", R"({"status": "complete", "path": "clips/demo.mov"})");
    const auto result = analyze("intro", "c1");
    EXPECT_EQ(result.status, Status::written) << result.detail.value_or("");
    EXPECT_EQ(result.sidecar, "clips/demo.mov.picture-analysis.json");
    ASSERT_TRUE(result.counts);
    EXPECT_EQ(result.counts->waitCount + result.counts->readingCount, 0);
    EXPECT_NEAR(*PictureAnalyzer::clipSeconds(root.path(), "clips/demo.mov"), 1.0, 0.05);

    // A clip longer than a day: the activity reader refuses its length.
    WendlorinTests::ffmpeg({"-f", "lavfi", "-i", "color=c=white:s=64x64:r=1/90000", "-frames:v", "2", "-c:v", "mjpeg",
                            (root / "clips/long.mov").string()});
    writeAll(root / "clips.json", R"({"clips": [{"file": "clips/demo.mov"}, {"file": "clips/long.mov"}]})");
    writeAll(root / "scenes/intro/takes/c3.json", R"({"status": "complete", "path": "clips/long.mov"})");
    EXPECT_EQ(failure("intro", "c3"), "Invalid movie duration");

    // An unlisted clip, a clip list that is not JSON: no clip length, so not analysable.
    writeAll(root / "clips/other.mov", *movieBytes);
    writeAll(root / "scenes/intro/takes/c2.json", R"({"status": "complete", "path": "clips/other.mov"})");
    EXPECT_EQ(analyze("intro", "c2").status, Status::skipped);
    writeAll(root / "clips.json", "{");
    EXPECT_EQ(analyze("intro", "c1").status, Status::skipped);
    EXPECT_FALSE(PictureAnalyzer::clipSeconds(root.path(), "takes/demo.mov"));
}

TEST_F(PictureAnalysisTakesTest, ProjectOrderAndErrors) {
    importTake("intro", "t1");
    writeAll(root / "scenes/intro/takes/B.json", R"({"status": "failed"})");
    writeAll(root / "scenes/intro/takes/a.json", R"({"status": "failed"})");
    writeAll(root / "scenes/intro/takes/b.json", R"({"status": "failed"})");
    writeAll(root / "scenes/intro/takes/2x.json", R"({"status": "failed"})");
    writeAll(root / "scenes/intro/takes/notes.txt", "");
    const auto project = [&](std::optional<std::string> scene, bool allTakes) {
        return PictureAnalyzer::analyzeProject(root.path(), scene, false, allTakes, FFmpegProfile::ffmpeg9,
                                               std::nullopt);
    };
    const auto all = project(std::nullopt, true);
    std::vector<std::string> order;
    for (const auto& result : all)
        order.push_back(result.sceneId + "/" + result.takeId.value_or("-") + ":" + std::string(toString(result.status)));
    EXPECT_EQ(order, (std::vector<std::string> {"intro/2x:failed", "intro/B:skipped", "intro/a:skipped",
                                                "intro/b:skipped", "intro/t1:written", "setup/-:skipped"}));
    EXPECT_EQ(all[0].detail, "Invalid scene/take ID: 2x");
    EXPECT_EQ(all.back().detail, "No takes");

    const auto selected = project(std::nullopt, false);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].status, Status::current);
    EXPECT_EQ(selected[1].detail, "No selected take");
    EXPECT_EQ(project("setup", false).size(), 1u);

    const auto error = [&](std::optional<std::string> scene) {
        try {
            project(scene, false);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(error("other"), "Scene is not in tutorial.sceneOrder");
    EXPECT_EQ(error("9x"), "Invalid scene/take ID: 9x");
    writeAll(root / "tutorial.json", R"({"sceneOrder": ["intro", "bad id"]})");
    EXPECT_EQ(error(std::nullopt), "Invalid scene/take ID: bad id");
    writeAll(root / "tutorial.json", R"({"sceneOrder": "intro"})");
    EXPECT_TRUE(project(std::nullopt, false).empty());
}

} // namespace
