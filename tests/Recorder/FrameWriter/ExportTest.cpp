// The scene exporter on scene movies encoded with FFmpeg: joining by copying samples, the
// export map and the validation report in each of their forms, and the files it leaves.
#include "MovieFixtures.h"
#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/SceneExporter.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using FrameWriterTests::makeScene;
using WendlorinTests::TemporaryFolder;

constexpr std::int64_t second = 1'000'000'000;
constexpr FrameWriterTests::Colour red{0, 0, 200}, green{0, 180, 0}, blue{200, 0, 0};

struct Outcome {
    std::optional<std::string> result;
    std::string error;
    std::vector<std::vector<RecordingWarning>> calls;
};

Outcome exportTake(const std::filesystem::path& folder, const std::vector<RecordedScene>& scenes,
                   RecordingValidationMode mode = RecordingValidationMode::standard) {
    Outcome outcome;
    try {
        outcome.result = SceneExporter::exportScenes(folder, scenes, mode, [&](const auto& warnings) {
            outcome.calls.push_back(warnings);
        });
    } catch (const RecordingError& error) {
        outcome.error = error.description();
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

ExportValidationReport report(const std::filesystem::path& folder) {
    return ExportValidationReport::fromJSON(
        parseRecordText(PlatformKit::readFile(folder / "export-validation.json"), "export-validation.json"),
        "export-validation.json");
}

std::vector<std::string> names(const std::filesystem::path& folder) {
    std::vector<std::string> list;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        list.push_back(entry.path().filename().string());
    std::sort(list.begin(), list.end());
    return list;
}

TEST(SceneExporter, JoinsScenesBySampleCopyAndPublishesOnce) {
    const TemporaryFolder folder;
    std::vector<RecordedScene> scenes = {makeScene(folder.path(), 1, 0, 2 * second, red),
                                         makeScene(folder.path(), 2, 2 * second + 700, 3 * second, green),
                                         makeScene(folder.path(), 3, 5 * second + 700, 1 * second, blue)};
    // A rejected scene between them is left out and listed as excluded.
    RecordedScene rejected(4, "Rejected", 6 * second);
    rejected.review = ReviewDisposition::rejected;
    rejected.accepted = false;
    scenes.push_back(rejected);

    const Outcome outcome = exportTake(folder.path(), scenes);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, "tutorial.mov");
    ASSERT_EQ(outcome.calls.size(), 1u);

    // Every sample of the scenes, none decoded anew: the joined movie holds as many frames
    // as the scenes, lasts 6 s and ends on the last scene's picture.
    MovieFrameReader joined(folder.path() / "tutorial.mov");
    EXPECT_EQ(joined.codecTag(), "avc1");
    EXPECT_EQ(joined.duration(), 6 * second);
    ASSERT_EQ(joined.startDecoding(), MovieFrameReader::DecoderStart::started);
    int frames = 0;
    std::optional<MovieFrame> last;
    while (auto frame = joined.next(false)) {
        ++frames;
        last = frame;
    }
    EXPECT_EQ(frames, 60 + 90 + 30);
    EXPECT_EQ(joined.trackEnd(), 6 * second);
    ASSERT_TRUE(last && last->pts);
    EXPECT_NEAR(*last->pts, 5 * second + 29 * second / 30, 1000);

    const JSONValue map = parseRecordText(PlatformKit::readFile(folder.path() / "export-map.json"), "map");
    ASSERT_TRUE(map.arrayValue());
    ASSERT_EQ(map.arrayValue()->size(), 3u);
    const std::vector<std::array<std::string, 5>> rows = {
        {"1", "scene-0001.mov", "0", "0", "2000000000"},
        {"2", "scene-0002.mov", "2000000700", "2000000000", "3000000000"},
        {"3", "scene-0003.mov", "5000000700", "5000000000", "1000000000"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JSONObject& row = *(*map.arrayValue())[i].objectValue();
        EXPECT_EQ(row.count(), 5u);
        EXPECT_EQ(*row.get("scene")->stringValue(), rows[i][0]);
        EXPECT_EQ(*row.get("file")->stringValue(), rows[i][1]);
        EXPECT_EQ(*row.get("recordingStartNs")->stringValue(), rows[i][2]);
        EXPECT_EQ(*row.get("exportStartNs")->stringValue(), rows[i][3]);
        EXPECT_EQ(*row.get("durationNs")->stringValue(), rows[i][4]);
    }
    const auto written = report(folder.path());
    EXPECT_TRUE(written.valid);
    EXPECT_EQ(written.finalFilename, "tutorial.mov");
    EXPECT_EQ(written.scenes.size(), 3u);
    ASSERT_TRUE(written.final);
    EXPECT_EQ(written.final->timing.expectedDuration, 6 * second);
    EXPECT_EQ(written.final->referenceFinalFrameMatched, true);
    EXPECT_EQ(written.excludedScenes, std::vector<std::int64_t>{4});
    EXPECT_EQ(written.error, std::nullopt);
    // Keys sorted in the file.
    const std::string text = PlatformKit::readFile(folder.path() / "export-validation.json");
    EXPECT_LT(text.find("\"excludedScenes\""), text.find("\"final\""));
    EXPECT_LT(text.find("\"finalFilename\""), text.find("\"scenes\""));

    for (const char* file : {"tutorial.mov", "export-map.json", "export-validation.json", "export-final-frame.png"})
        EXPECT_EQ(modeOf(folder.path() / file), 0600u) << file;
    EXPECT_EQ(names(folder.path()),
              (std::vector<std::string>{"export-final-frame.png", "export-map.json", "export-validation.json",
                                        "scene-0001.mov", "scene-0002.mov", "scene-0003.mov", "tutorial.mov"}));

    // A second export of the folder joins again in memory and then refuses, writing nothing.
    const auto mapBefore = PlatformKit::readFile(folder.path() / "export-map.json");
    const auto movieBefore = std::filesystem::last_write_time(folder.path() / "tutorial.mov");
    const Outcome again = exportTake(folder.path(), scenes);
    EXPECT_EQ(again.error, "Refusing to overwrite an existing final export.");
    EXPECT_EQ(again.calls.size(), 1u);
    EXPECT_EQ(PlatformKit::readFile(folder.path() / "export-map.json"), mapBefore);
    EXPECT_EQ(std::filesystem::last_write_time(folder.path() / "tutorial.mov"), movieBefore);
    EXPECT_EQ(names(folder.path()).size(), 7u);
}

TEST(SceneExporter, NothingToExportWritesNothing) {
    const TemporaryFolder folder;
    const Outcome none = exportTake(folder.path(), {});
    EXPECT_EQ(none.result, std::nullopt);
    EXPECT_EQ(none.error, "");
    ASSERT_EQ(none.calls.size(), 1u);
    ASSERT_EQ(none.calls[0].size(), 1u);
    EXPECT_EQ(none.calls[0][0].code, "no_scenes");
    EXPECT_EQ(none.calls[0][0].message, "No action was recorded in this take, so there is no video.");

    RecordedScene excluded(1, "One", 0);
    excluded.excludedByUser = true;
    excluded.durationNanoseconds = second;
    excluded.completed = true;
    const Outcome discarded = exportTake(folder.path(), {excluded});
    ASSERT_EQ(discarded.calls.size(), 1u);
    ASSERT_EQ(discarded.calls[0].size(), 1u);
    EXPECT_EQ(discarded.calls[0][0].code, "no_selected_scenes");
    EXPECT_EQ(discarded.calls[0][0].message, "Every scene of this take was discarded, so there is no video.");
    EXPECT_TRUE(names(folder.path()).empty());
}

TEST(SceneExporter, FailuresBeforeTheJoinAndTheirReports) {
    // A scene with a capture failure: the selection refuses, the report keeps the excluded
    // scenes and nothing else.
    {
        const TemporaryFolder folder;
        RecordedScene failed(1, "One", 0);
        failed.failure = "Capture became blank during input; the final application effect needs inspection.";
        failed.accepted = false;
        RecordedScene excluded(2, "Two", 0);
        excluded.excludedByUser = true;
        const Outcome outcome = exportTake(folder.path(), {failed, excluded});
        EXPECT_THAT(outcome.error, testing::StartsWith("Segment 1 (One) has a capture failure."));
        ASSERT_EQ(outcome.calls.size(), 1u);
        EXPECT_TRUE(outcome.calls[0].empty());
        const auto written = report(folder.path());
        EXPECT_FALSE(written.valid);
        EXPECT_EQ(written.finalFilename, "tutorial.mov");
        EXPECT_TRUE(written.scenes.empty());
        EXPECT_EQ(written.error, outcome.error);
        EXPECT_EQ(written.excludedScenes, (std::vector<std::int64_t>{2}));
        EXPECT_EQ(modeOf(folder.path() / "export-validation.json"), 0600u);
    }
    // A second scene of another pixel size fails its validation.
    {
        const TemporaryFolder folder;
        const std::vector<RecordedScene> scenes = {makeScene(folder.path(), 1, 0, second, red),
                                                   makeScene(folder.path(), 2, second, second, green, 96, 48)};
        const Outcome outcome = exportTake(folder.path(), scenes);
        EXPECT_THAT(outcome.error, testing::StartsWith("Segment 2 (scene-0002.mov) validation failed: "));
        const auto written = report(folder.path());
        EXPECT_FALSE(written.valid);
        EXPECT_EQ(written.finalFilename, "scene-0002.mov");
        ASSERT_EQ(written.scenes.size(), 1u);
        EXPECT_EQ(written.scenes[0].file, "scene-0001.mov");
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "export-map.json"));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "tutorial.mov"));
    }
    // A scene whose file is not the writer's name for its index, before any validation.
    {
        const TemporaryFolder folder;
        RecordedScene scene = makeScene(folder.path(), 1, 0, second, red);
        RecordedScene renamed = RecordedScene::fromJSON(
            [&] {
                JSONValue json = scene.json();
                json.objectValue()->set("index", jsonInteger(std::int64_t{2}));
                return json;
            }(),
            "scene");
        const Outcome outcome = exportTake(folder.path(), {renamed});
        EXPECT_EQ(outcome.error, "Invalid scene filename.");
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "export-validation.json"));
    }
    // Scenes encoded differently cannot follow each other in one track.
    {
        const TemporaryFolder folder;
        const std::vector<RecordedScene> scenes = {
            makeScene(folder.path(), 1, 0, second, red),
            makeScene(folder.path(), 2, second, second, green, 64, 48, RecordingCodec::hevc)};
        const Outcome outcome = exportTake(folder.path(), scenes);
        EXPECT_EQ(outcome.error,
                  "Cannot join scene-0002.mov: its video is encoded with other settings than the first movie's.");
        ASSERT_EQ(outcome.calls.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "tutorial.mov"));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "export-validation.json"));
    }
}

