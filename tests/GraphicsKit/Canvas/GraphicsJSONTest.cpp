#include "GraphicsKit/Canvas/GraphicsJSON.h"
#include "GraphicsKit/Canvas/RecordingCanvas.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GraphicsKit;
using DodedaZid::JSONValue;

namespace {

JSONValue parsed(std::string_view text) { return DodedaZid::JSONParser::parse(text); }

} // namespace

TEST(GraphicsJSON, CanonicalTextIsCompactSortedWithTheSolidusRaw) {
    EXPECT_EQ(GraphicsJSON::canonicalData(parsed(R"({"b":"y","a":[true,null,"x/y"]})")),
              R"({"a":[true,null,"x/y"],"b":"y"})");
    EXPECT_EQ(GraphicsJSON::description(parsed("[]")), "[]");
    EXPECT_EQ(GraphicsJSON::description(parsed("{}")), "{}");
    const JSONValue unwritable = JSONValue::array({1, std::nan("")});
    EXPECT_EQ(GraphicsJSON::canonicalData(unwritable), "");
    EXPECT_EQ(GraphicsJSON::description(unwritable), "?");
    // A call log with a letter spacing that is not finite has no canonical text either.
    RecordingCanvas canvas(10, 10, nullptr);
    canvas.setLetterSpacing(INFINITY);
    EXPECT_EQ(GraphicsJSON::description(canvas.log().front()), "?");
    canvas.fillRect(0, 0.5, 1e21, 2);
    EXPECT_EQ(GraphicsJSON::description(canvas.log().back()), R"(["fillRect",0,0.5,1e+21,2])");
}

TEST(GraphicsJSON, EqualityAndHashingFollowTheValuesNotTheirSpelling) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
        {"0", "-0", true},
        {"[]", "{}", false},
        {"1", "true", false},
        {R"("1")", "1", false},
        {"\"\\u00e9\"", "\"e\\u0301\"", true},             // canonically equivalent text
        {"{\"\\u00e9\":1}", "{\"e\\u0301\":1}", true},     // and keys
        {"[1,2]", "[2,1]", false},
        {"null", "null", true},
    };
    for (const auto& test : cases) {
        const JSONValue a = parsed(test.a), b = parsed(test.b);
        EXPECT_EQ(GraphicsJSON::equal(a, b), test.equal) << test.a << " " << test.b;
        if (test.equal) {
            EXPECT_EQ(GraphicsJSON::hash(a), GraphicsJSON::hash(b)) << test.a;
        }
    }
    EXPECT_FALSE(GraphicsJSON::equal(JSONValue(std::nan("")), JSONValue(std::nan(""))));
    EXPECT_EQ(parsed("[1]")["a"], nullptr);
    EXPECT_FALSE(parsed("1").boolValue());
    EXPECT_FALSE(parsed("true").numberValue());
}
