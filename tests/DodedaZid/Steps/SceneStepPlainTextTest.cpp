#include "DodedaZid/Model/SceneStep.h"

#include "DodedaZid/Model/SceneStepReader.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::repeated;

// A step as the writer would hold it, made from its JSON without the reader's checks of
// place, so that the sentence of any field combination can be shown.
SceneStep stepOf(const std::string& text) {
    return SceneStepReader::step(json(text), {"intro", "step", 1, std::nullopt}, SceneStep::Place::setup);
}

struct Sentence {
    std::string step;
    std::string plainAction;
};

TEST(SceneStepPlainText, SaysEachActionInPlainWords) {
    const std::vector<Sentence> cases = {
        {R"({"do": "click", "target": {"text": "Save"}})", "click “Save”"},
        {R"({"do": "click", "target": {"text": "Save"}, "double": true})", "double-click “Save”"},
        {R"({"do": "click", "target": {"text": "Save"}, "button": "right"})", "right-click “Save”"},
        {R"({"do": "click", "target": {"text": "Save"}, "button": "middle"})", "click “Save”"},
        {R"({"do": "click", "target": {"text": "Save"}, "triple": true})", "triple-click “Save”"},
        {R"({"do": "type", "text": "Ada"})", "type “Ada”"},
        {R"({"do": "type", "text": "Ada", "replace": true})", "replace the value by typing “Ada”"},
        {R"({"do": "enter", "text": "Ada"})", "enter “Ada”"},
        {R"({"do": "enter", "text": "Ada", "replace": true})", "replace the value with “Ada”"},
        {R"({"do": "enter", "text": ")" + repeated("a", 40) + "\"}", "enter “" + repeated("a", 40) + "”"},
        {R"({"do": "enter", "text": ")" + repeated("a", 41) + "\"}", "enter “" + repeated("a", 37) + "…”"},
        {R"({"do": "enter", "text": ")" + repeated("é", 41) + "\"}", "enter “" + repeated("é", 37) + "…”"},
        {R"({"do": "press", "keys": ["cmd+s"], "count": 1})", "press cmd+s"},
        {R"({"do": "press", "keys": ["cmd+s"], "count": 3})", "press cmd+s 3 times"},
        {R"({"do": "press", "keys": ["shift", "tab"]})", "press shift, tab"},
        {R"({"do": "scroll", "target": {"text": "Footer"}})", "scroll to “Footer”"},
        {R"({"do": "scroll", "direction": "up"})", "scroll up"},
        {R"({"do": "scroll", "amount": 2})", "scroll down"},
        {R"({"do": "hold", "ms": 1250})", "hold 1.3 s"},
        {R"({"do": "hold", "ms": 1500})", "hold 1.5 s"},
        {R"({"do": "hold", "ms": 2000})", "hold 2 s"},
        {R"({"do": "hold", "ms": 40})", "hold 0 s"},
        {R"({"do": "hold", "ms": 1})", "hold 0 s"},
        {R"({"do": "hold", "ms": 950})", "hold 1 s"},
        {R"({"do": "hold"})", "hold for the tutorial's pause"},
        {R"({"do": "open", "url": "https://example.com"})", "open https://example.com"},
        {R"({"do": "drag", "target": {"text": "Handle"}, "by": [120, 0]})", "drag “Handle” by 120, 0"},
        {R"({"do": "drag", "target": {"text": "Card"}, "to": {"text": "Done"}})", "drag “Card” to “Done”"},
        {R"({"do": "drag", "target": {"text": "Handle"}, "by": [-0.5, 2.25]})",
         "drag “Handle” by -0.5, 2.25"},
        {R"({"do": "menu", "path": ["File", "Export…"]})", "choose File > Export…"},
        {R"({"do": "dialog", "steps": [{"do": "click", "target": {"text": "photo.jpg"}, "what": "ignored"},
            {"do": "press", "keys": ["return"]}]})",
         "in the dialog: click “photo.jpg”, press return"},
        {R"({"do": "choose-file", "target": {"label": "Photo"}, "path": "demo/photo.jpg"})",
         "choose the file “photo.jpg”"},
        {R"({"do": "choose-file", "target": {"label": "Photo"}, "path": "/demo/pictures/"})",
         "choose the file “pictures”"},
        {R"({"do": "action", "tool": "click", "arguments": {}})", "click of the recorder"},
        {R"({"do": "click", "target": {"point": [0.5, 0.4]}})", "click “the point 0.5, 0.4”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(stepOf(c.step).plainAction(), c.plainAction);
    }
}

TEST(SceneStepPlainText, CoversFieldsNoReaderWouldLeaveOut) {
    SceneStep click(SceneStep::Action::click);
    click.target = StepTarget(StepTarget::Kind::text, "Save");
    click.double_ = true;
    click.triple = true;
    EXPECT_EQ(click.plainAction(), "double-click “Save”");
    click.triple.reset();
    click.button = "right";
    EXPECT_EQ(click.plainAction(), "double-click “Save”");
    click.double_.reset();
    click.button = "Right";
    EXPECT_EQ(click.plainAction(), "click “Save”");

    SceneStep type(SceneStep::Action::type);
    type.replace = true;
    EXPECT_EQ(type.plainAction(), "replace the value by typing text");

    SceneStep scroll(SceneStep::Action::scroll);
    scroll.target = StepTarget(StepTarget::Kind::text, "Footer");
    scroll.direction = "up";
    EXPECT_EQ(scroll.plainAction(), "scroll to “Footer”");
    EXPECT_EQ(SceneStep(SceneStep::Action::scroll).plainAction(), "scroll down");

    SceneStep drag(SceneStep::Action::drag);
    drag.target = StepTarget(StepTarget::Kind::text, "Card");
    drag.to = StepTarget(StepTarget::Kind::text, "Done");
    drag.by = std::vector<double>{1, 2};
    drag.staged = true;
    EXPECT_EQ(drag.plainAction(), "drag “Card” to “Done”, looking before the drop");

    SceneStep action(SceneStep::Action::action);
    action.target = StepTarget(StepTarget::Kind::text, "Canvas");
    EXPECT_EQ(action.plainAction(), "an action of the recorder on “Canvas”");
    EXPECT_EQ(SceneStep(SceneStep::Action::point).plainAction(), "point at a control");
    EXPECT_EQ(SceneStep(SceneStep::Action::open).plainAction(), "open a page");
    EXPECT_EQ(SceneStep(SceneStep::Action::move).plainAction(), "move the pointer to a control");
    EXPECT_EQ(SceneStep(SceneStep::Action::circle).plainAction(), "circle a control");
    EXPECT_EQ(SceneStep(SceneStep::Action::chooseFile).plainAction(), "choose the file text");
}

TEST(SceneStepPlainText, LinePutsTheAuthorsWordsFirst) {
    SceneStep click(SceneStep::Action::click);
    click.target = StepTarget(StepTarget::Kind::text, "Save");
    EXPECT_EQ(click.plainLine(), "Click “Save”");
    click.what = "  Save the file\n";
    EXPECT_EQ(click.plainLine(), "Save the file (click “Save”)");
    click.what = " \u3000 ";
    EXPECT_EQ(click.plainLine(), "Click “Save”");

    SceneStep hold(SceneStep::Action::hold);
    EXPECT_EQ(hold.plainLine(), "Hold for the tutorial's pause");
    SceneStep open(SceneStep::Action::open);
    open.url = "ßeta.example";
    EXPECT_EQ(open.plainLine(), "Open ßeta.example");
}

} // namespace
} // namespace DodedaZid
