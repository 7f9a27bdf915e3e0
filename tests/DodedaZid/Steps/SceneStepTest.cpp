#include "DodedaZid/Model/SceneStep.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/SceneStepReader.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using Action = SceneStep::Action;
using StepsTest::json;
using StepsTest::object;

std::vector<std::string> keysOf(const JSONValue& value) {
    return value.objectValue()->keys();
}

TEST(SceneStepAction, WordsReadExactly) {
    EXPECT_EQ(parseSceneStepAction("choose-file"), Action::chooseFile);
    EXPECT_EQ(toString(Action::chooseFile), "choose-file");
    for (const auto word : {"Click", "choose_file", "chooseFile", "", " click"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(parseSceneStepAction(word));
    }
    for (const auto action : SceneStep::allActions)
        EXPECT_EQ(parseSceneStepAction(toString(action)), action);
}

TEST(SceneStepWriter, WritesTheActionFirstAndTheViewersWordsLast) {
    EXPECT_EQ(JSONWriter::stringify(SceneStep(Action::hold).json()), R"({"do":"hold"})");

    SceneStep click(Action::click, "Save the page");
    click.then = StepCondition{};
    click.then->text = "Saved";
    click.waitMs = 5000;
    click.line = "l1";
    click.why = "To keep it";
    click.target = StepTarget(StepTarget::Kind::text, "Save");
    EXPECT_EQ(
        JSONWriter::stringify(click.json()),
        R"({"do":"click","target":{"text":"Save"},"what":"Save the page","why":"To keep it","line":"l1",)"
        R"("then":{"text":"Saved"},"waitMs":5000})");

    SceneStep type(Action::type);
    type.replace = false;
    type.text = "Ada";
    EXPECT_EQ(JSONWriter::stringify(type.json()), R"({"do":"type","text":"Ada","replace":false})");

    SceneStep numbers(Action::scroll);
    numbers.count = 2;
    numbers.ms = 300;
    numbers.cycles = 1;
    numbers.amount = 3;
    numbers.distance = 40;
    numbers.waitMs = 0;
    const JSONValue written = numbers.json();
    for (const auto key : {"count", "ms", "cycles", "amount", "distance", "waitMs"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE((*written.objectValue())[key]->isNumber());
    }
}

TEST(SceneStepWriter, WritesAllKeysInTheirOrder) {
    SceneStep step(Action::dialog, "what");
    step.target = StepTarget(StepTarget::Kind::text, "t");
    step.why = "why";
    step.line = "l";
    step.then = StepCondition{};
    step.then->text = "x";
    step.waitMs = 1;
    step.text = "text";
    step.replace = true;
    step.append = false;
    step.longReason = "r";
    step.keys = std::vector<std::string>{};
    step.count = 1;
    step.ms = 1;
    step.pattern = "still";
    step.cycles = 1;
    step.amount = 1;
    step.distance = 1;
    step.direction = "up";
    step.align = "top";
    step.over = StepTarget(StepTarget::Kind::label, "o");
    step.url = "https://a";
    step.to = StepTarget(StepTarget::Kind::text, "to");
    step.by = std::vector<double>{1.5, -2};
    step.via = std::vector<StepTarget>{StepTarget(StepTarget::Kind::text, "v")};
    step.staged = true;
    step.dropWhen = StepCondition{};
    step.dropWhen->gone = "g";
    step.menuPath = std::vector<std::string>{"File"};
    step.within = "main";
    step.navigate = false;
    step.window = "Open";
    step.steps = std::vector<SceneStep>{SceneStep(Action::press)};
    step.tool = "drop";
    step.arguments = object(R"({"b": 1, "a": 2})");
    step.double_ = false;
    step.triple = false;
    step.button = "left";
    step.modifiers = std::vector<std::string>{"shift"};
    step.pacing = object(R"({"speed": 1})");
    step.physical = false;
    step.physicalReason = "p";
    step.reveal = true;
    step.unless = StepCondition{};
    step.unless->url = "u";

    // "path" is written once, in the place of the menu path, holding the file.
    const std::vector<std::string> order = {
        "do",         "target",    "to",        "by",       "via",      "staged",
        "dropWhen",   "path",      "within",    "navigate", "window",   "steps",
        "tool",       "arguments", "url",       "text",     "replace",  "append",
        "longReason", "keys",      "count",     "ms",       "pattern",  "cycles",
        "amount",     "distance",  "direction", "align",    "over",     "double",
        "triple",     "button",    "modifiers", "pacing",   "physical", "physicalReason",
        "reveal",     "unless",    "what",      "why",      "line",     "then",
        "waitMs"};
    EXPECT_EQ(keysOf(step.json()), order);
    EXPECT_EQ(*(*step.json().objectValue())["path"], json(R"(["File"])"));
    step.filePath = "demo/a.jpg";
    EXPECT_EQ(keysOf(step.json()), order);
    EXPECT_EQ(*(*step.json().objectValue())["path"], JSONValue("demo/a.jpg"));
    EXPECT_EQ(keysOf(*(*step.json().objectValue())["arguments"]), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(JSONWriter::stringify(*(*step.json().objectValue())["steps"]), R"([{"do":"press"}])");
    EXPECT_EQ(JSONWriter::stringify(*(*step.json().objectValue())["by"]), "[1.5,-2]");
    EXPECT_EQ(JSONWriter::stringify(*(*step.json().objectValue())["keys"]), "[]");
}

TEST(SceneStepEquality, ComparesEveryFieldAndObjectsByMembers) {
    SceneStep a(Action::click, "Save");
    a.arguments = object(R"({"x": 1, "y": 2})");
    SceneStep b(Action::click, "Save");
    b.arguments = object(R"({"y": 2, "x": 1})");
    EXPECT_EQ(a, b);
    b.what = "Save it";
    EXPECT_NE(a, b);
    b = a;
    b.window = "Open";
    EXPECT_NE(a, b);
    b = a;
    b.steps = std::vector<SceneStep>{};
    EXPECT_NE(a, b);
    b = a;
    b.double_ = false;
    EXPECT_NE(a, b);
}

// Steps read from JSON and written back give the same JSON, and reading that gives an
// equal step.
TEST(SceneStepWriter, ReadWriteReadIsStable) {
    const std::vector<std::string> steps = {
        R"({"do": "click", "target": {"text": "Save", "within": "main", "at": "top-left"}, "double": true,
            "modifiers": ["shift"], "reveal": false, "pacing": {"speed": 2}, "arguments": {"hold": 100},
            "physical": true, "physicalReason": "A canvas", "what": "Save", "why": "Keep", "line": "l1",
            "then": {"fields": {"2": "b", "Name": "Ada"}, "event": "page.saved"}, "waitMs": 3000})",
        R"({"do": "type", "text": " Ada ", "append": true, "longReason": "why", "what": "Name"})",
        R"({"do": "press", "keys": ["cmd+s"], "count": 3, "what": "Save"})",
        R"({"do": "scroll", "amount": 3, "direction": "up", "over": {"point": [0.5, 0.25]}, "ms": 400, "what": "S"})",
        R"({"do": "drag", "target": {"uiId": "card", "index": 0}, "to": {"pageSelector": "#lane", "pageView": 1},
            "via": [{"selector": "a", "surface": "preview", "surfaceIndex": 2}], "staged": true,
            "dropWhen": {"selector": ".mark"}, "ms": 500, "button": "right", "what": "D", "then": {"newTab": true}})",
        R"({"do": "menu", "path": ["File", "Export…"], "within": "nav", "what": "M"})",
        R"({"do": "dialog", "window": "Open", "steps": [{"do": "click", "target": {"identifier": "ok", "role": "button"}},
            {"do": "scroll", "target": {"text": "Docs"}, "align": "center"}], "what": "D"})",
        R"({"do": "choose-file", "target": {"label": "Photo"}, "path": "/tmp/p.jpg", "navigate": true, "window": "Open", "what": "F"})",
        R"({"do": "point", "target": {"text": "x", "at": [0.25, 1]}, "ms": 1200, "pattern": "ellipse", "cycles": 2, "what": "P"})",
        R"({"do": "action", "tool": "drop", "arguments": {}, "target": {"text": "Bin"}, "what": "A"})",
    };
    for (const auto& text : steps) {
        SCOPED_TRACE(text);
        const JSONValue value = json(text);
        const SceneStep read =
            SceneStepReader::step(value, {"intro", "step", 1, std::nullopt}, SceneStep::Place::recorded);
        EXPECT_EQ(read.json(), value);
        EXPECT_EQ(SceneStepReader::step(read.json(), {"intro", "step", 1, std::nullopt},
                                        SceneStep::Place::recorded),
                  read);
    }
}

} // namespace
} // namespace DodedaZid
