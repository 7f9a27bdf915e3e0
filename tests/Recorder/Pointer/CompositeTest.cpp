// One output frame of the pointer movie: rings, pointer and menus are drawn where and
// when the track puts them, and nothing else in the frame changes.
#include "Recorder/RecordingKit/CursorMovieRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;

// A picture whose every pixel differs from its neighbours, so that any change shows.
PixelPicture pattern(int width, int height) {
    PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.row(y) + x * 4;
            pixel[0] = static_cast<std::uint8_t>(x * 7 + y);
            pixel[1] = static_cast<std::uint8_t>(y * 5 + 40);
            pixel[2] = static_cast<std::uint8_t>(x + y * 3 + 90);
            pixel[3] = 255;
        }
    return picture;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The pixels that differ between two pictures, and whether any lies outside the boxes.
struct Difference {
    long changed = 0;
    long outside = 0;
};

Difference compare(const PixelPicture& a, const PixelPicture& b, const std::vector<Box>& boxes) {
    Difference difference;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (std::memcmp(a.row(y) + x * 4, b.row(y) + x * 4, 4) == 0)
                continue;
            ++difference.changed;
            if (std::none_of(boxes.begin(), boxes.end(), [&](const Box& box) { return box.holds(x, y); }))
                ++difference.outside;
        }
    return difference;
}

// A square test glyph: fully opaque white, so that its placement is exact.
CursorArtwork::Glyph square(int size, double hotX, double hotY) {
    CursorArtwork::Glyph glyph;
    glyph.image = PixelPicture(size, size);
    std::fill(glyph.image.bytes.begin(), glyph.image.bytes.end(), 255);
    glyph.width = glyph.height = size;
    glyph.hotX = hotX;
    glyph.hotY = hotY;
    return glyph;
}

CursorTrackFrame event(std::int64_t time, std::string kind, std::optional<CursorPoint> point = std::nullopt) {
    CursorTrackFrame frame;
    frame.timeNanoseconds = time;
    frame.kind = std::move(kind);
    frame.point = point;
    frame.scene = 0;
    return frame;
}

struct Scene {
    int width = 320;
    int height = 240;
    PixelPicture source = pattern(320, 240);
    PixelPicture ring = CursorArtwork::clickRing();
    CursorMovieRenderer::MenuStageCache stages;

    PixelPicture compose(const CursorPlayback& playback, std::int64_t t,
                         const std::map<CursorShape, CursorArtwork::Glyph>& glyphs) {
        PixelPicture target(width, height);
        CursorMovieRenderer::composeFrame(source, playback, t, ring, stages, 1, glyphs, target);
        return target;
    }
};

CursorTrackDocument document(std::vector<CursorTrackFrame> events, bool clickEffects = true) {
    CursorTrackDocument track("tutorial.mov", 320, 240, 5000000000, 20, std::move(events));
    track.clickEffects = clickEffects;
    return track;
}

TEST(ComposeFrame, ThePointerGlyphLiesWithItsHotSpotOnThePoint) {
    Scene scene;
    scene.height = 1080;
    scene.width = 200;
    scene.source = pattern(200, 1080);
    CursorTrackDocument track("tutorial.mov", 200, 1080, 5000000000, 32,
                              {event(0, "pointer.move", CursorPoint{100, 50})});
    const CursorPlayback playback(track);
    const auto frame = scene.compose(playback, 10, {{CursorShape::arrow, square(32, 2, 3)}});
    // Its lower-left corner at (98, 1001) counted from the bottom: rows 47 to 78 from the top.
    const Difference difference = compare(frame, scene.source, {{98, 47, 130, 79}});
    EXPECT_EQ(difference.outside, 0);
    EXPECT_EQ(difference.changed, 32 * 32);
    EXPECT_EQ(frame.row(47)[98 * 4], 255);
    EXPECT_EQ(frame.row(78)[129 * 4 + 1], 255);
}

