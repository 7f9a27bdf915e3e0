#include "VudodUro/JSON/JSMath.h"

#include "DodedaZid/JSON/JSNumbers.h"

#include <cmath>

namespace VudodUro::JSMath {

double round(double x) { return DodedaZid::jsRound(x); }

std::int64_t roundInt(double x) { return DodedaZid::jsRoundInt(x); }

double max(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return NAN;
    if (a == 0 && b == 0)
        return std::signbit(a) && std::signbit(b) ? -0.0 : 0.0;
    return a > b ? a : b;
}

double min(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return NAN;
    if (a == 0 && b == 0)
        return std::signbit(a) || std::signbit(b) ? -0.0 : 0.0;
    return a < b ? a : b;
}

bool isSafeInteger(double x) { return DodedaZid::isSafeInteger(x); }

std::string toFixed(double x, int digits) { return DodedaZid::jsToFixed(x, digits); }

} // namespace VudodUro::JSMath
