#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace DodedaZid;

namespace {

const double infinity = std::numeric_limits<double>::infinity();

JSONValue emptyArray() { return JSONValue(JSONValue::Array{}); }
JSONValue emptyObject() { return JSONValue(JSONObject{}); }

} // namespace

TEST(JSONWriter, PrettyAndCompactLayouts) {
    const JSONValue value = JSONValue::object({{"a", JSONValue::array({1, 2})}, {"b", emptyObject()}, {"c", emptyArray()}});
    EXPECT_EQ(JSONWriter::stringify(value), R"({"a":[1,2],"b":{},"c":[]})");
    EXPECT_EQ(JSONWriter::pretty(value), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {},\n  \"c\": []\n}");
    EXPECT_EQ(JSONWriter::pretty(JSONValue::array({JSONValue::array({true})})), "[\n  [\n    true\n  ]\n]");
    EXPECT_EQ(value.description(), JSONWriter::stringify(value));
}

TEST(JSONWriter, ScalarsAndEmptyContainersInEveryForm) {
    struct Case { JSONValue value; std::string text; };
    const std::vector<Case> cases = {
        {emptyObject(), "{}"}, {emptyArray(), "[]"}, {JSONValue("a"), "\"a\""}, {JSONValue(nullptr), "null"},
        {JSONValue(false), "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JSONWriter::pretty(c.value), c.text);
        EXPECT_EQ(JSONWriter::stringify(c.value), c.text);
        EXPECT_EQ(JSONWriter::canonicalCompact(c.value), c.text);
        EXPECT_EQ(JSONWriter::canonical(c.value), c.text + "\n");
    }
}

TEST(JSONWriter, NumbersPrintAsECMAScriptDoes) {
    const JSONValue numbers = JSONValue::array(
        {1, -0.0, 0.1 + 0.2, 1e21, 1e20, 1e-7, 0.000001, 9007199254740992.0, -1.5,
         std::numeric_limits<double>::quiet_NaN(), infinity, -infinity});
    EXPECT_EQ(JSONWriter::stringify(numbers),
              "[1,0,0.30000000000000004,1e+21,100000000000000000000,1e-7,0.000001,9007199254740992,-1.5,null,null,null]");
}

TEST(JSONWriter, EscapesAsJSONStringify) {
    EXPECT_EQ(JSONWriter::quote("\"\\\n\t\x01\x1F\x7F/\xC3\xA9\xE2\x80\xA8"),
              "\"\\\"\\\\\\n\\t\\u0001\\u001f\x7F/\xC3\xA9\xE2\x80\xA8\"");
    EXPECT_EQ(JSONWriter::quote(std::string("\b\f\r\0", 4)), "\"\\b\\f\\r\\u0000\"");
    EXPECT_EQ(JSONWriter::quote(""), "\"\"");
    EXPECT_EQ(JSONWriter::quote("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
    // Bytes that are not UTF-8 never reach the text: each ill-formed subpart becomes U+FFFD.
    EXPECT_EQ(JSONWriter::quote("a\xFF" "b\xE2\x82"), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
}

TEST(JSONWriter, SortedFormsOrderKeysByUTF16Units) {
    JSONObject inner;
    inner.set("y", 1);
    inner.set("x", 2);
    JSONObject object;
    object.set("b", inner);
    object.set("a", 0);
    EXPECT_EQ(JSONWriter::stringify(JSONValue(object)), R"({"b":{"y":1,"x":2},"a":0})");
    EXPECT_EQ(JSONWriter::canonicalCompact(JSONValue(object)), R"({"a":0,"b":{"x":2,"y":1}})");
    EXPECT_EQ(JSONWriter::canonical(JSONValue(object)), "{\n  \"a\": 0,\n  \"b\": {\n    \"x\": 2,\n    \"y\": 1\n  }\n}\n");

    JSONObject keys;
    for (const char* key : {"a", "B", "_", "10", "2", "\xEF\xBD\x9E", "\xF0\x9F\x98\x80", "z", "\xC3\xA9", "aa"})
        keys.set(key, 0);
    EXPECT_EQ(JSONWriter::canonicalCompact(JSONValue(keys)),
              "{\"10\":0,\"2\":0,\"B\":0,\"_\":0,\"a\":0,\"aa\":0,\"z\":0,\"\xC3\xA9\":0,\"\xF0\x9F\x98\x80\":0,\"\xEF\xBD\x9E\":0}");
    // The stable copy puts array indexes first in numeric order; canonical text does not.
    JSONObject indexes = {{"b", 1}, {"10", 2}, {"2", 3}};
    EXPECT_EQ(JSONWriter::canonicalCompact(JSONValue(indexes)), R"({"10":2,"2":3,"b":1})");
    EXPECT_EQ(JSONWriter::stringify(JSONValue(indexes).stable()), R"({"2":3,"10":2,"b":1})");
}

TEST(JSONWriter, ParsedDocumentsWriteBackUnchanged) {
    const std::string text = "{\n  \"title\": \"Caf\xC3\xA9 \\\"quoted\\\"\",\n  \"2\": [\n    1.5,\n    -3,\n    1e-7,\n"
                             "    {\n      \"z\": null,\n      \"a\": true\n    }\n  ],\n  \"empty\": {}\n}";
    const auto value = JSONParser::parse(text);
    EXPECT_EQ(JSONWriter::pretty(value).substr(0, 11), "{\n  \"2\": [\n");
    EXPECT_EQ(JSONParser::parse(JSONWriter::pretty(value)), value);
    EXPECT_EQ(JSONWriter::pretty(JSONParser::parse(JSONWriter::pretty(value))), JSONWriter::pretty(value));
}

TEST(JSONWriter, EncoderFormGivesThePlatformEncodersBytes) {
    JSONObject nested;
    nested.set("path", "a/b");
    nested.set("empty", emptyArray());
    nested.set("none", emptyObject());
    JSONObject object;
    object.set("version", 1);
    object.set("items", JSONValue::array({2.5, 3, "x"}));
    object.set("details", nested);
    const JSONValue value(object);
    EXPECT_EQ(JSONWriter::encoderCompact(value),
              R"({"details":{"empty":[],"none":{},"path":"a\/b"},"items":[2.5,3,"x"],"version":1})");
    EXPECT_EQ(JSONWriter::encoderPretty(value),
              "{\n"
              "  \"details\" : {\n"
              "    \"empty\" : [\n"
              "\n"
              "    ],\n"
              "    \"none\" : {\n"
              "\n"
              "    },\n"
              "    \"path\" : \"a\\/b\"\n"
              "  },\n"
              "  \"items\" : [\n"
              "    2.5,\n"
              "    3,\n"
              "    \"x\"\n"
              "  ],\n"
              "  \"version\" : 1\n"
              "}");
    JSONWriter::EncoderOptions plain;
    plain.sortedKeys = false;
    plain.escapeSlashes = false;
    EXPECT_EQ(JSONWriter::encode(value, plain), R"({"version":1,"items":[2.5,3,"x"],"details":{"path":"a/b","empty":[],"none":{}}})");
    EXPECT_THAT([] { JSONWriter::encoderCompact(JSONValue::array({infinity})); },
                testing::ThrowsMessage<StudioError>(testing::StrEq("The number Infinity cannot be encoded as JSON.")));
}