TEST(ComposeFrame, AClickRingGrowsAndFadesOverItsLife) {
    const CursorPlayback playback(
        document({event(0, "pointer.move", CursorPoint{160, 120}), event(1000000000, "pointer.down")}));
    const auto glyphs = CursorArtwork::glyphs(20);
    const auto glyphBox = [&](const CursorPoint& point) {
        const auto& arrow = glyphs.at(CursorShape::arrow);
        return Box{static_cast<int>(point.x - arrow.hotX) - 1, static_cast<int>(point.y - arrow.hotY) - 1,
                   static_cast<int>(point.x - arrow.hotX + arrow.width) + 2,
                   static_cast<int>(point.y - arrow.hotY + arrow.height) + 2};
    };
    const auto ringBox = [](double diameter) {
        const int half = static_cast<int>(diameter / 2) + 1;
        return Box{160 - half, 120 - half, 160 + half + 1, 120 + half + 1};
    };
    Scene scene;
    const auto before = scene.compose(playback, 999999999, glyphs);
    const auto pressed = scene.compose(playback, 1000000000, glyphs);
    const auto later = scene.compose(playback, 1200000000, glyphs);
    const auto gone = scene.compose(playback, 1400000000, glyphs);

    // The ring starts at 0.65 of the pointer size, reaches 1.25 halfway and is spent at 400 ms.
    const Difference atPress = compare(pressed, before, {ringBox(13)});
    EXPECT_GT(atPress.changed, 0);
    EXPECT_EQ(atPress.outside, 0);
    const Difference halfway = compare(later, before, {ringBox(25)});
    EXPECT_GT(halfway.changed, atPress.changed);
    EXPECT_EQ(halfway.outside, 0);
    EXPECT_EQ(compare(gone, before, {}).changed, 0);
    // Nothing but the pointer differs from the master.
    EXPECT_EQ(compare(before, scene.source, {glyphBox({160, 120})}).outside, 0);
    EXPECT_GT(compare(before, scene.source, {}).changed, 0);
}

TEST(ComposeFrame, WithoutClickEffectsOnlyThePointerIsDrawn) {
    const auto glyphs = CursorArtwork::glyphs(20);
    Scene scene;
    const CursorPlayback quiet(document(
        {event(0, "pointer.move", CursorPoint{160, 120}), event(1000000000, "pointer.down")}, false));
    const auto frame = scene.compose(quiet, 1100000000, glyphs);
    EXPECT_EQ(compare(frame, scene.compose(quiet, 900000000, glyphs), {}).changed, 0);

    // A shape without a glyph draws no pointer, but still the rings.
    CursorTrackFrame grab = event(0, "pointer.move", CursorPoint{160, 120});
    grab.shape = CursorShape::grab;
    const CursorPlayback loud(document({grab, event(1000000000, "pointer.down")}));
    const std::map<CursorShape, CursorArtwork::Glyph> arrowOnly = {
        {CursorShape::arrow, glyphs.at(CursorShape::arrow)}};
    EXPECT_EQ(compare(scene.compose(loud, 900000000, arrowOnly), scene.source, {}).changed, 0);
    EXPECT_GT(compare(scene.compose(loud, 1100000000, arrowOnly), scene.source, {}).changed, 0);
}

