#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace DodedaZid;

TEST(Hashing, TextsAndBytesHashAlike) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string text = "caf\xC3\xA9";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(sha256Hex(text), sha256Hex(bytes));
    // "é" is hashed as its two UTF-8 bytes, not as Latin-1 or UTF-16.
    EXPECT_EQ(sha256Hex("\xC3\xA9"), sha256Hex(std::vector<std::uint8_t>{0xC3, 0xA9}));
    EXPECT_NE(sha256Hex("\xC3\xA9"), sha256Hex(std::vector<std::uint8_t>{0xE9}));
    EXPECT_NE(sha256Hex("\xC3\xA9"), sha256Hex(std::vector<std::uint8_t>{0xE9, 0x00}));
}

TEST(Hashing, FingerprintTextIsTheStableCompactText) {
    JSONObject object;
    object.set("b", 1);
    object.set("a", JSONValue::array({true, nullptr}));
    object.set("10", "x");
    object.set("2", 2.5);
    EXPECT_EQ(fingerprintText(JSONValue(object)), R"({"2":2.5,"10":"x","a":[true,null],"b":1})");
}

TEST(Hashing, FingerprintsFollowContentNotKeyOrder) {
    const auto print = [](std::string_view json) { return fingerprint(JSONParser::parse(json)); };
    EXPECT_EQ(print(R"({"a":1,"b":{"y":2,"x":3}})"), print(R"({"b":{"x":3,"y":2},"a":1})"));
    EXPECT_NE(print("[1,2]"), print("[2,1]"));
    EXPECT_EQ(print("1"), print("1.0"));
    EXPECT_EQ(print("-0"), print("0"));
    EXPECT_NE(print("\"1\""), print("1"));
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fingerprint(JSONValue(notANumber)), print("null"));
    EXPECT_EQ(fingerprint(JSONValue(HUGE_VAL)), print("null"));
    for (const auto& digest : {print("{}"), sha256Hex("x"), fingerprint(JSONValue("é"))}) {
        EXPECT_EQ(digest.size(), 64u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    }
}
