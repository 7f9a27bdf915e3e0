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
}
