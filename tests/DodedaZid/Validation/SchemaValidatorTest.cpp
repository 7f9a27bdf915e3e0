#include "DodedaZid/Validation/SchemaValidator.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace DodedaZid {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

struct Case {
    std::string value;   // JSON text
    std::string message; // empty: accepted
};

void expectOutcomes(const std::string& schemaText, const std::vector<Case>& cases) {
    const JSONValue schema = JSONParser::parse(schemaText);
    for (const auto& c : cases) {
        SCOPED_TRACE(schemaText + " with " + c.value);
        const JSONValue value = JSONParser::parse(c.value);
        if (c.message.empty())
            EXPECT_NO_THROW(SchemaValidator::validate(schema, value, "$"));
        else
            EXPECT_THAT([&] { SchemaValidator::validate(schema, value, "$"); },
                        ThrowsMessage<StudioError>(StrEq(c.message)));
    }
}

TEST(SchemaValidator, ObjectChecksRequiredFirstThenMembersInKeyOrder) {
    expectOutcomes(
        R"({"type":"object","required":["a","b"],"properties":{"a":{"type":"string"}},"additionalProperties":false})",
        {
            {R"({"c":1})", "$.a: is required."},
            {R"({"a":1,"b":2})", "$.a: must be string."},
            {R"({"a":"x","b":2})", "$.b: is not a supported field."},
            {R"({"b":2,"a":1})", "$.b: is not a supported field."},
            {R"({"a":null,"b":null,"c":1})", "$.a: must be string."},
            {R"([1])", "$: must be an object."},
        });
    // A null member is present.
    expectOutcomes(R"({"type":"object","required":["a"]})", {{R"({"a":null})", ""}, {"{}", "$.a: is required."}});
}

TEST(SchemaValidator, MembersAreCheckedOnlyUnderTypeObject) {
    expectOutcomes(R"({"required":["a"],"properties":{"a":{"type":"string"}},"additionalProperties":false})",
                   {{R"({"a":1,"b":2})", ""}, {"{}", ""}});
    // Extra members pass unless additionalProperties is false; a schema there is not applied.
    expectOutcomes(R"({"type":"object","properties":{"a":{"type":"string"}},"additionalProperties":{"type":"string"}})",
                   {{R"({"b":1})", ""}});
    expectOutcomes(R"({"type":"object","additionalProperties":true})", {{R"({"b":1})", ""}});
    // Malformed keywords are ignored; non-text entries of required are skipped.
    expectOutcomes(R"({"type":"object","required":[1,"a"],"properties":[]})",
                   {{"{}", "$.a: is required."}, {R"({"a":1})", ""}});
    expectOutcomes(R"({"type":"object","required":"a"})", {{"{}", ""}});
}

TEST(SchemaValidator, PathsFollowKeysAndIndexesAsTheyStand) {
    const std::string schema = R"({"type":"object","properties":{
        "a.b":{"type":"string"},
        "list":{"type":"array","items":{"type":"object","properties":{"x y":{"type":"integer"}}}}}})";
    expectOutcomes(schema, {
                               {R"({"a.b":1})", "$.a.b: must be string."},
                               {R"({"list":[{"x y":1},{"x y":1.5}]})", "$.list[1].x y: must be an integer."},
                           });
    expectOutcomes(R"({"type":"object","properties":{"edit":{"type":"object","properties":{
        "shots":{"type":"array","items":{"type":"object","properties":{"type":{"enum":["play","hold"]}}}}}}}})",
                   {{R"({"edit":{"shots":[{"type":"pause"}]}})", R"($.edit.shots[0].type: choose "play", "hold".)"}});
    const JSONValue value = JSONParser::parse(R"({"a.b":true})");
    EXPECT_THAT([&] { SchemaValidator::validate(JSONParser::parse(schema), value, "$.scenes[3]"); },
                ThrowsMessage<StudioError>(StrEq("$.scenes[3].a.b: must be string.")));
}

TEST(SchemaValidator, AnyOfTakesTheFirstAcceptingAlternativeAndDropsInnerMessages) {
    expectOutcomes(R"({"anyOf":[{"type":"null"},{"type":"number","minimum":0}]})",
                   {
                       {"null", ""},
                       {"3", ""},
                       {"-1", "$: does not match an allowed value."},
                       {R"("x")", "$: does not match an allowed value."},
                   });
    // An accepting alternative ends the schema: its other keywords are not looked at.
    expectOutcomes(R"({"anyOf":[{}],"const":1,"type":"string","items":{"type":"string"}})", {{"[2]", ""}});
    expectOutcomes(R"({"anyOf":[]})", {{"null", "$: does not match an allowed value."}});
    // anyOf wins over oneOf; a oneOf that is not an array is ignored.
    expectOutcomes(R"({"anyOf":[{"type":"string"}],"oneOf":[{},{}]})", {{R"("a")", ""}});
    expectOutcomes(R"({"oneOf":{"type":"string"},"type":"number"})", {{"1", ""}});
}

