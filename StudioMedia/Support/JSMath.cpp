// fdlibm's sin, cos, exp, log, log10 and pow as V8 carries them. This file must be built
// with -ffp-contract=off: the only fused steps are the explicit std::fma calls of fused(),
// taken exactly where the engine's Arm build fuses, so no compiler flag can change a bit.
#include "StudioMedia/Support/JSMath.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace StudioMedia::JSMath {

namespace {

std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double fromBits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
std::int32_t highWord(double x) { return static_cast<std::int32_t>(bits(x) >> 32); }
std::uint32_t lowWord(double x) { return static_cast<std::uint32_t>(bits(x)); }
double fromWords(std::uint32_t high, std::uint32_t low) {
    return fromBits((static_cast<std::uint64_t>(high) << 32) | low);
}
double withHighWord(double x, std::uint32_t high) { return fromWords(high, lowWord(x)); }
double withLowWordZero(double x) { return fromBits(bits(x) & 0xFFFFFFFF00000000ULL); }

// a * b + c: one rounding when fusing, two otherwise.
inline double fused(bool fuse, double a, double b, double c) { return fuse ? std::fma(a, b, c) : a * b + c; }

constexpr double halF[2] = {0.5, -0.5};
constexpr double ln2HI[2] = {6.93147180369123816490e-01, -6.93147180369123816490e-01};
constexpr double ln2LO[2] = {1.90821492927058770002e-10, -1.90821492927058770002e-10};
constexpr std::int32_t npio2HW[32] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};
constexpr double bp[2] = {1.0, 1.5};
constexpr double dpH[2] = {0.0, 5.84962487220764160156e-01};
constexpr double dpL[2] = {0.0, 1.35003920212974897128e-08};

// Sine kernel of x + y; the first form (y = 0) or the second.
double kernelSin(double x, double y, bool secondForm, bool fuse) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const std::int32_t ix = highWord(x) & 0x7FFFFFFF;
    if (ix < 0x3E400000)
        return x;
    const double z = x * x;
    const double v = z * x;
    const double r = fused(fuse, z, fused(fuse, z, fused(fuse, z, fused(fuse, z, S6, S5), S4), S3), S2);
    if (!secondForm)
        return fuse ? std::fma(v, std::fma(z, r, S1), x) : x + v * (S1 + z * r);
    if (fuse) {
        const double a = std::fma(y, 0.5, -(v * r));
        const double b = std::fma(z, a, -y);
        return x - std::fma(-v, S1, b);
    }
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

} // namespace

double kernelCos(double x, double y, bool fuse) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const std::int32_t ix = highWord(x) & 0x7FFFFFFF;
    if (ix < 0x3E400000)
        return 1.0;
    const double z = x * x;
    const double r =
        z * fused(fuse, z, fused(fuse, z, fused(fuse, z, fused(fuse, z, fused(fuse, z, C6, C5), C4), C3), C2), C1);
    const double zrxy = fuse ? std::fma(z, r, -(x * y)) : z * r - x * y;
    if (ix < 0x3FD33333)
        return 1.0 - (fuse ? std::fma(0.5, z, -zrxy) : 0.5 * z - zrxy);
    const double qx = ix > 0x3FE90000 ? 0.28125 : fromWords(static_cast<std::uint32_t>(ix - 0x00200000), 0);
    const double hz = fuse ? std::fma(z, 0.5, -qx) : 0.5 * z - qx;
    const double a = 1.0 - qx;
    return a - (hz - zrxy);
}

