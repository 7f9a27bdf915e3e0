#include "GraphicsKit/Brand/BrandColor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using GraphicsKit::BrandColor;

namespace {

struct ParseCase {
    std::string text;
    int red, green, blue;
    double alpha;
    std::string css;
};

TEST(BrandColor, ParsesEveryFormAndPrintsCanonicalText) {
    const std::vector<ParseCase> cases = {
        {"  #FFF\n", 255, 255, 255, 1, "#ffffff"},
        {"#f80", 255, 136, 0, 1, "#ff8800"},
        {"#f008", 255, 0, 0, 136 / 255.0, "rgba(255,0,0,0.5333333333333333)"},
        {"#ff000080", 255, 0, 0, 128 / 255.0, "rgba(255,0,0,0.5019607843137255)"},
        {"#1A2b3C", 26, 43, 60, 1, "#1a2b3c"},
        {"RGBA(0 0 0 / 50%)", 0, 0, 0, 0.5, "rgba(0,0,0,0.5)"},
        {"rgba(1,2,3,2)", 1, 2, 3, 1, "#010203"},
        {"rgba(1,2,3,-1)", 1, 2, 3, 0, "rgba(1,2,3,0)"},
        {"rgb(300, -5, 12.5)", 255, 0, 13, 1, "#ff000d"},
        {"rgb(50%, 100%, 0%)", 127, 255, 0, 1, "#7fff00"},
        {"rgb(1,,2,3)", 1, 2, 3, 1, "#010203"},
        {"rgb(1,2,3,0.5)", 1, 2, 3, 0.5, "rgba(1,2,3,0.5)"},
        {"rgba(1,2,3)", 1, 2, 3, 1, "#010203"},
        {"rgba(127,208,255,.9)", 127, 208, 255, 0.9, "rgba(127,208,255,0.9)"},
        {"rgb(1e2, +3, 0x10)", 100, 3, 16, 1, "#640310"},
        {"Transparent", 0, 0, 0, 0, "rgba(0,0,0,0)"},
        {"white", 255, 255, 255, 1, "#ffffff"},
        {"\xC2\xA0" "black\xE2\x80\xA8", 0, 0, 0, 1, "#000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = BrandColor::fromCSS(c.text);
        EXPECT_EQ(color, BrandColor(c.red, c.green, c.blue, c.alpha));
        EXPECT_EQ(color.css(), c.css);
        EXPECT_EQ(color.description(), c.css);
        EXPECT_EQ(BrandColor::fromCSS(color.css()), color);  // the printed text reads back
    }
}

TEST(BrandColor, RefusesWithTheUntrimmedInputInCurlyQuotes) {
    for (const std::string text : {"#", "#12345", "#ggg", "#1234567", "rgb(1,2)", "rgb(1,2,3,4,5)", "rgb(1,2,3",
                                   "rgb (1,2,3)", "rgb(nan,0,0)", "rgb(inf,0,0)", "rgb(1,2,3,nan%)x", "red", "",
                                   "hsl(0,0%,0%)", "rgb( 1,2,3)x", "rgb(1%%,2,3)"}) {
        SCOPED_TRACE(text);
        try {
            BrandColor::fromCSS(text);
            ADD_FAILURE() << "accepted";
        } catch (const BrandColor::ParseError& error) {
            EXPECT_EQ(error.text(), text);
            EXPECT_EQ(error.description(),
                      "\xE2\x80\x9C" + text + "\xE2\x80\x9D is not a colour. Use #rrggbb or rgba(r, g, b, a).");
        }
    }
    try {
        BrandColor::fromCSS(" red ");
        ADD_FAILURE() << "accepted";
    } catch (const BrandColor::ParseError& error) {
        EXPECT_EQ(std::string(error.what()), "\xE2\x80\x9C red \xE2\x80\x9D is not a colour. Use #rrggbb or rgba(r, g, b, a).");
    }
}

TEST(BrandColor, ClampsAlphaInEveryConstructor) {
    EXPECT_EQ(BrandColor(1, 2, 3, 7).alpha, 1);
    EXPECT_EQ(BrandColor(1, 2, 3, -7).alpha, 0);
    EXPECT_EQ(BrandColor(1, 2, 3, std::numeric_limits<double>::quiet_NaN()).alpha, 0);
    EXPECT_EQ(BrandColor::fromCSS("rgba(0,0,0,0.5)").withAlpha(3).alpha, 1);
    EXPECT_EQ(BrandColor::fromCSS("rgba(0,0,0,0.5)").withAlpha(-1).alpha, 0);
}

TEST(BrandColor, LuminanceContrastAndMixing) {
    EXPECT_EQ(BrandColor(128, 128, 128, 1).luminance(), 0.21586050011389923);
    EXPECT_EQ(BrandColor::white.contrastRatio(BrandColor::black), 21);
    EXPECT_EQ(BrandColor::black.contrastRatio(BrandColor::white), 21);
    const BrandColor teal(0, 128, 128, 0.3);
    EXPECT_EQ(teal.contrastRatio(teal), 1);
    EXPECT_EQ(BrandColor::black.mixed(BrandColor::white, 0.5), BrandColor(128, 128, 128, 1));
    EXPECT_EQ(BrandColor::black.mixed(BrandColor::white, 0), BrandColor::black);
    EXPECT_EQ(BrandColor::black.mixed(BrandColor::white, 1), BrandColor::white);
    const auto translucent = BrandColor(0x33, 0x66, 0xcc, 0.5).mixed(BrandColor::black, 0.3);
    EXPECT_EQ(translucent, BrandColor(0x24, 0x47, 0x8f, 0.65));
    const auto components = BrandColor(1, 2, 3, 0.25).components();
    EXPECT_EQ(components, (std::array<double, 4>{1, 2, 3, 0.25}));
}

TEST(BrandColor, NumberTexts) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "0.5"}, {1, "1"}, {0, "0"}, {-3, "-3"}, {0.25, "0.25"}, {128 / 255.0, "0.5019607843137255"},
        {0.0001, "0.0001"}, {0.45, "0.45"}, {2880, "2880"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(BrandColor::number(value), text);
        EXPECT_EQ(std::stod(BrandColor::number(value)), value);
    }
}

TEST(BrandColor, EqualColoursHashAlike) {
    EXPECT_EQ(BrandColor::fromCSS("#fff").hash(), BrandColor::white.hash());
    EXPECT_NE(BrandColor(1, 2, 3, 1), BrandColor(1, 2, 3, 0.5));
}

} // namespace
