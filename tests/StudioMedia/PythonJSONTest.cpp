#include "StudioMedia/Support/PythonJSON.h"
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

namespace {

using StudioMedia::JSONParseError;
using StudioMedia::JSONValue;
namespace PythonJSON = StudioMedia::PythonJSON;
namespace PythonFloat = StudioMedia::PythonFloat;

struct Refusal {
    std::string input;
    std::int64_t offset;
    std::string message;
};

TEST(PythonJSON, RefusesWithMessageAndOffset) {
    const std::vector<Refusal> cases = {
        {"", 0, "unexpected end"},
        {"   ", 3, "unexpected end"},
        {"01", 1, "trailing characters"},
        {"[01]", 2, "expected ',' or ']'"},
        {"1.", 2, "invalid fraction"},
        {"1e+", 3, "invalid exponent"},
        {"-", 1, "invalid number"},
        {"+1", 0, "invalid number"},
        {"]", 0, "invalid number"},
        {"[1,]", 3, "invalid number"},
        {"[1", 2, "unexpected end"},
        {"[1 x", 3, "expected ',' or ']'"},
        {"{\"a\":1,}", 7, "expected a key"},
        {"{", 1, "expected a key"},
        {"{\"a\"", 4, "expected ':'"},
        {"{\"a\" 1}", 5, "expected ':'"},
        {"{\"a\":1 2}", 7, "expected ',' or '}'"},
        {"{\"a\":1", 6, "unexpected end"},
        {"truex", 4, "trailing characters"},
        {"tru", 0, "invalid literal"},
        {"[nul]", 1, "invalid literal"},
        {"\"a\tb\"", 2, "control character in string"},
        {"\"\\x\"", 3, "invalid escape"},
        {"\"\\u12\"", 3, "short unicode escape"},
        {"\"\\u12G4\"", 6, "invalid unicode escape"},
        {"\"abc", 4, "unterminated string"},
        {"\"", 1, "unterminated string"},
        {"\"\\", 2, "unterminated escape"},
        {"1e400", 5, "number out of range"},
        {"[-1e400]", 7, "number out of range"},
        {"\xEF\xBB\xBF{}", 0, "invalid number"}, // no byte-order mark
        {"\x0C" "1", 0, "invalid number"},        // form feed is no white space
    };
    for (const auto& c : cases) {
        try {
            PythonJSON::parse(c.input);
            ADD_FAILURE() << "accepted " << c.input;
        } catch (const JSONParseError& error) {
            EXPECT_EQ(error.offset(), c.offset) << c.input;
            EXPECT_EQ(error.reason(), c.message) << c.input;
            EXPECT_EQ(std::string(error.what()),
                      "Invalid JSON at byte " + std::to_string(c.offset) + ": " + c.message);
        }
    }
}

TEST(PythonJSON, NestingLimit) {
    EXPECT_NO_THROW(PythonJSON::parse(std::string(512, '[') + std::string(512, ']')));
    try {
        PythonJSON::parse(std::string(513, '[') + std::string(513, ']'));
        FAIL();
    } catch (const JSONParseError& error) {
        EXPECT_EQ(error.offset(), 512);
        EXPECT_EQ(error.reason(), "nesting too deep");
    }
    // A scalar inside 512 containers lies at depth 512 too.
    EXPECT_THROW(PythonJSON::parse(std::string(512, '[') + "1" + std::string(512, ']')), JSONParseError);
}

TEST(PythonJSON, IntegersAndFloatsStayApart) {
    const JSONValue value = PythonJSON::parse(" [1, 2.0, -0, 1e2, 9223372036854775807, 9223372036854775808, "
                                              "-9223372036854775808, 1e-400] ");
    const auto& a = *value.arrayValue();
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0].exactIntegerValue(), 1);
    EXPECT_FALSE(a[1].exactIntegerValue());
    EXPECT_EQ(a[2].exactIntegerValue(), 0);
    EXPECT_FALSE(a[3].exactIntegerValue());
    EXPECT_EQ(a[4].exactIntegerValue(), INT64_MAX);
    EXPECT_FALSE(a[5].exactIntegerValue());
    EXPECT_EQ(a[6].exactIntegerValue(), INT64_MIN);
    EXPECT_EQ(*a[7].numberValue(), 0.0);
    EXPECT_EQ(PythonJSON::dumps(JSONValue(JSONValue::Array(a.begin(), a.begin() + 4)), 2),
              "[\n  1,\n  2.0,\n  0,\n  100.0\n]");
    EXPECT_EQ(PythonJSON::dumps(a[5], 2), "9.223372036854776e+18");
}

