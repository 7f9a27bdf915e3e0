#include "CanvasTestSupport.h"

#include "GraphicsKit/Brand/BrandKitError.h"
#include "GraphicsKit/Canvas/BrandFontSet.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pango/pango.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace GraphicsKit;
using namespace CanvasTests;
using WendlorinTests::TemporaryFolder;

namespace {

const std::filesystem::path interVariable = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
const std::filesystem::path dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

BrandKit kitWith(FontFace title, FontFace body) {
    BrandKit kit;
    kit.fonts.title = std::move(title);
    kit.fonts.body = std::move(body);
    return kit;
}

// A kit folder holding copies of the variable Inter and the static DejaVu Sans.
struct FontKit {
    TemporaryFolder folder;
    std::shared_ptr<const BrandFontSet> fonts;
    FontKit() {
        std::filesystem::create_directories(folder.path() / "fonts");
        std::filesystem::copy_file(interVariable, folder.path() / "fonts/Inter.var.ttf");
        std::filesystem::copy_file(dejaVu, folder.path() / "fonts/Static.ttf");
        fonts = std::make_shared<const BrandFontSet>(
            kitWith({"Inter", "fonts/Inter.var.ttf", 400}, {"DejaVu Sans", "fonts/Static.ttf", 400}), folder.path());
    }
};

PlatformKit::PixelPicture drawn(const std::shared_ptr<const BrandFontSet>& fonts, CanvasFont font,
                                std::string_view text = "Hamburgefonstiv") {
    CoreGraphicsCanvas canvas(400, 60, std::make_shared<const CoreTextMeasurer>(fonts));
    canvas.setFont(font);
    canvas.fillText(text, 10, 45);
    return decoded(canvas);
}

long ink(const PlatformKit::PixelPicture& picture) {
    long total = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            total += picture.row(y)[x * 4 + 3];
    return total;
}

} // namespace

TEST(BrandFonts, AVariableFileFollowsTheWeightAndAStaticOneDoesNot) {
    ASSERT_TRUE(std::filesystem::exists(interVariable)) << "fonts-inter-variable is needed";
    FontKit kit;
    EXPECT_TRUE(kit.fonts->isVariable(FontRole::title));
    EXPECT_FALSE(kit.fonts->isVariable(FontRole::body));
    const long light = ink(drawn(kit.fonts, {FontRole::title, 300, 36}));
    const long heavy = ink(drawn(kit.fonts, {FontRole::title, 800, 36}));
    EXPECT_LT(light * 13 / 10, heavy);  // at least 30 % more ink at 800
    EXPECT_EQ(differences(drawn(kit.fonts, {FontRole::body, 300, 36}), drawn(kit.fonts, {FontRole::body, 800, 36}), 0),
              0);
}

TEST(BrandFonts, AMeasuredLineFillsExactlyTheWidthItIsDrawnIn) {
    FontKit kit;
    for (const CanvasFont font : {CanvasFont{FontRole::title, 650, 31.5}, CanvasFont{FontRole::body, 400, 24}}) {
        CoreGraphicsCanvas left(400, 60, std::make_shared<const CoreTextMeasurer>(kit.fonts));
        left.setFont(font);
        left.setLetterSpacing(1.25);
        const double width = left.measureText("Wave of text");
        left.fillText("Wave of text", 20, 40);
        CoreGraphicsCanvas right(400, 60, std::make_shared<const CoreTextMeasurer>(kit.fonts));
        right.setFont(font);
        right.setLetterSpacing(1.25);
        right.setTextAlign(TextAlign::right);
        right.fillText("Wave of text", 20 + width, 40);
        // Set from its right end at the measured width, the line lands where it did from
        // its left end (tolerance: one level, for sub-pixel rounding of the origin).
        EXPECT_EQ(differences(decoded(left), decoded(right), 1), 0) << font.weight;
        const auto [first, last] = inkedColumns(decoded(left));
        EXPECT_GE(first, 19);
        EXPECT_LE(last, 20 + width + 1);
        EXPECT_GT(last, 20 + width - 6);
    }
}

TEST(BrandFonts, AFaceNamedByFamilyDrawsEveryWeightAtItsOwn) {
    const auto fonts = std::make_shared<const BrandFontSet>(
        kitWith({"DejaVu Sans", std::nullopt, 700}, {"DejaVu Sans", std::nullopt, 400}), std::nullopt);
    const auto bold = drawn(fonts, {FontRole::title, 400, 30});
    EXPECT_EQ(differences(bold, drawn(fonts, {FontRole::title, 900, 30}), 0), 0);
    EXPECT_GT(ink(bold), ink(drawn(fonts, {FontRole::body, 400, 30})) * 11 / 10);
}

TEST(BrandFonts, RefusesFacesItCannotRead) {
    TemporaryFolder folder;
    std::ofstream(folder.path() / "notes.ttf") << "not a font";
    ASSERT_EQ(mkfifo((folder.path() / "pipe.ttf").c_str(), 0600), 0);
    const FontFace good{"DejaVu Sans", std::nullopt, 400};
    struct Case {
        BrandKit kit;
        std::optional<std::filesystem::path> folder;
        std::string problem;
    };
    const Case cases[] = {
        {kitWith({"X", "title.ttf", 400}, {"Y", "body.ttf", 400}), std::nullopt,
         "title.ttf: a kit with font files needs its folder."},
        {kitWith(good, {"Y", "notes.ttf", 400}), folder.path(), "notes.ttf is not a readable font."},
        {kitWith({"X", "missing.ttf", 400}, {"Y", "notes.ttf", 400}), folder.path(),
         "missing.ttf is not a readable font."},
        {kitWith({"X", "pipe.ttf", 400}, good), folder.path(), "pipe.ttf is not a readable font."},
        {kitWith({"X", ".", 400}, good), folder.path(), ". is not a readable font."},
    };
    for (const auto& test : cases)
        EXPECT_THAT([&] { BrandFontSet(test.kit, test.folder); },
                    testing::ThrowsMessage<BrandKitError>(testing::StrEq(test.problem)));
}

TEST(BrandFonts, WeightTraitsAndSizes) {
    const std::pair<std::int64_t, double> traits[] = {{0, -0.8},  {100, -0.8}, {150, -0.8}, {450, 0},
                                                      {500, 0.23}, {650, 0.3},  {900, 0.62}, {2000, 0.62}};
    for (const auto& [weight, trait] : traits)
        EXPECT_EQ(BrandFontSet::weightTrait(weight), trait) << weight;
    const auto fonts = BrandFontSet::system();
    for (const double size : {0.0, -3.0, std::nan("")})
        EXPECT_EQ(pango_font_description_get_size(fonts->font({FontRole::body, 400, size})),
                  static_cast<int>(0.01 * PANGO_SCALE));
    EXPECT_EQ(fonts->font({FontRole::body, 400, 12}), fonts->font({FontRole::body, 400, 12}));
}
