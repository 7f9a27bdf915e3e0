#include "DodedaZid/Compiler/VideoGeometry.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Take.h"
#include "tests/Support/TemporaryFolder.h"

#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace DodedaZid;
using CompilerTests::actionEventId;
using CompilerTests::readFile;
using CompilerTests::writeFile;

namespace {

JSONObject object(std::string_view text) {
    return *JSONParser::parse(text).objectValue();
}

} // namespace

TEST(VideoGeometry, VideoSizeFromOutputSettingsOrFootage) {
    struct Case {
        const char* output;
        std::vector<PixelSize> footage;
        PixelSize expected;
    };
    const std::vector<Case> cases = {
        {R"({"size":{"width":1921,"height":1081}})", {}, {1920, 1080}},
        {R"({"size":{"width":7680,"height":4320}})", {}, {7680, 4320}},
        {R"({"size":{"width":7682,"height":4320}})", {{1280, 720}}, {1280, 720}},
        {R"({"size":{"width":1,"height":1080}})", {{1280, 720}}, {1280, 720}},
        {R"({})", {{3024, 1964}, {1920, 1080}, {3024, 1964}}, {3024, 1964}},
        {R"({})", {{9000, 3000}}, {7680, 2560}},
        {R"({})", {{15000, 3}}, {7680, 2}},
        {R"({"width":640,"height":480})", {{1, 1}, {0, 5}}, {640, 480}},
        {R"({})", {{1, 1}}, {0, 0}},
        {R"({})", {{1280, 720}, {1920, 1080}}, {1920, 1080}},
        // Equal count and equal area: the first met wins.
        {R"({})", {{1080, 1920}, {1920, 1080}}, {1080, 1920}},
        {R"({"size":{"width":1e300,"height":1080}})", {{1281, 721}}, {1280, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoGeometry::videoSize(object(c.output), c.footage), c.expected) << c.output;
}

TEST(VideoGeometry, TakeScaleSummaryAndJSON) {
    const auto scale = VideoGeometry::takeScale(3024, 1964, 2.0, 1, {2880, 1620}, std::nullopt);
    EXPECT_DOUBLE_EQ(scale.defaultScale, 1620.0 / 1964);
    EXPECT_EQ(scale.summary(), "shown at 0.82, sharp");
    EXPECT_FALSE(scale.canvas);
    EXPECT_EQ(JSONWriter::stringify(scale.json()),
              R"({"width":3024,"height":1964,"pixelsPerPoint":2,"video":{"width":2880,"height":1620},)"
              R"("defaultView":"fitted","defaultScale":0.825,"textPixels":21.4,"shown":"shown at 0.82, sharp",)"
              R"("sharpZoom":1.21,"goodZoom":1.82,"sharpnessLimit":"Views down to 2880 × 1620 recording pixels )"
              R"(stay sharp (a zoom of 1.21 from the default view); down to 1920 × 1080 with \"sharpness\": )"
              R"(\"good\"; down to 1440 × 810 with \"sharpness\": \"enlarged\" (soft)."})");

    const auto padded = VideoGeometry::takeScale(3024, 1964, std::nullopt, 1.25, {2880, 1620}, 0.05);
    EXPECT_DOUBLE_EQ(padded.defaultScale, (1620.0 - 162) / 1964);
    EXPECT_TRUE(padded.canvas);
    const auto json = padded.json();
    EXPECT_EQ(*json["defaultView"]->stringValue(), "canvas");
    EXPECT_TRUE(json["pixelsPerPoint"]->isNull());
    EXPECT_TRUE(json["textPixels"]->isNull());
    EXPECT_EQ(json["pageZoom"]->numberValue(), 1.25);

    struct Case {
        double scale;
        const char* summary;
        bool tooSoft;
    };
    for (const auto& c : std::vector<Case>{{1.0001, "shown at 1, sharp", false},
                                           {1.25, "enlarged 1.25 times, slightly soft", false},
                                           {1.5, "enlarged 1.5 times, slightly soft", false},
                                           {1.6, "enlarged 1.6 times, soft", true}}) {
        TakeScale s;
        s.defaultScale = c.scale;
        EXPECT_EQ(s.summary(), c.summary);
        EXPECT_EQ(s.tooSoft(), c.tooSoft);
    }
    EXPECT_EQ(TakeScale::number(2.004), "2");
    EXPECT_EQ(TakeScale::number(1.25), "1.25");
    EXPECT_EQ(TakeScale::number(1.2), "1.2");
    EXPECT_EQ(TakeScale::number(0.824847), "0.82");
    EXPECT_DOUBLE_EQ(TakeScale::readableTextPixels(1080), 20);
}