std::optional<Reduced> remPio2(double x, bool fuse) {
    constexpr double invpio2 = 6.36619772367581382433e-01, pio2_1 = 1.57079632673412561417e+00,
                     pio2_1t = 6.07710050650619224932e-11, pio2_2 = 6.07710050630396597660e-11,
                     pio2_2t = 2.02226624879595063154e-21, pio2_3 = 2.02226624871116645580e-21,
                     pio2_3t = 8.47842766036889956997e-32;
    const std::int32_t hx = highWord(x);
    const std::int32_t ix = hx & 0x7FFFFFFF;
    if (ix <= 0x3FE921FB)
        return Reduced{0, x, 0};
    if (ix < 0x4002D97C) {
        Reduced out;
        if (hx > 0) {
            double z = x - pio2_1;
            if (ix != 0x3FF921FB) {
                out.y0 = z - pio2_1t;
                out.y1 = (z - out.y0) - pio2_1t;
            } else {
                z -= pio2_2;
                out.y0 = z - pio2_2t;
                out.y1 = (z - out.y0) - pio2_2t;
            }
            out.n = 1;
        } else {
            double z = x + pio2_1;
            if (ix != 0x3FF921FB) {
                out.y0 = z + pio2_1t;
                out.y1 = (z - out.y0) + pio2_1t;
            } else {
                z += pio2_2;
                out.y0 = z + pio2_2t;
                out.y1 = (z - out.y0) + pio2_2t;
            }
            out.n = -1;
        }
        return out;
    }
    if (ix > 0x413921FB)
        return std::nullopt;
    double t = std::fabs(x);
    const auto n = static_cast<std::int32_t>(fused(fuse, t, invpio2, 0.5));
    const double fn = n;
    double r = fused(fuse, -fn, pio2_1, t);
    double w = fn * pio2_1t;
    double y0;
    if (n < 32 && ix != npio2HW[n - 1]) {
        y0 = r - w;
    } else {
        const std::int32_t j = ix >> 20;
        y0 = r - w;
        std::int32_t i = j - ((highWord(y0) >> 20) & 0x7FF);
        if (i > 16) {
            t = r;
            w = fn * pio2_2;
            r = t - w;
            w = fused(fuse, fn, pio2_2t, -((t - r) - w));
            y0 = r - w;
            i = j - ((highWord(y0) >> 20) & 0x7FF);
            if (i > 49) {
                t = r;
                w = fn * pio2_3;
                r = t - w;
                w = fused(fuse, fn, pio2_3t, -((t - r) - w));
                y0 = r - w;
            }
        }
    }
    const double y1 = (r - y0) - w;
    if (hx < 0)
        return Reduced{-n, -y0, -y1};
    return Reduced{n, y0, y1};
}

double sin(double x, Contraction contraction) {
    const bool fuse = contraction == Contraction::v8Arm64;
    const std::int32_t ix = highWord(x) & 0x7FFFFFFF;
    if (ix <= 0x3FE921FB)
        return kernelSin(x, 0.0, false, fuse);
    if (ix >= 0x7FF00000)
        return x - x;
    const auto reduced = remPio2(x, fuse);
    if (!reduced)
        return std::sin(x);
    switch (reduced->n & 3) {
    case 0: return kernelSin(reduced->y0, reduced->y1, true, fuse);
    case 1: return kernelCos(reduced->y0, reduced->y1, fuse);
    case 2: return -kernelSin(reduced->y0, reduced->y1, true, fuse);
    default: return -kernelCos(reduced->y0, reduced->y1, fuse);
    }
}

double cos(double x, Contraction contraction) {
    const bool fuse = contraction == Contraction::v8Arm64;
    const std::int32_t ix = highWord(x) & 0x7FFFFFFF;
    if (ix <= 0x3FE921FB)
        return kernelCos(x, 0.0, fuse);
    if (ix >= 0x7FF00000)
        return x - x;
    const auto reduced = remPio2(x, fuse);
    if (!reduced)
        return std::cos(x);
    switch (reduced->n & 3) {
    case 0: return kernelCos(reduced->y0, reduced->y1, fuse);
    case 1: return -kernelSin(reduced->y0, reduced->y1, true, fuse);
    case 2: return -kernelCos(reduced->y0, reduced->y1, fuse);
    default: return kernelSin(reduced->y0, reduced->y1, true, fuse);
    }
}

