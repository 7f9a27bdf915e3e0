// The pointer and menu artwork: glyph sizes and hot spots, the click ring, the dark-frame
// test and the drawn menu stage with the pointer's path through it.
#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CursorArtwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using testing::StrEq;
using testing::ThrowsMessage;

int alphaAt(const PixelPicture& picture, double x, double y) {
    return picture.row(static_cast<int>(y))[static_cast<int>(x) * 4 + 3];
}

TEST(CursorArtwork, EveryGlyphIsAsHighAsAskedWithItsHotSpotOnTheArtwork) {
    const auto glyphs = CursorArtwork::glyphs(32);
    ASSERT_EQ(glyphs.size(), allCursorShapes.size());
    for (const CursorShape shape : allCursorShapes) {
        SCOPED_TRACE(std::string(toString(shape)));
        const CursorArtwork::Glyph& glyph = glyphs.at(shape);
        const CursorArtwork::PointerArt art = CursorArtwork::pointerArt(shape);
        EXPECT_DOUBLE_EQ(glyph.height, 32);
        EXPECT_DOUBLE_EQ(glyph.width, 32 * art.width / art.height);
        EXPECT_DOUBLE_EQ(glyph.hotX, glyph.width * art.hotX / art.width);
        EXPECT_DOUBLE_EQ(glyph.hotY, 32 * art.hotY / art.height);
        // The hot spot lies on the drawn pointer.
        const double x = glyph.hotX * glyph.image.width / glyph.width;
        const double y = glyph.hotY * glyph.image.height / glyph.height;
        EXPECT_GT(alphaAt(glyph.image, x, y), 0);
    }
    const auto& arrow = glyphs.at(CursorShape::arrow);
    EXPECT_DOUBLE_EQ(arrow.width, 32.0 * 20 / 28);
    for (const CursorShape diagonal : {CursorShape::resizeNESW, CursorShape::resizeNWSE}) {
        const auto& glyph = glyphs.at(diagonal);
        EXPECT_EQ(glyph.image.width, 128);
        EXPECT_EQ(glyph.image.height, 128);
        EXPECT_DOUBLE_EQ(glyph.width, 32);
        EXPECT_DOUBLE_EQ(glyph.hotX, 16);
        EXPECT_DOUBLE_EQ(glyph.hotY, 16);
    }
    // North-east to south-west: the top-right and bottom-left corners are drawn, the
    // other two not; the other diagonal the other way round.
    const auto& northEast = glyphs.at(CursorShape::resizeNESW).image;
    EXPECT_GT(alphaAt(northEast, 79, 49), 0);
    EXPECT_GT(alphaAt(northEast, 49, 79), 0);
    EXPECT_EQ(alphaAt(northEast, 49, 49), 0);
    const auto& northWest = glyphs.at(CursorShape::resizeNWSE).image;
    EXPECT_GT(alphaAt(northWest, 49, 49), 0);
    EXPECT_EQ(alphaAt(northWest, 79, 49), 0);
}

TEST(CursorArtwork, ClickRingIsABlueCircleOfRadius56) {
    const PixelPicture ring = CursorArtwork::clickRing();
    ASSERT_EQ(ring.width, 128);
    ASSERT_EQ(ring.height, 128);
    const std::uint8_t* top = ring.row(8) + 64 * 4;
    EXPECT_NEAR(top[3], 230, 2);
    EXPECT_NEAR(top[0], 230, 2);       // blue 1.0, premultiplied
    EXPECT_NEAR(top[2], 0.1 * 230, 2); // red 0.1
    EXPECT_EQ(alphaAt(ring, 64, 64), 0);
    EXPECT_EQ(alphaAt(ring, 1, 1), 0);
}

PixelPicture filled(int width, int height, std::uint8_t level, int rows, std::uint8_t rest) {
    PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.row(y) + x * 4;
            pixel[0] = pixel[1] = pixel[2] = y < rows ? level : rest;
            pixel[3] = 255;
        }
    return picture;
}

TEST(CursorArtwork, AFrameIsDarkWhenItsTopBandIs) {
    EXPECT_TRUE(CursorArtwork::frameAppearsDark(filled(1920, 1080, 0, 64, 255)));
    EXPECT_FALSE(CursorArtwork::frameAppearsDark(filled(1920, 1080, 128, 64, 0)));
    EXPECT_TRUE(CursorArtwork::frameAppearsDark(filled(1920, 1080, 114, 64, 255)));
    // A 40-pixel frame is judged on its first four rows.
    EXPECT_TRUE(CursorArtwork::frameAppearsDark(filled(64, 40, 0, 4, 255)));
    EXPECT_FALSE(CursorArtwork::frameAppearsDark(filled(64, 40, 255, 4, 0)));
    EXPECT_FALSE(CursorArtwork::frameAppearsDark(PixelPicture()));
}

MenuPicture::Item item(std::string title, std::optional<std::string> shortcut = std::nullopt,
                       bool submenu = false) {
    return {std::move(title), std::move(shortcut), true, submenu};
}

MenuPicture twoLevels() {
    MenuPicture picture;
    picture.path = {"File", "Export", "PNG"};
    picture.menus = {{{item("New", "⌘N"), item(""), item("Export", std::nullopt, true)}, 2},
                     {{item("PDF"), item("PNG", "⇧⌘E")}, 1}};
    picture.barTitles =
        std::vector<std::string>{std::string(MenuPicture::logoTitle), "Preview", "File", "Edit"};
    picture.chosenBarIndex = 2;
    return picture;
}

