#include "DodedaZid/Model/SceneStepReader.h"

#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::object;
using StepsTest::refusal;
using StepsTest::repeated;
using Where = SceneStep::Place;

// Reads one step object where it stands: as the scene's first step, the start's first setup
// step, or the first step of a dialog that is the scene's first step.
std::string readStep(Where where, const std::string& step) {
    std::string scene;
    switch (where) {
    case Where::recorded:
        scene = R"({"steps": [)" + step + "]}";
        break;
    case Where::setup:
        scene = R"({"start": {"setup": [)" + step + "]}}";
        break;
    case Where::inDialog:
        scene = R"({"steps": [{"do": "dialog", "what": "Pick", "steps": [)" + step + "]}]}";
        break;
    }
    const JSONObject document = object(scene);
    return refusal([&] {
        SceneStepReader::steps(document, "intro");
        SceneStepReader::start(document, "intro");
    });
}

TEST(SceneStepPlace, TextNamesSceneListNumberAndWords) {
    SceneStepReader::Place place{"intro", "step", 3, std::nullopt};
    EXPECT_EQ(place.text(), "Scene intro, step 3");
    place.what = "Save the page";
    EXPECT_EQ(place.text(), "Scene intro, step 3 (“Save the page”)");
    EXPECT_EQ(place.fail("\"keys\" is required: …").message(),
              "Scene intro, step 3 (“Save the page”): \"keys\" is required: …");

    place.what = repeated("a", 60);
    EXPECT_EQ(place.text(), "Scene intro, step 3 (“" + repeated("a", 60) + "”)");
    place.what = repeated("a", 61);
    EXPECT_EQ(place.text(), "Scene intro, step 3 (“" + repeated("a", 57) + "…”)");
    // Characters as a reader sees them: a letter with a combining accent is one.
    place.what = repeated("e\u0301", 60);
    EXPECT_EQ(place.text(), "Scene intro, step 3 (“" + repeated("e\u0301", 60) + "”)");
    place.what = repeated("👍🏽", 61);
    EXPECT_EQ(place.text(), "Scene intro, step 3 (“" + repeated("👍🏽", 57) + "…”)");

    place.what = " \n\u3000";
    EXPECT_EQ(place.text(), "Scene intro, step 3");
    place.what = " Save";
    EXPECT_EQ(place.text(), "Scene intro, step 3 (“ Save”)");

    EXPECT_EQ((SceneStepReader::Place{"intro", "step 4, dialog step", 2, std::nullopt}.text()),
              "Scene intro, step 4, dialog step 2");
    EXPECT_EQ((SceneStepReader::Place{"intro", "start.setup step", 1, std::nullopt}.text()),
              "Scene intro, start.setup step 1");
}

TEST(SceneStepReader, ReadsAFilmedClickAndNothingElse) {
    const auto steps = SceneStepReader::steps(
        object(R"({"steps": [{"do": "click", "target": {"text": "Save"}, "what": "Save the page"}]})"),
        "intro");
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 1u);
    SceneStep expected(SceneStep::Action::click, "Save the page");
    expected.target = StepTarget(StepTarget::Kind::text, "Save");
    EXPECT_EQ(steps->front(), expected);
}

TEST(SceneStepReader, WhatIsRequiredOnlyOnCamera) {
    const std::string click = R"({"do": "click", "target": {"text": "Save"}})";
    EXPECT_EQ(readStep(Where::recorded, click), "Scene intro, step 1: \"what\" is required: what the step "
                                                "does, as the viewer would say it (\"Open Team "
                                                "under Content\").");
    EXPECT_EQ(readStep(Where::setup, click), "<accepted>");
    EXPECT_EQ(readStep(Where::inDialog, click), "<accepted>");
}

TEST(SceneStepReader, SceneListAndItsLength) {
    const auto list = [](std::size_t count) {
        std::string steps;
        for (std::size_t i = 0; i < count; ++i)
            steps += std::string(i ? ", " : "") + R"({"do": "hold", "what": "Look"})";
        return object(R"({"steps": [)" + steps + "]}");
    };
    EXPECT_EQ(SceneStepReader::steps(list(80), "intro")->size(), 80u);
    EXPECT_EQ(refusal([&] { SceneStepReader::steps(list(81), "intro"); }),
              "Scene intro: \"steps\" has 81 steps; a scene has at most 80. Split the scene.");
    EXPECT_EQ(SceneStepReader::steps(list(0), "intro")->size(), 0u);
    EXPECT_FALSE(SceneStepReader::steps(object(R"({"id": "intro"})"), "intro"));
    EXPECT_EQ(refusal([] { SceneStepReader::steps(object(R"({"steps": {}})"), "intro"); }),
              "Scene intro: \"steps\" must be a list of steps.");
    EXPECT_EQ(
        refusal([] {
            SceneStepReader::steps(
                object(R"({"steps": [{"do": "hold", "what": "a"}, {"do": "hold", "what": "b"}, "click"]})"),
                "intro");
        }),
        "Scene intro, step 3: a step must be an object such as {\"do\": \"click\", \"target\": {\"text\": "
        "\"Save\"}, \"what\": \"Save the page\"}.");
}

struct Refusal {
    Where where;
    std::string step;
    std::string message;
};

