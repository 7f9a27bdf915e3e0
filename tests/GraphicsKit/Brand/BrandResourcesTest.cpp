#include "GraphicsKit/Brand/BrandResources.h"
#include "GraphicsKit/Brand/BrandSheet.h"

#include "tests/GraphicsKit/Brand/BrandLibraryFixtures.h"
#include "GraphicsKit/Clips/SHA256Hasher.h"
#include "PlatformKit/System/SystemError.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using GraphicsKit::BrandKit;
using GraphicsKit::BrandResources;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {

void writePackage(const fs::path& folder, const std::string& kind) {
    writeFileText(folder / "template.json", R"({"format":"bramel-template","version":1,"id":"pkg","name":"Package",
      "kind":")" + kind + R"(","defaultDuration":3,"fields":[],"sample":{}})");
    writeFileText(folder / "index.html", "<html></html>");
}

// A kit folder with a logo, an icon, a body font face naming no file and a template.
BrandKit writeFullKit(const fs::path& folder) {
    writeFileText(folder / "logo.png", pngBytes(30, 10));
    writeFileText(folder / "icon.png", pngBytes(32, 32));
    writePackage(folder / "t" / "lower", "overlay");
    auto kit = minimalKit();
    kit.logo = GraphicsKit::BrandLogo{"logo.png", 300, 100, std::nullopt};
    kit.icon = "icon.png";
    kit.templates = std::map<std::string, std::string>{{"lower-third", "t/lower"}};
    kit.write(folder);
    return kit;
}

int grey(const PlatformKit::PixelPicture& picture, int x, int y) { return picture.row(y)[x * 4 + 1]; }

} // namespace

TEST(BrandResources, LoadsPicturesFontsAndTemplates) {
    TemporaryFolder folder;
    auto kit = writeFullKit(folder.path());
    const auto resources = BrandResources::load(folder.path());
    ASSERT_TRUE(resources->images.logo);
    EXPECT_EQ(resources->images.logo->name(), "logo");
    EXPECT_EQ(resources->images.logo->width(), 30);
    EXPECT_FALSE(resources->images.panel);
    EXPECT_TRUE(resources->templatePackage("lower-third"));
    EXPECT_TRUE(resources->replacesBuiltIn("lower-third"));
    EXPECT_FALSE(resources->drawsBuiltIn("lower-third"));
    EXPECT_TRUE(resources->drawsBuiltIn("title"));
    EXPECT_FALSE(resources->replacesBuiltIn("title"));

    // Without a folder: no pictures and no packages, whatever the kit names.
    kit.logo.reset();
    kit.icon.reset();
    const auto bare = BrandResources::load(kit, std::nullopt);
    EXPECT_TRUE(bare->templates.empty());
    EXPECT_FALSE(bare->drawsBuiltIn("no-such-template"));
    EXPECT_FALSE(bare->replacesBuiltIn("no-such-template"));

    // A package that does not load fails the whole kit.
    fs::remove(folder / "t" / "lower" / "template.json");
    EXPECT_THROW(BrandResources::load(folder.path()), std::exception);

    const auto surface = BrandResources::bramel()->surface(320, 180, 1.0);
    EXPECT_EQ(surface->width, 320);
    EXPECT_EQ(surface->height, 180);
    EXPECT_EQ(surface->row(90)[160 * 4 + 3], 255);
    EXPECT_EQ(BrandResources::builtIn("fernhale")->brand.id, "fernhale");
    EXPECT_EQ(BrandResources::builtIn("nope"), nullptr);
}

TEST(BrandResources, WithoutPlaceholderLogos) {
    TemporaryFolder folder;
    auto kit = writeFullKit(folder.path());
    const auto plain = BrandResources::load(kit, folder.path());
    EXPECT_EQ(plain->withoutPlaceholderLogos(), plain);

    kit.logoOnLight = GraphicsKit::BrandLogo{"logo.png", 300, 100, true};
    const auto onLight = BrandResources::load(kit, folder.path());
    const auto copy = onLight->withoutPlaceholderLogos();
    EXPECT_NE(copy, onLight);
    EXPECT_FALSE(copy->brand.logoOnLight);
    EXPECT_TRUE(copy->images.logo);
    EXPECT_EQ(copy->fonts, onLight->fonts);

    kit.logo->placeholder = true;
    EXPECT_FALSE(BrandResources::load(kit, folder.path())->withoutPlaceholderLogos()->images.logo);
}

