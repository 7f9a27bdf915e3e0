#include "DodedaZid/Project/ThumbnailIntro.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/Project.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::copyFixture;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

const std::string closing = "Make the thumbnail first (Publish \xE2\x80\xBA Edit Thumbnail, or "
                            "studio_thumbnail with a time or an image).";

struct Tutorial {
    TemporaryFolder temporary;
    std::filesystem::path root = copyFixture("two-scenes", temporary.path());
    std::string folder() const { return root.string(); }
    JSONValue document(const std::string& path) const { return JSONParser::parse(readText(root / path)); }
    std::vector<std::string> order() const {
        std::vector<std::string> ids;
        const JSONValue tutorial = document("tutorial.json");
        for (const auto& id : *tutorial["sceneOrder"]->arrayValue())
            ids.push_back(*id.stringValue());
        return ids;
    }
};

TEST(ThumbnailIntro, TurningOnCreatesTheOpeningSceneFirstInTheOrder) {
    Tutorial tutorial;
    EXPECT_EQ(ThumbnailIntro::scene(tutorial.folder()), std::nullopt);
    EXPECT_FALSE(ThumbnailIntro::isOn(tutorial.folder()));
    ThumbnailIntro::set(tutorial.folder(), false);
    EXPECT_THAT(tutorial.order(), ElementsAre("intro", "setup"));

    ThumbnailIntro::set(tutorial.folder(), true);
    EXPECT_THAT(tutorial.order(), ElementsAre("thumbnail-intro", "intro", "setup"));
    EXPECT_TRUE(ThumbnailIntro::isOn(tutorial.folder()));
    const JSONValue scene = tutorial.document("scenes/thumbnail-intro/scene.json");
    EXPECT_EQ(*scene["graphic"], JSONValue::object({{"template", "thumbnail"}, {"durationSeconds", 4}}));
    EXPECT_EQ(*scene["silent"], JSONValue(true));
    // The project still loads with the new scene in its place.
    EXPECT_EQ(Project::load(tutorial.folder()).scenes.at("thumbnail-intro").title, "Thumbnail intro");

    // Off writes only "enabled" into the same document; the order stays.
    ThumbnailIntro::set(tutorial.folder(), false);
    EXPECT_EQ(*tutorial.document("scenes/thumbnail-intro/scene.json")["enabled"], JSONValue(false));
    EXPECT_THAT(tutorial.order(), ElementsAre("thumbnail-intro", "intro", "setup"));
    EXPECT_EQ(ThumbnailIntro::scene(tutorial.folder()),
              std::make_pair(std::string("thumbnail-intro"), false));
    ThumbnailIntro::set(tutorial.folder(), true);
    EXPECT_EQ(*tutorial.document("scenes/thumbnail-intro/scene.json")["enabled"], JSONValue(true));
    EXPECT_THAT(tutorial.order(), ElementsAre("thumbnail-intro", "intro", "setup"));
}

TEST(ThumbnailIntro, ChoosesAFreeIdAndOnlyCountsTheFirstScene) {
    Tutorial tutorial;
    // "thumbnail-intro" is in the order (not first); a folder holds "thumbnail-intro-2".
    auto text = readText(tutorial.root / "tutorial.json");
    text.replace(text.find("\"setup\""), 7, "\"setup\",\n    \"thumbnail-intro\"");
    writeText(tutorial.root / "tutorial.json", text);
    writeText(tutorial.root / "scenes/thumbnail-intro-2/scene.json", "{}");
    EXPECT_EQ(ThumbnailIntro::scene(tutorial.folder()), std::nullopt);
    ThumbnailIntro::set(tutorial.folder(), true);
    EXPECT_THAT(tutorial.order(), ElementsAre("thumbnail-intro-3", "intro", "setup", "thumbnail-intro"));
}

TEST(ThumbnailIntro, RefusesWhatItCannotChange) {
    Tutorial tutorial;
    std::filesystem::remove(tutorial.root / "tutorial.json");
    ThumbnailIntro::set(tutorial.folder(), false);
    EXPECT_THAT([&] { ThumbnailIntro::set(tutorial.folder(), true); },
                ThrowsMessage<StudioError>(StrEq("tutorial.json is missing.")));
    writeText(tutorial.root / "tutorial.json", "[]");
    EXPECT_THAT([&] { ThumbnailIntro::set(tutorial.folder(), true); },
                ThrowsMessage<StudioError>(StrEq("tutorial.json is not an object.")));
}

TEST(ThumbnailIntro, ProblemAndInputsOfTheThumbnail) {
    Tutorial tutorial;
    const ProjectFiles files(tutorial.folder());
    EXPECT_EQ(ThumbnailIntro::problem(files),
              "The video opens with its thumbnail, but the tutorial has no thumbnail yet. " + closing);
    EXPECT_EQ(ThumbnailIntro::inputs(files), JSONValue(nullptr));

    writeText(tutorial.root / "thumbnail/recipe.json", R"({"framePath": ""})");
    EXPECT_EQ(ThumbnailIntro::problem(files),
              "The video opens with its thumbnail, but the thumbnail has no picture yet. " + closing);
    EXPECT_EQ(ThumbnailIntro::inputs(files),
              JSONValue::object({{"recipe", JSONValue::object({{"framePath", ""}})}, {"picture", nullptr}}));

    writeText(tutorial.root / "thumbnail/recipe.json", R"({"framePath": "thumbnail/frame.png"})");
    EXPECT_EQ(ThumbnailIntro::problem(files),
              "The thumbnail picture thumbnail/frame.png is missing. " + closing);
    writeText(tutorial.root / "thumbnail/frame.png", "png");
    EXPECT_EQ(ThumbnailIntro::problem(files), std::nullopt);
    const auto info = files.file("thumbnail/frame.png");
    EXPECT_EQ(*ThumbnailIntro::inputs(files)["picture"],
              JSONValue::object({{"path", "thumbnail/frame.png"},
                                 {"size", 3},
                                 {"lastModified", JSONValue::integer(info.lastModified)}}));

    writeText(tutorial.root / "thumbnail/recipe.json", R"({"framePath": "../x.png"})");
    EXPECT_THAT([&] { ThumbnailIntro::problem(files); },
                ThrowsMessage<StudioError>(StrEq(
                    "path: must be a safe project-relative path, never a URL, absolute path or traversal.")));
    writeText(tutorial.root / "thumbnail/recipe.json", "{");
    EXPECT_EQ(ThumbnailIntro::inputs(files), JSONValue(nullptr));
}

} // namespace