void expectRefusals(const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(readStep(c.where, c.step), c.message);
    }
}

TEST(SceneStepReader, RefusesActionsWithTheirHints) {
    const std::string filmedWords = "click, point, type, enter, press, scroll, hold, drag, menu, dialog, "
                                    "choose-file, move, circle, action";
    const std::string dialogWords = "click, point, move, type, enter, press, scroll, hold";
    expectRefusals({
        {Where::recorded, R"({"do": "hover", "what": "Rest"})",
         "Scene intro, step 1 (“Rest”): \"do\" must be one of " + filmedWords +
             ", not \"hover\". To rest the pointer on a control, use point."},
        {Where::recorded, R"({"do": 5})",
         "Scene intro, step 1: \"do\" is required: one of " + filmedWords + "."},
        {Where::recorded, R"({"what": "x"})",
         "Scene intro, step 1 (“x”): \"do\" is required: one of " + filmedWords + "."},
        {Where::recorded, R"({"do": "Click", "foo": 1})",
         "Scene intro, step 1: \"do\" must be one of " + filmedWords + ", not \"Click\"."},
        {Where::recorded, R"({"do": "open", "url": "https://example.com"})",
         "Scene intro, step 1: \"do\" must be one of " + filmedWords +
             ", not \"open\". A page is opened off camera, in start.setup; on camera the viewer clicks a "
             "link."},
        {Where::inDialog, R"({"do": "open"})",
         "Scene intro, step 1, dialog step 1: \"do\" must be one of " + dialogWords +
             ", not \"open\". A page is opened off camera, in start.setup; on camera the viewer clicks a "
             "link."},
        {Where::inDialog, R"({"do": "drag"})",
         "Scene intro, step 1, dialog step 1: \"do\" must be one of " + dialogWords +
             ", not \"drag\". A dialog's own steps are simple input in its window."},
        {Where::setup, R"({"do": "point"})",
         "Scene intro, start.setup step 1: \"do\" must be one of open, click, type, enter, press, scroll, "
         "hold, "
         "drag, menu, dialog, choose-file, action, not \"point\". Pointing is for the viewer; off camera it "
         "does "
         "nothing."},
        {Where::recorded, R"({"do": "cancel_drag"})",
         "Scene intro, step 1: \"do\" must be one of " + filmedWords +
             ", not \"cancel_drag\". A recorder tool is passed through with {\"do\": \"action\", \"tool\": "
             "\"cancel_drag\", \"arguments\": {…}}."},
        {Where::recorded, R"({"do": "wait"})",
         "Scene intro, step 1: \"do\" must be one of " + filmedWords +
             ", not \"wait\". To let the viewer read, use hold; to wait for a result, give the step before "
             "it "
             "\"then\"."},
        {Where::recorded, R"({"do": "choose_file"})",
         "Scene intro, step 1: \"do\" must be one of " + filmedWords +
             ", not \"choose_file\". A file is chosen with choose-file and \"path\"."},
        {Where::recorded, R"({"do": "right-click"})",
         "Scene intro, step 1: \"do\" must be one of " + filmedWords +
             ", not \"right-click\". Write click with \"button\": \"right\"."},
    });
}

