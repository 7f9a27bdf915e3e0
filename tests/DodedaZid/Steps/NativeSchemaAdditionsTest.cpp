#include "DodedaZid/Validation/NativeSchemaAdditions.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Validation/ProjectSchema.h"
#include "DodedaZid/Validation/SchemaValidator.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::object;
using StepsTest::refusal;
using Where = SceneStep::Place;

std::string compact(const JSONValue& value) {
    return JSONWriter::stringify(value);
}

// The fragments as the agent reads them, written out member by member.
const std::string targetProperties = R"({
  "text": {"type": "string", "maxLength": 500, "description": "A link or button, by the words a viewer sees."},
  "label": {"type": "string", "maxLength": 500, "description": "A field, by its label or placeholder."},
  "selector": {"type": "string", "maxLength": 500, "description": "A CSS selector, when a name will not do."},
  "uiId": {"type": "string", "maxLength": 500, "description": "A stable control id of an app that tags its controls (the app bridge's attribute, the profile's cdp.target_attribute, data-wendlorin-id or data-fnh-ui-id), as the recorder's dom_target.ui_id."},
  "pageSelector": {"type": "string", "maxLength": 500, "description": "Fernhale: a CSS selector inside the page open in its page view (the recorder's dom_target.page_selector)."},
  "index": {"type": "integer", "minimum": 0, "maximum": 9999, "description": "With selector, uiId or pageSelector: which of several matches, from 0. Only when several are meant."},
  "pageView": {"type": "integer", "minimum": 0, "maximum": 63, "description": "With pageSelector: another page view than the active one."},
  "surface": {"type": "string", "maxLength": 32, "description": "With selector or uiId: a document the app's bridge declares (a preview frame)."},
  "surfaceIndex": {"type": "integer", "minimum": 0, "maximum": 63, "description": "With surface: which of its frames."},
  "at": {"anyOf": [{"type": "string", "enum": ["center", "empty", "top", "bottom", "left", "right", "top-left", "top-right", "bottom-left", "bottom-right"]},
                   {"type": "array", "minItems": 2, "maxItems": 2, "items": {"type": "number", "minimum": 0, "maximum": 1}}],
         "description": "Where inside a page control's visible box to aim: center, empty (an exposed gap/padding pixel of a container), top, bottom, left, right, corners, or [rx, ry] in 0 to 1."},
  "identifier": {"type": "string", "maxLength": 500, "description": "In a native app or dialog: the control's accessibility identifier."},
  "point": {"type": "array", "minItems": 2, "maxItems": 2, "items": {"type": "number", "minimum": 0, "maximum": 1}, "description": "The last resort, for what has no name (a canvas, a video): the share of the window's width and of its height, [0.5, 0.4]."},
  "within": {"type": "string", "maxLength": 500, "description": "The area the control is in, when several controls have the name. In a page: a CSS selector (aside, main, [role=dialog]). In a native app: the area's name or kind (toolbar, sheet, a window's title), also with an identifier."},
  "tag": {"type": "string", "maxLength": 500, "description": "The control's kind (a, button, input), when several controls have the name."},
  "role": {"type": "string", "maxLength": 500, "description": "In a native app or dialog: the control's role (button, row), when several controls have the name."}
})";

const std::string conditionProperties = R"({
  "text": {"type": "string", "maxLength": 2000, "description": "Text that must be on the page (letter case does not count)."},
  "gone": {"type": "string", "maxLength": 2000, "description": "Text that must no longer be on the page."},
  "url": {"type": "string", "maxLength": 2000, "description": "A part of the page's address."},
  "control": {"type": "string", "maxLength": 2000, "description": "A control with exactly this name must exist, for example Saved."},
  "noControl": {"type": "string", "maxLength": 2000, "description": "No control may have exactly this name."},
  "fields": {"type": "object", "description": "What fields must hold, by the field's name: {\"Role (optional)\": \"Founder\"}."},
  "selector": {"type": "string", "maxLength": 2000, "description": "Something this CSS selector matches must be shown, for what has no name (an insertion mark, a selected item)."},
  "noSelector": {"type": "string", "maxLength": 2000, "description": "Nothing this CSS selector matches may be shown."},
  "window": {"type": "string", "maxLength": 2000, "description": "A native app: a window, sheet or dialog of the app has this in its title."},
  "noWindow": {"type": "string", "maxLength": 2000, "description": "A native app: no window, sheet or dialog of the app has this in its title."},
  "enabled": {"type": "string", "maxLength": 2000, "description": "A native app: the control with exactly this name can be used now."},
  "disabled": {"type": "string", "maxLength": 2000, "description": "A native app: the control with exactly this name is greyed out now."}
})";

