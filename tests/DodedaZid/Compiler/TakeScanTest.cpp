#include "DodedaZid/Compiler/TakeScan.h"

#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace DodedaZid;
using CompilerTests::writeFile;
namespace fs = std::filesystem;

namespace {

TakeScan sampleScan() {
    TakeScan scan;
    scan.takeId = "t.1";
    scan.movieSize = 11;
    scan.movieLastModified = 1'700'000'000'123;
    scan.width = 1920;
    scan.height = 1080;
    scan.samples = {{1.25, {0, 1, 96}, {{TakeScan::Rect(0, 0, 40, 40), 3}}}, {2.5, {5183, 5182, 5181}, {}}};
    scan.ocr = {{1.0, {{10, 20, 300, 24, "File Edit View"}}}, {3.25, {}}};
    TakeScan::DimDialog lift{"e2", 0.55, 0.8, std::nullopt, true, std::vector{TakeScan::Rect(10, 10, 100, 50)}, 0.125};
    scan.dimDialogs = {{"e1", 0.5, 0.75, TakeScan::Rect(600, 300, 700, 400), false, std::nullopt, std::nullopt}, lift};
    return scan;
}

// A tutorial folder with the take's movie (11 bytes) and the scene's stored scan.
struct ScanFolder {
    WendlorinTests::TemporaryFolder folder;
    ProjectFiles files{folder.path().string()};
    Take take{"Intro é", "t.1", "takes/t.1/movie.mp4", "2025-01-01T00:00:00.000Z"};
    std::string scanPath = TakeScan::cacheRelativePath("Intro é", "t.1");

    ScanFolder() {
        writeFile(folder / take.path, "movie bytes");
        store(sampleScan().json());
    }
    void store(const JSONValue& json) const { writeFile(folder / scanPath, JSONWriter::canonicalCompact(json)); }
    std::optional<TakeScan> load(std::optional<std::int64_t> width = 1920,
                                 std::optional<std::int64_t> height = 1080) const {
        return TakeScan::loadCached(files, "Intro é", take, take.path, width, height);
    }
};

JSONValue sampleJSON() { return sampleScan().json(); }

} // namespace

TEST(TakeScan, CacheFileNamesKeepOnlySafeCharacters) {
    struct Case {
        std::string sceneId;
        std::string takeId;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"Intro é", "t.1", ".studio/camera-scans/Intro__-t_1-v3.json"},
        {"Intro e\xCC\x81", "t.1", ".studio/camera-scans/Intro__-t_1-v3.json"},
        {"intro scene", "t/1", ".studio/camera-scans/intro_scene-t_1-v3.json"},
        {"a\r\nb", "x_y-Z9", ".studio/camera-scans/a_b-x_y-Z9-v3.json"},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "../..", ".studio/camera-scans/_-_____-v3.json"},
        {"", "", ".studio/camera-scans/--v3.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sceneId + " / " + c.takeId);
        EXPECT_EQ(TakeScan::cacheRelativePath(c.sceneId, c.takeId), c.path);
    }
}

TEST(TakeScan, LoadsTheStoredScanThatBelongsToTheMovie) {
    const ScanFolder project;
    const auto scan = project.load();
    ASSERT_TRUE(scan);
    EXPECT_EQ(*scan, sampleScan());
    EXPECT_EQ(scan->dimDialog("e1")->dialogRect, TakeScan::Rect(600, 300, 700, 400));

    // Another modification time of the same movie keeps the scan.
    fs::last_write_time(project.folder / project.take.path, fs::file_time_type::clock::now() + std::chrono::hours(5));
    EXPECT_EQ(project.load(), sampleScan());

    // Any key order and white space, and keys the reader does not know.
    auto json = sampleJSON();
    json.objectValue()->set("scanner", JSONValue("later"));
    writeFile(project.folder / project.scanPath, JSONWriter::pretty(json));
    EXPECT_EQ(project.load(), sampleScan());
}

