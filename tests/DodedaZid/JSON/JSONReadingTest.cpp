#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace DodedaZid;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// A small record read the way documents read their items.
struct Shot {
    std::string id;
    double seconds;
    static Shot fromJSON(const JSONValue& json, const std::string& path) {
        const JSONReader reader(json, path);
        return {reader.string("id"), reader.number("seconds")};
    }
};

} // namespace

TEST(JSONReader, RefusesWrongShapesWithThePathOfTheField) {
    const JSONValue document = JSONParser::parse(R"({
        "title": 3, "name": 3, "count": 3.5, "text": "3", "big": 9007199254740992, "nothing": null,
        "half": 2.5, "gain": 1e400, "loop": 0, "sceneOrder": ["a", 1], "list": null, "a.b": 1,
        "shots": [{"id": "s1", "seconds": 1}, {"id": "s2", "seconds": 2}, {"id": 7, "seconds": 3}]
    })");
    const JSONReader reader(document, "$");
    struct Case { std::function<void()> read; std::string message; };
    const std::vector<Case> cases = {
        {[&] { reader.string("title"); }, "$.title: must be string."},
        {[&] { reader.string("missing"); }, "$.missing: must be string."},
        {[&] { reader.string("nothing"); }, "$.nothing: must be string."},
        {[&] { reader.optionalString("name"); }, "$.name: must be string or null."},
        {[&] { reader.integer("count"); }, "$.count: must be an integer."},
        {[&] { reader.integer("text"); }, "$.text: must be an integer."},
        {[&] { reader.integer("big"); }, "$.big: must be an integer."},
        {[&] { reader.integer("nothing"); }, "$.nothing: must be an integer."},
        {[&] { reader.optionalInteger("half"); }, "$.half: must be an integer."},
        {[&] { reader.number("gain"); }, "$.gain: must be a finite number."},
        {[&] { reader.number("text"); }, "$.text: must be a finite number."},
        {[&] { reader.optionalNumber("text"); }, "$.text: must be a number or null."},
        {[&] { reader.boolean("loop"); }, "$.loop: must be boolean."},
        {[&] { reader.optionalBoolean("loop"); }, "$.loop: must be boolean."},
        {[&] { reader.strings("sceneOrder"); }, "$.sceneOrder[1]: must be string."},
        {[&] { reader.strings("list"); }, "$.list: must be an array."},
        {[&] { JSONReader(document, "$").strings("nothing"); }, "$.nothing: must be an array."},
        {[&] { reader.strings("title"); }, "$.title: must be an array."},
        {[&] { reader.string("a.b"); }, "$.a.b: must be string."},
        {[&] { reader.array("shots", Shot::fromJSON); }, "$.shots[2].id: must be string."},
        {[&] { reader.array("title", Shot::fromJSON); }, "$.title: must be an array."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THAT(c.read, ThrowsMessage<StudioError>(StrEq(c.message)));
    }
}

TEST(JSONReader, ReadsValuesOfTheAcceptedShape) {
    const JSONValue document = JSONParser::parse(R"({
        "title": "T", "count": 3, "whole": 3.0, "negativeZero": -0, "nothing": null, "gain": 1e400,
        "loop": false, "empty": [], "names": ["a", "b"]
    })");
    const JSONReader reader(document, "$");
    EXPECT_EQ(reader.string("title"), "T");
    EXPECT_EQ(reader.optionalString("missing"), std::nullopt);
    EXPECT_EQ(reader.optionalString("nothing"), std::nullopt);
    EXPECT_EQ(reader.integer("count"), 3);
    EXPECT_EQ(reader.integer("whole"), 3);
    EXPECT_EQ(reader.integer("negativeZero"), 0);
    EXPECT_EQ(reader.optionalInteger("nothing"), std::nullopt);
    EXPECT_EQ(reader.number("count"), 3.0);
    EXPECT_EQ(reader.optionalNumber("gain"), HUGE_VAL);
    EXPECT_EQ(reader.optionalNumber("missing"), std::nullopt);
    EXPECT_EQ(reader.optionalBoolean("loop"), false);
    EXPECT_EQ(reader.optionalBoolean("nothing"), std::nullopt);
    EXPECT_FALSE(reader.boolean("loop"));
    EXPECT_EQ(reader.strings("empty"), std::vector<std::string>{});
    EXPECT_EQ(reader.strings("names"), (std::vector<std::string>{"a", "b"}));
}