TEST(SchemaValidator, OneOfNeedsExactlyOneAcceptingAlternative) {
    expectOutcomes(R"({"oneOf":[{"type":"number"},{"type":"integer"}]})",
                   {
                       {"1.5", ""},
                       {"1", "$: does not match exactly one allowed shape."},
                       {R"("a")", "$: does not match exactly one allowed shape."},
                   });
    expectOutcomes(R"({"oneOf":[]})", {{"1", "$: does not match exactly one allowed shape."}});
}

TEST(SchemaValidator, ConstAndEnumCompareScalarsAndQuoteTheirTexts) {
    expectOutcomes(R"({"const":"quillory-scenes"})", {{R"("quillory-scenes")", ""},
                                                      {R"("Quillory-scenes")", R"($: must be "quillory-scenes".)"}});
    expectOutcomes(R"({"const":2})", {{"2", ""}, {"2.0", ""}, {"3", "$: must be 2."}, {R"("2")", "$: must be 2."}});
    expectOutcomes(R"({"const":0})", {{"-0", ""}});
    expectOutcomes(R"({"const":null})", {{"null", ""}, {"false", "$: must be null."}});
    expectOutcomes(R"({"const":true})", {{"true", ""}, {"1", "$: must be true."}});
    // Arrays and objects never equal a constant, whatever they hold.
    expectOutcomes(R"({"const":[1]})", {{"[1]", "$: must be [1]."}});
    expectOutcomes(R"({"const":{"a":1}})", {{R"({"a":1})", R"($: must be {"a":1}.)"}});
    expectOutcomes(R"({"enum":["recording","complete","failed"]})",
                   {{R"("complete")", ""}, {R"("done")", R"($: choose "recording", "complete", "failed".)"}});
    expectOutcomes(R"({"enum":[1,"a\"b",null,[1]]})",
                   {{"null", ""}, {"1", ""}, {"[1]", R"($: choose 1, "a\"b", null, [1].)"}});
    // A const match lets the other checks go on; an enum that is not an array is ignored.
    expectOutcomes(R"({"const":"abcd","maxLength":3})", {{R"("abcd")", "$: must be at most 3 characters."}});
    expectOutcomes(R"({"enum":"a"})", {{R"("b")", ""}});
}

TEST(SchemaValidator, TypeReasons) {
    const std::vector<std::pair<std::string, std::vector<Case>>> table = {
        {R"({"type":"null"})", {{"null", ""}, {"0", "$: must be null."}}},
        {R"({"type":"boolean"})", {{"false", ""}, {"0", "$: must be boolean."}}},
        {R"({"type":"object"})", {{"{}", ""}, {"[]", "$: must be an object."}}},
        {R"({"type":"array"})", {{"[]", ""}, {"{}", "$: must be an array."}}},
        {R"({"type":"string"})", {{R"("")", ""}, {"1", "$: must be string."}}},
        {R"({"type":"number"})", {{"-1.5e300", ""}, {R"("1")", "$: must be a finite number."}}},
        {R"({"type":"integer"})",
         {{"-9007199254740991", ""},
          {"3.0", ""},
          {"1.5", "$: must be an integer."},
          {"9007199254740992", "$: must be an integer."},
          {R"("1")", "$: must be an integer."}}},
        {R"({"type":"date"})", {{R"("2024")", "$: must be date."}}},
        // A type that is not a text is ignored.
        {R"({"type":["string","null"]})", {{"1", ""}}},
    };
    for (const auto& [schema, cases] : table)
        expectOutcomes(schema, cases);
}

TEST(SchemaValidator, NumbersThatAreNotFiniteAreRefused) {
    const JSONValue schema = JSONParser::parse(R"({"type":"number"})");
    for (const double number : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THAT([&] { SchemaValidator::validate(schema, JSONValue(number), "$"); },
                    ThrowsMessage<StudioError>(StrEq("$: must be a finite number.")));
    }
}

