#include "StudioMedia/Support/JSMath.h"
#include "tests/Support/ChildProcess.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace StudioMedia;
using JSMath::Contraction;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr Contraction both[] = {Contraction::v8Arm64, Contraction::none};

enum class Fn { pow, exp, log, log10, sin, cos };
const char* name(Fn f) {
    switch (f) {
    case Fn::pow: return "pow";
    case Fn::exp: return "exp";
    case Fn::log: return "log";
    case Fn::log10: return "log10";
    case Fn::sin: return "sin";
    default: return "cos";
    }
}

double call(Fn f, double x, double y, Contraction c) {
    switch (f) {
    case Fn::pow: return JSMath::pow(x, y, c);
    case Fn::exp: return JSMath::exp(x, c);
    case Fn::log: return JSMath::log(x, c);
    case Fn::log10: return JSMath::log10(x, c);
    case Fn::sin: return JSMath::sin(x, c);
    default: return JSMath::cos(x, c);
    }
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct Case {
    Fn f;
    double x, y;
    double expected;
};

TEST(JSMath, GivesTheEngineResultsOfSpecialAndExactArguments) {
    const std::vector<Case> cases = {
        {Fn::pow, 10, 3, 1000},
        {Fn::pow, 2, 10, 1024},
        {Fn::pow, 10, 22, 1e22},
        {Fn::pow, nan, 0, 1},
        {Fn::pow, 1, nan, nan},
        {Fn::pow, 1, inf, nan},
        {Fn::pow, -1, -inf, nan},
        {Fn::pow, -8, 1.0 / 3, nan},
        {Fn::pow, -2, 3, -8},
        {Fn::pow, -0.0, -1, -inf},
        {Fn::pow, 0.5, 0x1p70, 0.0},
        {Fn::pow, 4, 0.5, 2},
        {Fn::pow, 10, 0.2, 1.5848931924611136},
        {Fn::exp, 1, 0, 2.718281828459045},
        {Fn::exp, 709.79, 0, inf},
        {Fn::exp, -746, 0, 0.0},
        {Fn::exp, -inf, 0, 0.0},
        {Fn::exp, 0, 0, 1},
        {Fn::log, 1, 0, 0.0},
        {Fn::log10, 1, 0, 0.0},
        {Fn::log10, 1000, 0, 3},
        {Fn::log, -0.0, 0, -inf},
        {Fn::log, -1, 0, std::bit_cast<double>(0x7FF8000000000000ULL)},
        {Fn::log10, -1, 0, std::bit_cast<double>(0x7FF8000000000000ULL)},
        {Fn::log, inf, 0, inf},
        {Fn::sin, -0.0, 0, -0.0},
        {Fn::cos, 1e-10, 0, 1},
        {Fn::sin, 1e7, 0, std::sin(1e7)},
        {Fn::cos, 1e7, 0, std::cos(1e7)},
    };
    for (const auto c : both)
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(name(k.f)) + "(" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")" +
                         (c == Contraction::none ? " none" : " v8Arm64"));
            const double got = call(k.f, k.x, k.y, c);
            if (std::isnan(k.expected)) {
                EXPECT_TRUE(std::isnan(got));
                if (k.f == Fn::log || k.f == Fn::log10) {
                    EXPECT_EQ(bits(got), bits(k.expected));
                }
            } else {
                EXPECT_EQ(bits(got), bits(k.expected));
            }
        }
}