TEST(SceneStepReader, RefusesUnknownKeysWithTheirHints) {
    expectRefusals({
        // An unknown key is reported before a bad "what".
        {Where::recorded, R"({"do": "enter", "what": 5, "txt": "x"})",
         "Scene intro, step 1: \"txt\" is not a field of an enter step (do, what, why, line, then, waitMs, "
         "text, "
         "replace, append, pacing, arguments, physical, physicalReason)."},
        {Where::setup, R"({"do": "click", "target": {"text": "Go"}, "line": "l1"})",
         "Scene intro, start.setup step 1: \"line\" is not a field of a click step (do, what, why, then, "
         "waitMs, "
         "unless, target, double, triple, button, modifiers). A preparation step is off camera and belongs "
         "to no "
         "narration line."},
        {Where::inDialog, R"({"do": "click", "target": {"text": "Go"}, "line": "l1"})",
         "Scene intro, step 1, dialog step 1: \"line\" is not a field of a click step in a dialog (do, what, "
         "why, "
         "target, double, triple, button, modifiers, reveal). A dialog's steps belong to the line of the "
         "dialog "
         "step."},
        {Where::inDialog, R"({"do": "hold", "pacing": {"speed": 1}})",
         "Scene intro, step 1, dialog step 1: \"pacing\" is not a field of a hold step in a dialog (do, "
         "what, why, "
         "ms)."},
        {Where::setup, R"({"do": "hold", "pacing": {"speed": 1}})",
         "Scene intro, start.setup step 1: \"pacing\" is not a field of a hold step (do, what, why, then, "
         "waitMs, "
         "unless, ms). Off camera there is no viewer: a preparation step only brings the app to its state."},
        {Where::inDialog, R"({"do": "hold", "then": {"text": "x"}})",
         "Scene intro, step 1, dialog step 1: \"then\" is not a field of a hold step in a dialog (do, what, "
         "why, "
         "ms). Give \"then\" to the dialog step: it is checked on the page after the dialog has closed."},
        {Where::recorded, R"({"do": "type", "what": "Name", "target": {"label": "Name"}, "text": "x"})",
         "Scene intro, step 1 (“Name”): \"target\" is not a field of a type step (do, what, why, line, then, "
         "waitMs, text, replace, append, longReason, pacing, arguments, physical, physicalReason). Text goes "
         "into "
         "the field that has the focus: click the field in the step before."},
        {Where::recorded, R"({"do": "enter", "what": "x", "text": "y", "clear": true})",
         "Scene intro, step 1 (“x”): \"clear\" is not a field of an enter step (do, what, why, line, then, "
         "waitMs, "
         "text, replace, append, pacing, arguments, physical, physicalReason). Write \"replace\": true."},
        {Where::recorded, R"({"do": "hold", "wait_ms": 5})",
         "Scene intro, step 1: \"wait_ms\" is not a field of a hold step (do, what, why, line, then, waitMs, "
         "ms, "
         "pacing, arguments). Write waitMs."},
        {Where::recorded, R"({"do": "click", "selector": "#go"})",
         "Scene intro, step 1: \"selector\" is not a field of a click step (do, what, why, line, then, "
         "waitMs, "
         "target, double, triple, button, modifiers, reveal, pacing, arguments, physical, physicalReason). "
         "The "
         "control goes in \"target\": {\"text\": …}, {\"label\": …} or {\"selector\": …}."},
        {Where::recorded, R"({"do": "action", "tool": "click", "arguments": {}, "activity": "x"})",
         "Scene intro, step 1: \"activity\" is not a field of an action step (do, what, why, line, then, "
         "waitMs, "
         "tool, arguments, target, pacing). \"what\", \"why\" and \"line\" are the action's description, "
         "purpose "
         "and step."},
        {Where::setup, R"({"do": "action", "tool": "click", "target": {"text": "x"}})",
         "Scene intro, start.setup step 1: \"target\" is not a field of an action step (do, what, why, then, "
         "waitMs, unless, tool, arguments)."},
        {Where::recorded, R"({"do": "hold", "unless": {"text": "x"}})",
         "Scene intro, step 1: \"unless\" is not a field of a hold step (do, what, why, line, then, waitMs, "
         "ms, "
         "pacing, arguments). Only a preparation step (start.setup) is skipped when its result already "
         "holds."},
        {Where::recorded, R"({"do": "drag", "from": {"text": "x"}})",
         "Scene intro, step 1: \"from\" is not a field of a drag step (do, what, why, line, then, waitMs, "
         "target, "
         "to, by, via, staged, dropWhen, ms, button, modifiers, pacing, arguments, physical, "
         "physicalReason). "
         "What is dragged is the step's \"target\"."},
        {Where::recorded, R"({"do": "circle", "physical": true})",
         "Scene intro, step 1: \"physical\" is not a field of a circle step (do, what, why, line, then, "
         "waitMs, "
         "target, ms, cycles, pacing, arguments)."},
    });
}

TEST(SceneStepReader, TypedTextLimits) {
    const auto type = [](const std::string& text, bool longReason) {
        return R"({"do": "type", "what": "Name", "text": ")" + text + "\"" +
               (longReason ? R"(, "longReason": "The lesson is the typing")" : "") + "}";
    };
    const std::string place = "Scene intro, step 1 (“Name”): ";
    expectRefusals({
        {Where::recorded, type(repeated("a", 24), false), "<accepted>"},
        {Where::recorded, type(repeated("é", 24), false), "<accepted>"},
        {Where::recorded, type(repeated("a", 25), false),
         place +
             "\"text\" has 25 characters; type takes at most 24 (a word or two, typed key by key). Use enter "
             "for longer text."},
        {Where::recorded, type(repeated("a", 97), false), place + "\"text\" has 97 characters; at most 96."},
        {Where::recorded, type(repeated("a", 2000), true), "<accepted>"},
        {Where::recorded, type(repeated("a", 2001), true),
         place + "\"text\" has 2001 characters; at most 2000."},
        {Where::recorded, type("  ", false),
         place + "\"text\" must be text: the word to type into the field that has the focus."},
        {Where::recorded, R"({"do": "type", "what": "Name"})",
         place + "\"text\" is required: the word to type into the field that has the focus."},
        {Where::recorded, R"({"do": "enter", "what": "Name", "text": 5})",
         place + "\"text\" must be text: the text to enter into the field that has the focus."},
        {Where::recorded, R"({"do": "enter", "what": "Name", "text": ")" + repeated("a", 20001) + "\"}",
         place + "\"text\" has 20001 characters; at most 20000."},
        {Where::recorded, R"({"do": "enter", "what": "Name", "text": "x", "replace": "yes"})",
         place + "\"replace\" must be true or false: true replaces what the field holds."},
        {Where::recorded, R"({"do": "enter", "what": "Name", "text": "x", "replace": true, "append": true})",
         place + "\"replace\" and \"append\" cannot both be true: replace clears the field, append adds to "
                 "its end."},
    });
}

