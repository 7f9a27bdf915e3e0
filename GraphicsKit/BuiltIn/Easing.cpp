#include "GraphicsKit/BuiltIn/Easing.h"

#include <cmath>

namespace GraphicsKit::Easing {

namespace {

constexpr auto engine = JSMath::Contraction::v8Arm64;

} // namespace

double clamp(double value, double lower, double upper) {
    if (std::isnan(value) || std::isnan(lower) || std::isnan(upper))
        return std::nan("");
    const double m = value < lower ? lower : value;
    return upper < m ? upper : m;
}

double prog(double t, double start, double duration) {
    const double d = duration < 0.000001 ? 0.000001 : duration;
    const double q = (t - start) / d;
    if (q < 0)
        return 0;
    if (q > 1)
        return 1;
    return q;
}

double ease(double x) {
    const double c = clamp(x, 0, 1);
    return 1 - JSMath::pow(1 - c, 3, engine);
}

double easeIn(double x) { return JSMath::pow(clamp(x, 0, 1), 3, engine); }

double easeIO(double x) {
    const double c = clamp(x, 0, 1);
    if (c < 0.5)
        return ((4 * c) * c) * c;
    return JSMath::pow(2 - (c + c), 3, engine) * -0.5 + 1;
}

double jsRound(double x) {
    const double f = std::floor(x);
    const double result = x - f >= 0.5 ? f + 1 : f;
    // Values in [−0.5, 0) round to +0.
    return result == 0 ? 0.0 : result;
}

} // namespace GraphicsKit::Easing