double exp(double x, Contraction contraction) {
    const bool fuse = contraction == Contraction::v8Arm64;
    constexpr double oThreshold = 7.09782712893383973096e+02, uThreshold = -7.45133219101941108420e+02,
                     invln2 = 1.44269504088896338700e+00, P1 = 1.66666666666666019037e-01,
                     P2 = -2.77777777770155933842e-03, P3 = 6.61375632143793436117e-05,
                     P4 = -1.65339022054652515390e-06, P5 = 4.13813679705723846039e-08,
                     E = 2.718281828459045;
    const std::uint32_t high = static_cast<std::uint32_t>(highWord(x));
    const int xsb = static_cast<int>((high >> 31) & 1);
    const std::uint32_t hx = high & 0x7FFFFFFF;
    double hi = 0, lo = 0;
    std::int32_t k = 0;
    if (hx >= 0x40862E42) {
        if (hx >= 0x7FF00000) {
            if (((hx & 0xFFFFF) | lowWord(x)) != 0)
                return x + x;
            return xsb == 0 ? x : 0.0;
        }
        if (x > oThreshold)
            return std::numeric_limits<double>::infinity();
        if (x < uThreshold)
            return 0.0;
    }
    if (hx > 0x3FD62E42) {
        if (hx < 0x3FF0A2B2) {
            if (x == 1.0)
                return E;
            hi = x - ln2HI[xsb];
            lo = ln2LO[xsb];
            k = 1 - xsb - xsb;
        } else {
            k = static_cast<std::int32_t>(fused(fuse, invln2, x, halF[xsb]));
            const double t = k;
            hi = fused(fuse, -t, ln2HI[0], x);
            lo = t * ln2LO[0];
        }
        x = hi - lo;
    } else if (hx < 0x3E300000) {
        return 1.0 + x;
    } else {
        k = 0;
    }
    const double t = x * x;
    const double poly = fused(fuse, t, fused(fuse, t, fused(fuse, t, fused(fuse, t, P5, P4), P3), P2), P1);
    const double c = fused(fuse, -t, poly, x);
    if (k == 0)
        return 1.0 - ((x * c) / (c - 2.0) - x);
    const double y = 1.0 - ((lo - (x * c) / (2.0 - c)) - hi);
    if (k >= -1021)
        return fromBits(bits(y) + (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k) << 20) << 32));
    const double scaled = fromBits(bits(y) + (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k + 1000) << 20) << 32));
    return scaled * 9.33263618503218878990e-302;
}

double log(double x, Contraction contraction) {
    const bool fuse = contraction == Contraction::v8Arm64;
    constexpr double ln2_hi = 6.93147180369123816490e-01, ln2_lo = 1.90821492927058770002e-10,
                     two54 = 1.80143985094819840000e+16, Lg1 = 6.666666666666735130e-01,
                     Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                     Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01,
                     Lg6 = 1.531383769920937332e-01, Lg7 = 1.479819860511658591e-01;
    std::int32_t hx = highWord(x);
    const std::uint32_t lx = lowWord(x);
    std::int32_t k = 0;
    if (hx < 0x00100000) {
        if (((hx & 0x7FFFFFFF) | lx) == 0)
            return -std::numeric_limits<double>::infinity();
        if (hx < 0)
            return fromBits(0x7FF8000000000000ULL);
        k -= 54;
        x *= two54;
        hx = highWord(x);
    }
    if (hx >= 0x7FF00000)
        return x + x;
    k += (hx >> 20) - 1023;
    hx &= 0x000FFFFF;
    const std::int32_t i0 = (hx + 0x95F64) & 0x100000;
    x = withHighWord(x, static_cast<std::uint32_t>(hx | (i0 ^ 0x3FF00000)));
    k += i0 >> 20;
    const double f = x - 1.0;
    if ((0x000FFFFF & (2 + hx)) < 3) {
        if (f == 0.0) {
            if (k == 0)
                return 0.0;
            const double dk = k;
            return fuse ? std::fma(dk, ln2_hi, dk * ln2_lo) : dk * ln2_hi + dk * ln2_lo;
        }
        const double R = f * f * fused(fuse, -0.33333333333333333, f, 0.5);
        if (k == 0)
            return f - R;
        const double dk = k;
        const double inner = fused(fuse, -dk, ln2_lo, R) - f;
        return fused(fuse, dk, ln2_hi, -inner);
    }
    const double s = f / (2.0 + f);
    const double dk = k;
    const double z = s * s;
    std::int32_t i = hx - 0x6147A;
    const double w = z * z;
    const std::int32_t j = 0x6B851 - hx;
    const double t1 = w * fused(fuse, w, fused(fuse, w, Lg6, Lg4), Lg2);
    const double t2 = z * fused(fuse, w, fused(fuse, w, fused(fuse, w, Lg7, Lg5), Lg3), Lg1);
    i |= j;
    const double R = t2 + t1;
    if (i > 0) {
        const double hfsq = 0.5 * f * f;
        if (k == 0)
            return f - fused(fuse, -s, hfsq + R, hfsq);
        const double inner = (hfsq - fused(fuse, s, hfsq + R, dk * ln2_lo)) - f;
        return fused(fuse, dk, ln2_hi, -inner);
    }
    if (k == 0)
        return fused(fuse, -s, f - R, f);
    const double inner = fused(fuse, s, f - R, -(dk * ln2_lo)) - f;
    return fused(fuse, dk, ln2_hi, -inner);
}

