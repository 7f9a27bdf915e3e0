#include "DodedaZid/Capture/PythonCompat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DodedaZid;

TEST(PythonCompat, TruthTestOfEveryKind) {
    JSONValue nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<JSONValue, bool>> cases = {
        {JSONValue::array({}), false},
        {JSONValue(JSONObject{}), false},
        {JSONValue(""), false},
        {JSONValue(0), false},
        {JSONValue(-0.0), false},
        {JSONValue(nullptr), false},
        {JSONValue(false), false},
        {nan, true},
        {JSONValue("0"), true},
        {JSONValue(" "), true},
        {JSONValue::array({0}), true},
        {JSONValue::object({{"a", nullptr}}), true},
        {JSONValue(true), true},
        {JSONValue(-1e-300), true},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(PythonCompat::truthy(value), expected) << value.description();
}

TEST(PythonCompat, FloatText) {
    const double third = 1.0 / 3.0;
    const double negativeNaN = -std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, std::string>> cases = {
        {0.1, "0.1"},
        {third, "0.3333333333333333"},
        {123456789, "123456789.0"},
        {1e22, "1e+22"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {0.00012345, "0.00012345"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-2.5, "-2.5"},
        {0.5, "0.5"},
        {100, "100.0"},
        {1.5, "1.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {negativeNaN, "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(PythonCompat::floatRepr(value), text) << text;
}

TEST(PythonCompat, StripPrefixAndOrder) {
    EXPECT_EQ(PythonCompat::strip("\u00A0 a b \u3000"), "a b");
    EXPECT_EQ(PythonCompat::strip("\u200Bab "), "\u200Bab");
    EXPECT_EQ(PythonCompat::strip("\t\n"), "");
    EXPECT_EQ(PythonCompat::strip(""), "");
    EXPECT_EQ(PythonCompat::strip("a \u0301"), "a \u0301"); // a combining mark keeps the space before it
    EXPECT_EQ(PythonCompat::strip("\x1c\u2028x\u205F\u0085"), "x");

    EXPECT_EQ(PythonCompat::prefix("e\u0301xy", 3), "e\u0301x");
    EXPECT_EQ(PythonCompat::prefix("abc", 10), "abc");
    EXPECT_EQ(PythonCompat::prefix("abc", 0), "");

    EXPECT_TRUE(PythonCompat::less("B", "a"));
    EXPECT_FALSE(PythonCompat::less("ab", "ab"));
    EXPECT_TRUE(PythonCompat::less("ab", "abc"));
    EXPECT_FALSE(PythonCompat::less("abc", "ab"));
    EXPECT_TRUE(PythonCompat::less("e\u0301", "\u00E9"));
    EXPECT_TRUE(PythonCompat::less("\uFFFF", "\U0001F600")); // scalar order, not UTF-16 order
}

TEST(PythonCompat, RoundingHalvesToEven) {
    const std::vector<std::pair<double, double>> cases = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-1.5, -2}, {2.4999, 2}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(PythonCompat::round(value), rounded) << value;
    EXPECT_TRUE(std::signbit(PythonCompat::round(-0.5)));
    EXPECT_TRUE(std::isnan(PythonCompat::round(std::nan(""))));
    EXPECT_EQ(PythonCompat::round(-INFINITY), -INFINITY);
}

TEST(PythonCompat, IdentifierRule) {
    const std::string eighty = "a" + std::string(79, '9');
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a", true}, {"scene-1_b", true}, {"Z9", true}, {"1scene", false}, {"", false}, {"_a", false},
        {eighty, true}, {eighty + "x", false}, {"sc\u00E8ne", false}, {"a b", false}, {"a.b", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(PythonCompat::isIdentifier(text), expected) << text;
}

TEST(PythonCompat, Timestamps) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "1970-01-01T00:00:00+00:00"},
        {0.0000004, "1970-01-01T00:00:00+00:00"},
        {1767323045.25, "2026-01-02T03:04:05.250000+00:00"},
        {1767323045, "2026-01-02T03:04:05+00:00"},
        {1767323045.9999995, "2026-01-02T03:04:05.999999+00:00"}, // cut, never carried into the next second
        {-0.5, "1969-12-31T23:59:59.500000+00:00"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(PythonCompat::isoNow(time), text);
}