TEST(SchemaValidator, BoundsAreInclusiveAndPrintedAsECMAScriptNumbers) {
    expectOutcomes(R"({"type":"integer","minimum":1})",
                   {{"1", ""}, {"1.5", "$: must be an integer."}, {"9007199254740992", "$: must be an integer."},
                    {"0", "$: must be at least 1."}});
    expectOutcomes(R"({"type":"number","minimum":0.7,"maximum":1.2})",
                   {{"0.7", ""}, {"1.2", ""}, {"0.69", "$: must be at least 0.7."}, {"1.25", "$: must be at most 1.2."}});
    expectOutcomes(R"({"type":"number","minimum":0.00001,"maximum":86400})",
                   {{"0", "$: must be at least 0.00001."}, {"86400.5", "$: must be at most 86400."}});
    expectOutcomes(R"({"type":"number","minimum":1e-7,"maximum":1e21})",
                   {{"0", "$: must be at least 1e-7."}, {"2e21", "$: must be at most 1e+21."}});
    // Without a type the value's own kind chooses the checks.
    expectOutcomes(R"({"minimum":5,"maxLength":1})", {{"4", "$: must be at least 5."}, {R"("ab")", "$: must be at most 1 characters."}, {"true", ""}});
    // A bound that is not a number is ignored.
    expectOutcomes(R"({"type":"number","minimum":"5"})", {{"4", ""}});
}

TEST(SchemaValidator, TextLengthCountsUTF16CodeUnits) {
    expectOutcomes(R"({"maxLength":3})", {
                                             {R"("abc")", ""},
                                             {R"("abcd")", "$: must be at most 3 characters."},
                                             {"12345", ""},
                                             {R"("é€a")", ""},
                                             {R"("😀😀")", "$: must be at most 3 characters."},
                                             {R"("😀a")", ""},
                                         });
    expectOutcomes(R"({"type":"string","maxLength":80})",
                   {{"\"" + std::string(81, 'a') + "\"", "$: must be at most 80 characters."}});
}

TEST(SchemaValidator, TextChecksRunLengthThenPatternThenFormat) {
    expectOutcomes(R"({"type":"string","maxLength":3,"pattern":"^[a-z]+$","format":"project-path"})",
                   {
                       {R"("ab")", ""},
                       {R"("ABCD")", "$: must be at most 3 characters."},
                       {R"("AB")", "$: has an invalid format."},
                       {R"("..")", "$: has an invalid format."},
                   });
    expectOutcomes(R"({"type":"string","format":"project-path"})",
                   {
                       {R"("music/song.wav")", ""},
                       {R"("../song.wav")",
                        "$: must be a safe project-relative path, never a URL, absolute path or traversal."},
                   });
    // Other format names pass unchecked; a pattern that is not a text is ignored; a bad
    // pattern refuses every text.
    expectOutcomes(R"({"type":"string","format":"date-time"})", {{R"("not a date")", ""}});
    expectOutcomes(R"({"type":"string","pattern":5})", {{R"("x")", ""}});
    expectOutcomes(R"({"pattern":"^[a-$"})", {{R"("a")", "$: has an invalid format."}, {"3", ""}});
}

TEST(SchemaValidator, IgnoresKeywordsItDoesNotApply) {
    expectOutcomes(R"({"minLength":1})", {{R"("")", ""}});
    expectOutcomes(R"({"minItems":4})", {{"[]", ""}});
    expectOutcomes(R"({"not":{},"allOf":[{"type":"string"}],"exclusiveMaximum":0,"multipleOf":7,"$ref":"#/x",
                       "if":{},"then":{"type":"null"},"contains":{"type":"string"}})",
                   {{"5", ""}});
    // A schema that is not an object accepts every value.
    for (const std::string schema : {"false", "true", "1", R"("string")", "[]", "null"})
        expectOutcomes(schema, {{R"({"a":[1]})", ""}});
}

TEST(SchemaValidator, ArraysCheckCountAndUniquenessBeforeElements) {
    expectOutcomes(R"({"type":"array","maxItems":2,"items":{"type":"string"}})",
                   {
                       {"[1,2,3]", "$: has too many items."},
                       {"[1]", "$[0]: must be string."},
                       {R"(["a",2])", "$[1]: must be string."},
                       {R"(["a","b"])", ""},
                   });
    expectOutcomes(R"({"type":"array","uniqueItems":true,"items":{"type":"string"}})",
                   {{R"(["a","a"])", "$: items must be unique."}, {R"(["a",1,1])", "$: items must be unique."}});
    expectOutcomes(R"({"uniqueItems":true})", {
                                                  {R"([{"x":1,"y":2},{"y":2,"x":1}])", ""},
                                                  {R"([{"x":1},{"x":1}])", "$: items must be unique."},
                                                  {"[0,-0]", "$: items must be unique."},
                                                  {"[1,1.0]", "$: items must be unique."},
                                                  {R"(["1",1])", ""},
                                              });
    expectOutcomes(R"({"uniqueItems":"yes"})", {{"[1,1]", ""}});
    // items applies to an array whatever the type says.
    expectOutcomes(R"({"items":{"type":"null"}})", {{"[null,0]", "$[1]: must be null."}, {"0", ""}});
}

} // namespace
} // namespace DodedaZid
