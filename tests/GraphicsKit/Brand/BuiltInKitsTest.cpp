#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Brand/ScreenshotStyle.h"
#include "GraphicsKit/Thumbnail/ThumbnailLayouts.h"
#include "KitFixtures.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UserFolders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace GraphicsKit;

namespace {

std::vector<std::string> idsOf(const std::vector<BrandKit>& kits) {
    std::vector<std::string> ids;
    for (const auto& kit : kits)
        ids.push_back(kit.id);
    return ids;
}

TEST(BuiltInKits, ResourceKitsLoadAndValidateFromTheirFolders) {
    const auto brands = PlatformKit::bundledResourcesFolder() / "Brands";
    for (const auto& kit : BrandKit::builtIn()) {
        SCOPED_TRACE(kit.id);
        const auto folder = BrandKit::builtInFolder(kit.id);
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, brands / kit.id);
        EXPECT_EQ(BrandKit::load(*folder), kit);
        EXPECT_NO_THROW(kit.validate(*folder));
        if (kit.design) {
            EXPECT_EQ(toString(*kit.design), kit.id == "fernhale-studio" ? "fernhale" : kit.id);
        }
        if (!kit.isExample()) {
            EXPECT_TRUE(kit.hasPlaceholderLogo());
        }
    }
}

TEST(BuiltInKits, BundledResourcesLieBesideTheExecutableFolder) {
    // Test programs run from the build tree's bin/, which the build gives a share/wendlorin.
    EXPECT_TRUE(std::filesystem::equivalent(PlatformKit::bundledResourcesFolder(),
                                            std::filesystem::path(WENDLORIN_BINARY_DIR) / "share" / "wendlorin"));
    EXPECT_TRUE(std::filesystem::is_regular_file(BrandKit::fernhaleFolder() / "OpenSans.ttf"));
}

TEST(BuiltInKits, CataloguesInOrder) {
    EXPECT_EQ(idsOf(BrandKit::publicThemes()),
              (std::vector<std::string>{"bramel", "editorial", "signal", "nocturne", "bloom", "aurora", "clarity",
                                        "terminal", "swiss", "brutal", "noir", "blueprint", "riso", "synthwave",
                                        "chalk"}));
    const auto builtIn = idsOf(BrandKit::builtIn());
    ASSERT_EQ(builtIn.size(), 16u);
    EXPECT_EQ(builtIn.front(), "fernhale-studio");
    EXPECT_THAT(builtIn, testing::Not(testing::Contains("fernhale")));
    const auto bundled = idsOf(BrandKit::bundled());
    ASSERT_EQ(bundled.size(), 17u);
    EXPECT_EQ(bundled.back(), "fernhale");
    EXPECT_EQ(idsOf(BrandKit::unlisted()), (std::vector<std::string>{"fernhale"}));
    EXPECT_EQ(BrandKit::defaultID, "bramel");
    EXPECT_EQ(BrandKit::bramel().id, "bramel");
    EXPECT_TRUE(BrandKit::fernhale().isPrivateReference());
    EXPECT_FALSE(BrandKit::fernhale().isExample());
    EXPECT_TRUE(BrandKit::fernhaleStudio().isExample());
    EXPECT_FALSE(BrandKit::fernhaleStudio().isPrivateReference());
    const auto library = WendlorinTests::minimalKit();
    EXPECT_FALSE(library.isExample() || library.isPrivateReference());
    EXPECT_EQ(BrandKit::builtInFolder("my-brand"), std::nullopt);
    EXPECT_TRUE(BrandKit::builtInFolder("bramel")->string().ends_with("Brands/bramel"));
    EXPECT_TRUE(BrandKit::fernhaleFolder().string().ends_with("Brands/fernhale"));
}

