#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Model/Graphic.h"
#include "DodedaZid/Model/GraphicFields.h"
#include "DodedaZid/Model/Overlay.h"

#include "FramingTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using namespace FramingTests;

GraphicFields readFields(const JSONValue& json, const std::string& path = "$") {
    return GraphicFields::fromReader(JSONReader(json, path));
}

// Every shared field set, in an order other than the written one.
const char* const everyField = R"({
  "titleAt": 2, "headingOutAt": 3.5, "headingAt": 0.5, "scrim": false, "position": "top-left", "logo": "small",
  "exit": true, "size": 120, "pace": 1.5, "chips": [{"text": "New", "at": 1}], "title": "Title",
  "rows": [{"y": 800, "outAt": 6, "at": 1, "items": [{"outAt": 5, "at": 2, "color": "#ff0000", "path": "M0 0h24v24H0z", "name": "Square"}]}],
  "items": [{"at": 0.5, "text": "One"}, {"text": "Two"}], "url": "https://example.com", "note": "A note",
  "kicker": "Kicker", "lines": ["Line one", "Line two"], "heading": "Heading", "fields": {"b": 1, "a": [true]},
  "template": "lower-third", "unknown": {"x": 1}
})";

TEST(GraphicFields, WritesEveryFieldInItsOrder) {
    JSONObject object;
    readFields(parse(everyField)).write(object);
    EXPECT_EQ(compact(object),
              R"({"template":"lower-third","fields":{"b":1,"a":[true]},"heading":"Heading","lines":["Line one",)"
              R"("Line two"],"kicker":"Kicker","note":"A note","url":"https://example.com","items":[{"text":"One",)"
              R"("at":0.5},{"text":"Two"}],"rows":[{"items":[{"name":"Square","path":"M0 0h24v24H0z",)"
              R"("color":"#ff0000","at":2,"outAt":5}],"at":1,"outAt":6,"y":800}],"title":"Title","chips":[{"text":)"
              R"("New","at":1}],"pace":1.5,"size":120,"exit":true,"logo":"small","position":"top-left",)"
              R"("scrim":false,"headingAt":0.5,"headingOutAt":3.5,"titleAt":2})");
}

TEST(GraphicFields, OnlyTheTemplateIsRequired) {
    const auto fields = readFields(parse(R"({"template": "title"})"));
    EXPECT_EQ(fields, GraphicFields("title"));
    JSONObject object;
    fields.write(object);
    EXPECT_EQ(compact(object), R"({"template":"title"})");
    EXPECT_EQ(compact(fields.content()), R"({"template":"title","pace":1})");

    // A package's fields that are no object are left out without a message; null means
    // absent for the single values.
    const auto quiet = readFields(parse(R"({"template": "t", "fields": 3, "heading": null, "pace": null, "exit": null})"));
    EXPECT_EQ(quiet, GraphicFields("t"));
    EXPECT_EQ(readFields(parse(R"({"template": "t", "fields": null})")).fields, std::nullopt);
}