double log10(double x, Contraction contraction) {
    const bool fuse = contraction == Contraction::v8Arm64;
    constexpr double two54 = 1.80143985094819840000e+16, ivln10 = 4.34294481903251816668e-01,
                     log10_2hi = 3.01029995663611771306e-01, log10_2lo = 3.69423907715893078616e-13;
    std::int32_t hx = highWord(x);
    std::uint32_t lx = lowWord(x);
    std::int32_t k = 0;
    if (hx < 0x00100000) {
        if (((hx & 0x7FFFFFFF) | lx) == 0)
            return -std::numeric_limits<double>::infinity();
        if (hx < 0)
            return fromBits(0x7FF8000000000000ULL);
        k -= 54;
        x *= two54;
        hx = highWord(x);
        lx = lowWord(x);
    }
    if (hx >= 0x7FF00000)
        return x + x;
    if (hx == 0x3FF00000 && lx == 0)
        return 0.0;
    k += (hx >> 20) - 1023;
    const std::int32_t i = k < 0 ? 1 : 0;
    hx = (hx & 0x000FFFFF) | ((0x3FF - i) << 20);
    const double y = k + i;
    x = fromWords(static_cast<std::uint32_t>(hx), lx);
    const double z = fused(fuse, y, log10_2lo, ivln10 * log(x, contraction));
    return fused(fuse, y, log10_2hi, z);
}