TEST(CursorArtwork, AMenuStageKeepsItsScaleUnlessThePanelsWouldLeaveTheFrame) {
    const MenuPicture picture = twoLevels();
    const auto stage = CursorArtwork::menuStage(picture, 2, false, 1920, 1080);
    EXPECT_DOUBLE_EQ(stage.scale, 2);
    EXPECT_EQ(stage.barPlain.width, 1920);
    EXPECT_EQ(stage.barPlain.height, 68);
    ASSERT_EQ(stage.panels.size(), 2u);
    ASSERT_EQ(stage.rowCenters.size(), 2u);
    EXPECT_DOUBLE_EQ(stage.panelsTop, 24);
    // The second panel opens to the right of the first, its first row beside the row that
    // opened it; its chosen row is the one below.
    EXPECT_GT(stage.rowCenters[1].x, stage.rowCenters[0].x);
    EXPECT_DOUBLE_EQ(stage.rowCenters[1].y, stage.rowCenters[0].y + 22 * 2);
    EXPECT_EQ(stage.panels[0].plain.width, stage.panels[1].highlighted.width);

    const auto narrow = CursorArtwork::menuStage(picture, 2, false, 400, 1080);
    EXPECT_LT(narrow.scale, 2);
    EXPECT_LE(narrow.panels[0].plain.width, 400 * 0.92 + 1);
    const auto low = CursorArtwork::menuStage(picture, 2, false, 1920, 200);
    EXPECT_LE(low.panels[0].plain.height, 200 * 0.86 - 52 + 1);
    EXPECT_THAT([&] { CursorArtwork::menuStage(picture, 2, false, 16384, 1080); },
                ThrowsMessage<RecordingError>(StrEq("Cannot create menu artwork.")));
}

TEST(CursorArtwork, ALooksDarkOrLightBesideItsTitles) {
    const MenuPicture picture = twoLevels();
    const auto light = CursorArtwork::menuStage(picture, 1, false, 800, 600);
    const auto dark = CursorArtwork::menuStage(picture, 1, true, 800, 600);
    // Bar fill over transparency: grey 0.96 (0.14) at alpha 0.97 (0.96), premultiplied.
    const std::uint8_t* lightFill = light.barPlain.row(13) + 700 * 4;
    const std::uint8_t* darkFill = dark.barPlain.row(13) + 700 * 4;
    EXPECT_NEAR(lightFill[1], 0.96 * 0.97 * 255, 3);
    EXPECT_NEAR(darkFill[1], 0.14 * 0.96 * 255, 3);
    // The chosen title is filled with the highlight blue only in the highlighted bar.
    const double chosenX = light.titleCenter.x - 12;
    const std::uint8_t* plain =
        light.barPlain.row(static_cast<int>(light.titleCenter.y) - 8) + static_cast<int>(chosenX) * 4;
    const std::uint8_t* highlighted =
        light.barHighlighted.row(static_cast<int>(light.titleCenter.y) - 8) + static_cast<int>(chosenX) * 4;
    EXPECT_LT(plain[0] - plain[2], 10);
    EXPECT_GT(highlighted[0] - highlighted[2], 200);
}

TEST(CursorArtwork, APanelOfSeparatorsIsTenPointsPlusNineARow) {
    MenuPicture picture;
    picture.path = {"Edit", "x"};
    picture.menus = {{{item(""), item(""), item("")}, 0}};
    const auto stage = CursorArtwork::menuStage(picture, 1, false, 0, 0);
    EXPECT_EQ(stage.panels[0].plain.height, 16 + 10 + 27 + 16);
    EXPECT_EQ(stage.panels[0].plain.width, 16 + 160 + 16);
}

TEST(CursorArtwork, ThePointerTravelsFromItsStartOverTheMenuToItsEnd) {
    const MenuPicture picture = twoLevels();
    const auto stage = CursorArtwork::menuStage(picture, 1, false, 1280, 800);
    const CursorPoint start{900, 700};
    const CursorPoint end{50, 600};
    EXPECT_EQ(stage.pointerPoint(0, picture, start, end), start);
    EXPECT_EQ(stage.pointerPoint(picture.levelOpenStart(0), picture, start, end), stage.titleCenter);
    EXPECT_EQ(
        stage.pointerPoint(picture.levelOpenStart(0) + picture.levelGlideSeconds(0), picture, start, end),
        stage.rowCenters[0]);
    EXPECT_EQ(stage.pointerPoint(picture.pressSeconds(), picture, start, end), stage.rowCenters[1]);
    EXPECT_EQ(stage.pointerPoint(picture.totalSeconds(), picture, start, end), end);

    // A picture without menus (never drawn by the renderer, which checks validity) rests
    // on its title.
    MenuPicture noRows;
    noRows.path = {"File"};
    const auto bare = CursorArtwork::menuStage(noRows, 1, false, 800, 600);
    EXPECT_TRUE(bare.rowCenters.empty());
    EXPECT_EQ(bare.pointerPoint(1.5, noRows, start, end), bare.titleCenter);
    EXPECT_EQ(bare.pointerPoint(noRows.totalSeconds(), noRows, start, end), end);
}

} // namespace
