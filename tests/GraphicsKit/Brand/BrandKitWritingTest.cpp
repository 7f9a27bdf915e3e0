#include "GraphicsKit/Brand/BrandKit.h"
#include "KitFixtures.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace GraphicsKit;
using WendlorinTests::minimalKitJSON;
using WendlorinTests::setAt;

namespace {

// Members shuffled, unknown keys at every level, a slash, a non-ASCII name and whole
// numbers written with a fraction.
constexpr const char* shuffled = R"kit({
  "transition": {"suggested": ["wipe", "fade"], "type": "cut", "speed": 3},
  "corners": {"radius": 24.0},
  "unknown": {"deep": [1, 2]},
  "name": "Caf\u00e9 / Bar",
  "id": "cafe",
  "version": 1,
  "format": "bramel-brand-kit",
  "draft": false,
  "templates": {},
  "fonts": {"body": {"weight": 400, "family": "Inter", "style": "x"}, "title": {"family": "Inter", "file": "fonts/Inter.ttf", "weight": 700}},
  "colors": {"text": "#FFF", "background": "rgb(0,0,0)", "accent": "#ff8800", "secondary": "#222", "primary": "#123456",
             "gradient": {"stops": [{"offset": 0, "color": "#000"}, {"offset": 0.5, "color": "rgba(255,0,0,0.5)"}], "angle": 90, "x": 1}},
  "annotations": {"motion": "fade", "alternate": {}, "nonsense": true}
})kit";

constexpr const char* expectedPretty = R"kit({
  "annotations" : {
    "alternate" : {

    },
    "motion" : "fade"
  },
  "colors" : {
    "accent" : "#ff8800",
    "background" : "#000000",
    "gradient" : {
      "angle" : 90,
      "stops" : [
        {
          "color" : "#000000",
          "offset" : 0
        },
        {
          "color" : "rgba(255,0,0,0.5)",
          "offset" : 0.5
        }
      ]
    },
    "primary" : "#123456",
    "secondary" : "#222222",
    "text" : "#ffffff"
  },
  "corners" : {
    "radius" : 24
  },
  "draft" : false,
  "fonts" : {
    "body" : {
      "family" : "Inter",
      "weight" : 400
    },
    "title" : {
      "family" : "Inter",
      "file" : "fonts/Inter.ttf",
      "weight" : 700
    }
  },
  "format" : "bramel-brand-kit",
  "id" : "cafe",
  "name" : "Café / Bar",
  "templates" : {

  },
  "transition" : {
    "suggested" : [
      "wipe",
      "fade"
    ],
    "type" : "cut"
  },
  "version" : 1
})kit";

TEST(BrandKitWriting, CanonicalBytesSortedWithoutUnknownKeys) {
    const auto kit = BrandKit::fromJSONText(shuffled);
    const std::string pretty = kit.canonicalJSON(true);
    EXPECT_EQ(pretty, expectedPretty);
    EXPECT_EQ(kit.canonicalJSON(true), pretty);
    const std::string compact = kit.canonicalJSON(false);
    EXPECT_EQ(compact,
              "{\"annotations\":{\"alternate\":{},\"motion\":\"fade\"},\"colors\":{\"accent\":\"#ff8800\",\"background\":"
              "\"#000000\",\"gradient\":{\"angle\":90,\"stops\":[{\"color\":\"#000000\",\"offset\":0},{\"color\":"
              "\"rgba(255,0,0,0.5)\",\"offset\":0.5}]},\"primary\":\"#123456\",\"secondary\":\"#222222\",\"text\":"
              "\"#ffffff\"},\"corners\":{\"radius\":24},\"draft\":false,\"fonts\":{\"body\":{\"family\":\"Inter\","
              "\"weight\":400},\"title\":{\"family\":\"Inter\",\"file\":\"fonts/Inter.ttf\",\"weight\":700}},"
              "\"format\":\"bramel-brand-kit\",\"id\":\"cafe\",\"name\":\"Caf\xC3\xA9 / Bar\",\"templates\":{},"
              "\"transition\":{\"suggested\":[\"wipe\",\"fade\"],\"type\":\"cut\"},\"version\":1}");
    EXPECT_EQ(kit.canonicalJSON(false), compact);
    // The written text reads back as the same kit and writes the same bytes.
    EXPECT_EQ(BrandKit::fromJSONText(pretty), kit);
    EXPECT_EQ(BrandKit::fromJSONText(pretty).canonicalJSON(true), pretty);
}

TEST(BrandKitWriting, EscapesControlCharactersOnly) {
    auto kit = WendlorinTests::minimalKit();
    kit.source = std::string("a\"b\\c\n\t\x1f/\xE2\x9C\x93");
    EXPECT_THAT(kit.canonicalJSON(false), testing::HasSubstr(R"("source":"a\"b\\c\n\t\u001f/)" "\xE2\x9C\x93\""));
}

TEST(BrandKitWriting, WritesTheFolderAtomicallyAndRefusesNotANumber) {
    WendlorinTests::TemporaryFolder temporary;
    const auto folder = temporary.path() / "kits" / "harbor";
    const auto kit = WendlorinTests::minimalKit();
    kit.write(folder);
    const std::string written = PlatformKit::readFile(folder / "brand.json");
    EXPECT_EQ(written, kit.canonicalJSON(true));
    EXPECT_FALSE(written.ends_with('\n'));
    EXPECT_EQ(BrandKit::load(folder), kit);

    auto broken = kit;
    broken.corners.radius = std::nan("");
    EXPECT_THROW(broken.canonicalJSON(false), DodedaZid::StudioError);
    EXPECT_THROW(broken.write(folder), DodedaZid::StudioError);
    EXPECT_EQ(PlatformKit::readFile(folder / "brand.json"), written);

    const auto fresh = temporary.path() / "fresh";
    broken.transition.seconds = INFINITY;
    EXPECT_THROW(broken.write(fresh), DodedaZid::StudioError);
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_FALSE(std::filesystem::exists(fresh / "brand.json"));
}

TEST(BrandKitWriting, ConcurrentWritersLeaveOneWholeFile) {
    WendlorinTests::TemporaryFolder temporary;
    const auto folder = temporary.path() / "harbor";
    auto first = WendlorinTests::minimalKit();
    auto second = first;
    second.source = std::string(1500, 'x');
    {
        std::vector<std::jthread> writers;
        for (int i = 0; i < 8; ++i)
            writers.emplace_back([&, i] {
                for (int round = 0; round < 20; ++round)
                    (i % 2 ? first : second).write(folder);
            });
    }
    const auto kit = BrandKit::load(folder);
    EXPECT_TRUE(kit == first || kit == second);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u);  // no temporary file is left behind
}

TEST(BrandKitWriting, UnsetSectionsAreNotWritten) {
    const auto compact = WendlorinTests::minimalKit().canonicalJSON(false);
    for (const char* key : {"\"draft\"", "\"icon\"", "\"logo\"", "\"canvas\"", "\"cursor\"", "\"templates\"",
                            "\"annotations\"", "\"placeholder\"", "null"})
        EXPECT_THAT(compact, testing::Not(testing::HasSubstr(key))) << key;
    auto document = minimalKitJSON();
    setAt(document, "logo", DodedaZid::JSONParser::parse(R"({"file":"l.png","width":1,"height":1,"placeholder":false})"));
    setAt(document, "cursor", DodedaZid::JSONObject{});
    EXPECT_THAT(BrandKit::read(document).canonicalJSON(false),
                testing::AllOf(testing::HasSubstr("\"placeholder\":false"), testing::HasSubstr("\"cursor\":{}")));
}

} // namespace