TEST(GraphicFields, RefusesWithTheFirstBreach) {
    const std::string p = "$.scenes[1].graphic";
    const std::vector<Refusal> cases = {
        {R"({})", p + ".template: must be string."},
        {R"({"template": 1})", p + ".template: must be string."},
        {R"({"template": "t", "heading": 1})", p + ".heading: must be string or null."},
        {R"({"template": "t", "lines": null})", p + ".lines: must be an array."},
        {R"({"template": "t", "lines": "one"})", p + ".lines: must be an array."},
        {R"({"template": "t", "lines": ["one", 2]})", p + ".lines[1]: must be string."},
        {R"({"template": "t", "kicker": []})", p + ".kicker: must be string or null."},
        {R"({"template": "t", "note": false})", p + ".note: must be string or null."},
        {R"({"template": "t", "url": {}})", p + ".url: must be string or null."},
        {R"({"template": "t", "items": null})", p + ".items: must be an array."},
        {R"({"template": "t", "items": ["One"]})", p + ".items[0]: must be an object."},
        {R"({"template": "t", "items": [{"text": "One"}, {"at": 1}]})", p + ".items[1].text: must be string."},
        {R"({"template": "t", "items": [{"text": "One", "at": "1"}]})", p + ".items[0].at: must be a number or null."},
        {R"({"template": "t", "rows": {}})", p + ".rows: must be an array."},
        {R"({"template": "t", "rows": [1]})", p + ".rows[0]: must be an object."},
        {R"({"template": "t", "rows": [{}]})", p + ".rows[0].items: must be an array."},
        {R"({"template": "t", "rows": [{"items": [{"name": "a", "path": "p"}, 3]}]})",
         p + ".rows[0].items[1]: must be an object."},
        {R"({"template": "t", "rows": [{"items": [{"path": "p"}]}]})", p + ".rows[0].items[0].name: must be string."},
        {R"({"template": "t", "rows": [{"items": [{"name": "a"}]}]})", p + ".rows[0].items[0].path: must be string."},
        {R"({"template": "t", "rows": [{"items": [{"name": "a", "path": "p", "color": 1}]}]})",
         p + ".rows[0].items[0].color: must be string or null."},
        {R"({"template": "t", "rows": [{"items": [{"name": "a", "path": "p", "outAt": true}]}]})",
         p + ".rows[0].items[0].outAt: must be a number or null."},
        {R"({"template": "t", "rows": [{"items": [], "y": "top"}]})", p + ".rows[0].y: must be a number or null."},
        {R"({"template": "t", "title": 5})", p + ".title: must be string or null."},
        {R"({"template": "t", "chips": [{"text": 1}]})", p + ".chips[0].text: must be string."},
        {R"({"template": "t", "pace": "slow"})", p + ".pace: must be a number or null."},
        {R"({"template": "t", "size": []})", p + ".size: must be a number or null."},
        {R"({"template": "t", "exit": "yes"})", p + ".exit: must be boolean."},
        {R"({"template": "t", "logo": 1})", p + ".logo: must be string or null."},
        {R"({"template": "t", "position": 1})", p + ".position: must be string or null."},
        {R"({"template": "t", "scrim": 0})", p + ".scrim: must be boolean."},
        {R"({"template": "t", "headingAt": "0"})", p + ".headingAt: must be a number or null."},
        {R"({"template": "t", "headingOutAt": "0"})", p + ".headingOutAt: must be a number or null."},
        {R"({"template": "t", "titleAt": "0"})", p + ".titleAt: must be a number or null."},
        // The order of the checks: lines before kicker, items before rows, pace before exit.
        {R"({"template": "t", "kicker": 1, "lines": [1]})", p + ".lines[0]: must be string."},
        {R"({"template": "t", "rows": 1, "items": 1})", p + ".items: must be an array."},
        {R"({"template": "t", "exit": 1, "pace": "1"})", p + ".pace: must be a number or null."},
        {R"({"heading": 1})", p + ".template: must be string."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            readFields(parse(c.json), p);
            ADD_FAILURE() << "read";
        } catch (const StudioError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(GraphicFields, ContentLeavesOutWhatDrawingCannotUse) {
    GraphicFields fields("panel");
    fields.fields = JSONObject();
    fields.heading = "";
    fields.items = std::vector<ListItem>();
    fields.lines = std::vector<std::string>{""};
    fields.kicker = "Kicker";
    fields.exit = false;
    fields.size = 0;
    fields.logo = "";
    fields.pace = 2;

    JSONObject written;
    fields.write(written);
    EXPECT_EQ(compact(written), R"({"template":"panel","fields":{},"heading":"","lines":[""],"kicker":"Kicker",)"
                                R"("items":[],"pace":2,"size":0,"exit":false,"logo":""})");
    EXPECT_EQ(compact(fields.content()), R"({"template":"panel","lines":[""],"kicker":"Kicker","pace":2,"size":0,)"
                                         R"("exit":false})");

    GraphicFields blankTemplate("");
    blankTemplate.fields = JSONObject{{"accent", "#ff0000"}};
    blankTemplate.exit = true;
    EXPECT_EQ(compact(blankTemplate.content()), R"({"fields":{"accent":"#ff0000"},"pace":1,"exit":true})");
}

TEST(GraphicFields, WritingIntoAnObjectKeepsItsKeysInPlace) {
    JSONObject object{{"id", "o1"}, {"heading", "old"}, {"template", "old"}};
    GraphicFields fields("list");
    fields.heading = "new";
    fields.note = "added";
    fields.write(object);
    EXPECT_EQ(compact(object), R"({"id":"o1","heading":"new","template":"list","note":"added"})");
}

TEST(GraphicFields, PackageFieldsCompareWithoutKeyOrder) {
    const auto a = readFields(parse(R"({"template": "pkg", "fields": {"a": 1, "b": [2]}})"));
    const auto b = readFields(parse(R"({"template": "pkg", "fields": {"b": [2], "a": 1}})"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, readFields(parse(R"({"template": "pkg", "fields": {"a": 1}})")));
}

TEST(GraphicTemplates, DefaultLengths) {
    const std::map<std::string, double, std::less<>> expected = {
        {"panel", 3.6}, {"title", 4.5}, {"end", 5}, {"lower-third", 3.5}, {"list", 6}, {"logos", 8}, {"thumbnail", 4}};
    EXPECT_EQ(GraphicTemplates::seconds(), expected);
}

TEST(Graphic, ReadsWritesAndRefuses) {
    const auto small = Graphic::fromJSON(parse(R"({"durationSeconds": 4.5, "template": "title"})"), "$");
    EXPECT_EQ(small, Graphic("title", 4.5));
    EXPECT_EQ(compact(small.json()), R"({"template":"title","durationSeconds":4.5})");

    EXPECT_EQ(rewritten<Graphic>(R"({"background": {"blur": 30, "dim": null, "path": "art/a.png", "color": "#000000",)"
                                 R"( "type": "image", "x": 1}, "durationSeconds": 3, "heading": "Hi", "template": "end"})"),
              R"({"template":"end","heading":"Hi","durationSeconds":3,"background":{"type":"image",)"
              R"("color":"#000000","path":"art/a.png","blur":30}})");
    EXPECT_EQ(rewritten<Graphic>(R"({"template": "end", "durationSeconds": 3, "background": null})"),
              R"({"template":"end","durationSeconds":3})");
    EXPECT_EQ(rewritten<Graphic>(R"({"template": "end", "durationSeconds": 3, "background": {"type": "", "color": ""}})"),
              R"({"template":"end","durationSeconds":3,"background":{"type":"","color":""}})");

    const std::string p = "$.scenes[0].graphic";
    expectRefusals<Graphic>(
        {
            {"null", p + ": must be an object."},
            {R"({"template": "title"})", p + ".durationSeconds: must be a finite number."},
            {R"({"template": "title", "durationSeconds": "4"})", p + ".durationSeconds: must be a finite number."},
            // The template's fields are read first.
            {R"({"template": "title", "lines": [1]})", p + ".lines[0]: must be string."},
            {R"({"template": "title", "durationSeconds": 4, "background": "brand"})",
             p + ".background: must be an object."},
            {R"({"template": "title", "durationSeconds": 4, "background": {}})", p + ".background.type: must be string."},
            {R"({"template": "title", "durationSeconds": 4, "background": {"type": "color", "color": 0}})",
             p + ".background.color: must be string or null."},
            {R"({"template": "title", "durationSeconds": 4, "background": {"type": "image", "path": []}})",
             p + ".background.path: must be string or null."},
            {R"({"template": "title", "durationSeconds": 4, "background": {"type": "brand", "dim": "0.5"}})",
             p + ".background.dim: must be a number or null."},
            {R"({"template": "title", "durationSeconds": 4, "background": {"type": "brand", "blur": true}})",
             p + ".background.blur: must be a number or null."},
        },
        p);
}

TEST(Overlay, ReadsWritesAndRefuses) {
    EXPECT_EQ(rewritten<Overlay>(R"({"durationSeconds": 3.5, "start": {"seconds": 2, "type": "scene", "narrationId": "n1",)"
                                 R"( "word": "x"}, "heading": "Hello", "template": "lower-third", "id": "o1"})"),
              R"({"id":"o1","template":"lower-third","heading":"Hello","start":{"type":"scene","seconds":2},)"
              R"("durationSeconds":3.5})");
    EXPECT_EQ(rewritten<OverlayStart>(
                  R"({"occurrence": 1, "word": "Save", "offsetSeconds": -0.5, "narrationId": "n2", "type": "narration"})"),
              R"({"type":"narration","narrationId":"n2","offsetSeconds":-0.5,"word":"Save","occurrence":1})");
    EXPECT_EQ(rewritten<OverlayStart>(
                  R"({"type": "narration", "narrationId": "n2", "offsetSeconds": 0, "word": null, "occurrence": null})"),
              R"({"type":"narration","narrationId":"n2","offsetSeconds":0})");
    EXPECT_EQ(OverlayStart::fromJSON(parse(R"({"type": "narration", "narrationId": "n", "offsetSeconds": 0,)"
                                           R"( "occurrence": 3.0})"),
                                     "$")
                  .occurrence,
              3);

    const std::string p = "$.scenes[2].overlays[1]";
    expectRefusals<Overlay>(
        {
            {"[]", p + ": must be an object."},
            {R"({"template": "panel"})", p + ".id: must be string."},
            {R"({"id": "o1"})", p + ".template: must be string."},
            {R"({"id": "o1", "template": "panel"})", p + ".start: must be an object."},
            {R"({"id": "o1", "template": "panel", "start": null, "durationSeconds": 1})", p + ".start: must be an object."},
            {R"({"id": "o1", "template": "panel", "start": {}})", p + ".start.type: must be string."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "Scene", "seconds": 1}})",
             p + ".start: does not match an allowed value."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "scene"}})", p + ".start.seconds: must be a finite number."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "narration", "offsetSeconds": 0}})",
             p + ".start.narrationId: must be string."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "narration", "narrationId": "n"}})",
             p + ".start.offsetSeconds: must be a finite number."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "narration", "narrationId": "n", "offsetSeconds": 0,)"
             R"( "word": 1}})",
             p + ".start.word: must be string or null."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "narration", "narrationId": "n", "offsetSeconds": 0,)"
             R"( "occurrence": 2.5}})",
             p + ".start.occurrence: must be an integer."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "narration", "narrationId": "n", "offsetSeconds": 0,)"
             R"( "occurrence": 9007199254740992}})",
             p + ".start.occurrence: must be an integer."},
            {R"({"id": "o1", "template": "panel", "start": {"type": "scene", "seconds": 1}})",
             p + ".durationSeconds: must be a finite number."},
        },
        p);
}

