#include "GraphicsKit/BuiltIn/Graphic.h"
#include "GraphicsKit/Canvas/GraphicsJSON.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GraphicsKit;
using DodedaZid::JSONValue;

namespace {

JSONValue parsed(std::string_view text) { return DodedaZid::JSONParser::parse(text); }
Graphic graphic(std::string_view text) { return Graphic::fromJSON(parsed(text)); }
std::string written(const JSONValue& value) { return DodedaZid::JSONWriter::stringify(value); }

} // namespace

TEST(Graphic, ReadsOnlyTheRightJSONTypes) {
    EXPECT_EQ(written(graphic(R"({"template":"panel"})").json()), R"({"template":"panel"})");
    const char* refused[] = {
        "{}",
        R"({"template":null})",
        R"({"template":3})",
        R"({"template":"list","exit":1})",
        R"({"template":"list","pace":"2"})",
        R"({"template":"list","items":[{"text":"A"},5]})",
        R"({"template":"title","background":{"color":"#fff"}})",
        R"([])",
    };
    for (const char* text : refused)
        EXPECT_THROW(graphic(text), DodedaZid::StudioError) << text;
    EXPECT_FALSE(graphic(R"({"template":"list","heading":null})").heading);
    EXPECT_EQ(graphic(R"({"template":"list","pace":2})").pace, 2);
    // Unknown keys are dropped; free fields keep nulls and lists.
    const Graphic withFields = graphic(R"({"template":"title","colour":"red","fields":{"a":null,"b":[1,"x"]}})");
    EXPECT_EQ(written(withFields.json()), R"({"template":"title","fields":{"a":null,"b":[1,"x"]}})");
    EXPECT_EQ(Graphic::fromJSON(withFields.json()), withFields);
    EXPECT_EQ(written(Graphic::brandBackground().json()), R"({"type":"brand"})");
}

TEST(Graphic, PictureContentIsTheNormalFormOfCachedPictures) {
    const Graphic list = graphic(R"({"template":"list","heading":"","lines":[],"items":[{"text":"A"}],
        "durationSeconds":6,"background":{"type":"brand"},"fields":{"x":1}})");
    EXPECT_EQ(written(list.pictureContent().json()), R"({"template":"list","items":[{"text":"A"}],"pace":1})");

    const Graphic kept = graphic(R"({"template":"title","pace":0,"size":0,"exit":false,"scrim":false,"headingAt":0})");
    EXPECT_EQ(kept.pictureContent(), kept);

    Graphic a = graphic(R"({"template":"title","heading":"Hi"})");
    Graphic b = a;
    b.durationSeconds = 4;
    b.fields = std::map<std::string, JSONValue>{{"k", JSONValue(1)}};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.pictureContent(), b.pictureContent());
    EXPECT_EQ(a.pictureContent().hash(), b.pictureContent().hash());
    b.size = 80;
    EXPECT_NE(a.pictureContent(), b.pictureContent());
    Graphic paced = a;
    paced.pace = 1;
    EXPECT_NE(a, paced);
    EXPECT_EQ(a.pictureContent(), paced.pictureContent());
    Graphic empty = graphic(R"({"template":"title","heading":""})"), none = graphic(R"({"template":"title"})");
    EXPECT_EQ(empty.pictureContent(), none.pictureContent());
}

TEST(Graphic, EqualityComparesTextAsTextAndZeroAsZero) {
    EXPECT_EQ(graphic("{\"template\":\"title\",\"heading\":\"caf\\u00e9\"}"),
              graphic("{\"template\":\"title\",\"heading\":\"cafe\\u0301\"}"));
    EXPECT_EQ(graphic(R"({"template":"title","size":0})"), graphic(R"({"template":"title","size":-0.0})"));
    // A number JSON cannot write makes the graphic unwritable.
    Graphic infinite("title");
    infinite.pace = INFINITY;
    EXPECT_THROW(DodedaZid::JSONWriter::encoderCompact(infinite.json()), DodedaZid::StudioError);
    EXPECT_EQ(GraphicsJSON::description(infinite.json()), "?");
}

TEST(TransitionSpec, ReadsWritesAndCompares) {
    const auto spec = [](std::string_view text) { return TransitionSpec::fromJSON(parsed(text)); };
    EXPECT_EQ(written(spec(R"({"type":"fade"})").json()), R"({"type":"fade"})");
    for (const char* text : {R"({"durationSeconds":1})", R"({"type":null})", R"({"type":"circle","origin":[0.2,null]})",
                             R"({"type":"circle","origin":"0.2"})"})
        EXPECT_THROW(spec(text), DodedaZid::StudioError) << text;
    EXPECT_EQ(spec(R"({"type":"circle","origin":[0.2,0.8]})").origin, (std::vector<double>{0.2, 0.8}));
    EXPECT_EQ(spec(R"({"type":"window","area":[0.1]})").area, (std::vector<double>{0.1}));
    EXPECT_EQ(spec(R"({"type":"push","direction":"sideways"})").direction, "sideways");
    EXPECT_NE(spec(R"({"type":"fade","durationSeconds":1})"), spec(R"({"type":"fade","durationSeconds":2})"));
    const TransitionSpec full = spec(R"({"type":"wipe","durationSeconds":0.5,"color":"#000000","direction":"left",
        "origin":[0.5,0.5],"area":[0,0,1,1]})");
    EXPECT_EQ(TransitionSpec::fromJSON(full.json()), full);
    EXPECT_EQ(TransitionSpec::fromJSON(full.json()).hash(), full.hash());
}
