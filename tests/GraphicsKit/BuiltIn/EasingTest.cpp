#include "GraphicsKit/BuiltIn/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GraphicsKit;

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

bool sameBits(double a, double b) { return std::signbit(a) == std::signbit(b) && (a == b || (std::isnan(a) && std::isnan(b))); }

// The distance in units of the last place between two finite doubles of one sign.
double ulps(double a, double b) {
    if (a == b)
        return 0;
    return std::fabs(a - b) / (std::nextafter(std::fabs(b), inf) - std::fabs(b));
}

} // namespace

TEST(Easing, CurvesClampsAndRounding) {
    struct Case {
        const char* name;
        double got;
        double expected;
    };
    const Case cases[] = {
        {"clamp NaN", Easing::clamp(nan_, 0, 1), nan_},
        {"clamp NaN bound", Easing::clamp(0.5, nan_, 1), nan_},
        {"clamp low", Easing::clamp(-3, 0, 1), 0},
        {"ease -1", Easing::ease(-1), 0},
        {"ease 2", Easing::ease(2), 1},
        {"ease NaN", Easing::ease(nan_), nan_},
        {"ease 0.5", Easing::ease(0.5), 0.875},
        {"easeIn 0.5", Easing::easeIn(0.5), 0.125},
        {"easeIO 0.25", Easing::easeIO(0.25), 0.0625},
        {"easeIO 0.5", Easing::easeIO(0.5), 0.5},
        {"easeIO 1", Easing::easeIO(1), 1},
        {"prog 5 0 0", Easing::prog(5, 0, 0), 1},
        {"prog 0 0 0", Easing::prog(0, 0, 0), 0},
        {"prog -1 0 1", Easing::prog(-1, 0, 1), 0},
        {"prog 1.5 1 2", Easing::prog(1.5, 1, 2), 0.25},
        {"prog NaN", Easing::prog(nan_, 0, 1), nan_},
        {"round 2.5", Easing::jsRound(2.5), 3},
        {"round -2.5", Easing::jsRound(-2.5), -2},
        {"round 0.49999999999999994", Easing::jsRound(0.49999999999999994), 0},
        {"round -0.25", Easing::jsRound(-0.25), 0},
    };
    for (const auto& test : cases)
        EXPECT_TRUE(sameBits(test.got, test.expected)) << test.name << ": " << test.got;
}

TEST(Easing, ExactValuesInBothContractions) {
    for (const auto contraction : {JSMath::Contraction::v8Arm64, JSMath::Contraction::none}) {
        EXPECT_EQ(JSMath::pow(0.5, 3, contraction), 0.125);
        EXPECT_EQ(JSMath::exp(1, contraction), 2.718281828459045);
        EXPECT_EQ(JSMath::exp(0, contraction), 1);
        EXPECT_EQ(JSMath::exp(710, contraction), inf);
        EXPECT_TRUE(sameBits(JSMath::exp(-746, contraction), 0));
        EXPECT_TRUE(sameBits(JSMath::log(1, contraction), 0));
        EXPECT_EQ(JSMath::log(-0.0, contraction), -inf);
        EXPECT_TRUE(std::isnan(JSMath::pow(-8, 1.0 / 3, contraction)));
        EXPECT_EQ(JSMath::pow(-0.0, -1, contraction), -inf);
        EXPECT_TRUE(sameBits(JSMath::sin(-0.0, contraction), -0.0));
        EXPECT_EQ(JSMath::cos(0, contraction), 1);
    }
}

TEST(Easing, PlainOrderStaysWithinTwoUlpsOfTheSystemLibrary) {
    // Angles, powers and logarithms of the kind the drawings use.
    const auto none = JSMath::Contraction::none;
    for (int i = -400; i <= 400; ++i) {
        const double angle = i * 0.0371 + 0.001;
        EXPECT_LE(ulps(JSMath::sin(angle, none), std::sin(angle)), 2) << angle;
        EXPECT_LE(ulps(JSMath::cos(angle, none), std::cos(angle)), 2) << angle;
    }
    for (int i = 1; i <= 200; ++i) {
        const double x = i * 0.0137;
        EXPECT_LE(ulps(JSMath::pow(x, 3, none), std::pow(x, 3)), 2) << x;
        EXPECT_LE(ulps(JSMath::pow(x, 2.2, none), std::pow(x, 2.2)), 2) << x;
        EXPECT_LE(ulps(JSMath::exp(x - 1.3, none), std::exp(x - 1.3)), 2) << x;
        EXPECT_LE(ulps(JSMath::log(x, none), std::log(x)), 2) << x;
    }
}