TEST(SceneStepReader, ValueReadersNameTheirKey) {
    expectRefusals({
        {Where::recorded, R"({"do": "hold", "what": ")" + repeated("w", 301) + "\"}",
         "Scene intro, step 1 (“" + repeated("w", 57) + "…”): \"what\" has 301 characters; at most 300."},
        {Where::recorded, R"({"do": "hold", "what": "  "})",
         "Scene intro, step 1: \"what\" must be text: what the step does, as the viewer would say it (\"Open "
         "Team "
         "under Content\")."},
        {Where::recorded, R"({"do": "hold", "what": "Look", "why": null})",
         "Scene intro, step 1 (“Look”): \"why\" must be text: why the step matters to the viewer."},
        {Where::recorded, R"({"do": "hold", "what": "Look", "line": ""})",
         "Scene intro, step 1 (“Look”): \"line\" must be the id of one of the scene's narration lines "
         "(narration[].id), as text. Only a plan for studio_init_tutorial gives the line's number."},
        {Where::recorded, R"({"do": "hold", "what": "Look", "line": ")" + repeated("l", 80) + "\"}",
         "<accepted>"},
        {Where::recorded, R"({"do": "hold", "what": "Look", "ms": 0})",
         "Scene intro, step 1 (“Look”): \"ms\" must be a whole number from 1 to 30000: how long the picture "
         "stands "
         "still, in milliseconds; leave it out for the tutorial's pause (its kind's time for a moment to "
         "look at)."},
        {Where::recorded, R"({"do": "hold", "what": "Look", "ms": 1500.0})", "<accepted>"},
        {Where::recorded, R"({"do": "point", "what": "P", "target": {"text": "x"}, "ms": 2.5})",
         "Scene intro, step 1 (“P”): \"ms\" must be a whole number from 1 to 30000: how long the pointer "
         "rests on "
         "the control, in milliseconds."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "direction": "down", "ms": 50})",
         "Scene intro, step 1 (“S”): \"ms\" must be a whole number from 100 to 20000: how long the movement "
         "takes, in milliseconds."},
        {Where::recorded, R"({"do": "point", "what": "P", "target": {"text": "x"}, "pattern": "circle"})",
         "Scene intro, step 1 (“P”): \"pattern\" must be one of still, ellipse, vertical."},
        {Where::recorded, R"({"do": "circle", "what": "C", "target": {"text": "x"}, "cycles": 11})",
         "Scene intro, step 1 (“C”): \"cycles\" must be a whole number from 1 to 10: how many times the "
         "pointer "
         "goes round."},
        {Where::recorded, R"({"do": "press", "what": "K", "keys": ["return"], "count": 0})",
         "Scene intro, step 1 (“K”): \"count\" must be a whole number from 1 to 100: how many times the keys "
         "are "
         "pressed."},
        {Where::recorded, R"({"do": "press", "what": "K", "keys": []})",
         "Scene intro, step 1 (“K”): \"keys\" is required: a list of 1 to 8 keys or shortcuts, such as "
         "[\"return\"] or [\"cmd+s\"]."},
        {Where::recorded, R"({"do": "press", "what": "K", "keys": ["a", " "]})",
         "Scene intro, step 1 (“K”): \"keys\" must be a list of key names as text, such as [\"return\"] or "
         "[\"cmd+s\"]."},
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "modifiers": []})",
         "Scene intro, step 1 (“C”): \"modifiers\" must be a list of 1 to 4 names, such as [\"shift\"] or "
         "[\"cmd\"]."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "modifiers": ["shift", 3]})",
         "Scene intro, step 1 (“C”): \"modifiers\" must be a list of names as text, such as [\"shift\"] or "
         "[\"cmd\"]."},
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "button": "Right"})",
         "Scene intro, step 1 (“C”): \"button\" must be one of left, right, middle."},
        {Where::recorded, R"({"do": "drag", "what": "D", "target": {"text": "x"}, "to": {"text": "y"},
             "button": "middle"})",
         "Scene intro, step 1 (“D”): \"button\" must be one of left, right."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "double": true, "triple": true})",
         "Scene intro, step 1 (“C”): \"double\" and \"triple\" both say how often to click: give one."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "double": true, "button": "right"})",
         "Scene intro, step 1 (“C”): \"button\" does not go with \"double\" or \"triple\": the recorder "
         "clicks "
         "one way at a time."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "double": true, "button": "left"})",
         "<accepted>"},
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "reveal": 0})",
         "Scene intro, step 1 (“C”): \"reveal\" must be true or false: false leaves the page where it is "
         "before "
         "this step."},
        {Where::recorded, R"({"do": "hold", "what": "H", "waitMs": 300001, "then": {"text": "x"}})",
         "Scene intro, step 1 (“H”): \"waitMs\" must be a whole number from 0 to 300000: how long to wait "
         "for "
         "\"then\", in milliseconds."},
        {Where::recorded, R"({"do": "menu", "what": "M", "path": ["File"], "within": ""})",
         "Scene intro, step 1 (“M”): \"within\" must be text: a CSS selector of the area the menu is in."},
        {Where::recorded, R"({"do": "action", "what": "A", "tool": ")" + repeated("t", 81) + "\"}",
         "Scene intro, step 1 (“A”): \"tool\" has 81 characters; at most 80."},
    });
}