TEST(TakeFacts, ManifestFacts) {
    EXPECT_EQ(TakeFacts::pageZoom(JSONParser::parse(R"({"cdp":{"pageZoom":6},"captureGeometry":{"pageZoom":1.25}})")),
              1.25);
    EXPECT_EQ(TakeFacts::pageZoom(JSONParser::parse("{}")), 1);
    EXPECT_EQ(TakeFacts::pixelsPerPoint(JSONParser::parse(R"({"captureGeometry":{"pointPixelScale":2}})")), 2.0);
    EXPECT_EQ(TakeFacts::pixelsPerPoint(JSONParser::parse(R"({"captureGeometry":{"pointPixelScale":0}})")),
              std::nullopt);

    struct Case {
        const char* manifest;
        bool corners;
        TakeFacts::CornerEdges edges;
    };
    const std::vector<Case> cases = {
        {R"({"captureGeometry":{"area":"window","rectangle":{"x":0,"y":0.5,"width":800,"height":600},)"
         R"("window":{"width":800,"height":600.9}}})",
         true, {true, true}},
        {R"({"captureGeometry":{"area":"window","rectangle":{"x":0,"y":40,"width":800,"height":560},)"
         R"("window":{"width":800,"height":600.5}}})",
         false, {false, true}},
        {R"({"captureMode":"display"})", false, {false, false}},
        {R"({"captureGeometry":{"area":"region"}})", false, {false, false}},
        {R"({})", true, {true, true}},
        {R"({"captureGeometry":{}})", true, {true, true}},
    };
    for (const auto& c : cases) {
        const auto manifest = JSONParser::parse(c.manifest);
        EXPECT_EQ(TakeFacts::hasWindowCorners(manifest), c.corners) << c.manifest;
        EXPECT_EQ(TakeFacts::windowCornerEdges(manifest), c.edges) << c.manifest;
    }
}

TEST(TakeFacts, TakeLevelReadersFollowTheManifestFile) {
    WendlorinTests::TemporaryFolder folder;
    const ProjectFiles files(folder.path().string());
    Take take("intro", "take-1", "scenes/intro/takes/take-1/tutorial.mov", "2025-01-01T00:00:00.000Z");
    const auto manifest = folder / "scenes/intro/takes/take-1/manifest.json";

    EXPECT_EQ(TakeFacts::pixelsPerPoint(files, take), std::nullopt);
    EXPECT_EQ(TakeFacts::pageZoom(files, take), 1);
    EXPECT_TRUE(TakeFacts::hasWindowCorners(files, take));

    writeFile(manifest, R"({"captureGeometry":{"pointPixelScale":2,"pageZoom":1.5,"area":"region"}})");
    EXPECT_EQ(TakeFacts::pixelsPerPoint(files, take), 2.0);
    EXPECT_EQ(TakeFacts::pageZoom(files, take), 1.5);
    EXPECT_FALSE(TakeFacts::hasWindowCorners(files, take));

    // A new version of the file (another size) is read again.
    writeFile(manifest, R"({"captureGeometry":{"pointPixelScale":3}})");
    EXPECT_EQ(TakeFacts::pixelsPerPoint(files, take), 3.0);
    EXPECT_EQ(TakeFacts::pageZoom(files, take), 1);

    // Malformed text and a FIFO in the manifest's place give the defaults.
    writeFile(manifest, "{\"captureGeometry\":");
    EXPECT_EQ(TakeFacts::pixelsPerPoint(files, take), std::nullopt);
    std::filesystem::remove(manifest);
    ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
    EXPECT_EQ(TakeFacts::pixelsPerPoint(files, take), std::nullopt);
    EXPECT_TRUE(TakeFacts::hasWindowCorners(files, take));

    // A movie path without a folder names no readable manifest.
    take.path = "tutorial.mov";
    writeFile(folder / "manifest.json", R"({"captureGeometry":{"pointPixelScale":2}})");
    EXPECT_EQ(TakeFacts::pixelsPerPoint(files, take), std::nullopt);
}
