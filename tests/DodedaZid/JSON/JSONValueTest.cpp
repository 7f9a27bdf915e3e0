#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace DodedaZid;

namespace {

using Keys = std::vector<std::string>;

JSONObject inserted(const Keys& keys) {
    JSONObject object;
    for (const auto& key : keys)
        object.set(key, JSONValue(key));
    return object;
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(JSONObject, KeysFollowECMAScriptPropertyOrder) {
    struct Case { Keys insertedKeys; Keys order; };
    const std::vector<Case> cases = {
        {{"b", "a", "2", "1", "10"}, {"1", "2", "10", "b", "a"}},
        {{"4294967295", "5"}, {"5", "4294967295"}},
        {{"4294967295", "4294967294"}, {"4294967294", "4294967295"}},
        {{"x", "00", "01", "-0", "0", "12345678901", "+1", "1.5", " 1", "1e3", "\xD9\xA3"},
         {"0", "x", "00", "01", "-0", "12345678901", "+1", "1.5", " 1", "1e3", "\xD9\xA3"}},
        {{"3", "a", "1", "b", "2", "0"}, {"0", "1", "2", "3", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.front());
        EXPECT_EQ(inserted(c.insertedKeys).keys(), c.order);
    }
    EXPECT_EQ(JSONObject::arrayIndex("4294967294"), 4294967294u);
    EXPECT_EQ(JSONObject::arrayIndex("0"), 0u);
    for (const char* key : {"", "4294967295", "9999999999", "01", "-1", "1.5", "\xD9\xA3", "12345678901"})
        EXPECT_EQ(JSONObject::arrayIndex(key), std::nullopt) << key;
}

TEST(JSONObject, SettingAndRemovingKeepKeysAndStorageTogether) {
    JSONObject object = inserted({"a", "2", "b", "1"});
    object.set("a", "nine");
    object.set("2", 8);
    EXPECT_EQ(object.keys(), (Keys{"1", "2", "a", "b"}));
    EXPECT_EQ(*object["a"], JSONValue("nine"));

    object.remove("2");
    object.remove("missing");
    EXPECT_EQ(object.keys(), (Keys{"1", "a", "b"}));
    EXPECT_FALSE(object.has("2"));
    EXPECT_EQ(object.count(), 3u);
    // A removed index key no longer holds a place among the index keys.
    object.set("0", 1);
    object.set("5", 1);
    EXPECT_EQ(object.keys(), (Keys{"0", "1", "5", "a", "b"}));

    // Changing a member in place keeps its position.
    object.get("a")->stringValue()->append("!");
    EXPECT_EQ(*object["a"], JSONValue("nine!"));
    EXPECT_EQ(object.keys(), (Keys{"0", "1", "5", "a", "b"}));

    const JSONObject pairs = {{"x", 1}, {"y", 2}, {"x", 3}};
    EXPECT_EQ(pairs.keys(), (Keys{"x", "y"}));
    EXPECT_EQ(*pairs["x"], JSONValue(3));

    std::vector<std::string> walked;
    for (const auto& [key, value] : pairs)
        walked.push_back(key + "=" + JSONWriter::stringify(value));
    EXPECT_EQ(walked, (Keys{"x=3", "y=2"}));
}

TEST(JSONObject, OptionalsSetNullOrNothing) {
    JSONObject object;
    object.set("kept", 1);
    object.set("none", std::optional<std::string>());
    object.setIfPresent("kept", std::optional<int>());
    object.setIfPresent("skipped", std::optional<double>());
    object.setIfPresent("given", std::optional<double>(2.5));
    object.set("list", std::vector<std::optional<int>>{1, std::nullopt});
    EXPECT_EQ(JSONWriter::stringify(JSONValue(object)), R"({"kept":1,"none":null,"given":2.5,"list":[1,null]})");
}

TEST(JSONValue, TruthinessIsECMAScriptToBoolean) {
    for (const JSONValue& falsy : {JSONValue(0), JSONValue(-0.0), JSONValue(notANumber), JSONValue(""), JSONValue(nullptr),
                                   JSONValue(false)})
        EXPECT_FALSE(falsy.isTruthy()) << falsy.description();
    for (const JSONValue& truthy : {JSONValue("0"), JSONValue(" "), JSONValue(-1), JSONValue(infinity),
                                    JSONValue(JSONValue::Array{}), JSONValue(JSONObject{}), JSONValue(true)})
        EXPECT_TRUE(truthy.isTruthy()) << truthy.description();
}

TEST(JSONValue, SafeIntegerView) {
    EXPECT_EQ(JSONValue(9007199254740991.0).safeIntegerValue(), 9007199254740991);
    EXPECT_EQ(JSONValue(-9007199254740991.0).safeIntegerValue(), -9007199254740991);
    EXPECT_EQ(JSONValue(-0.0).safeIntegerValue(), 0);
    for (const JSONValue& value : {JSONValue(9007199254740992.0), JSONValue(1.5), JSONValue(notANumber),
                                   JSONValue(infinity), JSONValue("3")})
        EXPECT_EQ(value.safeIntegerValue(), std::nullopt) << value.description();
}

TEST(JSONValue, EqualityComparesCasesAndMembers) {
    EXPECT_NE(JSONValue(notANumber), JSONValue(notANumber));
    EXPECT_EQ(JSONValue(0), JSONValue(-0.0));
    EXPECT_NE(JSONValue::array({1, 2}), JSONValue::array({2, 1}));
    EXPECT_NE(JSONValue::array({1}), JSONValue::array({1, 1}));
    EXPECT_EQ(JSONValue::object({{"a", 1}, {"b", 2}}), JSONValue::object({{"b", 2}, {"a", 1}}));
    EXPECT_NE(JSONValue::object({{"a", 1}}), JSONValue::object({{"a", 1}, {"b", 2}}));
    EXPECT_NE(JSONValue(1), JSONValue("1"));
    EXPECT_NE(JSONValue(true), JSONValue(1));
    EXPECT_EQ(JSONValue(nullptr), JSONValue());
}

TEST(JSONValue, CasesGiveNoConversions) {
    EXPECT_EQ(JSONValue("1").numberValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1).boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue::array({1})["a"], nullptr);
    EXPECT_EQ(JSONValue("a")["a"], nullptr);
    EXPECT_EQ(JSONValue(nullptr)["a"], nullptr);
    EXPECT_EQ(JSONValue::object({{"b", 1}})["a"], nullptr);
    EXPECT_EQ(*JSONValue::object({{"a", 1}})["a"], JSONValue(1));
}

TEST(JSONValue, CopiesAreIndependent) {
    JSONValue original = JSONValue::object({{"list", JSONValue::array({1})}, {"inner", JSONValue::object({{"k", 1}})}});
    JSONValue copy = original;
    copy.objectValue()->get("list")->arrayValue()->push_back(2);
    copy.objectValue()->get("inner")->objectValue()->set("k", 2);
    EXPECT_EQ(JSONWriter::stringify(original), R"({"list":[1],"inner":{"k":1}})");
    EXPECT_EQ(JSONWriter::stringify(copy), R"({"list":[1,2],"inner":{"k":2}})");
}

TEST(JSONValue, StableCopySortsByUTF16UnitsAfterIndexes) {
    const JSONValue object(inserted({"b", "a", "\xC3\xA9", "Z"}));
    EXPECT_EQ(object.stable().objectValue()->keys(), (Keys{"Z", "a", "b", "\xC3\xA9"}));

    // U+1F600 starts with the unit D83D, below U+FF5E, although its code point is larger.
    const JSONValue units(inserted({"\xEF\xBD\x9E", "\xF0\x9F\x98\x80"}));
    EXPECT_EQ(units.stable().objectValue()->keys(), (Keys{"\xF0\x9F\x98\x80", "\xEF\xBD\x9E"}));

    const JSONValue nested = JSONValue::array({JSONValue(inserted({"b", "10", "2"})), 3});
    EXPECT_EQ(JSONWriter::stringify(nested.stable()), R"([{"2":"2","10":"10","b":"b"},3])");
    EXPECT_EQ(JSONValue("x").stable(), JSONValue("x"));
}

TEST(JSONValue, IntegersFromIntegerTextOrIntegersAreExact) {
    struct Case {
        JSONValue value;
        std::optional<std::int64_t> exact;
        double number;
        std::string encoder;
        std::string ecmaScript;
    };
    const std::vector<Case> cases = {
        {JSONParser::parse("9007199254740993"), 9007199254740993, 9007199254740992.0, "9007199254740993", "9007199254740992"},
        {JSONValue(std::int64_t{9007199254740993}), 9007199254740993, 9007199254740992.0, "9007199254740993", "9007199254740992"},
        {JSONValue::integer(-9007199254740993), -9007199254740993, -9007199254740992.0, "-9007199254740993", "-9007199254740992"},
        {JSONParser::parse("-9223372036854775808"), INT64_MIN, -9223372036854775808.0, "-9223372036854775808", "-9223372036854776000"},
        {JSONParser::parse("9223372036854775807"), INT64_MAX, 9223372036854775808.0, "9223372036854775807", "9223372036854776000"},
        {JSONValue(std::uint64_t{9223372036854775807}), INT64_MAX, 9223372036854775808.0, "9223372036854775807", "9223372036854776000"},
        {JSONParser::parse("0"), 0, 0.0, "0", "0"},
        // Not integer text, or beyond 64 bits, or negative zero: the double alone.
        {JSONParser::parse("-0"), std::nullopt, -0.0, "0", "0"},
        {JSONParser::parse("9223372036854775808"), std::nullopt, 9223372036854775808.0, "9223372036854776000", "9223372036854776000"},
        {JSONValue(std::uint64_t{18446744073709551615u}), std::nullopt, 18446744073709551616.0, "18446744073709552000", "18446744073709552000"},
        {JSONParser::parse("9007199254740993.0"), std::nullopt, 9007199254740992.0, "9007199254740992", "9007199254740992"},
        {JSONParser::parse("1e3"), std::nullopt, 1000.0, "1000", "1000"},
        {JSONValue(3.0), std::nullopt, 3.0, "3", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        EXPECT_EQ(c.value.exactIntegerValue(), c.exact);
        EXPECT_EQ(c.value.numberValue(), c.number);
        EXPECT_EQ(std::signbit(*c.value.numberValue()), std::signbit(c.number));
        EXPECT_EQ(JSONWriter::encoderCompact(c.value), c.encoder);
        EXPECT_EQ(JSONWriter::encoderPretty(JSONValue::array({c.value})), "[\n  " + c.encoder + "\n]");
        for (const auto& ecmaScript : {JSONWriter::stringify(c.value), JSONWriter::pretty(c.value),
                                       JSONWriter::canonicalCompact(c.value), c.value.description()})
            EXPECT_EQ(ecmaScript, c.ecmaScript);
        EXPECT_EQ(JSONWriter::canonical(c.value), c.ecmaScript + "\n");
        // What the encoder writes reads back as the same number.
        const JSONValue back = JSONParser::parse(JSONWriter::encoderCompact(c.value));
        if (c.exact) {
            EXPECT_EQ(back.exactIntegerValue(), c.exact);
        }
        EXPECT_EQ(back, c.value);
    }
}

TEST(JSONValue, NumbersAreEqualWhenTheyAreTheSameNumber) {
    const JSONValue exact = JSONParser::parse("9007199254740993");
    EXPECT_EQ(exact, JSONValue(std::int64_t{9007199254740993}));
    EXPECT_NE(exact, JSONValue(9007199254740992.0));
    EXPECT_NE(exact, JSONValue(std::int64_t{9007199254740992}));
    EXPECT_EQ(JSONParser::parse("9007199254740992"), JSONValue(9007199254740992.0));
    EXPECT_EQ(JSONParser::parse("[3]"), JSONValue::array({3.0}));
    EXPECT_EQ(JSONParser::parse("-0"), JSONValue(0));
    EXPECT_NE(JSONValue(0.5), JSONValue(0));
    EXPECT_NE(JSONValue(notANumber), JSONValue(notANumber));
}

TEST(JSONValue, IntegerValueIsExactOrAWholeDoubleInRange) {
    EXPECT_EQ(JSONParser::parse("9007199254740993").integerValue(), 9007199254740993);
    EXPECT_EQ(JSONValue(9007199254740994.0).integerValue(), 9007199254740994);
    EXPECT_EQ(JSONValue(-9223372036854775808.0).integerValue(), INT64_MIN);
    for (const JSONValue& value : {JSONValue(9223372036854775808.0), JSONValue(2.5), JSONValue(infinity),
                                   JSONValue(notANumber), JSONValue("1"), JSONValue(true), JSONValue()})
        EXPECT_EQ(value.integerValue(), std::nullopt) << value.description();
    // The safe-integer reading stays the double's.
    EXPECT_EQ(JSONParser::parse("9007199254740993").safeIntegerValue(), std::nullopt);
    EXPECT_EQ(JSONParser::parse("9007199254740991").safeIntegerValue(), 9007199254740991);
}
