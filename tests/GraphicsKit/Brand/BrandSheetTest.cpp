#include "GraphicsKit/Brand/BrandResources.h"
#include "GraphicsKit/Brand/BrandSheet.h"

#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"
#include "GraphicsKit/Canvas/CoreTextMeasurer.h"
#include "tests/GraphicsKit/Brand/KitFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using GraphicsKit::BrandResources;
using GraphicsKit::CGImage;
using namespace GraphicsKit::BrandSheet;
using testing::ElementsAre;

namespace {

std::array<int, 4> pixel(const CGImage& picture, int x, int y) {
    const auto* p = picture->row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A flat picture of one opaque colour (blue, green, red).
CGImage flat(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    auto picture = std::make_shared<PlatformKit::PixelPicture>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = picture->row(y) + x * 4;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return picture;
}

bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance = 2) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

GraphicsKit::TransitionSpec spec(const std::string& type, std::optional<std::string> direction = std::nullopt) {
    GraphicsKit::TransitionSpec out;
    out.type = type;
    out.direction = std::move(direction);
    return out;
}

} // namespace

TEST(BrandSheet, LayoutOfTilesUnderAHeading) {
    const std::array<int, 4> paper{242, 245, 245, 255};
    std::vector<Tile> tiles;
    for (int i = 0; i < 5; ++i)
        tiles.push_back(Tile{"Tile " + std::to_string(i), flat(480, 270, 0, 0, 255), i != 4});
    EXPECT_EQ(tileHeight(480), 270);
    EXPECT_EQ(tileHeight(250), 141);
    const auto sheet = GraphicsKit::BrandSheet::sheet("Harbor", tiles, 480, 3);
    EXPECT_EQ(sheet->width, 1584);
    EXPECT_EQ(sheet->height, 848);
    EXPECT_EQ(pixel(sheet, 20, 300), paper);
    // Tile 4 (second row, second column) at x = 40 + 512, y = 124 + 358.
    EXPECT_EQ(pixel(sheet, 552 + 240, 482 + 135), (std::array<int, 4>{0, 0, 255, 255}));
    // The third column of the second row is empty paper.
    EXPECT_EQ(pixel(sheet, 1064 + 240, 482 + 135), paper);
    // The mark of a tile whose text did not fit is red ink below its picture.
    bool red = false;
    for (int y = 482 + 270 + 10; y < 482 + 270 + 46 && !red; ++y)
        for (int x = 552; x < 1032 && !red; ++x) {
            const auto p = pixel(sheet, x, y);
            red = p[2] > 150 && p[1] < 90 && p[0] < 90;
        }
    EXPECT_TRUE(red);
    // Heading ink in dark grey.
    bool ink = false;
    for (int y = 50; y < 90 && !ink; ++y)
        for (int x = 40; x < 200 && !ink; ++x)
            ink = pixel(sheet, x, y)[1] < 60;
    EXPECT_TRUE(ink);

    const auto empty = GraphicsKit::BrandSheet::sheet("Only the heading", {}, 480, 3);
    EXPECT_EQ(empty->width, 1584);
    EXPECT_EQ(empty->height, 132);
    tiles.resize(7, tiles.front());
    EXPECT_EQ(GraphicsKit::BrandSheet::sheet("Seven", tiles, 320, 3)->height, 132 + 3 * (180 + 88));
}