TEST(ComposeFrame, AMenuShowingDrawsItsVeilBarAndPanelsAndAnArrowOnItsPath) {
    MenuPicture picture;
    picture.path = {"File", "Open"};
    picture.menus = {{{{"Open", "⌘O", true, false}, {"Close", std::nullopt, true, false}}, 0}};
    picture.dark = false;
    CursorTrackFrame menu = event(1000000000, "cursor.menu");
    menu.text = picture.encoded();
    CursorTrackFrame typing = event(0, "pointer.move", CursorPoint{300, 200});
    typing.shape = CursorShape::ibeam;
    const CursorPlayback playback(document({typing, menu}));
    const auto glyphs = CursorArtwork::glyphs(20);
    Scene scene;

    const auto quiet = scene.compose(playback, 999999999, glyphs);
    // Fully shown: the whole frame lies under the veil (0.18 black), the bar on top.
    const auto open = scene.compose(playback, 2500000000, glyphs);
    ASSERT_EQ(scene.stages.size(), 1u);
    const std::uint8_t* corner = open.row(239) + 319 * 4;
    const std::uint8_t* source = scene.source.row(239) + 319 * 4;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(corner[channel], source[channel] * 0.82, 1.5);
    const std::uint8_t* bar = open.row(13) + 310 * 4;
    EXPECT_NEAR(bar[1], 0.96 * 0.97 * 255 + scene.source.row(13)[310 * 4 + 1] * 0.82 * 0.03, 4);
    // The pointer glyph: during the menu it is the arrow, not the I-beam, and it no
    // longer stands at the recorded point.
    EXPECT_NE(std::memcmp(open.row(200) + 300 * 4, quiet.row(200) + 300 * 4, 4), 0);
    // After the showing the frame is the master with the I-beam again.
    const auto after = scene.compose(playback, 1000000000 + picture.totalNanoseconds(), glyphs);
    EXPECT_EQ(compare(after, quiet, {}).changed, 0);

    // The drawn menu is kept while it shows and let go once it has closed for good.
    const std::int64_t end = playback.menus().front().end;
    CursorMovieRenderer::dropClosedStages(scene.stages, playback, end - 1);
    EXPECT_EQ(scene.stages.size(), 1u);
    CursorMovieRenderer::dropClosedStages(scene.stages, playback, end);
    EXPECT_TRUE(scene.stages.empty());
}

} // namespace

TEST(ComposeFrame, EveryPixelTheDrawingChangesLiesInItsDrawnAreas) {
    const auto glyphs = CursorArtwork::glyphs(20);
    MenuPicture picture;
    picture.path = {"File", "Open"};
    picture.menus = {{{{"Open", "⌘O", true, false}}, 0}};
    picture.dark = false;
    CursorTrackFrame menu = event(4000000000, "cursor.menu");
    menu.text = picture.encoded();
    // A click in the middle, then the pointer at both corners where it is cut off, and a
    // second click near the first so that their rings overlap.
    const CursorPlayback playback(document({event(0, "pointer.move", CursorPoint{160.5, 120.25}),
                                            event(1000000000, "pointer.down"),
                                            event(1100000000, "pointer.move", CursorPoint{171, 125}),
                                            event(1150000000, "pointer.down"),
                                            event(2000000000, "pointer.move", CursorPoint{1, 1}),
                                            event(3000000000, "pointer.move", CursorPoint{319.5, 239.5}), menu}));
    for (const std::int64_t t : {500000000LL, 1000000000LL, 1200000000LL, 1390000000LL, 2000000000LL,
                                 3000000000LL}) {
        SCOPED_TRACE(t);
        Scene scene;
        const auto areas = CursorMovieRenderer::drawnAreas(playback, t, glyphs, 320, 240, 2, 2);
        ASSERT_TRUE(areas);
        ASSERT_FALSE(areas->empty());
        std::vector<Box> boxes;
        for (std::size_t i = 0; i < areas->size(); ++i) {
            const PictureArea& a = (*areas)[i];
            EXPECT_TRUE(a.x % 2 == 0 && a.y % 2 == 0 && a.width % 2 == 0 && a.height % 2 == 0);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 320 && a.y + a.height <= 240);
            for (std::size_t j = 0; j < i; ++j) {
                const PictureArea& b = (*areas)[j];
                EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                             b.y < a.y + a.height);
            }
            boxes.push_back({a.x, a.y, a.x + a.width, a.y + a.height});
        }
        const Difference difference = compare(scene.compose(playback, t, glyphs), scene.source, boxes);
        EXPECT_GT(difference.changed, 0);
        EXPECT_EQ(difference.outside, 0);
    }
    // The overlapping rings and the pointer between them are one area.
    EXPECT_EQ(CursorMovieRenderer::drawnAreas(playback, 1200000000, glyphs, 320, 240, 2, 2)->size(), 1u);
    // A menu's veil covers the whole frame.
    EXPECT_FALSE(CursorMovieRenderer::drawnAreas(playback, 4500000000, glyphs, 320, 240, 2, 2));
}