TEST(SceneStepReader, TargetsAreRequiredWhereTheActionAimsAtAControl) {
    const std::string tail = ", {\"text\": …} for a link or button, {\"label\": …} for a field.";
    expectRefusals({
        {Where::recorded, R"({"do": "click", "what": "C"})",
         "Scene intro, step 1 (“C”): \"target\" is required: the control to click" + tail},
        {Where::recorded, R"({"do": "point", "what": "C"})",
         "Scene intro, step 1 (“C”): \"target\" is required: the control to point at" + tail},
        {Where::recorded, R"({"do": "move", "what": "C"})",
         "Scene intro, step 1 (“C”): \"target\" is required: the control to move the pointer to" + tail},
        {Where::recorded, R"({"do": "circle", "what": "C"})",
         "Scene intro, step 1 (“C”): \"target\" is required: the control to circle" + tail},
        {Where::recorded, R"({"do": "drag", "what": "C", "to": {"text": "y"}})",
         "Scene intro, step 1 (“C”): \"target\" is required: the control to drag" + tail},
        // The target's own refusal comes first when it is given but wrong.
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"txt": "Save"}})",
         "Scene intro, step 1 (“C”): \"target.txt\" is not a field of a target: {\"text\": …} for a link or "
         "button, {\"label\": …} for a field (both by the name a viewer sees, with optional \"within\" and "
         "\"tag\"), or {\"selector\": …}."},
    });
}

TEST(SceneStepReader, ScrollGoesToATargetOrOverADistance) {
    const std::string place = "Scene intro, step 1 (“S”): ";
    expectRefusals({
        {Where::recorded, R"({"do": "scroll", "what": "S", "target": {"text": "Footer"}, "amount": 3})",
         place +
             "\"amount\" does not go with \"target\": a scroll goes to a control (target, with align) or a "
             "distance (amount or distance, with direction)."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "target": {"text": "Footer"}, "ms": 500})",
         place + "\"ms\" does not go with \"target\": a scroll goes to a control (target, with align) or a "
                 "distance (amount or distance, with direction)."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "direction": "down"})", "<accepted>"},
        {Where::recorded, R"({"do": "scroll", "what": "S", "amount": 3})", "<accepted>"},
        {Where::recorded, R"({"do": "scroll", "what": "S", "align": "top", "amount": 0})",
         place + "\"align\" needs \"target\": it says where that control should sit in the picture."},
        {Where::recorded, R"({"do": "scroll", "what": "S"})",
         place + "a scroll needs \"target\" (scroll until that control is in view) or \"direction\" with "
                 "\"amount\" (ticks of 40 points)."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "amount": 3, "distance": 100})",
         place + "\"amount\" (ticks of 40 points) and \"distance\" (points) both say how far: give one."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "amount": 51})",
         place + "\"amount\" must be a whole number from 1 to 50: how far to scroll, in ticks of 40 points."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "distance": 20001})",
         place + "\"distance\" must be a whole number from 1 to 20000: how far to scroll, in points."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "direction": "Down"})",
         place + "\"direction\" must be one of up, down, left, right."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "target": {"text": "F"}, "align": "middle"})",
         place + "\"align\" must be one of top, upper_third, center, lower_third, bottom."},
        {Where::recorded, R"({"do": "scroll", "what": "S", "direction": "down", "over": {"point": [2, 0]}})",
         place + "\"over.point\" must be two numbers from 0 to 1: the share of the window's width and of its "
                 "height, such as [0.5, 0.4]."},
    });
}

TEST(SceneStepReader, DragEndsAtAControlOrAnOffset) {
    const std::string place = "Scene intro, step 1 (“D”): ";
    const auto drag = [](const std::string& more) {
        return R"({"do": "drag", "what": "D", "target": {"text": "Handle"})" + more + "}";
    };
    const std::string byMessage = place +
                                  "\"by\" must be two numbers, the points right and down from where the "
                                  "drag starts, such as [120, 0].";
    expectRefusals({
        {Where::recorded, drag(R"(, "by": [0, 0])"), byMessage},
        {Where::recorded, drag(R"(, "by": [10000.5, 0])"), byMessage},
        {Where::recorded, drag(R"(, "by": [1, 2, 3])"), byMessage},
        {Where::recorded, drag(R"(, "by": ["1", 2])"), byMessage},
        {Where::recorded, drag(R"(, "by": [10000, -10000])"), "<accepted>"},
        {Where::recorded, drag(""),
         place + "a drag needs \"to\" (the control it is dropped on) or \"by\" (points right and down, for a "
                 "slider or a handle)."},
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "by": [1, 0])"),
         place + "\"to\" and \"by\" both say where the drag ends: give one."},
        // "by" is read before "to" and "by" are weighed against each other.
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "by": [0, 0])"), byMessage},
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "via": [])"),
         place + "\"via\" must be a list of 1 to 6 targets the drag is carried over before its end."},
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "via": [{"text": "a"}, {"foo": 1}])"),
         place + "\"via.foo\" is not a field of a target: {\"text\": …} for a link or button, {\"label\": …} "
                 "for a "
                 "field (both by the name a viewer sees, with optional \"within\" and \"tag\"), or "
                 "{\"selector\": "
                 "…}."},
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "staged": "yes")"),
         place +
             "\"staged\" must be true or false: true picks the control up, carries it and looks before it is "
             "dropped."},
        {Where::recorded, drag(R"(, "by": [5, 0], "staged": true)"),
         place +
             "\"by\" goes with a drag in one movement; a staged drag is carried to a control: give \"to\"."},
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "via": [{"text": "a"}])"),
         place + "\"via\" needs \"staged\": true: only a staged drag stops on its way before the drop."},
        {Where::recorded,
         drag(R"(, "to": {"text": "Bin"}, "staged": false, "dropWhen": {"selector": ".mark"})"),
         place + "\"dropWhen\" needs \"staged\": true: only a staged drag stops on its way before the drop."},
        {Where::recorded, drag(R"(, "to": {"text": "Bin"}, "staged": true, "dropWhen": {"event": "x"})"),
         place +
             "\"dropWhen.event\" is not a part of a condition (text, gone, url, control, noControl, fields, "
             "selector, noSelector, window, noWindow, enabled, disabled). Only the \"then\" of a recorded "
             "step "
             "has it: an app event and a new tab belong to an action of the take."},
        {Where::recorded,
         drag(R"(, "to": {"text": "Bin"}, "staged": true, "physical": true, "physicalReason": "r")"),
         place + "\"physical\" does not go with \"staged\": the recorder holds a staged drag with background "
                 "input."},
        {Where::recorded,
         drag(
             R"(, "to": {"text": "Bin"}, "staged": true, "via": [{"text": "a"}], "dropWhen": {"selector": ".m"})"),
         "<accepted>"},
    });
}