double pow(double x, double y, Contraction contraction) {
    const bool fuse = contraction == Contraction::v8Arm64;
    constexpr double two53 = 9007199254740992.0, huge = 1.0e300, tiny = 1.0e-300,
                     L1 = 5.99999999999994648725e-01, L2 = 4.28571428578550184252e-01,
                     L3 = 3.33333329818377432918e-01, L4 = 2.72728123808534006489e-01,
                     L5 = 2.30660745775561754067e-01, L6 = 2.06975017800338417784e-01,
                     P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                     P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                     P5 = 4.13813679705723846039e-08, lg2 = 6.93147180559945286227e-01,
                     lg2_h = 6.93147182464599609375e-01, lg2_l = -1.90465429995776804525e-09,
                     ovt = 8.0085662595372944372e-17, cp = 9.61796693925975554329e-01,
                     cp_h = 9.61796700954437255859e-01, cp_l = -7.02846165095275826516e-09,
                     ivln2 = 1.44269504088896338700e+00, ivln2_h = 1.44269502162933349609e+00,
                     ivln2_l = 1.92596299112661746887e-08;

    const std::int32_t hx = highWord(x), hy = highWord(y);
    const std::uint32_t lx = lowWord(x), ly = lowWord(y);
    std::int32_t ix = hx & 0x7FFFFFFF;
    const std::int32_t iy = hy & 0x7FFFFFFF;

    if ((static_cast<std::uint32_t>(iy) | ly) == 0)
        return 1.0;
    if (ix > 0x7FF00000 || (ix == 0x7FF00000 && lx != 0) || iy > 0x7FF00000 || (iy == 0x7FF00000 && ly != 0))
        return x + y;

    // Whether y is an odd (1) or even (2) integer, or none (0), when x is negative.
    int yisint = 0;
    if (hx < 0) {
        if (iy >= 0x43400000) {
            yisint = 2;
        } else if (iy >= 0x3FF00000) {
            const int e = (iy >> 20) - 0x3FF;
            if (e > 20) {
                const std::uint32_t j = ly >> (52 - e);
                if ((j << (52 - e)) == ly)
                    yisint = 2 - static_cast<int>(j & 1);
            } else if (ly == 0) {
                const std::int32_t j = iy >> (20 - e);
                if ((j << (20 - e)) == iy)
                    yisint = 2 - (j & 1);
            }
        }
    }

    if (ly == 0) {
        if (iy == 0x7FF00000) {
            if (((ix - 0x3FF00000) | static_cast<std::int32_t>(lx)) == 0)
                return y - y;
            if (ix >= 0x3FF00000)
                return hy >= 0 ? y : 0.0;
            return hy < 0 ? -y : 0.0;
        }
        if (iy == 0x3FF00000)
            return hy < 0 ? 1.0 / x : x;
        if (hy == 0x40000000)
            return x * x;
        if (hy == 0x3FE00000 && hx >= 0)
            return std::sqrt(x);
    }

    double ax = std::fabs(x);
    if (lx == 0 && (ix == 0x7FF00000 || ix == 0 || ix == 0x3FF00000)) {
        double z = ax;
        if (hy < 0)
            z = 1.0 / z;
        if (hx < 0) {
            if (((ix - 0x3FF00000) | yisint) == 0)
                z = (z - z) / (z - z);
            else if (yisint == 1)
                z = -z;
        }
        return z;
    }

    const int negative = hx < 0 ? 1 : 0;
    if (negative && yisint == 0)
        return (x - x) / (x - x);
    const double s = (negative && yisint == 1) ? -1.0 : 1.0;

    double t1, t2;
    if (iy > 0x41E00000) {
        if (iy > 0x43F00000) {
            if (ix <= 0x3FEFFFFF)
                return hy < 0 ? huge * huge : tiny * tiny;
            if (ix >= 0x3FF00000)
                return hy > 0 ? huge * huge : tiny * tiny;
        }
        if (ix < 0x3FEFFFFF)
            return hy < 0 ? s * huge * huge : s * tiny * tiny;
        if (ix > 0x3FF00000)
            return hy > 0 ? s * huge * huge : s * tiny * tiny;
        const double t = ax - 1.0;
        const double w = (t * t) * fused(fuse, -t, fused(fuse, -t, 0.25, 0.3333333333333333333333), 0.5);
        const double u = ivln2_h * t;
        const double v = fuse ? std::fma(t, ivln2_l, -(w * ivln2)) : t * ivln2_l - w * ivln2;
        t1 = withLowWordZero(u + v);
        t2 = v - (t1 - u);
    } else {
        int n = 0;
        if (ix < 0x00100000) {
            ax *= two53;
            n -= 53;
            ix = highWord(ax);
        }
        n += (ix >> 20) - 0x3FF;
        const std::int32_t j = ix & 0x000FFFFF;
        ix = j | 0x3FF00000;
        int k;
        if (j <= 0x3988E) {
            k = 0;
        } else if (j < 0xBB67A) {
            k = 1;
        } else {
            k = 0;
            n += 1;
            ix -= 0x00100000;
        }
        ax = withHighWord(ax, static_cast<std::uint32_t>(ix));

        double u = ax - bp[k];
        double v = 1.0 / (ax + bp[k]);
        const double ss = u * v;
        const double s_h = withLowWordZero(ss);
        double t_h = fromWords(static_cast<std::uint32_t>(((ix >> 1) | 0x20000000) + 0x00080000 + (k << 18)), 0);
        double t_l = ax - (t_h - bp[k]);
        const double s_l = v * fused(fuse, -s_h, t_l, fused(fuse, -s_h, t_h, u));
        double s2 = ss * ss;
        double r = s2 * s2 *
                   fused(fuse, s2, fused(fuse, s2, fused(fuse, s2, fused(fuse, s2, fused(fuse, s2, L6, L5), L4), L3), L2),
                         L1);
        r = fused(fuse, s_l, s_h + ss, r);
        s2 = s_h * s_h;
        t_h = withLowWordZero(3.0 + s2 + r);
        t_l = r - ((t_h - 3.0) - s2);
        u = s_h * t_h;
        v = fuse ? std::fma(s_l, t_h, t_l * ss) : s_l * t_h + t_l * ss;
        const double p_h = withLowWordZero(u + v);
        const double p_l = v - (p_h - u);
        const double z_h = cp_h * p_h;
        const double z_l = (fuse ? std::fma(cp_l, p_h, p_l * cp) : cp_l * p_h + p_l * cp) + dpL[k];
        const double t = n;
        t1 = withLowWordZero(((z_h + z_l) + dpH[k]) + t);
        t2 = z_l - (((t1 - t) - dpH[k]) - z_h);
    }

    const double y1 = withLowWordZero(y);
    double p_l = fuse ? std::fma(y - y1, t1, y * t2) : (y - y1) * t1 + y * t2;
    double p_h = y1 * t1;
    double z = p_l + p_h;
    std::int32_t j = highWord(z);
    const std::int32_t i = static_cast<std::int32_t>(lowWord(z));
    if (j >= 0x40900000) {
        if (((j - 0x40900000) | i) != 0)
            return s * huge * huge;
        if (p_l + ovt > z - p_h)
            return s * huge * huge;
    } else if ((j & 0x7FFFFFFF) >= 0x4090CC00) {
        if (((static_cast<std::uint32_t>(j) - 0xC090CC00u) | static_cast<std::uint32_t>(i)) != 0)
            return s * tiny * tiny;
        if (p_l <= z - p_h)
            return s * tiny * tiny;
    }

    const std::int32_t absHigh = j & 0x7FFFFFFF;
    int k = (absHigh >> 20) - 0x3FF;
    int n = 0;
    if (absHigh > 0x3FE00000) {
        n = j + (0x00100000 >> (k + 1));
        k = ((n & 0x7FFFFFFF) >> 20) - 0x3FF;
        const double t = fromWords(static_cast<std::uint32_t>(n & ~(0x000FFFFF >> k)), 0);
        n = ((n & 0x000FFFFF) | 0x00100000) >> (20 - k);
        if (j < 0)
            n = -n;
        p_h -= t;
    }
    double t = withLowWordZero(p_l + p_h);
    const double u = t * lg2_h;
    const double v = fuse ? std::fma(p_l - (t - p_h), lg2, t * lg2_l) : (p_l - (t - p_h)) * lg2 + t * lg2_l;
    z = u + v;
    t = z * z;
    const double poly = fused(fuse, t, fused(fuse, t, fused(fuse, t, fused(fuse, t, P5, P4), P3), P2), P1);
    const double t1b = fused(fuse, -t, poly, z);
    const double r = (z * t1b) / (t1b - 2.0);
    z = 1.0 - (r - z);
    j = highWord(z) + static_cast<std::int32_t>(static_cast<std::uint32_t>(n) << 20);
    if ((j >> 20) <= 0)
        z = std::ldexp(z, n);
    else
        z = withHighWord(z, static_cast<std::uint32_t>(j));
    return s * z;
}

} // namespace StudioMedia::JSMath
