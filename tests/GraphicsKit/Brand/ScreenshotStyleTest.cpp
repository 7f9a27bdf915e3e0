#include "GraphicsKit/Brand/ScreenshotStyle.h"
#include "KitFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace GraphicsKit;

namespace {

BrandColor css(const char* text) { return BrandColor::fromCSS(text); }

TEST(ScreenshotStyle, DefaultsWithoutASection) {
    auto kit = WendlorinTests::minimalKit();
    const ScreenshotStyle none(kit);
    kit.annotations = AnnotationStyle{};
    const ScreenshotStyle empty(kit);
    EXPECT_EQ(none, empty);
    EXPECT_EQ(none.hash(), empty.hash());
    EXPECT_EQ(none.outlineWidth, 2);
    EXPECT_EQ(none.labelBorderWidth, 1.5);
    EXPECT_EQ(none.badgeSize, 32);
    EXPECT_EQ(none.fontWeight, 600);
    EXPECT_EQ(none.fontSize, 18);
    EXPECT_EQ(none.lineWidth, 3);
    EXPECT_EQ(none.arrowSize, 16);
    EXPECT_EQ(none.arrowGap, 3);
    EXPECT_EQ(none.arrowCornerRadius, 16);
    EXPECT_EQ(none.padding, 8);
    EXPECT_EQ(none.badgePadding, 4);
    EXPECT_EQ(none.highlightOpacity, 0.2);
    EXPECT_EQ(none.dimOpacity, 0.55);
    EXPECT_EQ(none.arrowHead, "swept");
    EXPECT_EQ(none.arrowRoute, "curved");
    EXPECT_EQ(none.badgeShape, "circle");
    EXPECT_EQ(none.font, FontRole::body);
    EXPECT_TRUE(none.labelShadow && none.arrowShadow);
    EXPECT_FALSE(none.labelBorder || none.legacyGeometry || none.isAlternate);
    EXPECT_EQ(none.labelRadius, 10);  // half of 24, capped at 10
    EXPECT_EQ(none.boxRadius, 10);
    EXPECT_EQ(none.color, kit.colors.primary);  // #3366cc stands out on white
    EXPECT_EQ(none.dimColor.css(), "#808080");
}

TEST(ScreenshotStyle, StrongColourAndOutlines) {
    auto kit = WendlorinTests::minimalKit();
    kit.colors.primary = kit.colors.secondary = kit.colors.accent = BrandColor::white;
    const ScreenshotStyle washed(kit);
    EXPECT_EQ(washed.color.css(), "#828282");
    EXPECT_EQ(washed.outline, BrandColor::white);

    kit.colors.accent = css("#102030");
    EXPECT_EQ(ScreenshotStyle::strongColor(kit.colors), kit.colors.accent);
    kit.colors.primary = css("rgba(0,0,0,0.5)");
    EXPECT_EQ(ScreenshotStyle::strongColor(kit.colors), kit.colors.primary);  // no alpha test

    EXPECT_EQ(ScreenshotStyle::readable(css("#777777"), css("#000000")), css("#000000"));
    EXPECT_EQ(ScreenshotStyle::readable(css("#aaaaaa"), css("rgba(0,0,0,0.9)")), css("#1a1a1a"));
    EXPECT_EQ(ScreenshotStyle::readable(css("#000080"), css("#000000")), BrandColor::white);
}

TEST(ScreenshotStyle, SectionValuesAndBadgeText) {
    auto kit = WendlorinTests::minimalKit();
    kit.annotations = AnnotationStyle{};
    kit.annotations->padding = 12;
    kit.annotations->labelRadius = 4;
    kit.annotations->font = "Title";
    kit.annotations->badgeBackground = css("#ffff00");
    const ScreenshotStyle style(kit);
    EXPECT_EQ(style.badgePadding, 6);
    EXPECT_EQ(style.boxRadius, 4);
    EXPECT_EQ(style.font, FontRole::body);
    EXPECT_EQ(style.badgeText, kit.colors.text);  // #101010 reads on yellow
    kit.annotations->font = "title";
    EXPECT_EQ(ScreenshotStyle(kit).canvasFont(20), (CanvasFont{FontRole::title, 600, 20}));
}

TEST(ScreenshotStyle, AlternateColours) {
    auto kit = WendlorinTests::minimalKit();
    kit.annotations = AnnotationStyle{};
    kit.annotations->color = BrandColor::black;
    kit.colors.accent = css("rgba(255,255,255,0.5)");  // translucent: never picked
    kit.colors.secondary = css("#101010");
    kit.colors.primary = css("#202020");
    const ScreenshotStyle lightened(kit);
    EXPECT_EQ(lightened.alternateColors.color.css(), "#949494");

    kit.colors.accent = css("#a0a0a0");
    kit.colors.primary = css("#a0a0a0");
    EXPECT_EQ(ScreenshotStyle(kit).alternateColors.color, kit.colors.accent);

    kit.annotations->labelBorder = css("#ff0000");
    kit.annotations->alternate = AnnotationStyle::AlternateColors{};
    kit.annotations->alternate->labelText = css("#00ff00");
    const ScreenshotStyle bordered(kit);
    EXPECT_EQ(bordered.alternateColors.labelText.css(), "#00ff00");
    EXPECT_EQ(bordered.alternateColors.color, kit.colors.accent);
    const auto alternate = bordered.usingAlternate();
    EXPECT_TRUE(alternate.isAlternate);
    EXPECT_FALSE(alternate.labelBorder);
    EXPECT_EQ(alternate.usingAlternate(), alternate);
    EXPECT_NE(alternate, bordered);
}

TEST(ScreenshotStyle, WarningsWithOneDecimal) {
    auto kit = WendlorinTests::minimalKit();
    kit.annotations = AnnotationStyle{};
    kit.annotations->outlineWidth = 0;
    kit.annotations->color = css("#808080");
    kit.annotations->labelBackground = css("#767676");
    kit.annotations->labelText = css("#ffffff");  // 4.54:1, passes
    kit.annotations->badgeText = css("#ffffff");
    kit.annotations->badgeBackground = css("#777777");  // 4.48:1, prints 4.5
    auto warnings = ScreenshotStyle(kit).warnings();
    EXPECT_THAT(warnings, testing::Contains("Step numbers on their background have a contrast ratio of 4.5:1; they need 4.5:1."));
    EXPECT_THAT(warnings, testing::Not(testing::Contains(testing::HasSubstr("arrows are"))));

    kit.annotations->color = BrandColor::white;
    warnings = ScreenshotStyle(kit).warnings();
    EXPECT_THAT(warnings, testing::Contains("Screenshot arrows are light and have no contrast outline: they will not show on light interfaces."));
    EXPECT_THAT(warnings, testing::Not(testing::Contains(testing::HasSubstr("arrows are dark"))));
    EXPECT_EQ(formatContrastRatio(4.46), "4.5");
    EXPECT_EQ(formatContrastRatio(21), "21.0");
}

TEST(ScreenshotStyle, SizedAndJSON) {
    const ScreenshotStyle style(WendlorinTests::minimalKit());
    for (double bad : {0.0, -3.0, double(INFINITY), double(NAN)})
        EXPECT_EQ(style.sized(ScreenshotLayout{bad}), style);
    EXPECT_EQ(style.sized(ScreenshotLayout{}), style);
    auto sized = style.sized(ScreenshotLayout{22});
    EXPECT_EQ(sized.fontSize, 22);
    sized.fontSize = style.fontSize;
    EXPECT_EQ(sized, style);

    EXPECT_EQ(ScreenshotStyle::fromJSON(style.json()), style);
    EXPECT_THAT(style.json().description(), testing::Not(testing::HasSubstr("\"labelBorder\"")));
    auto missing = style.json();
    missing.objectValue()->remove("arrowGap");
    EXPECT_THROW(ScreenshotStyle::fromJSON(missing), KitReadingFault);
    auto wrongFont = style.json();
    wrongFont.objectValue()->set("font", DodedaZid::JSONValue("serif"));
    EXPECT_THROW(ScreenshotStyle::fromJSON(wrongFont), KitReadingFault);
    auto noAlternateColour = style.json();
    noAlternateColour.objectValue()->get("alternateColors")->objectValue()->remove("color");
    try {
        ScreenshotStyle::fromJSON(noAlternateColour);
        ADD_FAILURE();
    } catch (const KitReadingFault& fault) {
        EXPECT_EQ(fault.description(), "missing alternateColors.color");
    }
}

} // namespace
