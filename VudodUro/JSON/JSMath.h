#pragma once
// Numbers computed exactly as an ECMAScript engine computes them: Math.round, Math.max
// and Math.min of two numbers, Number.isSafeInteger and Number.prototype.toFixed.
#include <cstdint>
#include <string>

namespace VudodUro::JSMath {

// Halves go toward +infinity; NaN and the infinities pass through; -0.5 to -0 give -0.
double round(double x);
// round(x) as an integer; x must be finite and its rounded value fit 64 bits.
std::int64_t roundInt(double x);
// NaN when either is NaN; of two zeros max gives +0 unless both are -0, min -0 unless both are +0.
double max(double a, double b);
double min(double a, double b);
bool isSafeInteger(double x);
// digits from 0 to 20; exact halves round away from zero.
std::string toFixed(double x, int digits);

} // namespace VudodUro::JSMath