TEST(BuiltInKits, FernhaleInCodeWithItsFiles) {
    const auto& kit = BrandKit::fernhale();
    EXPECT_EQ(kit.colors.band->css(), "rgba(127,208,255,0.9)");
    EXPECT_EQ(kit.colors.scrim->at(0).css(), "rgba(0,48,78,0.93)");
    EXPECT_EQ(kit.thumbnailHeading(), "FERNHALE TUTORIAL");
    EXPECT_EQ(kit.thumbnailDesign(), BrandDesign::fernhale);
    EXPECT_EQ(kit.referencedFiles(), (std::vector<std::string>{"OpenSans.ttf", "logo.png", "blue-panel.png",
                                                               "panel-edge.png", "watermark.png", "thumbnail.json"}));
    EXPECT_NO_THROW(kit.validate(BrandKit::fernhaleFolder()));
    EXPECT_FALSE(kit.hasPlaceholderLogo());
    EXPECT_EQ(ThumbnailLayouts::options(kit).front(), (ThumbnailLayouts::Option{"own", "Fernhale design"}));
    EXPECT_EQ(ThumbnailLayouts::defaultLayout(kit), "own");
    EXPECT_EQ(BrandKit::fromJSONText(kit.canonicalJSON(true)), kit);
}

TEST(BuiltInKits, AllThumbnailLayouts) {
    EXPECT_EQ(BrandKit::allThumbnailLayouts(),
              (std::vector<std::string>{"own",    "panel",   "band",    "picture", "spread", "front",  "quote",
                                        "slab",   "grid",    "banner",  "eclipse", "planet", "window", "blob",
                                        "bubble", "stack",   "glow",    "stage",   "sticker", "split", "comic",
                                        "poster", "block",   "prompt",  "editor",  "sheet",  "detail", "plate",
                                        "print",  "halftone", "sun",    "gallery", "cinema", "arch",   "screen",
                                        "sunset", "tape",    "card",    "zoom",    "photo",  "circled", "sign",
                                        "garden", "frame"}));
    auto kit = WendlorinTests::minimalKit();
    EXPECT_EQ(ThumbnailLayouts::defaultLayout(kit), "panel");
    kit.thumbnail = ThumbnailStyle{};
    kit.thumbnail->layout = "picture";
    EXPECT_EQ(ThumbnailLayouts::defaultLayout(kit), "picture");
    kit.design = BrandDesign::aurora;
    EXPECT_EQ(ThumbnailLayouts::defaultLayout(kit), "window");
}

TEST(BuiltInKits, PlaceholderLogosKnownByTheirBytes) {
    const auto& theme = BrandKit::editorial();
    const auto folder = *BrandKit::builtInFolder(theme.id);
    std::string bytes = PlatformKit::readFile(folder / theme.logo->file);
    EXPECT_TRUE(BrandKit::isPlaceholderLogo(bytes));
    bytes[bytes.size() / 2] ^= 1;
    EXPECT_FALSE(BrandKit::isPlaceholderLogo(bytes));
    EXPECT_FALSE(BrandKit::isPlaceholderLogo(PlatformKit::readFile(BrandKit::fernhaleFolder() / "logo.png")));

    const auto stripped = theme.withoutPlaceholderLogos();
    EXPECT_FALSE(stripped.logo);
    EXPECT_FALSE(stripped.hasPlaceholderLogo());
    EXPECT_EQ(BrandKit::fernhale().withoutPlaceholderLogos(), BrandKit::fernhale());
    auto realLogo = theme;
    realLogo.logo->placeholder = false;
    realLogo.logoOnLight.reset();
    EXPECT_EQ(realLogo.withoutPlaceholderLogos(), realLogo);
}

TEST(BuiltInKits, FirstUseFromManyThreadsBuildsOnce) {
    std::vector<const BrandKit*> seen(8);
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &BrandKit::bundled().front(); });
    threads.clear();
    for (const auto* kit : seen)
        EXPECT_EQ(kit, seen.front());
}

TEST(BuiltInKits, LegacyScreenshotStyle) {
    const auto& legacy = ScreenshotStyle::legacy();
    EXPECT_TRUE(legacy.legacyGeometry);
    EXPECT_EQ(legacy.color.css(), "#33363a");
    EXPECT_EQ(legacy.labelBorder, BrandColor::fromCSS("#33363a"));
    EXPECT_EQ(legacy.badgeShape, "circle");
    EXPECT_EQ(legacy.arrowCornerRadius, 16);
    EXPECT_EQ(legacy.dimColor.css(), "#000c18");
    EXPECT_EQ(legacy.dimOpacity, 0.55);
    EXPECT_FALSE(legacy.isAlternate);
    EXPECT_EQ(legacy.alternateColors, legacy.colors());
    EXPECT_EQ(ScreenshotStyle::fromJSON(legacy.json()), legacy);
}

} // namespace