TEST(SceneExporter, LateFailureKeepsTheStagingMovieAndRemovesTheMap) {
    const TemporaryFolder folder;
    const std::vector<RecordedScene> scenes = {makeScene(folder.path(), 1, 0, second, red)};
    // Here the map's name is taken by a folder, so writing the map fails after the join.
    std::filesystem::create_directory(folder.path() / "export-map.json");
    std::filesystem::create_directory(folder.path() / "export-map.json" / "inside");
    const Outcome outcome = exportTake(folder.path(), scenes);
    EXPECT_NE(outcome.error, "");
    ASSERT_EQ(outcome.calls.size(), 1u);
    const auto written = report(folder.path());
    EXPECT_FALSE(written.valid);
    EXPECT_THAT(written.finalFilename, testing::MatchesRegex("export-[0-9A-F-]{36}\\.mov"));
    EXPECT_EQ(written.scenes.size(), 1u);
    EXPECT_EQ(written.final, std::nullopt);
    EXPECT_EQ(written.error, outcome.error);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "tutorial.mov"));
    ASSERT_TRUE(std::filesystem::exists(folder.path() / written.finalFilename));
    EXPECT_EQ(modeOf(folder.path() / written.finalFilename), 0600u);
    // The staging movie is whole: it validates as the joined movie would have.
    VideoValidator::Request request;
    request.url = folder.path() / written.finalFilename;
    request.expectedDuration = second;
    request.tolerance = SceneExporter::timingTolerance;
    EXPECT_NO_THROW(VideoValidator::validate(request));
}

TEST(ExportValidationReport, RoundTripsAndRequiresItsKeys) {
    ExportValidationReport report;
    report.finalFilename = "tutorial.mov";
    report.error = "Final export failed.";
    report.validationMode = RecordingValidationMode::diagnostic;
    report.warnings = {{"a_code", "A sentence.", {}}, {"b_code", "Another.", "scene-0001.mov"}};
    report.excludedScenes = {2, 5};
    const std::string text = encodePretty(report.json());
    EXPECT_EQ(text.find("\"final\""), std::string::npos);
    EXPECT_EQ(text.find("\"file\" : \"scene-0001.mov\""), text.rfind("\"file\""));
    EXPECT_EQ(ExportValidationReport::fromJSON(parseRecordText(text, "r"), "r"), report);
    for (const char* key : {"valid", "finalFilename", "scenes", "validationMode", "warnings", "excludedScenes"}) {
        JSONValue json = report.json();
        json.objectValue()->remove(key);
        EXPECT_THROW(ExportValidationReport::fromJSON(json, "r"), RecordingError) << key;
    }
}

} // namespace