TEST(PythonJSON, ObjectsKeepPythonsOrder) {
    // First place, last value; array-index keys are ordinary keys.
    const JSONValue value = PythonJSON::parse(R"({"a": 1, "b": 2, "a": 3, "10": 4, "2": 5})");
    EXPECT_EQ(PythonJSON::dumps(value, 2), "{\n  \"a\": 3,\n  \"b\": 2,\n  \"10\": 4,\n  \"2\": 5\n}");
    EXPECT_EQ(PythonJSON::dumps(PythonJSON::parse(R"({"x": {}, "y": [], "z": [{}]})"), 1),
              "{\n \"x\": {},\n \"y\": [],\n \"z\": [\n  {}\n ]\n}");
    EXPECT_EQ(PythonJSON::dumps(PythonJSON::parse("[true,false,null,\"s\"]"), 0), "[\ntrue,\nfalse,\nnull,\n\"s\"\n]");
}

TEST(PythonJSON, StringsAndEscapes) {
    EXPECT_EQ(*PythonJSON::parse(R"("\ud83d\ude00")").stringValue(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(*PythonJSON::parse(R"("\ud83d")").stringValue(), "\xEF\xBF\xBD");
    EXPECT_EQ(*PythonJSON::parse(R"("\ud83d\u0041")").stringValue(), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(*PythonJSON::parse(R"("\ude00x")").stringValue(), "\xEF\xBF\xBD" "x");
    EXPECT_EQ(*PythonJSON::parse("\"a\xFF" "b\"").stringValue(), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(PythonJSON::quoted("\x01\xC3\xA9/"), "\"\\u0001\xC3\xA9/\"");
    EXPECT_EQ(PythonJSON::quoted("\b\t\n\f\r\"\\\x1F\x7F"), "\"\\b\\t\\n\\f\\r\\\"\\\\\\u001f\x7F\"");
}

TEST(PythonJSON, EqualityKeepsIntegersFloatsAndOrderApart) {
    const auto same = [](const std::string& a, const std::string& b) {
        return PythonJSON::equal(PythonJSON::parse(a), PythonJSON::parse(b));
    };
    EXPECT_FALSE(same("1", "1.0"));
    EXPECT_TRUE(same("1.0", "1e0"));
    EXPECT_TRUE(same("0.0", "-0.0"));
    EXPECT_TRUE(same("-0", "0"));
    EXPECT_FALSE(same(R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})"));
    EXPECT_TRUE(same(R"({"a": [1, {"x": null}], "b": "\u00e9"})", R"({"a": [1, {"x": null}], "b": "\u00e9"})"));
    EXPECT_FALSE(same("[1, 2]", "[1, 2, 3]"));
    EXPECT_FALSE(same("true", "1"));
    EXPECT_TRUE(PythonJSON::equal(JSONValue(std::nan("")), JSONValue(std::nan(""))));
    EXPECT_FALSE(PythonJSON::equal(JSONValue(std::nan("1")), JSONValue(-std::nan("1"))));
}

TEST(PythonFloat, ReprExamples) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.1 + 0.2, "0.30000000000000004"}, {-0.0, "-0.0"}, {0.0, "0.0"}, {1e22, "1e+22"},
        {1.2345678901234568e17, "1.2345678901234568e+17"}, {1.0, "1.0"}, {100.0, "100.0"},
        {0.1, "0.1"}, {1e-4, "0.0001"}, {1e-5, "1e-05"}, {123.456, "123.456"},
        {1e15, "1000000000000000.0"}, {1e16, "1e+16"}, {1.5e300, "1.5e+300"}, {5e-324, "5e-324"},
        {-2.5, "-2.5"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PythonFloat::repr(c.first), c.second);
    EXPECT_EQ(PythonFloat::shortestDigits(-123.456), (PythonFloat::Digits{true, "123456", 3}));
}

// Python's own repr of random doubles, over every exponent.
TEST(PythonFloat, ReprEqualsPython) {
    std::mt19937_64 random(47);
    std::vector<double> values;
    while (values.size() < 4000) {
        const double x = std::bit_cast<double>(random());
        if (std::isfinite(x))
            values.push_back(x);
    }
    std::uniform_real_distribution<double> small(-1e6, 1e6);
    for (int i = 0; i < 1000; ++i)
        values.push_back(small(random));
    std::ostringstream input;
    for (const double x : values)
        input << std::bit_cast<std::uint64_t>(x) << '\n';
    const std::string script = "import sys, struct\n"
                               "for line in sys.stdin:\n"
                               "    print(repr(struct.unpack('<d', struct.pack('<Q', int(line)))[0]))\n";
    const auto result = WendlorinTests::ChildProcess::run({WENDLORIN_PYTHON, "-c", script}, input.str());
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream output(result.out);
    for (const double x : values) {
        std::string expected;
        ASSERT_TRUE(std::getline(output, expected));
        EXPECT_EQ(PythonFloat::repr(x), expected);
    }
}

TEST(PythonFloat, CFormatAndRound) {
    EXPECT_EQ(PythonFloat::cFormat("%.6g", 0.1 + 0.2), "0.3");
    EXPECT_EQ(PythonFloat::cFormat("%.6g", 1234567.0), "1.23457e+06");
    EXPECT_EQ(PythonFloat::cFormat("%.6g", 0.0001), "0.0001");
    EXPECT_EQ(PythonFloat::cFormat("%.6g", 0.00001), "1e-05");
    EXPECT_EQ(PythonFloat::cFormat("%.*f", 6, 1.0 / 3), "0.333333");
    EXPECT_EQ(PythonFloat::cFormat("%.*f", 0, 2.5), "2");
    EXPECT_EQ(PythonFloat::cFormat("%.*f", -1, 2.5), "2.500000");
    EXPECT_EQ(PythonFloat::cFormat("%.*f", 2, -INFINITY), "-inf");
    EXPECT_EQ(PythonFloat::cFormat("%.*f", 1000, 1.0).size(), 511u);
    EXPECT_EQ(PythonFloat::cFormat("%.*f", 1000, 1.0).substr(0, 4), "1.00");
    EXPECT_EQ(PythonFloat::cFormat("%d", 1.0), "");
    EXPECT_EQ(PythonFloat::round(2.675, 2), 2.67);
    EXPECT_EQ(PythonFloat::round(0.5, 0), 0.0);
    EXPECT_EQ(PythonFloat::round(1.5, 0), 2.0);
    EXPECT_EQ(PythonFloat::round(1.0000005, 6), 1.000001);
    EXPECT_EQ(PythonFloat::round(0.125, 2), 0.12); // an exact half goes to even
    EXPECT_EQ(PythonFloat::round(0.375, 2), 0.38);
    EXPECT_TRUE(std::isnan(PythonFloat::round(NAN, 2)));
}

TEST(PythonString, StripsPythonsWhiteSpace) {
    EXPECT_EQ(StudioMedia::PythonString::strip("\xE3\x80\x80\xC2\x85 a b\t\x1C\xC2\x85\xE3\x80\x80"), "a b");
    EXPECT_EQ(StudioMedia::PythonString::strip("\xE2\x80\x8B" "a\xE2\x80\x8B"), "\xE2\x80\x8B" "a\xE2\x80\x8B");
    EXPECT_EQ(StudioMedia::PythonString::strip(" \n "), "");
}

// The writer's bytes equal Python's json.dumps(json.load(f), indent=2, ensure_ascii=False).
TEST(PythonJSON, DumpsEqualsPython) {
    const std::string text = R"({"version": 1, "kind": "picture-analysis", "d": 0.30000000000000004,
      "n": [1e-7, 1e16, -0.0, 5e-324], "s": "é\u0001\"\\/\u2028😀",
      "o": {"2": {}, "1": [], "b": [{"x": null, "y": true}]}, "a": 2, "a": 3})";
    const auto result = WendlorinTests::ChildProcess::run(
        {WENDLORIN_PYTHON, "-c",
         "import json,sys\nsys.stdout.buffer.write(json.dumps(json.loads(sys.stdin.buffer.read()), indent=2, "
         "ensure_ascii=False).encode('utf-8'))"},
        text);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(PythonJSON::dumps(PythonJSON::parse(text), 2), result.out);
}

} // namespace
