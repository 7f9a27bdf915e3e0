// The engine-exact maths and the easing curves against a real headless Chromium's Math:
// a page computes the same functions over a table of arguments (as bit patterns, so no
// decimal text is involved) and prints them into its document. Our functions follow the
// engine's long-standing fdlibm algorithms, which the golden logs were made with; a newer
// engine may take its sine, cosine and power from the C library instead (Debian's Chromium
// does), so where the two differ they may be one unit in the last place apart. Where they
// agree, which must be for nearly every argument, the bits are the same.
#include "GraphicsKit/BuiltIn/Easing.h"
#include "tests/Support/HeadlessChromium.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace GraphicsKit;
using JSMath::Contraction;

namespace {

std::string hex(double x) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return text;
}

struct Case {
    std::string function;  // the page's name for it
    double x;
    double y;  // the exponent of pow, else unused
};

std::vector<Case> cases() {
    std::vector<Case> list;
    for (double x : {0.0, 1e-300, 1e-8, 0.1, 0.5, 0.7853981633974483, 1.0, 1.5707963267948966, 2.5, 3.141592653589793,
                     -3.7, 10.0, 100.0, 12345.678, 1e5, 1e10, 1e22, -1e15})
        for (const char* f : {"sin", "cos"})
            list.push_back({f, x, 0});
    for (double x : {-745.2, -20.5, -1.0, -1e-10, 0.0, 1e-10, 0.693, 1.0, 3.1780538303479458, 10.0, 88.7, 709.7})
        list.push_back({"exp", x, 0});
    for (double x : {1e-300, 0.001, 0.5, 0.9999999, 1.0, 1.0000001, 2.0, 24.0, 1920.0, 2880.0, 1e10, 1e300})
        for (const char* f : {"log", "log10"})
            list.push_back({f, x, 0});
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {2, 0.5}, {10, -3.3}, {0.75, 17.2}, {1.0001, 10000}, {7.5, 3}, {0.123456789, 3}, {1e-5, 0.25},
             {3.25, 2.5}, {24, 0.37}, {1920 / 64.0, 0.41}, {-2, 3}, {0.5, 1023.9}, {1.000001, -1e6}})
        list.push_back({"pow", x, y});
    // The easing curves over their whole range.
    for (int i = 0; i <= 200; ++i) {
        const double c = i / 200.0 + (i % 7) * 1e-9;
        list.push_back({"ease", c, 0});
        list.push_back({"easeIn", c, 0});
        list.push_back({"easeIO", c, 0});
    }
    return list;
}

double ours(const Case& c, Contraction contraction) {
    if (c.function == "sin")
        return JSMath::sin(c.x, contraction);
    if (c.function == "cos")
        return JSMath::cos(c.x, contraction);
    if (c.function == "exp")
        return JSMath::exp(c.x, contraction);
    if (c.function == "log")
        return JSMath::log(c.x, contraction);
    if (c.function == "log10")
        return JSMath::log10(c.x, contraction);
    if (c.function == "pow")
        return JSMath::pow(c.x, c.y, contraction);
    // The curves as the drawings write them, in the chosen contraction.
    const double x = Easing::clamp(c.x, 0, 1);
    if (c.function == "ease")
        return 1 - JSMath::pow(1 - x, 3, contraction);
    if (c.function == "easeIn")
        return JSMath::pow(x, 3, contraction);
    return x < 0.5 ? ((4 * x) * x) * x : JSMath::pow(2 - (x + x), 3, contraction) * -0.5 + 1;
}

std::string page(const std::vector<Case>& list) {
    std::string rows;
    for (const auto& c : list)
        rows += "[\"" + c.function + "\",\"" + hex(c.x) + "\",\"" + hex(c.y) + "\"],\n";
    return R"(<!doctype html><html><body><pre id="result"></pre><script>
const f = new Float64Array(1), u = new BigUint64Array(f.buffer);
const num = h => { u[0] = BigInt("0x" + h); return f[0]; };
const hex = x => { f[0] = x; return u[0].toString(16).padStart(16, "0"); };
const clamp = x => Math.min(Math.max(x, 0), 1);
const fn = {
  sin: Math.sin, cos: Math.cos, exp: Math.exp, log: Math.log, log10: Math.log10, pow: Math.pow,
  ease: x => 1 - Math.pow(1 - clamp(x), 3),
  easeIn: x => Math.pow(clamp(x), 3),
  easeIO: x => { const c = clamp(x); return c < 0.5 ? 4 * c * c * c : Math.pow(2 - (c + c), 3) * -0.5 + 1; },
};
const rows = [
)" + rows + R"(];
document.getElementById("result").textContent = rows.map(([n, x, y]) => hex(fn[n](num(x), num(y)))).join("\n");
</script></body></html>)";
}

} // namespace

TEST(ChromiumMath, EngineExactMathsAndCurvesEqualChromiumsMath) {
    const auto list = cases();
    WendlorinTests::TemporaryFolder folder;
    std::ofstream(folder / "math.html") << page(list);
    const auto result = WendlorinTests::dumpedDocument(folder.path(), folder / "math.html");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(WendlorinTests::resultText(result.out));
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);)
        answers.push_back(line);
    ASSERT_EQ(answers.size(), list.size());

    // This machine's engine has no fused steps: its answers are those of the plain order.
    std::map<std::string, int> agreeing, all;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const double plain = ours(c, Contraction::none);
        const double engine = std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(answers[i], nullptr, 16)));
        const std::string label = c.function + "(" + hex(c.x) + (c.function == "pow" ? ", " + hex(c.y) : "") + ") " +
                                  answers[i] + " vs " + hex(plain);
        all[c.function] += 1;
        if (answers[i] == hex(plain)) {
            agreeing[c.function] += 1;
            continue;
        }
        if (c.function == "ease" || c.function == "easeIO") {
            // 1 − p³: a power one unit apart moves the curve by at most 2⁻⁵³.
            EXPECT_LE(std::fabs(engine - plain), 0x1p-53) << label;
        } else {
            EXPECT_EQ(std::signbit(engine), std::signbit(plain)) << label;
            const auto a = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(std::fabs(engine)));
            const auto b = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(std::fabs(plain)));
            EXPECT_LE(std::abs(a - b), 1) << label;
        }
    }
    for (const char* function : {"sin", "cos", "exp", "log", "log10", "pow", "ease", "easeIn", "easeIO"})
        EXPECT_GE(agreeing[function], all[function] * 0.85) << function << ": " << agreeing[function] << " of "
                                                            << all[function];
    // exp and the logarithms are still the engine's own.
    for (const char* function : {"exp", "log", "log10"})
        EXPECT_EQ(agreeing[function], all[function]) << function;
}