TEST(SceneStepReader, PhysicalInputNeedsItsReason) {
    const std::string place = "Scene intro, step 1 (“C”): ";
    expectRefusals({
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "physical": true})",
         place + "\"physical\" needs \"physicalReason\": what background input cannot do here."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "physicalReason": "Canvas"})",
         place + "\"physicalReason\" goes with \"physical\": true."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "physical": false, "physicalReason": "Canvas"})",
         place + "\"physicalReason\" goes with \"physical\": true."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "physical": true, "physicalReason": " "})",
         place + "\"physicalReason\" must be text: what background input cannot do here."},
    });
}

TEST(SceneStepReader, ArgumentsAndPacingAreCheckedAndKept) {
    const std::string place = "Scene intro, step 1 (“C”): ";
    expectRefusals({
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "arguments": {}})",
         place + "\"arguments\" must be an object of the recorder action's own arguments, such as "
                 "{\"pre_click_delay_ms\": 400}."},
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "arguments": [1]})",
         place + "\"arguments\" must be an object of the recorder action's own arguments, such as "
                 "{\"pre_click_delay_ms\": 400}."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "arguments": {"a": 1, "pid": 3}})",
         place + "\"arguments.pid\" is given by the step itself. The command knows the window."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "arguments": {"activity": 1}})",
         place +
             "\"arguments.activity\" is given by the step itself. \"what\", \"why\" and \"line\" say it."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "arguments": {"dom_target": 1}})",
         place + "\"arguments.dom_target\" is given by the step itself. The step's \"target\" says it."},
        {Where::recorded, R"({"do": "action", "what": "C", "tool": "drop", "arguments": {}})", "<accepted>"},
        {Where::recorded, R"({"do": "click", "what": "C", "target": {"text": "x"}, "pacing": {"speed": 0}})",
         place + "\"pacing.speed\" must be a number."},
    });

    const auto steps =
        SceneStepReader::steps(object(R"({"steps": [{"do": "click", "what": "C", "target": {"text": "x"},
                              "arguments": {"z": 1, "a": [2]}, "pacing": {"speed": 1.5, "motion_style": "organic"}}]})"),
                               "intro");
    const SceneStep& step = steps->front();
    EXPECT_EQ(step.arguments->keys(), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(JSONValue(*step.pacing), json(R"({"speed": 1.5, "motion_style": "organic"})"));
}

TEST(SceneStepReader, ThenUnlessAndWait) {
    expectRefusals({
        {Where::recorded, R"({"do": "hold", "what": "H", "waitMs": 0, "then": {"text": "Saved"}})",
         "<accepted>"},
        {Where::recorded, R"({"do": "hold", "what": "H", "waitMs": 10})",
         "Scene intro, step 1 (“H”): \"waitMs\" is how long to wait for \"then\"; this step has no "
         "\"then\"."},
        // "unless" is read before the lone waitMs is refused.
        {Where::setup, R"({"do": "hold", "waitMs": 10, "unless": {}})",
         "Scene intro, start.setup step 1: \"unless\" must be an object with some of text, gone, url, "
         "control, "
         "noControl, fields, selector, noSelector, window, noWindow, enabled, disabled, such as {\"text\": "
         "\"Saved\"}."},
        {Where::recorded, R"({"do": "hold", "what": "H", "then": {"event": "page.saved"}})",
         "Scene intro, step 1 (“H”): \"then.event\" does not go with a hold: a hold sends no input, so no "
         "app "
         "event follows it. Give it to the step whose action causes the event."},
        {Where::recorded,
         R"({"do": "click", "what": "C", "target": {"text": "x"}, "then": {"event": "page.saved"}})",
         "<accepted>"},
        // Only a filmed step's "then" may wait for an event.
        {Where::setup, R"({"do": "click", "target": {"text": "x"}, "then": {"newTab": true}})",
         "Scene intro, start.setup step 1: \"then.newTab\" is not a part of a condition (text, gone, url, "
         "control, "
         "noControl, fields, selector, noSelector, window, noWindow, enabled, disabled). Only the \"then\" "
         "of a "
         "recorded step has it: an app event and a new tab belong to an action of the take."},
    });
}