TEST(BrandSheet, SampleGraphicsAndTheirTiles) {
    auto kit = WendlorinTests::minimalKit();
    kit.source = "https://www.harbor.example/docs";
    auto title = sampleGraphic(GraphicSample::title, kit);
    EXPECT_EQ(title.template_, "title");
    EXPECT_EQ(title.heading, "Harbor");
    EXPECT_EQ(title.note, "harbor.example");
    EXPECT_EQ(sampleGraphic(GraphicSample::end, kit).url, "harbor.example");
    for (const auto& source : {std::optional<std::string>(), std::optional<std::string>("harbor.example"),
                               std::optional<std::string>("not an address")}) {
        kit.source = source;
        EXPECT_FALSE(sampleGraphic(GraphicSample::title, kit).note);
    }
    const auto lower = sampleGraphic(GraphicSample::lowerThird, kit);
    EXPECT_EQ(lower.kicker, "Step 2");
    EXPECT_FALSE(lower.heading);
    EXPECT_EQ(parseGraphicSample("lower-third"), GraphicSample::lowerThird);
    EXPECT_EQ(parseGraphicSample("panel"), std::nullopt);
    EXPECT_EQ(label(GraphicSample::end), "End card");

    kit.draft = true;
    EXPECT_EQ(brandHeading(kit), "Harbor (proposed)");
    kit.draft = false;
    EXPECT_EQ(brandHeading(kit), "Harbor");

    const auto bramel = BrandResources::bramel();
    // Without a picture the lower third stands on the light sample picture: its sidebar
    // (grey 0.95) shows at the top left of the tile.
    const auto lowerTile = graphic(GraphicSample::lowerThird, *bramel, std::nullopt, 480);
    EXPECT_EQ(lowerTile->height, 270);
    EXPECT_TRUE(near(pixel(lowerTile, 20, 100), {242, 242, 242, 255}));
    const auto over = graphic(GraphicSample::lowerThird, *bramel,
                              GraphicsKit::CanvasImage("frame", flat(64, 36, 0, 255, 0)), 480);
    EXPECT_EQ(pixel(over, 20, 20), (std::array<int, 4>{0, 255, 0, 255}));
    const auto card = graphic(GraphicSample::title, *bramel, std::nullopt, 480);
    EXPECT_EQ(pixel(card, 5, 5)[3], 255);
    EXPECT_NE(pixel(card, 5, 5), pixel(lowerTile, 5, 5));
}

TEST(BrandSheet, TransitionSheetRowsAndLabels) {
    const auto bramel = BrandResources::bramel();
    const std::vector<TransitionRow> rows = {{bramel, spec("push", "right")}, {bramel, spec("fade")}};
    const auto red = flat(160, 90, 0, 0, 255), blue = flat(160, 90, 255, 0, 0);
    const auto picture = transitionSheet(rows, red, blue, transitionMoments(), "Transitions", 320);
    EXPECT_EQ(picture->width, 7 * (320 + 32) + 48);
    EXPECT_EQ(picture->height, 132 + 2 * (180 + 88));
    // The fade at 12 %: mostly the outgoing red over the incoming blue.
    const auto fade = pixel(picture, 40 + 160, 124 + 268 + 90);
    EXPECT_GT(fade[2], 200);
    EXPECT_LT(fade[0], 60);
    // At 88 % mostly blue.
    const auto late = pixel(picture, 40 + 6 * 352 + 160, 124 + 268 + 90);
    EXPECT_GT(late[0], 200);

    EXPECT_EQ(transitionSheet({}, std::nullopt, std::nullopt, transitionMoments(), "None", 320)->height, 132);
    EXPECT_EQ(transitionSheet(rows, std::nullopt, std::nullopt, {}, "No moments", 320)->width, 48);
}