const std::string stepConditionProperties = R"({
  "event": {"type": "string", "maxLength": 100, "description": "An app event that must arrive after the step's action (the profile's completion.events, or the app's bridge): page.saved, ai.task.done. The take waits for it on camera, up to waitMs; an event that reports failed or cancelled stops the run."},
  "newTab": {"const": true, "description": "The step opens a new tab: the take goes on in it, and the steps after it run there."}
})";

JSONValue expectedTarget(std::string_view description) {
    return JSONObject{{"type", "object"},
                      {"properties", json(targetProperties)},
                      {"additionalProperties", false},
                      {"description", description}};
}

JSONValue expectedCondition(std::string_view description, bool step) {
    JSONObject properties = *json(conditionProperties).objectValue();
    if (step)
        for (const auto& [key, value] : object(stepConditionProperties))
            properties.set(key, value);
    return JSONObject{{"type", "object"},
                      {"properties", JSONValue(std::move(properties))},
                      {"additionalProperties", false},
                      {"description", description}};
}

JSONValue described(const std::string& schema, std::string_view description) {
    JSONObject object = *json(schema).objectValue();
    object.set("description", JSONValue(description));
    return object;
}

const std::map<Where, std::vector<std::string>> memberOrder = {
    {Where::recorded,
     {"do",     "target",   "what",      "why",     "text",     "replace",    "append",   "keys",
      "ms",     "then",     "waitMs",    "to",      "path",     "within",     "tool",     "arguments",
      "amount", "distance", "direction", "align",   "double",   "triple",     "button",   "modifiers",
      "count",  "over",     "reveal",    "pattern", "cycles",   "longReason", "physical", "physicalReason",
      "line",   "by",       "via",       "staged",  "dropWhen", "navigate",   "window",   "steps",
      "pacing"}},
    {Where::setup, {"do",     "target",   "what",      "why",   "text",     "replace", "append", "keys",
                    "ms",     "then",     "waitMs",    "to",    "path",     "within",  "tool",   "arguments",
                    "amount", "distance", "direction", "align", "double",   "triple",  "button", "modifiers",
                    "count",  "url",      "unless",    "by",    "navigate", "window",  "steps"}},
    {Where::inDialog,
     {"do",        "target", "what",     "why",       "text",    "replace", "append",    "keys",
      "ms",        "amount", "distance", "direction", "align",   "double",  "triple",    "button",
      "modifiers", "count",  "over",     "reveal",    "pattern", "cycles",  "longReason"}},
};

JSONValue expectedStep(Where where);