TEST(JSONReader, FailuresInsideRecordsSurfaceUnchanged) {
    struct Scene {
        std::string title;
        static Scene fromJSON(const JSONValue& json, const std::string& path) {
            return {JSONReader(json, path).string("title")};
        }
    };
    const JSONValue tutorial = JSONParser::parse(
        R"({"scenes": [{"title": "a"}, {"title": "b"}, {"title": "c"}, {"title": null}], "sceneOrder": null})");
    const JSONReader reader(tutorial, "$");
    EXPECT_THAT([&] { reader.array("scenes", Scene::fromJSON); },
                ThrowsMessage<StudioError>(StrEq("$.scenes[3].title: must be string.")));
    EXPECT_THAT([&] { reader.strings("sceneOrder"); },
                ThrowsMessage<StudioError>(StrEq("$.sceneOrder: must be an array.")));
}

TEST(JSONReader, MakingOneNeedsAnObject) {
    const JSONValue array(JSONValue::Array{});
    EXPECT_THAT([&] { JSONReader(array, "$"); },
                ThrowsMessage<StudioError>(StrEq("$: must be an object.")));
    const JSONValue nested = JSONValue::object({{"output", 4}});
    const JSONReader root(nested, "$");
    EXPECT_THAT([&] { JSONReader(*root.get("output"), root.pathOf("output")); },
                ThrowsMessage<StudioError>(StrEq("$.output: must be an object.")));
    const JSONValue empty = JSONValue(JSONObject{});
    EXPECT_NO_THROW(JSONReader(empty, "$"));
}

TEST(JSONReader, ArrayPassesElementPathsInOrder) {
    const JSONValue document = JSONParser::parse(R"({"shots": [{"id": "a", "seconds": 1}, {"id": "b", "seconds": 2.5}]})");
    std::vector<std::string> paths;
    const auto ids = JSONReader(document, "$").array("shots", [&](const JSONValue& element, const std::string& path) {
        paths.push_back(path);
        return Shot::fromJSON(element, path).id;
    });
    EXPECT_EQ(paths, (std::vector<std::string>{"$.shots[0]", "$.shots[1]"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
}

TEST(JSONField, TellsAbsentFromNull) {
    const JSONValue document = JSONParser::parse(R"({"voice": "v1", "pointer": null, "bad": 3})");
    const JSONReader reader(document, "$");
    const auto readText = [](const JSONValue& value, const std::string& path) {
        if (!value.isString())
            throw StudioError(path + ": must be string.");
        return *value.stringValue();
    };
    const auto voice = reader.field("voice", readText);
    const auto pointer = reader.field("pointer", readText);
    const auto missing = reader.field("missing", readText);
    EXPECT_EQ(voice, JSONField<std::string>("v1"));
    EXPECT_EQ(voice.value(), "v1");
    EXPECT_TRUE(pointer.isNull());
    EXPECT_EQ(pointer.value(), std::nullopt);
    EXPECT_TRUE(missing.isAbsent());
    EXPECT_EQ(missing.value(), std::nullopt);
    EXPECT_NE(pointer, missing);
    EXPECT_THAT([&] { reader.field("bad", readText); }, ThrowsMessage<StudioError>(StrEq("$.bad: must be string.")));

    JSONObject object = {{"a", 1}, {"b", 2}};
    object.set("a", JSONField<int>::absent());
    object.set("b", JSONField<double>::null());
    object.set("c", JSONField<std::string>("x"));
    object.set("d", JSONField<int>::absent());
    EXPECT_EQ(JSONWriter::stringify(JSONValue(object)), R"({"a":1,"b":null,"c":"x"})");
}
