#include "GraphicsKit/Brand/BrandWebColors.h"
#include "GraphicsKit/Brand/ScreenshotStyle.h"
#include "KitFixtures.h"

#include <gtest/gtest.h>

using namespace GraphicsKit;

namespace {

TEST(BrandWebColors, MarkHeaderAndDarkPageColours) {
    auto kit = WendlorinTests::minimalKit();
    const BrandWebColors plain(kit);
    EXPECT_EQ(plain.mark, ScreenshotStyle::strongColor(kit.colors));
    EXPECT_EQ(plain.header, kit.colors.primary);

    kit.annotations = AnnotationStyle{};
    kit.annotations->color = BrandColor::fromCSS("#ffdd00");
    EXPECT_EQ(BrandWebColors(kit).mark.css(), "#ffdd00");
    kit.annotations->alternate = AnnotationStyle::AlternateColors{};
    kit.annotations->alternate->color = BrandColor::fromCSS("#c2410c");
    EXPECT_EQ(BrandWebColors(kit).mark.css(), "#c2410c");

    kit.colors.accent = BrandColor::black;
    kit.colors.secondary = BrandColor::black;
    kit.colors.primary = BrandColor(0, 0, 0, 0.5);
    const BrandWebColors dark(kit);
    EXPECT_EQ(dark.header, dark.mark);
    const BrandColor firstStep = BrandColor::black.mixed(BrandColor::white, 0.2);
    EXPECT_EQ(firstStep.css(), "#333333");
    EXPECT_GE(dark.markOnDark.contrastRatio(BrandWebColors::darkPage), 3);
    EXPECT_EQ(dark.markOnDark.css(), "#7d7d7d");  // #333333, #5c5c5c, then 3:1 reached

    kit.colors.primary = BrandColor::white;
    EXPECT_FALSE(BrandWebColors(kit).headerIsDark());
    EXPECT_TRUE(BrandWebColors(BrandKit::fernhale()).headerIsDark());
    EXPECT_EQ(BrandWebColors(BrandKit::fernhale()).markOnDark.css(), "#7fd0ff");
}

} // namespace