JSONValue expectedMember(const std::string& name, Where where) {
    if (name == "do") {
        if (where == Where::recorded)
            return json(
                R"({"enum": ["click", "point", "type", "enter", "press", "scroll", "hold", "drag", "menu", "dialog", "choose-file", "move", "circle", "action"],
              "description": "click (target; double, triple, button, modifiers), point (rest the pointer on target for ms, without clicking; pattern ellipse or vertical moves around it), type (text, at most 24 characters, typed into the focused field), enter (text of any length, entered at once), press (keys, such as [\"return\"] or [\"cmd+s\"]; count), scroll (to target with align, or amount or distance and direction), hold (ms: the picture stands still for the viewer to read), drag (target to another target, or by points; staged: true picks it up, carries it, checks dropWhen and only then drops), menu (path: the names of the page's own menu, clicked in turn), dialog (steps done in a native dialog the step before opened: a file chooser, a save or print dialog), choose-file (path: the file to choose in the open file chooser; target: the control that opens it), move (the pointer goes to target), circle (the pointer goes round target), action (tool and arguments: one recorder action passed through as it is, for what has no word)."})");
        if (where == Where::setup)
            return json(
                R"({"enum": ["open", "click", "type", "enter", "press", "scroll", "hold", "drag", "menu", "dialog", "choose-file", "action"],
              "description": "open (url), click (target; it scrolls its control into view; double, triple, button, modifiers), type or enter (text into the focused field; replace: true replaces its value), press (keys: any key or shortcut; count), scroll (to a target, or amount or distance with direction), hold (ms), drag (target to another control, or by a distance), menu (path), dialog (steps in a dialog of a native app; a page cannot use one off camera), choose-file (path and target: the file is given to the page without a dialog; in a native app the chooser is used), action (tool and arguments: the recorder's input to the app's window in the background). Nothing that is for the viewer: no pointing, no pacing."})");
        return json(R"({"enum": ["click", "point", "move", "type", "enter", "press", "scroll", "hold"],
              "description": "click, point, move (target: a control of the dialog by its name, or an identifier or point), type or enter (text into the focused field), press (keys), scroll, hold (ms)."})");
    }
    if (name == "target")
        return expectedTarget(
            "The control: exactly one of text, label, selector, uiId, pageSelector, identifier and "
            "point. Exactly one visible control must have the name at the moment of the step.");
    if (name == "then")
        return expectedCondition(
            "What shows that the step worked. The run waits up to waitMs for it and stops at "
            "this step when it does not show.",
            where == Where::recorded);
    if (name == "to")
        return expectedTarget("drag: the control it is dropped on.");
    if (name == "tool" && where == Where::recorded)
        return json(
            R"({"enum": ["click", "move", "hover", "circle", "drag", "grab", "drag_to", "drop", "cancel_drag", "type", "scroll", "press", "edit_field", "recording_hold", "recording_pacing", "recording_cursor", "recording_mark_scene", "recording_native_begin", "recording_native_end", "recording_annotate_action", "leave_tab"],
              "description": "action: the recorder tool. The step's target becomes its dom_target; drop and cancel_drag get the latest picture's reference from the command."})");
    if (name == "tool")
        return json(R"({"enum": ["click", "move", "drag", "scroll", "type", "press"],
              "description": "action: the recorder tool; its input goes to the app's window in the background."})");
    if (name == "arguments" && where == Where::recorded)
        return described(
            R"({"type": "object"})",
            "action: the tool's arguments. On any other step: more arguments of the recorder action "
            "behind it, by their own names (pre_click_delay_ms, hold, radius_x…). Not activity, "
            "dom_target, pid or window_id: the step says those.");
    if (name == "arguments")
        return described(R"({"type": "object"})", "action: the tool's arguments, by their own names.");
    if (name == "unless")
        return expectedCondition(
            "The step is skipped when this already holds: its own result, so the setup can be "
            "run again on an app that is already in its start state.",
            false);
    if (name == "over")
        return expectedTarget("scroll: the part of the page the pointer is put over first, when the page "
                              "itself does not scroll.");
    if (name == "via") {
        JSONObject via{{"type", "array"},
                       {"maxItems", 6},
                       {"items", expectedTarget("A control the drag is carried over.")}};
        via.set("description", JSONValue("A staged drag: what it is carried over before its end."));
        return via;
    }
    if (name == "dropWhen")
        return expectedCondition(
            "A staged drag: what must show while it is held over its end, before it is dropped "
            "(a selector of the insertion mark). When it does not show within waitMs the drag is "
            "cancelled and the run stops.",
            false);
    if (name == "steps") {
        JSONObject steps{
            {"type", "array"}, {"minItems", 1}, {"maxItems", 20}, {"items", expectedStep(Where::inDialog)}};
        steps.set("description",
                  JSONValue("dialog: what is done in the native dialog, in order. On camera the "
                            "computer's own pointer and keys are used while they run."));
        return steps;
    }
    static const std::map<std::string, std::string>
        plain =
            {
                {"what",
                 R"({"type": "string", "maxLength": 300, "description": "What the step does, as the viewer would say it. It goes into the take."})"},
                {"why", R"({"type": "string", "maxLength": 300, "description": "Why, for the viewer."})"},
                {"text",
                 R"({"type": "string", "maxLength": 20000, "description": "type and enter: the text."})"},
                {"replace",
                 R"({"type": "boolean", "description": "type and enter: true replaces what the field holds, inside the entry (decision 0205). Never press cmd+a in a step before."})"},
                {"append",
                 R"({"type": "boolean", "description": "type and enter: true moves the caret to the end of the field before entering text, inside the entry (decision 0385). Use instead of a separate cmd+down press; cannot be combined with replace."})"},
                {"keys",
                 R"({"type": "array", "maxItems": 8, "items": {"type": "string", "maxLength": 40}, "description": "press: the keys or shortcuts."})"},
                {"ms",
                 R"({"type": "integer", "minimum": 1, "maximum": 30000, "description": "hold (default 1000) and point (default 1200): how long; move, circle, drag and a slow, even scroll: how long the movement takes. Milliseconds."})"},
                {"waitMs",
                 R"({"type": "integer", "minimum": 0, "maximum": 300000, "description": "How long to wait for then, in milliseconds (default 5000)."})"},
                {"path",
                 R"({"description": "menu: the names to click in turn, [\"File\", \"Export…\"]. choose-file: the file, absolute or inside the project folder (demo/photo.jpg).",
                     "anyOf": [{"type": "string", "maxLength": 1024}, {"type": "array", "minItems": 1, "maxItems": 6, "items": {"type": "string", "maxLength": 200}}]})"},
                {"within",
                 R"({"type": "string", "maxLength": 500, "description": "menu: a CSS selector of the area the menu is in."})"},
                {"amount",
                 R"({"type": "integer", "minimum": 1, "maximum": 50, "description": "scroll without a target: ticks of 40 points."})"},
                {"distance",
                 R"({"type": "integer", "minimum": 1, "maximum": 20000, "description": "scroll without a target: exact points, instead of amount."})"},
                {"direction",
                 R"({"enum": ["up", "down", "left", "right"], "description": "scroll without a target."})"},
                {"align",
                 R"({"enum": ["top", "upper_third", "center", "lower_third", "bottom"], "description": "scroll to a target: where the control should sit in the picture (default center)."})"},
                {"double", R"({"type": "boolean", "description": "click: a double click."})"},
                {"triple", R"({"type": "boolean", "description": "click: a triple click."})"},
                {"button",
                 R"({"enum": ["left", "right", "middle"], "description": "click (left, right, middle) and drag (left, right): the mouse button."})"},
                {"modifiers",
                 R"({"type": "array", "maxItems": 4, "items": {"type": "string", "maxLength": 200}, "description": "click and drag: keys held meanwhile, [\"shift\"]."})"},
                {"count",
                 R"({"type": "integer", "minimum": 1, "maximum": 100, "description": "press: how many times."})"},
                {"url",
                 R"({"type": "string", "maxLength": 4000, "description": "open: the address the page is sent to."})"},
                {"reveal",
                 R"({"type": "boolean", "description": "click, point: false leaves the page where it is. Without it a control that sits low in the view is scrolled to the middle first."})"},
                {"pattern",
                 R"({"enum": ["still", "ellipse", "vertical"], "description": "point: still (default), or a movement around the control."})"},
                {"cycles",
                 R"({"type": "integer", "minimum": 1, "maximum": 10, "description": "point with a pattern, and circle: how many times round."})"},
                {"longReason",
                 R"({"type": "string", "maxLength": 256, "description": "type: why typing more than 24 characters key by key is itself the lesson. Without it longer text is entered at once."})"},
                {"physical",
                 R"({"type": "boolean", "description": "true: this one step uses the computer's own pointer and keys, with the app in front. Only when background input cannot do it. Needs physicalReason."})"},
                {"physicalReason",
                 R"({"type": "string", "maxLength": 200, "description": "With physical: what background input cannot do here."})"},
                {"line",
                 R"({"type": "string", "maxLength": 80, "description": "The id of the narration line the step belongs to (narration[].id). Give every step one: the edit uses it to put the words on the right action."})"},
                {"by",
                 R"({"type": "array", "minItems": 2, "maxItems": 2, "items": {"type": "number"}, "description": "drag: instead of to, the points right and down from where it starts (a slider, a handle)."})"},
                {"staged",
                 R"({"type": "boolean", "description": "drag: true picks the control up, carries it to its end, checks dropWhen and only then drops. For a drop whose place must be seen first (an insertion into a page)."})"},
                {"navigate",
                 R"({"type": "boolean", "description": "choose-file: true goes to the file's folder on camera (Go to Folder and the path). Absent: the dialog is expected to open in that folder, with the file in sight."})"},
                {"window",
                 R"({"type": "string", "maxLength": 2000, "description": "dialog and choose-file: the dialog's title, when the app has several windows open."})"},
                {"pacing",
                 R"({"type": "object", "description": "Pacing for this one step, by the recorder's names: speed, motion_style, curve_strength, action_start_delay_ms, approach_delay_ms, post_action_delay_ms."})"},
            };
    return json(plain.at(name));
}

JSONValue expectedStep(Where where) {
    JSONObject properties;
    for (const auto& name : memberOrder.at(where))
        properties.set(name, expectedMember(name, where));
    return JSONObject{{"type", "object"},
                      {"properties", JSONValue(std::move(properties))},
                      {"required", JSONValue::array({"do"})},
                      {"additionalProperties", false}};
}

TEST(NativeSchemaAdditions, StepFragmentPerPlaceWithItsDescriptions) {
    for (const Where where : {Where::recorded, Where::setup, Where::inDialog}) {
        SCOPED_TRACE(static_cast<int>(where));
        const JSONValue step = NativeSchemaAdditions::step(where);
        const JSONObject& properties = *(*step.objectValue())["properties"]->objectValue();
        EXPECT_EQ(properties.keys(), memberOrder.at(where));
        for (const auto& name : memberOrder.at(where)) {
            SCOPED_TRACE(name);
            EXPECT_EQ(compact(*properties[name]), compact(expectedMember(name, where)));
        }
        EXPECT_EQ(compact(step), compact(expectedStep(where)));
    }
}

TEST(NativeSchemaAdditions, TargetAndConditionFragments) {
    EXPECT_EQ(compact(NativeSchemaAdditions::target("Any words.")), compact(expectedTarget("Any words.")));
    EXPECT_EQ(compact(NativeSchemaAdditions::condition("Any words.", false)),
              compact(expectedCondition("Any words.", false)));
    EXPECT_EQ(compact(NativeSchemaAdditions::condition("Any words.", true)),
              compact(expectedCondition("Any words.", true)));
}

TEST(NativeSchemaAdditions, TakeFragment) {
    const JSONValue expected = json(R"({"type": "object", "properties": {
      "appSound": {"type": "boolean", "description": "true: the sound the app plays is part of the lesson and is recorded. Give the step that makes the sound pacing.post_action_delay_ms as long as the sound."},
      "area": {"enum": ["page", "window"], "description": "What is recorded: page (the app's content, without the title bar and toolbar) or window. Absent: the person's Settings > Recording, or the app profile."},
      "width": {"type": "integer", "minimum": 64, "maximum": 16384, "description": "The picture's width in points, only when this scene needs another picture than Settings give."},
      "height": {"type": "integer", "minimum": 64, "maximum": 16384, "description": "The picture's height in points."},
      "dragMode": {"enum": ["pointer", "html5"], "description": "How the page takes a drag: pointer (it follows the mouse itself) or html5 (the browser's own drag and drop). Absent: the app profile's cdp.drag_mode."},
      "pacing": {"type": "object", "description": "Pacing for every step of the take, by the recorder's names: speed, motion_style, curve_strength, action_start_delay_ms, approach_delay_ms, post_action_delay_ms, typing_wpm, caret_steps_per_second. A step's own pacing wins for that step."},
      "cursorStart": {"description": "Where the pointer starts: \"previous\" (where the take before of this window ended), {\"take\": \"take-…\"} or {\"x\", \"y\"} in points of the window. A scene that continues another starts at \"previous\" by itself."},
      "prepare": {"type": "object", "description": "More arguments of recording_prepare, by their own names (the window, the page and the video's size are given by the command)."},
      "start": {"type": "object", "description": "More arguments of recording_start, by their own names: settle_timeout_ms, typing_wpm, max_typed_characters, drag_timeout_ms, motion_style… (the window, the page, the project and the video's size are given by the command). For a native app also capture_mode (screen: several apps side by side; desktop: the whole display, tidied first) with area {x, y, width, height} in global display points, background, show_dock and display_mode; and input_backend native for a scene of an app that is both a page and a native window."},
      "apps": {"type": "array", "minItems": 1, "maxItems": 8, "items": {"type": "string", "maxLength": 200}, "description": "A screen or desktop take: the further apps the picture shows, each by its name or bundle ID."},
      "windows": {"type": "array", "minItems": 1, "maxItems": 9, "items": {"type": "object", "properties": {
          "app": {"type": "string", "description": "The app whose window is placed; left out: the scene's own app."},
          "frame": {"type": "object", "description": "{x, y} and optionally {width, height}, in global display points."}},
        "required": ["frame"], "additionalProperties": false},
        "description": "A screen or desktop take: where its windows are put before the take."}},
      "additionalProperties": false,
      "description": "How this scene's take is made, where it differs from the app profile (`recording.prepare` and `recording.start` of the project's .production/profile.json, else the profile's): `wendlorin record` passes it on to the recorder."})");
    EXPECT_EQ(compact(NativeSchemaAdditions::take()), compact(expected));
}

TEST(NativeSchemaAdditions, SceneGainsTheThreeMembersLast) {
    const JSONValue& scene = ProjectSchema(ProjectSchema::scene).document();
    const JSONObject& properties = *(*scene.objectValue())["properties"]->objectValue();
    const auto& keys = properties.keys();
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
              (std::vector<std::string>{"private", "steps", "start", "take"}));
    EXPECT_EQ(compact(*properties["take"]), compact(NativeSchemaAdditions::take()));

    JSONObject steps{{"type", "array"}, {"maxItems", 80}, {"items", expectedStep(Where::recorded)}};
    steps.set(
        "description",
        JSONValue(
            "What is done on camera, in order (decision 0232). `wendlorin record PROJECT SCENE` records "
            "the scene from them: each step is one action, a step whose result does not show stops the "
            "take. Absent: the scene is recorded action by action."));
    EXPECT_EQ(compact(*properties["steps"]), compact(steps));

    JSONObject setup{{"type", "array"}, {"maxItems", 80}, {"items", expectedStep(Where::setup)}};
    setup.set(
        "description",
        JSONValue("Steps run off camera before the take, with real input in the page, to bring the app into "
                  "the scene's start state. Nothing of them is in the video. Give a step \"unless\" (its "
                  "result) so the setup can be run again on an app that is already there."));
    const JSONValue start = JSONObject{
        {"type", "object"},
        {"properties",
         JSONObject{
             {"continues",
              json(
                  R"({"type": "boolean", "description": "true: the scene starts where the scene before it ended; its start is not restored when both are recorded in one run."})")},
             {"setup", JSONValue(setup)},
             {"requires", expectedCondition("The start state as a condition, checked after the start is "
                                            "restored and before the take. When it does not hold, nothing "
                                            "is recorded.",
                                            false)}}},
        {"additionalProperties", false},
        {"description", "The scene's start for `wendlorin record` (decision 0232)."}};
    EXPECT_EQ(compact(*properties["start"]), compact(start));
}