TEST(SceneStepReader, OpenMenuAndRecorderTools) {
    const std::string filmedTools =
        "click, move, hover, circle, drag, grab, drag_to, drop, cancel_drag, type, scroll, press, "
        "edit_field, "
        "recording_hold, recording_pacing, recording_cursor, recording_mark_scene, recording_native_begin, "
        "recording_native_end, recording_annotate_action, leave_tab";
    expectRefusals({
        {Where::setup, R"({"do": "open", "url": "HTTPS://Example.com/A"})", "<accepted>"},
        {Where::setup, R"({"do": "open", "url": "file:///tmp/a.html"})", "<accepted>"},
        {Where::setup, R"({"do": "open", "url": "ftp://example.com"})",
         "Scene intro, start.setup step 1: \"url\" must be an http, https or file address."},
        {Where::setup, R"({"do": "open"})",
         "Scene intro, start.setup step 1: \"url\" is required: the address to open."},
        {Where::recorded, R"({"do": "menu", "what": "M"})",
         "Scene intro, step 1 (“M”): \"path\" is required: the names to click in turn, such as [\"File\", "
         "\"Export…\"]."},
        {Where::recorded, R"({"do": "menu", "what": "M", "path": []})",
         "Scene intro, step 1 (“M”): \"path\" must be a list of 1 to 6 names, such as [\"File\", "
         "\"Export…\"]."},
        {Where::recorded, R"({"do": "menu", "what": "M", "path": ["File", ""]})",
         "Scene intro, step 1 (“M”): \"path\" must be a list of names as text, such as [\"File\", "
         "\"Export…\"]."},
        {Where::recorded, R"({"do": "action", "what": "A", "tool": "recording_stop"})",
         "Scene intro, step 1 (“A”): \"tool\" must be one of the recorder's action tools (" + filmedTools +
             "). The take itself is `wendlorin record`'s: it starts, stops and imports it."},
        {Where::recorded, R"({"do": "action", "what": "A", "tool": "perform_sequence"})",
         "Scene intro, step 1 (“A”): \"tool\" must be one of the recorder's action tools (" + filmedTools +
             "). A scene's steps are the sequence: give each action its own step."},
        {Where::recorded, R"({"do": "action", "what": "A", "tool": "see"})",
         "Scene intro, step 1 (“A”): \"tool\" must be one of the recorder's action tools (" + filmedTools +
             "). Looking is not a step: the command reads the page itself, and `wendlorin page` shows it."},
        {Where::setup, R"({"do": "action", "tool": "hover"})",
         "Scene intro, start.setup step 1: \"tool\" must be one of the recorder's tools that send input to a "
         "window outside a take (click, move, drag, scroll, type, press)."},
        {Where::setup, R"({"do": "action", "tool": "press", "arguments": {"keys": ["a"]}})", "<accepted>"},
    });
}

TEST(SceneStepReader, ChooseFilePathStaysInsideTheProjectUnlessAbsolute) {
    const std::string place = "Scene intro, step 1 (“F”): ";
    const auto choose = [](const std::string& path) {
        return R"({"do": "choose-file", "what": "F", "path": ")" + path + "\"}";
    };
    expectRefusals({
        {Where::recorded, choose("demo/photo.jpg"), "<accepted>"},
        {Where::recorded, choose("/home/me/photo.jpg"), "<accepted>"},
        {Where::recorded, choose("~/photo.jpg"),
         place +
             "\"path\" must be a file's path, absolute or inside the project folder (demo/photo.jpg), not "
             "~/photo.jpg."},
        {Where::recorded, choose("file:///photo.jpg"),
         place +
             "\"path\" must be a file's path, absolute or inside the project folder (demo/photo.jpg), not "
             "file:///photo.jpg."},
        {Where::recorded, choose("../secrets/key.pem"),
         place + "\"path\": must be a safe project-relative path, never a URL, absolute path or traversal."},
        {Where::recorded, choose("demo/../../x"),
         place + "\"path\": must be a safe project-relative path, never a URL, absolute path or traversal."},
        {Where::setup, R"({"do": "choose-file", "path": "demo/photo.jpg"})",
         "Scene intro, start.setup step 1: \"target\" is required off camera: the page's file field, or the "
         "control that opens its file chooser."},
        {Where::recorded, R"({"do": "choose-file", "what": "F", "path": "demo/a.jpg", "navigate": 1})",
         place +
             "\"navigate\" must be true or false: true goes to the file's folder on camera (Go to Folder), "
             "when the dialog cannot be prepared to open there."},
        {Where::recorded, R"({"do": "choose-file", "what": "F", "path": "demo/a.jpg", "window": " "})",
         place + "\"window\" must be text: window."},
    });
}

TEST(SceneStepReader, DialogStepsStandInTheirOwnPlace) {
    const auto read = [](const std::string& inner) {
        return refusal([&] {
            SceneStepReader::steps(
                object(R"({"steps": [{"do": "hold", "what": "a"}, {"do": "hold", "what": "b"},
                {"do": "hold", "what": "c"}, {"do": "dialog", "what": "Pick the photo", "steps": )" +
                       inner + "}]}"),
                "intro");
        });
    };
    EXPECT_EQ(
        read(R"([{"do": "click", "target": {"text": "photo.jpg"}}, {"do": "press", "keys": "return"}])"),
        "Scene intro, step 4, dialog step 2: \"keys\" is required: a list of 1 to 8 keys or shortcuts, such "
        "as [\"return\"] or [\"cmd+s\"].");
    EXPECT_EQ(
        read("[]"),
        "Scene intro, step 4 (“Pick the photo”): \"steps\" is required: a list of 1 to 20 steps done in the "
        "dialog, such as [{\"do\": \"click\", \"target\": {\"text\": \"photo.jpg\"}}, {\"do\": \"press\", "
        "\"keys\": [\"return\"]}].");
    EXPECT_EQ(
        read(R"([{"do": "press", "what": "All", "keys": ["cmd+a"]}, {"do": "type", "text": "x"}])"),
        "Scene intro, step 4, dialog step 1 (“All”): it only selects the field's text before step 2 enters a "
        "value. Leave this step out and give step 2 \"replace\": true: a value is replaced inside the entry "
        "(decision 0205).");

    const auto steps =
        SceneStepReader::steps(object(R"({"steps": [{"do": "dialog", "what": "Pick", "window": "Open",
                              "steps": [{"do": "click", "target": {"text": "photo.jpg"}},
                                        {"do": "press", "keys": ["return"]}]}]})"),
                               "intro");
    const SceneStep& dialog = steps->front();
    ASSERT_TRUE(dialog.steps);
    EXPECT_EQ(dialog.steps->size(), 2u);
    EXPECT_EQ(dialog.window, "Open");
    EXPECT_EQ(dialog.steps->at(1).keys, (std::vector<std::string>{"return"}));
}

