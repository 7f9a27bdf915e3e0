#include "GraphicsKit/Templates/TemplatePackage.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace GraphicsKit;
using DodedaZid::JSONParser::parse;

namespace {

TemplateManifest::Field field(const std::string& json) {
    const auto manifest = TemplateManifest::decode(
        R"({"format":"bramel-template","version":1,"id":"t","name":"T","kind":"scene","defaultDuration":1,"sample":{},
            "fields":[)" + json + "]}");
    return manifest.fields.front();
}

TEST(TemplatePackage, ValueChecks) {
    WendlorinTests::TemporaryFolder folder;
    std::ofstream(folder / "logo.svg") << "<svg/>";
    struct Case {
        std::string field;
        std::string value;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {R"({"name":"a","type":"text","maxLength":3})", R"("abc")", std::nullopt},
        {R"({"name":"a","type":"text","maxLength":3})", R"("abcd")", "at most 3 characters (has 4)."},
        {R"({"name":"a","type":"text"})", "1", "must be text."},
        {R"({"name":"a","type":"number","min":1})", "0.5", "must be at least 1.0."},
        {R"({"name":"a","type":"number","max":0.25})", "1", "must be at most 0.25."},
        {R"({"name":"a","type":"boolean"})", "0", "must be true or false."},
        {R"({"name":"a","type":"color"})", R"("#00436b")", std::nullopt},
        {R"({"name":"a","type":"color"})", R"("teal")", "must be a colour such as #00436b."},
        {R"({"name":"a","type":"choice","choices":["left","right"]})", "1", "must be one of left, right."},
        {R"({"name":"a","type":"lines","maxItems":3})", R"(["a","b","c","d"])", "at most 3 lines."},
        {R"({"name":"a","type":"lines","maxLength":2})", R"(["ok","long"])",
         "line \xE2\x80\x9Clong\xE2\x80\xA6\xE2\x80\x9D: at most 2 characters (has 4)."},
        {R"({"name":"a","type":"timed-list"})", R"([{"text":"x","at":null}])", std::nullopt},
        {R"({"name":"a","type":"timed-list"})", R"([{"text":"x","at":-1}])",
         "\xE2\x80\x9C" "at\xE2\x80\x9D must be seconds (0 or more)."},
        {R"({"name":"a","type":"timed-list"})", R"([{"at":1}])", "every item needs text."},
        {R"({"name":"a","type":"asset"})", R"("../logo.svg")", "must be a file path inside the package."},
        {R"({"name":"a","type":"asset"})", R"("gone.svg")", "gone.svg is not in the package."},
        {R"({"name":"a","type":"asset"})", R"("logo.svg")", std::nullopt},
        {R"({"name":"a","type":"json"})", "null", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + " " + c.value);
        EXPECT_EQ(TemplatePackage::check(parse(c.value), field(c.field), folder.path()), c.message);
    }
}

TEST(TemplatePackage, LoadingReportsEveryPackageProblem) {
    WendlorinTests::TemporaryFolder folder;
    std::ofstream(folder / "template.json") << R"({"format":"other","version":2,"id":"Banner","name":" ","kind":"transition",
        "defaultDuration":5.5,"canvas":{"width":15,"height":16},"keyMoments":[-0.5],
        "fields":[{"name":"title","type":"text","required":true},{"name":"title","type":"text"},
                  {"name":"side","type":"choice"},{"name":"n","type":"number","max":3,"default":5}],
        "sample":{"colour":"red"}})";
    try {
        TemplatePackage::load(folder.path());
        ADD_FAILURE();
    } catch (const TemplateError& error) {
        EXPECT_EQ(error.problems(),
                  (std::vector<std::string>{
                      "format must be \"bramel-template\".",
                      "version must be 1.",
                      "id must be 1\xE2\x80\x93" "64 lowercase letters, digits or dashes.",
                      "name is empty.",
                      "defaultDuration must be more than 0 and at most 5 seconds.",
                      "canvas must be between 16 \xC3\x97 16 and 7680 \xC3\x97 4320.",
                      "Field \xE2\x80\x9Ctitle\xE2\x80\x9D is defined twice.",
                      "Field \xE2\x80\x9Cside\xE2\x80\x9D is a choice without choices.",
                      "Default of \xE2\x80\x9Cn\xE2\x80\x9D: must be at most 3.0.",
                      "keyMoments must lie within 0\xE2\x80\xA6" "defaultDuration (-0.5 does not).",
                      "sample: \xE2\x80\x9C" "colour\xE2\x80\x9D is not a field of Banner (fields: title, title, side, n).",
                      "sample: \xE2\x80\x9Ctitle\xE2\x80\x9D is required.",
                      "The entry page index.html is missing.",
                  }));
    }
}

} // namespace