TEST(NativeSchemaAdditions, SceneLeavesOtherShapesAloneAndReplacesInPlace) {
    for (const auto text : {R"("schema")", "[1]", R"({"type": "object"})", R"({"properties": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(compact(NativeSchemaAdditions::scene(json(text))), compact(json(text)));
    }
    const JSONValue completed = NativeSchemaAdditions::scene(
        json(R"({"type": "object", "properties": {"a": {}, "take": 1, "steps": 2, "z": {}},
                                              "required": ["a"]})"));
    const JSONObject& object = *completed.objectValue();
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"type", "properties", "required"}));
    EXPECT_EQ((*object["properties"]->objectValue()).keys(),
              (std::vector<std::string>{"a", "take", "steps", "z", "start"}));
    EXPECT_EQ(compact(*object["required"]), R"(["a"])");
    EXPECT_EQ(compact(*(*object["properties"]->objectValue())["take"]),
              compact(NativeSchemaAdditions::take()));
}

JSONObject sceneWith(const std::string& plan) {
    JSONObject scene = *Scene("intro", "Intro").json().objectValue();
    for (const auto& [key, value] : object(plan))
        scene.set(key, value);
    return scene;
}

std::string validated(const std::string& plan) {
    return refusal([&] { SchemaValidator::validate(JSONValue(sceneWith(plan)), ProjectSchema::scene); });
}