TEST(BrandSheet, ReelHoldsThenPlaysEachRowAlternatingScenes) {
    const auto bramel = BrandResources::bramel();
    const auto red = flat(64, 36, 0, 0, 255), blue = flat(64, 36, 255, 0, 0);
    const std::vector<TransitionRow> rows = {{bramel, spec("no-such-transition")}, {bramel, spec("fade")},
                                             {bramel, spec("fade")}};
    std::vector<CGImage> frames;
    transitionReel(rows, red, blue, 320, 30, 0.5, [&](const CGImage& frame) { frames.push_back(frame); });
    // 15 hold frames, then 21 of the unknown type (0.7 s), then the catalogue's fade length.
    const auto* fade = GraphicsKit::BuiltInCatalog::transition("fade");
    ASSERT_TRUE(fade);
    const auto fadeFrames = static_cast<std::size_t>(std::max<long long>(std::llround(30 * fade->seconds), 1));
    ASSERT_EQ(frames.size(), 15 + 21 + 2 * (15 + fadeFrames));
    const auto isRed = [](const std::array<int, 4>& p) { return p[2] > 200 && p[0] < 60; };
    const auto isBlue = [](const std::array<int, 4>& p) { return p[0] > 200 && p[2] < 60; };
    // Row 1: holds on red, then an unknown type shows the incoming blue.
    EXPECT_TRUE(isRed(pixel(frames[0], 300, 170)));
    EXPECT_TRUE(isRed(pixel(frames[14], 300, 170)));
    EXPECT_TRUE(isBlue(pixel(frames[15], 300, 170)));
    // Row 2 starts from blue (hold) and its fade at progress 0 still shows blue.
    const std::size_t second = 36;
    EXPECT_TRUE(isBlue(pixel(frames[second], 300, 170)));
    EXPECT_TRUE(isBlue(pixel(frames[second + 15], 300, 170)));
    EXPECT_TRUE(isRed(pixel(frames[second + 14 + fadeFrames], 300, 170)) ||
                pixel(frames[second + 14 + fadeFrames], 300, 170)[2] > 128);
    // Row 3 goes back from red.
    EXPECT_TRUE(isRed(pixel(frames[second + 15 + fadeFrames], 300, 170)));
    // Every frame carries the caption box at its top left.
    EXPECT_LT(pixel(frames[0], 8, 10)[2], 120);
    EXPECT_TRUE(isRed(pixel(frames[0], 8, 30)));

    // The reel stops at the first failure of the callback.
    int delivered = 0;
    EXPECT_THROW(transitionReel(rows, red, blue, 160, 30, 0, [&](const CGImage&) {
                     if (++delivered == 3)
                         throw std::runtime_error("disk full");
                 }),
                 std::runtime_error);
    EXPECT_EQ(delivered, 3);
    delivered = 0;
    transitionReel({}, red, blue, 160, 30, 1, [&](const CGImage&) { ++delivered; });
    EXPECT_EQ(delivered, 0);
}

TEST(BrandSheet, CaptionBoxGrowsWithPerceivedCharacters) {
    const auto picture = flat(1920, 1080, 255, 255, 255);
    const double u = 1080.0 / 26;
    // The box's right edge: 0.8u + u + 0.56u·n.
    const auto rightEdge = [&](const CGImage& captioned) {
        const int y = static_cast<int>(0.9 * u);
        int x = static_cast<int>(0.8 * u) + 1;
        while (x < 1919 && pixel(captioned, x, y)[0] < 128)
            ++x;
        return x;
    };
    EXPECT_NEAR(rightEdge(labelled(picture, "Push right")), 0.8 * u + u + 0.56 * u * 10, 2);
    // "e" + a combining acute counts once.
    EXPECT_NEAR(rightEdge(labelled(picture, "Cafe\xCC\x81")), 0.8 * u + u + 0.56 * u * 4, 2);
    EXPECT_EQ(pixel(labelled(picture, "x"), 1900, 1000), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(BrandResources, LowerThirdBoxMeasuredWithTheKitsFonts) {
    const auto bramel = BrandResources::bramel();
    GraphicsKit::Graphic lower;
    lower.template_ = "lower-third";
    lower.lines = std::vector<std::string>{"Settings panel"};
    const auto box = bramel->lowerThirdBox(lower);
    ASSERT_TRUE(box);
    EXPECT_EQ(box, bramel->renderer().lowerThirdBox(
                       lower, std::make_shared<const GraphicsKit::CoreTextMeasurer>(bramel->fonts)));
    lower.lines = std::vector<std::string>{"Choose the colours of your brand"};
    EXPECT_GT(bramel->lowerThirdBox(lower)->width, box->width);
    lower.template_ = "title";
    EXPECT_FALSE(bramel->lowerThirdBox(lower));
}
