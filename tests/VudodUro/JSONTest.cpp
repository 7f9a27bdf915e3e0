#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VudodUro {
namespace {

std::string keysOf(const JSObject& object) {
    std::string keys;
    for (const auto& key : object.keys())
        keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

TEST(VoiceJSONParser, EveryFaultWithItsOffset) {
    struct Case {
        std::string input;
        std::string message;
        std::int64_t offset;
    };
    const std::vector<Case> cases = {
        {"", "Unexpected end of JSON", 0},
        {"\xEF\xBB\xBF", "Unexpected end of JSON", 3},
        {"\xEF\xBB\xBF 1 2", "Unexpected content after the JSON value", 6},
        {"true1", "Unexpected content after the JSON value", 4},
        {"tru", "Invalid literal", 0},
        {"[nul]", "Invalid literal", 1},
        {"@", "Unexpected character", 0},
        {"[1,]", "Unexpected character", 3},
        {"[1,", "Unexpected end of JSON", 3},
        {"[1", "Unterminated array", 2},
        {"[1 2]", "Expected ',' or ']'", 3},
        {"{", "Expected a property name", 1},
        {"{\"a\":1,}", "Expected a property name", 7},
        {"{1:2}", "Expected a property name", 1},
        {"{\"a\" 1}", "Expected ':'", 5},
        {"{\"a\"", "Expected ':'", 4},
        {"{\"a\":1", "Unterminated object", 6},
        {"{\"a\":1 ]", "Expected ',' or '}'", 7},
        {"\"abc", "Unterminated string", 4},
        {"\"a\tb\"", "Unescaped control character in string", 2},
        {"\"\\", "Unterminated escape", 2},
        {"\"\\x\"", "Invalid escape", 3},
        {"\"\\u12\"", "Invalid unicode escape", 3},
        {"\"\\u+123\"", "Invalid unicode escape", 3},
        {"\"\\u12 4\"", "Invalid unicode escape", 3},
        {"-", "Invalid number", 1},
        {"-a", "Invalid number", 1},
        {"1.", "Invalid number", 2},
        {"1.e5", "Invalid number", 2},
        {"1e", "Invalid number", 2},
        {"1e+", "Invalid number", 3},
        {"+1", "Unexpected character", 0},
        {".5", "Unexpected character", 0},
        {"01", "Unexpected content after the JSON value", 1},
        {std::string(513, '[') + std::string(513, ']'), "JSON nests too deeply", 512},
        {std::string(600, '{'), "Expected a property name", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        try {
            JSONParser::parse(c.input);
            ADD_FAILURE() << "parsed";
        } catch (const JSONParseError& error) {
            EXPECT_EQ(error.message, c.message);
            EXPECT_EQ(error.offset, c.offset);
            EXPECT_EQ(error.errorDescription(),
                      "Invalid JSON at byte " + std::to_string(c.offset) + ": " + c.message);
        }
    }
}

TEST(VoiceJSONParser, DocumentsThatParse) {
    EXPECT_TRUE(jsEqual(JSONParser::parse("42"), JSValue(42)));
    EXPECT_TRUE(JSONParser::parse(" null\r\n").isNull());
    EXPECT_TRUE(jsEqual(JSONParser::parse("\xEF\xBB\xBF\"x\""), JSValue("x")));
    EXPECT_EQ(*JSONParser::parse("\"a\\/b\"").stringValue(), "a/b");
    EXPECT_EQ(*JSONParser::parse("\"\\uD83D\\uDE00\"").stringValue(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(*JSONParser::parse("\"\\uD800\"").stringValue(), "\xEF\xBF\xBD");
    EXPECT_EQ(*JSONParser::parse("\"a\xFF\"").stringValue(), "a\xEF\xBF\xBD");
    const double negativeZero = *JSONParser::parse("-0").numberValue();
    EXPECT_TRUE(negativeZero == 0 && std::signbit(negativeZero));
    EXPECT_EQ(*JSONParser::parse("1E3").numberValue(), 1000);

    // 512 nested containers parse, a scalar at the bottom included.
    const std::string deepest = std::string(511, '[') + "{\"a\":1}" + std::string(511, ']');
    EXPECT_NO_THROW(JSONParser::parse(deepest));
    EXPECT_NO_THROW(JSONParser::parse(std::string(512, '[') + "1" + std::string(512, ']')));

    // A repeated key keeps its first place and its last value; index keys move ahead.
    const JSValue object = JSONParser::parse(R"({"b":1,"2":2,"a":3,"1":4,"b":5})");
    EXPECT_EQ(keysOf(*object.objectValue()), "1,2,b,a");
    EXPECT_EQ(*(*object["b"]).numberValue(), 5);
    const std::vector<std::uint8_t> bytes = {'[', 't', 'r', 'u', 'e', ']'};
    EXPECT_TRUE(jsEqual(JSONParser::parse(bytes), JSValue::array({true})));
}

TEST(VoiceJSONValue, MemberOrderAndEquality) {
    JSObject object;
    for (const char* key : {"b", "2", "a", "1", "10", "9", "01", "-1", "4294967295", "4294967294"})
        object.set(key, JSValue(1));
    EXPECT_EQ(keysOf(object), "1,2,9,10,4294967294,b,a,01,-1,4294967295");
    object.set("b", JSValue(2));
    object.remove("absent");
    EXPECT_EQ(keysOf(object), "1,2,9,10,4294967294,b,a,01,-1,4294967295");
    const JSObject pairs({{"x", 1}, {"y", 2}, {"x", 3}});
    EXPECT_EQ(keysOf(pairs), "x,y");
    EXPECT_EQ(*pairs.get("x")->numberValue(), 3);

    // Order matters to equality; numbers compare as doubles.
    const JSValue ab = JSValue::object({{"a", 1}, {"b", 2}});
    const JSValue ba = JSValue::object({{"b", 2}, {"a", 1}});
    EXPECT_FALSE(jsEqual(ab, ba));
    EXPECT_TRUE(jsEqual(ab, JSValue::object({{"a", 1.0}, {"b", 2}})));
    EXPECT_FALSE(jsEqual(JSValue(NAN), JSValue(NAN)));
    EXPECT_TRUE(jsEqual(JSValue(0.0), JSValue(-0.0)));
    EXPECT_FALSE(jsEqual(JSValue::array({1, 2}), JSValue::array({1})));
    EXPECT_FALSE(jsEqual(JSValue("1"), JSValue(1)));
    EXPECT_TRUE(jsEqual(JSValue::array({ab}), JSValue::array({ab})));
    EXPECT_FALSE(jsEqual(JSValue::array({ab}), JSValue::array({ba})));

    EXPECT_EQ(intValue(JSValue(9007199254740991.0)), 9007199254740991);
    EXPECT_EQ(intValue(JSValue(9007199254740992.0)), std::nullopt);
    EXPECT_EQ(intValue(JSValue(1.5)), std::nullopt);
    EXPECT_EQ(intValue(JSValue(NAN)), std::nullopt);
    EXPECT_EQ(intValue(JSValue(-0.0)), 0);
}

TEST(VoiceJSONWriter, NumberTextsIndentAndProjectFiles) {
    const std::vector<std::pair<double, std::string>> numbers = {
        {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1e+21"}, {1.2345678901234568e20, "123456789012345680000"},
        {0.0000001, "1e-7"}, {std::numeric_limits<double>::denorm_min(), "5e-324"}, {-1.5, "-1.5"},
        {-0.0, "0"}, {1.0, "1"}, {NAN, "NaN"}, {-INFINITY, "-Infinity"}, {0.000001, "0.000001"}};
    for (const auto& [number, text] : numbers)
        EXPECT_EQ(JSONWriter::numberString(number), text);
    EXPECT_EQ(jsonString(JSValue::array({NAN, INFINITY, -0.0})), "[null,null,0]");

    const JSValue value = JSValue::object({{"a", 1}, {"b", JSValue::array({1, 2})}});
    EXPECT_EQ(jsonString(value, 2), "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(jsonString(value, 0), R"({"a":1,"b":[1,2]})");
    EXPECT_EQ(jsonString(value, -3), R"({"a":1,"b":[1,2]})");
    EXPECT_EQ(jsonString(JSValue::array({1}), 12), "[\n" + std::string(10, ' ') + "1\n]");
    EXPECT_EQ(jsonString(JSValue::object({{"e", JSValue::array({})}, {"o", JSObject()}}), 2),
              "{\n  \"e\": [],\n  \"o\": {}\n}");
    const auto file = projectFileData(JSValue::object({{"a", 1}}));
    EXPECT_EQ(std::string(file.begin(), file.end()), "{\n  \"a\": 1\n}\n");

    std::string quoted;
    JSONWriter::quote("\x01\x1f\x7f\"\\\b\t\n\f\r\xE2\x80\xA8/", quoted);
    EXPECT_EQ(quoted, "\"\\u0001\\u001f\x7f\\\"\\\\\\b\\t\\n\\f\\r\xE2\x80\xA8/\"");
}

TEST(VoiceFingerprint, CanonicalOrderAndDigests) {
    const auto canonicalKeys = [](const JSValue& value) { return keysOf(*Fingerprint::stable(value).objectValue()); };
    EXPECT_EQ(canonicalKeys(JSValue::object({{"b", 1}, {"a", 1}, {"10", 1}, {"2", 1}})), "2,10,a,b");
    EXPECT_EQ(canonicalKeys(JSValue::object({{"a", 1}, {"_", 1}, {"B", 1}})), "B,_,a");
    EXPECT_EQ(canonicalKeys(JSValue::object({{"\xEF\xBC\x81", 1}, {"\xF0\x9F\x98\x80", 1}})),
              "\xF0\x9F\x98\x80,\xEF\xBC\x81");

    const JSValue nested = JSValue::object({{"z", JSValue::object({{"y", 1}, {"x", 2}})}, {"list", JSValue::array({3, 1})}});
    EXPECT_EQ(jsonString(Fingerprint::stable(nested)), R"({"list":[3,1],"z":{"x":2,"y":1}})");
    EXPECT_EQ(Fingerprint::fingerprint(JSValue::object({{"a", 1}, {"b", 2}})),
              Fingerprint::fingerprint(JSValue::object({{"b", 2.0}, {"a", 1}})));
    EXPECT_EQ(Fingerprint::fingerprint(JSValue(-0.0)), Fingerprint::fingerprint(JSValue(0)));
    EXPECT_EQ(Fingerprint::fingerprint(JSValue(NAN)), Fingerprint::fingerprint(JSValue(nullptr)));
    EXPECT_EQ(Fingerprint::fingerprint(JSValue::object({{"a", 1}})), Fingerprint::sha256Hex(std::string_view("{\"a\":1}")));

    const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    EXPECT_EQ(Fingerprint::sha256Hex(std::string_view()), empty);
    EXPECT_EQ(Fingerprint::sha256Hex(std::span<const float>()), empty);
    const std::vector<float> one = {1.0f};
    const std::vector<std::uint8_t> oneBytes = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(Fingerprint::sha256Hex(std::span<const float>(one)), Fingerprint::sha256Hex(std::span<const std::uint8_t>(oneBytes)));
    // More samples than one block of the hasher.
    const std::vector<float> many(3000, 0.5f);
    std::vector<std::uint8_t> manyBytes;
    for (std::size_t i = 0; i < many.size(); ++i)
        manyBytes.insert(manyBytes.end(), {0x00, 0x00, 0x00, 0x3F});
    EXPECT_EQ(Fingerprint::sha256Hex(std::span<const float>(many)), Fingerprint::sha256Hex(std::span<const std::uint8_t>(manyBytes)));
}

} // namespace
} // namespace VudodUro