TEST(NativeSchemaAdditions, ScenesWithAPlanValidate) {
    const std::string plan = R"({
      "steps": [
        {"do": "click", "what": "Open the menu", "target": {"text": "Menu", "within": "nav", "at": [0.5, 0.5]},
         "then": {"event": "menu.opened", "newTab": true}, "waitMs": 2000, "line": "l1",
         "pacing": {"speed": 1.5}, "arguments": {"pre_click_delay_ms": 400}},
        {"do": "dialog", "what": "Pick the photo", "window": "Open",
         "steps": [{"do": "click", "target": {"identifier": "photo"}}, {"do": "press", "keys": ["return"]}]},
        {"do": "choose-file", "what": "Choose", "path": "demo/photo.jpg", "navigate": true},
        {"do": "menu", "what": "Export", "path": ["File", "Export…"]},
        {"do": "drag", "what": "Sort", "target": {"uiId": "card", "index": 2}, "to": {"pageSelector": "#done"},
         "staged": true, "via": [{"text": "Lane"}], "dropWhen": {"selector": ".mark"}, "then": {"text": "Sorted"}},
        {"do": "action", "what": "Drop", "tool": "recording_hold", "arguments": {}}
      ],
      "start": {"continues": false, "requires": {"fields": {"Name": ""}},
                "setup": [{"do": "open", "url": "https://app.test"},
                          {"do": "click", "target": {"label": "Menu"}, "unless": {"text": "Menu open"}}]},
      "take": {"appSound": true, "area": "page", "width": 1280, "height": 720, "dragMode": "pointer",
               "pacing": {"typing_wpm": 90}, "cursorStart": [1, "any JSON passes"], "prepare": {"a": 1},
               "start": {"b": 2}, "apps": ["Finder"], "windows": [{"frame": {"x": 0, "y": 0}}]}
    })";
    EXPECT_EQ(validated("{}"), "<accepted>");
    EXPECT_EQ(validated(plan), "<accepted>");
}