TEST(TakeScan, EveryFailedCheckGivesNoScan) {
    struct Case {
        std::string name;
        std::function<void(ScanFolder&)> change;
        std::optional<std::int64_t> width = 1920;
        std::optional<std::int64_t> height = 1080;
    };
    const auto withMember = [](std::string key, JSONValue value) {
        return [key, value](ScanFolder& p) {
            auto json = sampleJSON();
            json.objectValue()->set(key, value);
            p.store(json);
        };
    };
    const auto without = [](std::string key) {
        return [key](ScanFolder& p) {
            auto json = sampleJSON();
            json.objectValue()->remove(key);
            p.store(json);
        };
    };
    const auto nothing = [](ScanFolder&) {};
    const WendlorinTests::TemporaryFolder outside;
    const std::vector<Case> cases = {
        {"no width", nothing, std::nullopt, 1080},
        {"no height", nothing, 1920, std::nullopt},
        {"other width", nothing, 1280, 1080},
        {"other height", nothing, 1920, 720},
        {"movie missing", [](ScanFolder& p) { fs::remove(p.folder / p.take.path); }},
        {"movie is a folder", [](ScanFolder& p) {
             fs::remove(p.folder / p.take.path);
             fs::create_directory(p.folder / p.take.path);
         }},
        {"movie grew", [](ScanFolder& p) { writeFile(p.folder / p.take.path, "movie bytes!"); }},
        {"scan missing", [](ScanFolder& p) { fs::remove(p.folder / p.scanPath); }},
        {"scan is not JSON", [](ScanFolder& p) { writeFile(p.folder / p.scanPath, "{\"version\":3,"); }},
        {"scan is a list", [](ScanFolder& p) { writeFile(p.folder / p.scanPath, "[]"); }},
        {"scan is a FIFO", [](ScanFolder& p) {
             fs::remove(p.folder / p.scanPath);
             ASSERT_EQ(::mkfifo((p.folder / p.scanPath).c_str(), 0600), 0);
         }},
        {"scan links outside the folder", [&outside](ScanFolder& p) {
             writeFile(outside / "scan.json", JSONWriter::canonicalCompact(sampleJSON()));
             fs::remove(p.folder / p.scanPath);
             fs::create_symlink(outside / "scan.json", p.folder / p.scanPath);
         }},
        {"scan over the size limit", [](ScanFolder& p) {
             auto json = sampleJSON();
             json.objectValue()->set("padding", JSONValue(std::string(TakeScan::fileLimit, 'x')));
             p.store(json);
         }},
        {"version 2", withMember("version", JSONValue(2))},
        {"other take", withMember("takeId", JSONValue("t.2"))},
        {"other movie size", withMember("movieSize", JSONValue(12))},
        {"other recording width", withMember("width", JSONValue(1280))},
        {"movie size not whole", withMember("movieSize", JSONValue(11.5))},
        {"grid width 0", withMember("gridWidth", JSONValue(0))},
        {"grid height -54", withMember("gridHeight", JSONValue(-54))},
        {"grid width 10001", withMember("gridWidth", JSONValue(10001))},
        {"no samples", without("samples")},
        {"no movieLastModified", without("movieLastModified")},
        {"cell not an integer", [](ScanFolder& p) {
             auto json = sampleJSON();
             json.objectValue()->get("samples")->arrayValue()->at(0).objectValue()->set(
                 "cells", JSONValue::array({1, 2.5, 3}));
             p.store(json);
         }},
        {"dialog without dimK", [](ScanFolder& p) {
             auto json = sampleJSON();
             json.objectValue()->get("dimDialogs")->arrayValue()->at(0).objectValue()->remove("dimK");
             p.store(json);
         }},
        {"text box without text", [](ScanFolder& p) {
             auto json = sampleJSON();
             auto& frame = json.objectValue()->get("ocr")->arrayValue()->at(0);
             frame.objectValue()->get("texts")->arrayValue()->at(0).objectValue()->remove("text");
             p.store(json);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanFolder project;
        c.change(project);
        EXPECT_EQ(project.load(c.width, c.height), std::nullopt);
    }

    // A movie path that leaves the folder, or that breaks the path rule, gives nothing too.
    const ScanFolder project;
    for (const std::string& movie : std::vector<std::string>{"../movie.mp4", "/etc/passwd", "takes/t.1/../../x", std::string("a\0b", 3)}) {
        SCOPED_TRACE(movie);
        EXPECT_EQ(TakeScan::loadCached(project.files, "Intro é", project.take, movie, 1920, 1080), std::nullopt);
    }
}

TEST(TakeScan, OptionalDialogValuesAndCellsOutsideTheGrid) {
    auto json = JSONParser::parse(R"({"version":3,"takeId":"t","movieSize":1,"movieLastModified":0,
        "width":960,"height":540,"gridWidth":4,"gridHeight":2,
        "samples":[{"seconds":0.5,"cells":[-1,0,7,8,3,1e15],"blocks":[]}],
        "ocr":[],
        "dimDialogs":[{"eventId":"a","dimK":0.5,"dimConform":0.9},
                      {"eventId":"b","dimK":0.4,"dimConform":0.6,"isLift":null,"dialogRect":null,
                       "changedAfter":null,"changedShare":null}]})");
    const auto scan = TakeScan::fromJSON(json, "$");
    EXPECT_EQ(scan.samples[0].cells, (std::vector<std::int64_t>{0, 7, 3}));
    for (const auto& dialog : scan.dimDialogs) {
        SCOPED_TRACE(dialog.eventId);
        EXPECT_EQ(dialog, (TakeScan::DimDialog{dialog.eventId, dialog.dimK, dialog.dimConform}));
    }
    EXPECT_EQ(scan.cell(7), (TakeScan::Cell{1, 3}));
    EXPECT_EQ(scan.cell(8), std::nullopt);
    EXPECT_EQ(scan.cell(-1), std::nullopt);

    // A record made in memory with a broken grid has no cells at all.
    TakeScan broken;
    broken.gridWidth = 0;
    EXPECT_FALSE(broken.hasUsableGrid());
    EXPECT_EQ(broken.cell(0), std::nullopt);
    EXPECT_EQ(TakeScan().cell(5183), (TakeScan::Cell{53, 95}));

    // What is written reads back the same.
    EXPECT_EQ(TakeScan::fromJSON(JSONParser::parse(JSONWriter::canonicalCompact(sampleScan().json())), "$"),
              sampleScan());
}

TEST(TakeScan, TextNearAMoment) {
    struct Case {
        std::string name;
        std::vector<double> frames;
        double t;
        double maxDelta;
        std::optional<double> found;
    };
    const std::vector<Case> cases = {
        {"the nearer frame inside the preferred window", {9.0, 10.1}, 10.0, 2, 10.1},
        {"a frame more than 0.15 s later loses to an earlier one", {9.0, 10.4}, 10.0, 2, 9.0},
        {"only a later frame, by the fallback", {11.5}, 10.0, 2, 11.5},
        {"too far", {12.5}, 10.0, 2, std::nullopt},
        {"equally near frames: the earlier in the list", {9.9, 10.1}, 10.0, 2, 9.9},
        {"no frames", {}, 10.0, 2, std::nullopt},
        {"no time", {10.0}, std::nan(""), 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TakeScan scan;
        for (const double s : c.frames)
            scan.ocr.push_back({s, {{0, 0, 10, 10, std::to_string(s)}}});
        const auto& texts = scan.ocrNear(c.t, c.maxDelta);
        if (c.found)
            ASSERT_EQ(texts, (std::vector<TakeScan::TextBox>{{0, 0, 10, 10, std::to_string(*c.found)}}));
        else
            EXPECT_TRUE(texts.empty());
    }
}

TEST(TakeScan, FirstDialogOfAnEventAndTheScannedMoviePath) {
    TakeScan scan;
    scan.dimDialogs = {{"x", 0.5, 0.6}, {"e", 0.3, 0.7}, {"e", 0.4, 0.8}};
    EXPECT_EQ(scan.dimDialog("e")->dimK, 0.3);
    EXPECT_EQ(scan.dimDialog("y"), std::nullopt);

    const Take take{"s", "t", "takes/t/movie.mp4", "2025-01-01T00:00:00.000Z"};
    const SourceMedia shown("takes/t/proxy.mp4", 10, 1920, 1080, std::nullopt);
    const SourceMedia pathless(JSONObject{});
    EXPECT_EQ(TakeScan::moviePath(take, &shown), "takes/t/proxy.mp4");
    EXPECT_EQ(TakeScan::moviePath(take, &pathless), "takes/t/movie.mp4");
    EXPECT_EQ(TakeScan::moviePath(take, nullptr), "takes/t/movie.mp4");
}