TEST(Graphics, ReadBackWhatTheyWrite) {
    Graphic full;
    full.fields = readFields(parse(everyField));
    full.durationSeconds = 12.5;
    full.background = Background("color");
    full.background->color = "#abcdef";
    full.background->dim = 0.4;
    const std::vector<Graphic> graphics = {Graphic("title", 4.5), Graphic("thumbnail", 4, Background("brand")), full};
    for (const auto& graphic : graphics) {
        SCOPED_TRACE(compact(graphic.json()));
        EXPECT_EQ(Graphic::fromJSON(graphic.json(), "$"), graphic);
    }

    Overlay withFields("o2", "list", OverlayStart::ofNarration("n1", -1.25, "Open", 0), 6);
    withFields.fields = readFields(parse(everyField));
    withFields.fields.templateName = "list";
    const std::vector<Overlay> overlays = {
        Overlay("o1", "panel", OverlayStart::ofScene(0), 3.6),
        Overlay("o3", "end", OverlayStart::ofNarration("n1", 0), 0.3),
        withFields,
    };
    for (const auto& overlay : overlays) {
        SCOPED_TRACE(compact(overlay.json()));
        EXPECT_EQ(Overlay::fromJSON(overlay.json(), "$"), overlay);
    }
    EXPECT_NE(OverlayStart::ofScene(1), OverlayStart::ofNarration("n1", 1));
    EXPECT_NE(OverlayStart::ofNarration("n1", 1, "a"), OverlayStart::ofNarration("n1", 1, "a", 0));
}

} // namespace
} // namespace DodedaZid