TEST(NativeSchemaAdditions, SchemaRefusesWhatNoPlaceAllows) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"start": {"later": 1}})", "$.start.later: is not a supported field."},
        {R"({"take": {"windows": [{"app": "Finder"}]}})", "$.take.windows[0].frame: is required."},
        {R"({"steps": [{"what": "x"}]})", "$.steps[0].do: is required."},
        {R"({"steps": [{"do": "click", "then": {"newTab": false}}]})",
         "$.steps[0].then.newTab: must be true."},
        {R"({"start": {"setup": [{"do": "click", "then": {"newTab": true}}]}})",
         "$.start.setup[0].then.newTab: is not a supported field."},
        {R"({"steps": [{"do": "dialog", "steps": [{"do": "dialog", "steps": []}]}]})",
         "$.steps[0].steps[0].do: choose \"click\", \"point\", \"move\", \"type\", \"enter\", \"press\", "
         "\"scroll\", "
         "\"hold\"."},
        {R"({"steps": [{"do": "dialog", "steps": [{"do": "click", "steps": []}]}]})",
         "$.steps[0].steps[0].steps: is not a supported field."},
        {R"({"steps": [{"do": "dialog", "steps": [{"do": "click", "tool": "click"}]}]})",
         "$.steps[0].steps[0].tool: is not a supported field."},
        {R"({"steps": [{"do": "drag", "by": [1]}]})", "<accepted>"},
        {R"({"steps": [{"do": "drag", "by": [1, 2, 3]}]})", "$.steps[0].by: has too many items."},
        {R"({"steps": [{"do": "click", "target": {"point": [0.5, 2]}}]})",
         "$.steps[0].target.point[1]: must be at most 1."},
        {R"({"steps": [{"do": "click", "target": {"text": "a", "at": [0.5, 2]}}]})",
         "$.steps[0].target.at: does not match an allowed value."},
        // A setup scroll over a part of the page is read by the step reader but has no place in the schema.
        {R"({"start": {"setup": [{"do": "scroll", "direction": "down", "over": {"text": "List"}}]}})",
         "$.start.setup[0].over: is not a supported field."},
        {R"({"steps": 5})", "$.steps: must be an array."},
    };
    for (const auto& [plan, message] : cases) {
        SCOPED_TRACE(plan);
        EXPECT_EQ(validated(plan), message);
    }
}

} // namespace
} // namespace DodedaZid
