#pragma once
// The elementary functions of JavaScript's Math object as the V8 engine computes them, bit
// for bit: fdlibm's algorithms in one of two evaluation orders, with the engine's fused
// multiply-add steps (its Arm build) or with every operation rounded by itself. Every gain,
// curve and loudness figure of the audio mixer goes through these, so its output equals
// that of the engine's other tools on any machine.
#include <cstdint>
#include <optional>

namespace StudioMedia {

namespace JSMath {

enum class Contraction {
    // The fused multiply-add steps of the engine's Arm build.
    v8Arm64,
    // Every product and sum rounded by itself, as fdlibm's source is written.
    none,
};

inline constexpr Contraction defaultContraction = Contraction::v8Arm64;

double pow(double x, double y, Contraction contraction);
double exp(double x, Contraction contraction);
double log(double x, Contraction contraction);
double log10(double x, Contraction contraction);
double sin(double x, Contraction contraction);
double cos(double x, Contraction contraction);

// fdlibm's cosine kernel on a reduced argument x + y (|x| up to about pi/4).
double kernelCos(double x, double y, bool fuse);

// fdlibm's reduction by multiples of pi/2 for arguments up to about 2^20 * pi/2: the
// quadrant count n and the reduced argument y0 + y1; none for larger arguments.
struct Reduced {
    std::int32_t n = 0;
    double y0 = 0;
    double y1 = 0;
};
std::optional<Reduced> remPio2(double x, bool fuse);

} // namespace JSMath

} // namespace StudioMedia
