#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace DodedaZid;

namespace {
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(JSNumbers, NumberTextIsNumberToString) {
    struct Case { double value; std::string text; };
    const std::vector<Case> cases = {
        {1, "1"},
        {-1.5, "-1.5"},
        {25, "25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {100.0 / 3, "33.333333333333336"},
        {1e16, "10000000000000000"},
        {9007199254740992.0, "9007199254740992"},
        {12345678901234567890.0, "12345678901234567000"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.000001, "0.000001"},
        {-0.000001, "-0.000001"},
        {0.00001234, "0.00001234"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {0.0, "0"},
        {-0.0, "0"},
        {notANumber, "NaN"},
        {infinity, "Infinity"},
        {-infinity, "-Infinity"},
        {123.456, "123.456"},
        {-9007199254740991.0, "-9007199254740991"},
        {4.35, "4.35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsNumberString(c.value), c.text);
    }
}

TEST(JSNumbers, ShortestDigitsGiveDigitsAndExponent) {
    EXPECT_EQ(shortestDigits(123.45), (ShortestDigits{"12345", 3}));
    EXPECT_EQ(shortestDigits(0.00015), (ShortestDigits{"15", -3}));
    EXPECT_EQ(shortestDigits(1e21), (ShortestDigits{"1", 22}));
    EXPECT_EQ(shortestDigits(5e-324), (ShortestDigits{"5", -323}));
}

TEST(JSNumbers, ToFixedRoundsHalvesAwayFromZero) {
    struct Case { double value; int decimals; std::string text; };
    const std::vector<Case> cases = {
        {2.5, 0, "3"},
        {0.5, 0, "1"},
        {-2.5, 0, "-3"},
        {1.25, 1, "1.3"},
        {1.125, 2, "1.13"},
        {1.005, 2, "1.00"},
        {1.45, 1, "1.4"},
        {10.235, 2, "10.23"},
        {8.345, 2, "8.35"},
        {9.5, 0, "10"},
        {99.995, 2, "100.00"},
        {0.000001, 2, "0.00"},
        {-0.0001, 2, "-0.00"},
        {-0.0, 2, "0.00"},
        {0, 0, "0"},
        {1e21, 2, "1e+21"},
        {-1e21, 2, "-1e+21"},
        {infinity, 2, "Infinity"},
        {-infinity, 0, "-Infinity"},
        {notANumber, 2, "NaN"},
        {0.5, 100, "0." + std::string("5") + std::string(99, '0')},
        {999999999999999999999.0 / 10, 0, "100000000000000000000"},
        {0.1, 20, "0.10000000000000000555"},
        {5e-324, 3, "0.000"},
        {-1.5, 0, "-2"},
        {123.456, 1, "123.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(jsNumberString(c.value) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(jsToFixed(c.value, c.decimals), c.text);
    }
    for (int decimals : {-1, 101})
        EXPECT_THROW(jsToFixed(1, decimals), StudioError) << decimals;
}

TEST(JSNumbers, RoundingAsMathRound) {
    struct Case { double value; std::int64_t rounded; };
    const std::vector<Case> cases = {
        {2.5, 3}, {2.4999999999999996, 2}, {-2.5, -2}, {-2.6, -3}, {0.49999999999999994, 0}, {-0.5, 0},
        {4503599627370497.0, 4503599627370497}, {-9007199254740993.0, -9007199254740992},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(jsNumberString(c.value));
        EXPECT_EQ(jsRoundInt(c.value), c.rounded);
        EXPECT_EQ(jsRound(c.value), static_cast<double>(c.rounded));
    }
    EXPECT_EQ(jsFloorInt(-1.5), -2);
    EXPECT_EQ(jsCeilInt(-1.5), -1);
    EXPECT_EQ(jsCeilInt(1.0000001), 2);
    EXPECT_TRUE(std::isnan(jsRound(notANumber)));
    EXPECT_EQ(jsRound(-infinity), -infinity);
    for (double outside : {notANumber, infinity, 9223372036854775808.0, -1e19})
        EXPECT_THROW(jsRoundInt(outside), StudioError) << outside;
    EXPECT_EQ(jsFloorInt(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(checkedInt64(9223372036854774784.0), 9223372036854774784);
    EXPECT_EQ(checkedInt64(0.5), std::nullopt);
}

TEST(JSNumbers, SafeIntegers) {
    EXPECT_TRUE(isSafeInteger(9007199254740991.0));
    EXPECT_TRUE(isSafeInteger(-9007199254740991.0));
    EXPECT_TRUE(isSafeInteger(-0.0));
    for (double value : {9007199254740992.0, 1.5, notANumber, infinity})
        EXPECT_FALSE(isSafeInteger(value)) << value;
}

TEST(JSNumbers, StringOfJSONValues) {
    EXPECT_EQ(jsString(nullptr), "undefined");
    struct Case { JSONValue value; std::string text; };
    const std::vector<Case> cases = {
        {JSONValue(nullptr), "null"},
        {JSONValue(true), "true"},
        {JSONValue(0.1 + 0.2), "0.30000000000000004"},
        {JSONValue("text"), "text"},
        {JSONValue(JSONValue::Array{}), ""},
        {JSONValue::array({nullptr}), ""},
        {JSONValue::array({JSONValue::array({1, 2}), 3}), "1,2,3"},
        {JSONValue::array({1, nullptr, "a", JSONValue::array({2, 3})}), "1,,a,2,3"},
        {JSONValue::array({JSONValue::array({nullptr, 1})}), ",1"},
        {JSONValue(JSONObject{}), "[object Object]"},
        {JSONValue::array({JSONValue(JSONObject{}), false}), "[object Object],false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsString(c.value), c.text);
    }
}

TEST(JSNumbers, UTF16Measures) {
    const std::string smiley = "\xF0\x9F\x98\x80";
    const std::string text = "a" + smiley;
    EXPECT_EQ(jsLength(text), 3u);
    EXPECT_EQ(jsLength(""), 0u);
    EXPECT_EQ(jsLength("\xC3\xA9"), 1u);
    EXPECT_EQ(jsPrefix(text, 2), "a");
    EXPECT_EQ(jsPrefix(text, 3), text);
    EXPECT_EQ(jsPrefix(text, 30), text);
    EXPECT_EQ(jsPrefix(text, 1), "a");
    EXPECT_EQ(jsPrefix(text, 0), "");
    EXPECT_EQ(jsPrefix("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");

    EXPECT_TRUE(jsLess("B", "a"));
    EXPECT_TRUE(jsLess("a", "aa"));
    EXPECT_FALSE(jsLess("aa", "a"));
    EXPECT_TRUE(jsLess(smiley, "\xEF\xBD\x9E"));
    EXPECT_FALSE(jsLess("\xEF\xBD\x9E", smiley));
    EXPECT_TRUE(jsLess("z", "\xC3\xA9"));
    EXPECT_TRUE(jsLess("\xED\x9F\xBF", smiley)); // U+D7FF stands below every surrogate
    EXPECT_FALSE(jsLess("a", "a"));
}

TEST(JSNumbers, TrimmingAndWordsUseECMAScriptWhiteSpace) {
    const std::string noBreak = "\xC2\xA0", ideographic = "\xE3\x80\x80", byteOrderMark = "\xEF\xBB\xBF",
                      lineSeparator = "\xE2\x80\xA8", paragraphSeparator = "\xE2\x80\xA9", nextLine = "\xC2\x85",
                      zeroWidth = "\xE2\x80\x8B";
    EXPECT_EQ(jsTrimmed(noBreak + ideographic + "\t" + "a" + noBreak + "b" + lineSeparator + paragraphSeparator + byteOrderMark),
              "a" + noBreak + "b");
    EXPECT_EQ(jsTrimmed(nextLine + "a" + zeroWidth), nextLine + "a" + zeroWidth);
    EXPECT_EQ(jsTrimmed(" \t\n" + noBreak + byteOrderMark), "");
    EXPECT_EQ(jsTrimmed(""), "");

    struct Case { std::string text; std::size_t words; };
    const std::vector<Case> cases = {
        {"", 0}, {"  ", 0}, {"one", 1}, {" one  two\nthree\t", 3}, {"a" + noBreak + "b", 2},
        {"a" + zeroWidth + "b", 1}, {"can't 3.5 --", 3}, {"a" + nextLine + "b", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsWordCount(c.text), c.words);
    }
}
