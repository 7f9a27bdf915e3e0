#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/JSON/JSText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VudodUro {
namespace {

bool isNegativeZero(double x) { return x == 0 && std::signbit(x); }

TEST(JSMath, RoundingAndExtremes) {
    EXPECT_EQ(JSMath::round(0.49999999999999994), 0);
    EXPECT_TRUE(isNegativeZero(JSMath::round(-0.5)));
    EXPECT_TRUE(isNegativeZero(JSMath::round(-0.0)));
    EXPECT_EQ(JSMath::round(1.5), 2);
    EXPECT_EQ(JSMath::round(-1.5), -1);
    EXPECT_EQ(JSMath::round(2.5), 3);
    EXPECT_EQ(JSMath::round(-2.5), -2);
    EXPECT_TRUE(std::isnan(JSMath::round(NAN)));
    EXPECT_EQ(JSMath::roundInt(-2.5), -2);

    EXPECT_FALSE(std::signbit(JSMath::max(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit(JSMath::max(0.0, -0.0)));
    EXPECT_TRUE(isNegativeZero(JSMath::max(-0.0, -0.0)));
    EXPECT_TRUE(isNegativeZero(JSMath::min(-0.0, 0.0)));
    EXPECT_TRUE(isNegativeZero(JSMath::min(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(JSMath::min(0.0, 0.0)));
    EXPECT_TRUE(std::isnan(JSMath::max(NAN, 1)));
    EXPECT_TRUE(std::isnan(JSMath::min(1, NAN)));
    EXPECT_EQ(JSMath::max(-3, 2), 2);
    EXPECT_EQ(JSMath::min(-3, 2), -3);

    EXPECT_FALSE(JSMath::isSafeInteger(9007199254740992.0));
    EXPECT_TRUE(JSMath::isSafeInteger(9007199254740991.0));
    EXPECT_FALSE(JSMath::isSafeInteger(1.5));
    EXPECT_FALSE(JSMath::isSafeInteger(INFINITY));
}

TEST(JSMath, ToFixed) {
    const std::vector<std::tuple<double, int, std::string>> cases = {
        {1.005, 2, "1.00"}, {9.995, 2, "9.99"}, {-0.001, 2, "-0.00"}, {-0.0, 2, "0.00"}, {1e21, 2, "1e+21"},
        {0.5, 0, "1"},      {1.5, 0, "2"},      {-1.5, 0, "-2"},      {99.5, 0, "100"}, {0.000001, 7, "0.0000010"},
        {NAN, 2, "NaN"},    {-INFINITY, 1, "-Infinity"}};
    for (const auto& [x, digits, text] : cases)
        EXPECT_EQ(JSMath::toFixed(x, digits), text) << x << " " << digits;
}

TEST(JSText, WhitespaceTrimSplitAndLengths) {
    EXPECT_TRUE(JSText::isWhitespace(0xFEFF));
    EXPECT_TRUE(JSText::isWhitespace(0x202F));
    EXPECT_FALSE(JSText::isWhitespace(0x85));
    EXPECT_FALSE(JSText::isWhitespace(0x180E));
    EXPECT_EQ(JSText::trim("\xEF\xBB\xBF" "a b\xE3\x80\x80"), "a b");
    EXPECT_EQ(JSText::trim(" a\xC2\x85"), "a\xC2\x85");
    EXPECT_EQ(JSText::trim(" \t "), "");
    EXPECT_EQ(JSText::splitOnWhitespace("one\t\ntwo"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(JSText::splitOnWhitespace("  a  b "), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(JSText::splitOnWhitespace("").empty());
    EXPECT_TRUE(JSText::splitOnWhitespace(" \xE2\x80\xA8 ").empty());
    EXPECT_TRUE(JSText::containsWhitespace("a\xC2\xA0" "b"));
    EXPECT_FALSE(JSText::containsWhitespace("a\xC2\x85" "b"));

    EXPECT_TRUE(JSText::isLetterOrNumber(U'\u00E9'));
    EXPECT_TRUE(JSText::isLetterOrNumber(U'\u00BD')); // No
    EXPECT_TRUE(JSText::isLetterOrNumber(U'\u2167')); // Nl
    EXPECT_FALSE(JSText::isLetterOrNumber(U'-'));
    EXPECT_FALSE(JSText::containsLetterOrNumber("... !"));
    EXPECT_TRUE(JSText::containsLetterOrNumber("... 7"));

    const std::string grin = "\xF0\x9F\x98\x80";
    EXPECT_EQ(JSText::length(grin), 2u);
    EXPECT_EQ(JSText::prefix(grin, 1), "");
    EXPECT_EQ(JSText::prefix(grin, 2), grin);
    EXPECT_EQ(JSText::prefix("a" + grin + "b", 2), "a");
    EXPECT_EQ(JSText::prefix("abc", -1), "");
    EXPECT_EQ(JSText::prefix("abc", 0), "");
    EXPECT_EQ(JSText::prefix("abc", 10), "abc");
}

} // namespace
} // namespace VudodUro