TEST(BrandResources, FingerprintsFollowWhatTheOutputDrawsFrom) {
    TemporaryFolder folder;
    auto kit = writeFullKit(folder.path());
    const auto print = [&](const BrandKit& k) { return BrandResources::load(k, folder.path())->fingerprint(); };
    const std::string base = print(kit);
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base, print(kit));

    // Unnamed files, the icon alone and the annotation style do not count.
    writeFileText(folder / "unrelated.txt", "x");
    auto withoutIcon = kit;
    withoutIcon.icon.reset();
    auto annotated = kit;
    annotated.annotations = GraphicsKit::AnnotationStyle{};
    annotated.annotations->motion = "fade";
    EXPECT_EQ(print(withoutIcon), base);
    EXPECT_EQ(print(annotated), base);
    writeFileText(folder / "icon.png", pngBytes(32, 32, 9));
    EXPECT_EQ(print(kit), base);

    // One changed byte of the logo or of a template file does.
    const std::string logo = fileText(folder / "logo.png");
    std::string changed = logo;
    changed[changed.size() - 1] ^= 1;
    writeFileText(folder / "logo.png", changed);
    EXPECT_NE(BrandResources::load(kit, std::nullopt)->fingerprint(), base);
    const auto loaded = BrandResources::load(kit, folder.path());
    EXPECT_NE(loaded->fingerprint(), base);
    writeFileText(folder / "logo.png", logo);
    writeFileText(folder / "t" / "lower" / "index.html", "<html> </html>");
    EXPECT_NE(print(kit), base);

    // A file gone after loading ends the fingerprint with the read error.
    fs::remove(folder / "logo.png");
    EXPECT_THROW(loaded->fingerprint(), PlatformKit::SystemError);
}

TEST(BrandResources, AnnotationFingerprints) {
    auto kit = minimalKit();
    const auto resources = BrandResources::load(kit, std::nullopt);
    const std::string annotation = resources->annotationFingerprint();
    // Without a style the video digest adds "motion draw".
    GraphicsKit::SHA256Hasher expected;
    expected.update(annotation);
    expected.update("motion draw");
    EXPECT_EQ(resources->videoAnnotationFingerprint(), expected.finishHex());

    auto moving = kit;
    moving.annotations = GraphicsKit::AnnotationStyle{};
    moving.annotations->motion = "fade";
    const auto other = BrandResources::load(moving, std::nullopt);
    EXPECT_NE(other->videoAnnotationFingerprint(), resources->videoAnnotationFingerprint());
    auto renamed = kit;
    renamed.fonts.body.family = "DejaVu Sans";
    EXPECT_NE(BrandResources::load(renamed, std::nullopt)->annotationFingerprint(), annotation);
}

TEST(BrandSheet, SamplePictureGreys) {
    struct Case {
        int x, y;
        double light;
    };
    // Background between sidebar and panel, title bar, sidebar, content panel, name field.
    const std::vector<Case> cases = {{380, 500, 0.86}, {960, 30, 0.93}, {300, 1000, 0.95},
                                     {1800, 1000, 1.0}, {700, 170, 0.80}, {470, 245, 0.93}};
    const auto light = GraphicsKit::BrandSheet::samplePicture(1920, 1080, false);
    const auto dark = GraphicsKit::BrandSheet::samplePicture(1920, 1080, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_NEAR(grey(*light, c.x, c.y), c.light * 255, 1);
        EXPECT_NEAR(grey(*dark, c.x, c.y), (1.08 - c.light) * 255, 1);
        EXPECT_EQ(light->row(c.y)[c.x * 4 + 3], 255);
    }
    // Sidebar rows 0, 3 and 6 are 220 wide, the others 260.
    EXPECT_NEAR(grey(*light, 280, 131), 0.95 * 255, 1);
    EXPECT_NEAR(grey(*light, 280, 195), 0.82 * 255, 1);
    const auto half = GraphicsKit::BrandSheet::samplePicture(960, 540, false);
    EXPECT_NEAR(grey(*half, 190, 250), 0.86 * 255, 1);
    EXPECT_NEAR(grey(*half, 900, 500), 255, 1);
    const auto tall = GraphicsKit::BrandSheet::samplePicture(1920, 1200, false);
    EXPECT_EQ(tall->row(1150)[100 * 4 + 3], 0);
    EXPECT_EQ(tall->row(1070)[100 * 4 + 3], 255);
}