TEST(SceneStepReader, RefusesSelectAllBeforeTyping) {
    const auto read = [](const std::string& keys, const std::string& next) {
        return refusal([&] {
            SceneStepReader::steps(object(R"({"steps": [{"do": "hold", "what": "Look"},
                {"do": "press", "what": "Select all", "keys": )" +
                                          keys + "}, " + next + "]}"),
                                   "intro");
        });
    };
    const std::string refused = "Scene intro, step 2 (“Select all”): it only selects the field's text before "
                                "step 3 enters a value. Leave "
                                "this step out and give step 3 \"replace\": true: a value is replaced inside "
                                "the entry (decision 0205).";
    const std::string type = R"({"do": "type", "what": "Name", "text": "Ada"})";
    const std::string enter = R"({"do": "enter", "what": "Name", "text": "Ada"})";
    const std::string click = R"({"do": "click", "what": "Go", "target": {"text": "Go"}})";
    EXPECT_EQ(read(R"(["cmd+a"])", type), refused);
    EXPECT_EQ(read(R"(["CMD+A"])", enter), refused);
    EXPECT_EQ(read(R"(["Command+A", "cmd+a"])", type), refused);
    EXPECT_EQ(read(R"(["cmd+a", "shift"])", type), "<accepted>");
    EXPECT_EQ(read(R"(["cmd+a"])", click), "<accepted>");
    // Off camera the same pair does no harm.
    EXPECT_EQ(refusal([] {
                  SceneStepReader::start(object(R"({"start": {"setup": [{"do": "press", "keys": ["cmd+a"]},
                                                                        {"do": "type", "text": "Ada"}]}})"),
                                         "intro");
              }),
              "<accepted>");
}

TEST(SceneStepReader, ReadsEveryKeyOfAFilmedDrag) {
    const auto steps = SceneStepReader::steps(
        object(R"({"steps": [{"do": "drag", "what": "Move the card", "why": "To sort", "line": "l2",
            "target": {"text": "Card"}, "to": {"label": "Done", "within": "main"}, "via": [{"selector": ".lane", "index": 2}],
            "staged": true, "dropWhen": {"selector": ".mark"}, "ms": 800, "button": "left", "modifiers": ["alt"],
            "pacing": {"speed": 2}, "arguments": {"hold": 1}, "then": {"text": "Moved", "newTab": true}, "waitMs": 9000}]})"),
        "intro");
    SceneStep expected(SceneStep::Action::drag, "Move the card");
    expected.why = "To sort";
    expected.line = "l2";
    expected.target = StepTarget(StepTarget::Kind::text, "Card");
    expected.to = StepTarget(StepTarget::Kind::label, "Done", "main");
    StepTarget lane(StepTarget::Kind::selector, ".lane");
    lane.index = 2;
    expected.via = std::vector<StepTarget>{lane};
    expected.staged = true;
    expected.dropWhen = StepCondition{};
    expected.dropWhen->selector = ".mark";
    expected.ms = 800;
    expected.button = "left";
    expected.modifiers = std::vector<std::string>{"alt"};
    expected.pacing = object(R"({"speed": 2})");
    expected.arguments = object(R"({"hold": 1})");
    expected.then = StepCondition{};
    expected.then->text = "Moved";
    expected.then->newTab = true;
    expected.waitMs = 9000;
    EXPECT_EQ(steps->front(), expected);
}

} // namespace
} // namespace DodedaZid
