#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DodedaZid;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

struct ParseFailure {
    std::string text;
    std::string message;
};

TEST(JSONParser, RefusesWithByteOffsetAndReason) {
    const std::vector<ParseFailure> cases = {
        {"", "Invalid JSON at byte 0: unexpected end"},
        {"   ", "Invalid JSON at byte 3: unexpected end"},
        {"\xEF\xBB\xBF{}", "Invalid JSON at byte 0: unexpected token"},
        {"{\"a\":1,}", "Invalid JSON at byte 7: expected a key"},
        {"[1,]", "Invalid JSON at byte 3: unexpected token"},
        {"[1 2]", "Invalid JSON at byte 3: expected ',' or ']'"},
        {"{\"a\" 1}", "Invalid JSON at byte 5: expected ':'"},
        {"{\"a\"", "Invalid JSON at byte 4: expected ':'"},
        {"{\"abc\" 1}", "Invalid JSON at byte 7: expected ':'"},
        {"{\"a\":1 \"b\"}", "Invalid JSON at byte 7: expected ',' or '}'"},
        {"{", "Invalid JSON at byte 1: expected a key"},
        {"{1:2}", "Invalid JSON at byte 1: expected a key"},
        {"[", "Invalid JSON at byte 1: unexpected end"},
        {"[1", "Invalid JSON at byte 2: unexpected end"},
        {"{\"a\":1", "Invalid JSON at byte 6: unexpected end"},
        {"{\"a\":", "Invalid JSON at byte 5: unexpected end"},
        {"01", "Invalid JSON at byte 1: unexpected trailing content"},
        {"[01]", "Invalid JSON at byte 2: expected ',' or ']'"},
        {"-", "Invalid JSON at byte 1: bad number"},
        {"-x", "Invalid JSON at byte 1: unexpected token"},
        {"1.", "Invalid JSON at byte 2: bad fraction"},
        {"1.e5", "Invalid JSON at byte 2: bad fraction"},
        {"1e+", "Invalid JSON at byte 3: bad exponent"},
        {"1e", "Invalid JSON at byte 2: bad exponent"},
        {"1ex", "Invalid JSON at byte 2: bad exponent"},
        {"+1", "Invalid JSON at byte 0: unexpected token"},
        {".5", "Invalid JSON at byte 0: unexpected token"},
        {"NaN", "Invalid JSON at byte 0: unexpected token"},
        {"Infinity", "Invalid JSON at byte 0: unexpected token"},
        {"-Infinity", "Invalid JSON at byte 1: unexpected token"},
        {"tru", "Invalid JSON at byte 0: unexpected token"},
        {"nul", "Invalid JSON at byte 0: unexpected token"},
        {"[fals]", "Invalid JSON at byte 1: unexpected token"},
        {"truex", "Invalid JSON at byte 4: unexpected trailing content"},
        {"[truex]", "Invalid JSON at byte 5: expected ',' or ']'"},
        {"1 2", "Invalid JSON at byte 2: unexpected trailing content"},
        {"{} // note", "Invalid JSON at byte 3: unexpected trailing content"},
        {"'a'", "Invalid JSON at byte 0: unexpected token"},
        {"{a:1}", "Invalid JSON at byte 1: expected a key"},
        {"\f1", "Invalid JSON at byte 0: unexpected token"},
        {"\"a\tb\"", "Invalid JSON at byte 2: control character in string"},
        {"\"a\nb\"", "Invalid JSON at byte 2: control character in string"},
        {"\"abc", "Invalid JSON at byte 4: unterminated string"},
        {"\"a\\", "Invalid JSON at byte 3: unterminated escape"},
        {"\"\\x\"", "Invalid JSON at byte 3: bad escape"},
        {"\"\\u12\"", "Invalid JSON at byte 3: short unicode escape"},
        {"\"\\u12zz\"", "Invalid JSON at byte 5: bad unicode escape"},
        {"\"\\uGGGG\"", "Invalid JSON at byte 3: bad unicode escape"},
        {"[\"\xC3\xA9\",x]", "Invalid JSON at byte 6: unexpected token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { JSONParser::parse(c.text); }, ThrowsMessage<StudioError>(StrEq(c.message)));
    }
}

TEST(JSONParser, SyntaxErrorCarriesOffsetAndReason) {
    try {
        JSONParser::parse("{\"a\" 1}");
        FAIL() << "parsed";
    } catch (const JSONParser::SyntaxError& error) {
        EXPECT_EQ(error.offset(), 5);
        EXPECT_EQ(error.reason(), "expected ':'");
        EXPECT_EQ(error.message(), "Invalid JSON at byte 5: expected ':'");
    }
}

TEST(JSONParser, AcceptsTheGrammar) {
    EXPECT_EQ(JSONParser::parse("{}"), JSONValue(JSONObject{}));
    EXPECT_EQ(JSONParser::parse("[]"), JSONValue(JSONValue::Array{}));
    EXPECT_EQ(JSONParser::parse(" \t\r\n1 \t\r\n"), JSONValue(1));
    EXPECT_EQ(JSONParser::parse("true"), JSONValue(true));
    EXPECT_EQ(JSONParser::parse("null"), JSONValue(nullptr));
    EXPECT_EQ(JSONParser::parse("\"\x7F\""), JSONValue("\x7F"));
    EXPECT_EQ(JSONParser::parse("[1,[2,{\"a\":[]}],\"x\"]"),
              JSONValue::array({1, JSONValue::array({2, JSONValue::object({{"a", JSONValue::Array{}}})}), "x"}));
    EXPECT_EQ(JSONParser::parse("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u00E9\""), JSONValue("\"\\/\b\f\n\r\t\xC3\xA9\xC3\xA9"));
}

TEST(JSONParser, ObjectsTakeECMAScriptKeyOrder) {
    const auto value = JSONParser::parse("{\"b\":1,\"2\":2,\"a\":3,\"1\":4}");
    EXPECT_EQ(value.objectValue()->keys(), (std::vector<std::string>{"1", "2", "b", "a"}));

    const auto repeated = JSONParser::parse("{\"a\":1,\"b\":0,\"a\":2}");
    EXPECT_EQ(repeated.objectValue()->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*repeated["a"], JSONValue(2));
}

TEST(JSONParser, NumbersRoundCorrectly) {
    const auto number = [](std::string_view text) { return *JSONParser::parse(text).numberValue(); };
    EXPECT_EQ(number("1e400"), HUGE_VAL);
    EXPECT_EQ(number("-1e400"), -HUGE_VAL);
    EXPECT_EQ(number("123456789e999999999999"), HUGE_VAL);
    EXPECT_EQ(number("0.0000001e-400"), 0.0);
    EXPECT_FALSE(std::signbit(number("1e-400")));
    EXPECT_EQ(number("-1e-400"), 0.0);
    EXPECT_TRUE(std::signbit(number("-1e-400")));
    EXPECT_TRUE(std::signbit(number("-0")));
    EXPECT_EQ(number("0.1"), 0.1);
    EXPECT_EQ(number("5e-324"), 5e-324);
    EXPECT_EQ(number("1.7976931348623157e308"), 1.7976931348623157e308);
    EXPECT_EQ(number("1.7976931348623159e308"), HUGE_VAL);
    EXPECT_EQ(number("2.4703282292062328e-324"), 5e-324);
    EXPECT_EQ(number("-12.5E+1"), -125.0);
    // Halfway between 2^53 and 2^53 + 2: rounds to the even significand.
    EXPECT_EQ(number("9007199254740993"), 9007199254740992.0);
}

TEST(JSONParser, StringsReplaceIllFormedText) {
    const auto text = [](std::string_view json) { return *JSONParser::parse(json).stringValue(); };
    EXPECT_EQ(text("\"\\uD83D\\uDE00\""), "\xF0\x9F\x98\x80");
    EXPECT_EQ(text("\"\\uD83D\""), "\xEF\xBF\xBD");
    EXPECT_EQ(text("\"\\uDE00\\uD83D\""), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(text("\"\\uD83Dx\""), "\xEF\xBF\xBDx");
    EXPECT_EQ(text("\"\\uD83D\\u0041\""), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(text("\"\xC3\x28\""), "\xEF\xBF\xBD(");
    // One replacement per maximal ill-formed subpart: E2 82 is the start of a
    // three-byte form cut short; ED A0 80 is an encoded surrogate (three subparts).
    EXPECT_EQ(text("\"a\xE2\x82z\""), "a\xEF\xBF\xBDz");
    EXPECT_EQ(text("\"\xED\xA0\x80\""), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(text("\"\xC0\xAF\""), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(text("\"\xF4\x90\x80\x80\""), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(text("\"\xF0\x9F\x98\""), "\xEF\xBF\xBD");
    EXPECT_EQ(text("\"\xF0\x9F\x98\x80\xE2\x82\xAC\""), "\xF0\x9F\x98\x80\xE2\x82\xAC");
    EXPECT_THAT([] { JSONParser::parse("\"\xE2\x82"); },
                ThrowsMessage<StudioError>(StrEq("Invalid JSON at byte 3: unterminated string")));
}

TEST(JSONParser, NestingStopsAt512Containers) {
    const auto nested = JSONParser::parse(repeated("[", 512) + repeated("]", 512));
    EXPECT_TRUE(nested.isArray());
    EXPECT_EQ(JSONWriter::stringify(nested), repeated("[", 512) + repeated("]", 512));

    const std::string tooDeep = "Invalid JSON at byte 512: nesting is too deep";
    EXPECT_THAT([&] { JSONParser::parse(repeated("[", 512) + "1" + repeated("]", 512)); },
                ThrowsMessage<StudioError>(StrEq(tooDeep)));
    EXPECT_THAT([&] { JSONParser::parse(repeated("[", 513) + repeated("]", 513)); },
                ThrowsMessage<StudioError>(StrEq(tooDeep)));
    EXPECT_THAT([&] { JSONParser::parse(repeated("[", 100'000)); }, ThrowsMessage<StudioError>(StrEq(tooDeep)));
    EXPECT_THAT([&] { JSONParser::parse(repeated("{\"a\":", 600)); },
                ThrowsMessage<StudioError>(StrEq("Invalid JSON at byte 2560: nesting is too deep")));
    // The check comes before the end of the input is looked at.
    EXPECT_THAT([&] { JSONParser::parse(repeated("[", 512)); }, ThrowsMessage<StudioError>(StrEq(tooDeep)));
}

TEST(JSONParser, BytesAndTextParseAlike) {
    const std::string text = "{\"k\":[1,\"\xC3\xA9\"]}";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(JSONParser::parse(bytes), JSONParser::parse(text));
}