// Arguments where the fused order of the engine's Arm build and the plain order differ in
// the last bit: each reproduces its own result, and both stay within one unit of the
// exact value.
TEST(JSMath, FusedAndPlainOrdersDifferInTheLastBitWhereTheEngineDiffers) {
    struct Pinned {
        Fn f;
        double x, y;
        double fused, plain;
    };
    const std::vector<Pinned> pinned = {
        {Fn::pow, 10, 0x1.885bce161222cp-1, 0x1.75af4cad8a184p+2, 0x1.75af4cad8a183p+2},
        {Fn::pow, 10, -0x1.7d5bf80ff0d9p-1, 0x1.708ae5d77d323p-3, 0x1.708ae5d77d324p-3},
        {Fn::exp, 0x1.4c6c7cce06e16p+2, 0, 0x1.686b66c54af33p+7, 0x1.686b66c54af32p+7},
        {Fn::exp, 0x1.a410b0e9f483p+1, 0, 0x1.a9f60c7bfb068p+4, 0x1.a9f60c7bfb069p+4},
        {Fn::log, 0x1.7b55e1267e48fp+3, 0, 0x1.3c80f191e7ffbp+1, 0x1.3c80f191e7ffap+1},
        {Fn::log10, 0x1.83666d34ac53ap+1, 0, 0x1.ec7e183f0d556p-2, 0x1.ec7e183f0d555p-2},
        {Fn::log10, 0x1.a9bf03fc1b2ep+0, 0, 0x1.c46cdd769e668p-3, 0x1.c46cdd769e66ap-3},
        {Fn::sin, -0x1.be3bb5ade01ecp+2, 0, -0x1.459838fd74154p-1, -0x1.459838fd74153p-1},
        {Fn::sin, 0x1.752ff0d96a9f8p-1, 0, 0x1.5502a011ec971p-1, 0x1.5502a011ec97p-1},
        {Fn::cos, -0x1.5d205abaa9625p+2, 0, 0x1.5a4252b31f693p-1, 0x1.5a4252b31f692p-1},
        {Fn::cos, 0x1.174f10c4dd658p+0, 0, 0x1.d8a19b660330bp-2, 0x1.d8a19b660330cp-2},
    };
    for (const auto& p : pinned) {
        SCOPED_TRACE(std::string(name(p.f)) + " " + std::to_string(p.x));
        const double fused = call(p.f, p.x, p.y, Contraction::v8Arm64);
        const double plain = call(p.f, p.x, p.y, Contraction::none);
        EXPECT_EQ(bits(fused), bits(p.fused));
        EXPECT_EQ(bits(plain), bits(p.plain));
        EXPECT_NE(bits(fused), bits(plain));
        long double exact = 0;
        switch (p.f) {
        case Fn::pow: exact = powl(p.x, p.y); break;
        case Fn::exp: exact = expl(p.x); break;
        case Fn::log: exact = logl(p.x); break;
        case Fn::log10: exact = log10l(p.x); break;
        case Fn::sin: exact = sinl(p.x); break;
        case Fn::cos: exact = cosl(p.x); break;
        }
        const double ulp = std::nextafter(std::fabs(fused), inf) - std::fabs(fused);
        EXPECT_LT(static_cast<double>(fabsl(fused - exact)), 1.5 * ulp);
        EXPECT_LT(static_cast<double>(fabsl(plain - exact)), 1.5 * ulp);
    }
}

// With no fused steps the functions are fdlibm as node computes Math on x86-64, which
// serves as an independent reference over many arguments of the mixer's ranges.
TEST(JSMath, PlainOrderEqualsNodeOnX86) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Argument {
        Fn f;
        double x, y;
    };
    std::vector<Argument> arguments;
    for (int i = 0; i < 600; ++i) {
        arguments.push_back({Fn::pow, 10, (unit(random) - 0.5) * 8});
        arguments.push_back({Fn::pow, unit(random) * 1000, (unit(random) - 0.5) * 40});
        arguments.push_back({Fn::exp, (unit(random) - 0.5) * 1400, 0});
        arguments.push_back({Fn::log, std::exp((unit(random) - 0.5) * 1400), 0});
        arguments.push_back({Fn::log10, std::exp((unit(random) - 0.5) * 100), 0});
        arguments.push_back({Fn::sin, (unit(random) - 0.5) * 2e6, 0});
        arguments.push_back({Fn::cos, (unit(random) - 0.5) * 20, 0});
    }
    arguments.push_back({Fn::log, 4.9406564584124654e-324, 0});
    arguments.push_back({Fn::pow, 2, -1074});
    arguments.push_back({Fn::pow, 1.0000001, 3e9});
    arguments.push_back({Fn::pow, 0.9999999, -3e9});
    arguments.push_back({Fn::sin, 1.5707963267948966, 0});
    arguments.push_back({Fn::cos, 3.141592653589793, 0});

    std::ostringstream input;
    for (const auto& a : arguments)
        input << name(a.f) << ' ' << bits(a.x) << ' ' << bits(a.y) << '\n';
    const std::string script = R"(
const lines = require('fs').readFileSync(0, 'utf8').trim().split('\n');
const f = new Float64Array(1), u = new BigUint64Array(f.buffer);
const num = s => { u[0] = BigInt(s); return f[0]; };
const out = lines.map(l => { const [n, x, y] = l.split(' ');
  f[0] = n === 'pow' ? Math.pow(num(x), num(y)) : Math[n](num(x)); return u[0].toString(); });
process.stdout.write(out.join('\n') + '\n');)";
    const auto result = WendlorinTests::ChildProcess::run({WENDLORIN_NODE, "-e", script}, input.str());
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream output(result.out);
    for (const auto& a : arguments) {
        std::uint64_t expected = 0;
        ASSERT_TRUE(output >> expected);
        const double got = call(a.f, a.x, a.y, Contraction::none);
        if (bits(got) != expected)
            ADD_FAILURE() << name(a.f) << "(" << a.x << ", " << a.y << "): " << got << " but node gives "
                          << std::bit_cast<double>(expected);
    }
}

} // namespace
