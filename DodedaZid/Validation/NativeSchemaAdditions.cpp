#include "DodedaZid/Validation/NativeSchemaAdditions.h"

#include "DodedaZid/Model/SceneTake.h"
#include "DodedaZid/Model/StepTarget.h"

#include <cstdint>
#include <span>
#include <initializer_list>
#include <string>
#include <vector>

namespace DodedaZid::NativeSchemaAdditions {

namespace {

// ---- Building blocks. In every member the description comes last. ----

JSONObject described(JSONObject schema, std::string_view description) {
    schema.set("description", JSONValue(description));
    return schema;
}

JSONObject text(std::int64_t maxLength) {
    return JSONObject{{"type", "string"}, {"maxLength", maxLength}};
}

JSONObject integer(std::int64_t minimum, std::int64_t maximum) {
    return JSONObject{{"type", "integer"}, {"minimum", minimum}, {"maximum", maximum}};
}

JSONObject number(double minimum, double maximum) {
    return JSONObject{{"type", "number"}, {"minimum", minimum}, {"maximum", maximum}};
}

JSONObject boolean() { return JSONObject{{"type", "boolean"}}; }

JSONObject anyObject() { return JSONObject{{"type", "object"}}; }

JSONValue words(std::initializer_list<std::string_view> list) {
    JSONValue::Array elements;
    for (const std::string_view word : list)
        elements.emplace_back(word);
    return JSONValue(std::move(elements));
}

JSONValue words(std::span<const std::string_view> list) {
    JSONValue::Array elements;
    for (const std::string_view word : list)
        elements.emplace_back(word);
    return JSONValue(std::move(elements));
}

JSONObject oneOfWords(std::initializer_list<std::string_view> list) { return JSONObject{{"enum", words(list)}}; }

JSONObject oneOfWords(std::span<const std::string_view> list) { return JSONObject{{"enum", words(list)}}; }

// An array schema: type, minItems (when given), maxItems, items.
JSONObject array(std::int64_t maxItems, JSONValue items, std::int64_t minItems = 0) {
    JSONObject schema{{"type", "array"}};
    if (minItems > 0)
        schema.set("minItems", minItems);
    schema.set("maxItems", maxItems);
    schema.set("items", std::move(items));
    return schema;
}

// An object that refuses other members.
JSONObject closedObject(JSONObject properties, std::initializer_list<std::string_view> required = {}) {
    JSONObject schema{{"type", "object"}, {"properties", std::move(properties)}};
    if (required.size() > 0)
        schema.set("required", words(required));
    schema.set("additionalProperties", false);
    return schema;
}

JSONObject id() {
    return JSONObject{{"type", "string"}, {"pattern", "^[A-Za-z][A-Za-z0-9_-]{0,79}$"}, {"maxLength", 80}};
}

std::string joined(std::span<const std::string_view> list) {
    std::string out;
    for (const std::string_view word : list) {
        if (!out.empty())
            out += ", ";
        out += word;
    }
    return out;
}

// ---- The words the recording plan is made of: the step reader's own lists. ----

using Where = SceneStep::Place;

JSONValue actionWords(Where place) {
    JSONValue::Array elements;
    for (const auto action : SceneStep::actions(place))
        elements.emplace_back(toString(action));
    return JSONValue(std::move(elements));
}

// ---- The step. ----

std::string_view doDescription(Where place) {
    switch (place) {
    case Where::recorded:
        return R"~(click (target; double, triple, button, modifiers), point (rest the pointer on target for ms, without clicking; pattern ellipse or vertical moves around it), type (text, at most 24 characters, typed into the focused field), enter (text of any length, entered at once), press (keys, such as ["return"] or ["cmd+s"]; count), scroll (to target with align, or amount or distance and direction), hold (ms: the picture stands still for the viewer to read), drag (target to another target, or by points; staged: true picks it up, carries it, checks dropWhen and only then drops), menu (path: the names of the page's own menu, clicked in turn), dialog (steps done in a native dialog the step before opened: a file chooser, a save or print dialog), choose-file (path: the file to choose in the open file chooser; target: the control that opens it), move (the pointer goes to target), circle (the pointer goes round target), action (tool and arguments: one recorder action passed through as it is, for what has no word).)~";
    case Where::setup:
        return R"~(open (url), click (target; it scrolls its control into view; double, triple, button, modifiers), type or enter (text into the focused field; replace: true replaces its value), press (keys: any key or shortcut; count), scroll (to a target, or amount or distance with direction), hold (ms), drag (target to another control, or by a distance), menu (path), dialog (steps in a dialog of a native app; a page cannot use one off camera), choose-file (path and target: the file is given to the page without a dialog; in a native app the chooser is used), action (tool and arguments: the recorder's input to the app's window in the background). Nothing that is for the viewer: no pointing, no pacing.)~";
    case Where::inDialog:
        break;
    }
    return R"~(click, point, move (target: a control of the dialog by its name, or an identifier or point), type or enter (text into the focused field), press (keys), scroll, hold (ms).)~";
}

const std::vector<std::string_view>& memberNames(Where place) {
    static const std::vector<std::string_view> recorded = {
        "do", "target", "what", "why", "text", "replace", "append", "keys", "ms", "then", "waitMs", "to", "path",
        "within", "tool", "arguments", "amount", "distance", "direction", "align", "double", "triple", "button",
        "modifiers", "count", "over", "reveal", "pattern", "cycles", "longReason", "physical", "physicalReason",
        "line", "by", "via", "staged", "dropWhen", "navigate", "window", "steps", "pacing"};
    static const std::vector<std::string_view> setup = {
        "do", "target", "what", "why", "text", "replace", "append", "keys", "ms", "then", "waitMs", "to", "path",
        "within", "tool", "arguments", "amount", "distance", "direction", "align", "double", "triple", "button",
        "modifiers", "count", "url", "unless", "by", "navigate", "window", "steps"};
    static const std::vector<std::string_view> inDialog = {
        "do", "target", "what", "why", "text", "replace", "append", "keys", "ms", "amount", "distance", "direction",
        "align", "double", "triple", "button", "modifiers", "count", "over", "reveal", "pattern", "cycles",
        "longReason"};
    switch (place) {
    case Where::recorded:
        return recorded;
    case Where::setup:
        return setup;
    case Where::inDialog:
        break;
    }
    return inDialog;
}

JSONValue stepMember(std::string_view name, Where place) {
    if (name == "do")
        return JSONObject{{"enum", actionWords(place)}, {"description", doDescription(place)}};
    if (name == "target")
        return target("The control: exactly one of text, label, selector, uiId, pageSelector, identifier and point. "
                      "Exactly one visible control must have the name at the moment of the step.");
    if (name == "what")
        return described(text(300), "What the step does, as the viewer would say it. It goes into the take.");
    if (name == "why")
        return described(text(300), "Why, for the viewer.");
    if (name == "text")
        return described(text(20000), "type and enter: the text.");
    if (name == "replace")
        return described(boolean(), "type and enter: true replaces what the field holds, inside the entry (decision "
                                    "0205). Never press cmd+a in a step before.");
    if (name == "append")
        return described(boolean(), "type and enter: true moves the caret to the end of the field before entering "
                                    "text, inside the entry (decision 0385). Use instead of a separate cmd+down press; "
                                    "cannot be combined with replace.");
    if (name == "keys")
        return described(array(8, text(40)), "press: the keys or shortcuts.");
    if (name == "ms")
        return described(integer(1, 30000), "hold (default 1000) and point (default 1200): how long; move, circle, "
                                            "drag and a slow, even scroll: how long the movement takes. Milliseconds.");
    if (name == "then")
        return condition("What shows that the step worked. The run waits up to waitMs for it and stops at this step "
                         "when it does not show.",
                         place == Where::recorded);
    if (name == "waitMs")
        return described(integer(0, 300000), "How long to wait for then, in milliseconds (default 5000).");
    if (name == "to")
        return target("drag: the control it is dropped on.");
    if (name == "path")
        return JSONObject{
            {"description", R"~(menu: the names to click in turn, ["File", "Export…"]. choose-file: the file, absolute or inside the project folder (demo/photo.jpg).)~"},
            {"anyOf", JSONValue::array({text(1024), array(6, text(200), 1)})}};
    if (name == "within")
        return described(text(500), "menu: a CSS selector of the area the menu is in.");
    if (name == "tool") {
        if (place == Where::setup)
            return JSONObject{
                {"enum", words(SceneStep::passedSetupTools)},
                {"description", "action: the recorder tool; its input goes to the app's window in the background."}};
        return JSONObject{{"enum", words(SceneStep::passedTools)},
                          {"description", "action: the recorder tool. The step's target becomes its dom_target; drop "
                                          "and cancel_drag get the latest picture's reference from the command."}};
    }
    if (name == "arguments") {
        if (place == Where::setup)
            return described(anyObject(), "action: the tool's arguments, by their own names.");
        return described(anyObject(), "action: the tool's arguments. On any other step: more arguments of the "
                                      "recorder action behind it, by their own names (pre_click_delay_ms, hold, "
                                      "radius_x…). Not activity, dom_target, pid or window_id: the step says those.");
    }
    if (name == "amount")
        return described(integer(1, 50), "scroll without a target: ticks of 40 points.");
    if (name == "distance")
        return described(integer(1, 20000), "scroll without a target: exact points, instead of amount.");
    if (name == "direction")
        return described(oneOfWords(SceneStep::directions), "scroll without a target.");
    if (name == "align")
        return described(oneOfWords(SceneStep::alignments),
                         "scroll to a target: where the control should sit in the picture (default center).");
    if (name == "double")
        return described(boolean(), "click: a double click.");
    if (name == "triple")
        return described(boolean(), "click: a triple click.");
    if (name == "button")
        return described(oneOfWords(SceneStep::buttons),
                         "click (left, right, middle) and drag (left, right): the mouse button.");
    if (name == "modifiers")
        return described(array(4, text(200)), R"~(click and drag: keys held meanwhile, ["shift"].)~");
    if (name == "count")
        return described(integer(1, 100), "press: how many times.");
    if (name == "url")
        return described(text(4000), "open: the address the page is sent to.");
    if (name == "unless")
        return condition("The step is skipped when this already holds: its own result, so the setup can be run "
                         "again on an app that is already in its start state.",
                         false);
    if (name == "over")
        return target("scroll: the part of the page the pointer is put over first, when the page itself does not "
                      "scroll.");
    if (name == "reveal")
        return described(boolean(), "click, point: false leaves the page where it is. Without it a control that sits "
                                    "low in the view is scrolled to the middle first.");
    if (name == "pattern")
        return described(oneOfWords(SceneStep::patterns),
                         "point: still (default), or a movement around the control.");
    if (name == "cycles")
        return described(integer(1, 10), "point with a pattern, and circle: how many times round.");
    if (name == "longReason")
        return described(text(256), "type: why typing more than 24 characters key by key is itself the lesson. "
                                    "Without it longer text is entered at once.");
    if (name == "physical")
        return described(boolean(), "true: this one step uses the computer's own pointer and keys, with the app in "
                                    "front. Only when background input cannot do it. Needs physicalReason.");
    if (name == "physicalReason")
        return described(text(200), "With physical: what background input cannot do here.");
    if (name == "line")
        return described(text(80), "The id of the narration line the step belongs to (narration[].id). Give every "
                                   "step one: the edit uses it to put the words on the right action.");
    if (name == "by")
        return described(array(2, JSONObject{{"type", "number"}}, 2),
                         "drag: instead of to, the points right and down from where it starts (a slider, a handle).");
    if (name == "via")
        return described(array(6, target("A control the drag is carried over.")),
                         "A staged drag: what it is carried over before its end.");
    if (name == "staged")
        return described(boolean(), "drag: true picks the control up, carries it to its end, checks dropWhen and "
                                    "only then drops. For a drop whose place must be seen first (an insertion into a "
                                    "page).");
    if (name == "dropWhen")
        return condition("A staged drag: what must show while it is held over its end, before it is dropped (a "
                         "selector of the insertion mark). When it does not show within waitMs the drag is cancelled "
                         "and the run stops.",
                         false);
    if (name == "navigate")
        return described(boolean(), "choose-file: true goes to the file's folder on camera (Go to Folder and the "
                                    "path). Absent: the dialog is expected to open in that folder, with the file in "
                                    "sight.");
    if (name == "window")
        return described(text(2000), "dialog and choose-file: the dialog's title, when the app has several windows "
                                     "open.");
    if (name == "steps")
        return described(array(20, step(Where::inDialog), 1),
                         "dialog: what is done in the native dialog, in order. On camera the computer's own pointer "
                         "and keys are used while they run.");
    // pacing
    return described(anyObject(), "Pacing for this one step, by the recorder's names: " + joined(SceneStep::pacingKeys) + ".");
}

// ---- The tutorial's members added in code. ----

// clang-format off
constexpr std::string_view ignoredLevel = "Ignored by Wendlorin: the music's level is the person's choice, in the app's Settings > Music or for this tutorial in audio.musicLevel.";
// clang-format on

JSONObject nullOr(JSONObject schema) {
    return JSONObject{{"anyOf", JSONValue::array({JSONObject{{"type", "null"}}, std::move(schema)})}};
}

JSONValue madeFrom() {
    return described(
        closedObject(
            JSONObject{
                {"tutorial", text(80)},
                {"script", described(JSONObject{{"type", "object"}, {"additionalProperties", text(80)}},
                                     "Each scene's fingerprint of its words when this tutorial last followed the "
                                     "one it was made from, by scene id.")},
                {"scenes", described(JSONObject{{"type", "object"}, {"additionalProperties", text(80)}},
                                     "Each scene's fingerprint of its steps when this tutorial last followed the one "
                                     "it was made from, by scene id.")}},
            {"tutorial"}),
        "The tutorial this one was made from, with each scene's fingerprint of its words (script) and of its steps "
        "(scenes) when it last followed it; written by the engine's studio_copy_tutorial and studio_follow_source, "
        "never by hand.");
}

JSONValue brand() {
    return described(
        JSONObject{{"type", "string"}, {"pattern", "^[a-z0-9][a-z0-9-]{0,63}$"}, {"maxLength", 64}},
        "The brand the tutorial is made with (a brand id); absent: the brand chosen in the app's settings.");
}

JSONValue language() {
    return described(
        JSONObject{{"type", "string"}, {"maxLength", 35}, {"pattern", "^[a-z]{2,3}(-[A-Za-z0-9]{2,8})*$"}},
        "The narration language, a BCP 47 tag such as \"de\" or \"pt-BR\": the narration is written in it, voices are "
        "made in it and the listening check listens for it; absent (older tutorials): English.");
}

JSONValue audio() {
    return described(
        closedObject(JSONObject{
            {"targetLufs", described(nullOr(number(-30, -8)),
                                     "Integrated loudness (LUFS) of the rendered program, with or without music; "
                                     "absent: -16; null: a tutorial without music keeps the narration as recorded; "
                                     "music.targetLufs wins when set.")},
            {"music", described(oneOfWords({"requested", "optional", "none"}),
                                "Whether the person wants music: requested makes missing or silent music outstanding "
                                "work; none makes music in the tutorial outstanding work to remove.")},
            {"musicLevel",
             described(closedObject(JSONObject{{"belowVoiceDb", number(8, 30)}, {"raiseDb", number(0, 20)}},
                                    {"belowVoiceDb", "raiseDb"}),
                       "The person's own music level for this tutorial, set in the studio: how far under the voice "
                       "while someone speaks, and how much louder between sentences (0: the same); absent: the app's "
                       "settings; never set by agents.")},
            {"appSound",
             described(closedObject(JSONObject{
                           {"play", boolean()}, {"gainDb", number(-40, 12)}, {"duckDb", number(-40, 0)}}),
                       "The sound recorded from the app in takes recorded with app audio; it plays under the "
                       "narration wherever the take plays at normal speed, and held and sped-up stretches are silent. "
                       "play false: not heard (absent: true); gainDb: level change (absent: 0, as recorded); duckDb: "
                       "extra level change while the narration speaks (absent: -12).")}}),
        "Program loudness of the rendered video (normalised and limited to a -1.5 dBFS peak ceiling) and the "
        "person's music intent.");
}

JSONValue beatGrid() {
    return described(
        closedObject(JSONObject{{"bpm", number(30, 300)},
                                {"firstBeatSeconds", number(0, 86400)},
                                {"confidence", number(0, 1)}},
                     {"bpm", "firstBeatSeconds", "confidence"}),
        "The track's beats as the studio measured them when the track was chosen: tempo, the time of one beat in the "
        "track, and how steady the beat is (below 0.3: none to cut on); written by the studio.");
}

// The "properties" object of an object schema, when it has one.
JSONObject* propertiesOf(JSONValue& schema) {
    JSONObject* object = schema.objectValue();
    if (!object)
        return nullptr;
    JSONValue* properties = object->get("properties");
    return properties ? properties->objectValue() : nullptr;
}

} // namespace

// One step of the place; a dialog step's own steps are dialog steps, which have none.
JSONValue step(SceneStep::Place place) {
    JSONObject properties;
    for (const std::string_view name : memberNames(place))
        properties.set(std::string(name), stepMember(name, place));
    return closedObject(std::move(properties), {"do"});
}

JSONValue target(std::string_view description) {
    const auto limited = [](std::string_view text500) { return described(text(500), text500); };
    JSONObject properties{
        {"text", limited("A link or button, by the words a viewer sees.")},
        {"label", limited("A field, by its label or placeholder.")},
        {"selector", limited("A CSS selector, when a name will not do.")},
        {"uiId", limited("A stable control id of an app that tags its controls (the app bridge's attribute, the "
                         "profile's cdp.target_attribute, data-wendlorin-id or data-fnh-ui-id), as the recorder's "
                         "dom_target.ui_id.")},
        {"pageSelector", limited("Fernhale: a CSS selector inside the page open in its page view (the recorder's "
                                 "dom_target.page_selector).")},
        {"index", described(integer(0, 9999), "With selector, uiId or pageSelector: which of several matches, from "
                                              "0. Only when several are meant.")},
        {"pageView", described(integer(0, 63), "With pageSelector: another page view than the active one.")},
        {"surface", described(text(32), "With selector or uiId: a document the app's bridge declares (a preview "
                                        "frame).")},
        {"surfaceIndex", described(integer(0, 63), "With surface: which of its frames.")},
        {"at", JSONObject{
                   {"anyOf", JSONValue::array(
                                 {JSONObject{{"type", "string"},
                                             {"enum", words(StepTarget::Anchor::names)}},
                                  array(2, number(0, 1), 2)})},
                   {"description", "Where inside a page control's visible box to aim: center, empty (an exposed "
                                   "gap/padding pixel of a container), top, bottom, left, right, corners, or [rx, ry] "
                                   "in 0 to 1."}}},
        {"identifier", limited("In a native app or dialog: the control's accessibility identifier.")},
        {"point", described(array(2, number(0, 1), 2), "The last resort, for what has no name (a canvas, a video): "
                                                       "the share of the window's width and of its height, [0.5, "
                                                       "0.4].")},
        {"within", limited("The area the control is in, when several controls have the name. In a page: a CSS "
                           "selector (aside, main, [role=dialog]). In a native app: the area's name or kind (toolbar, "
                           "sheet, a window's title), also with an identifier.")},
        {"tag", limited("The control's kind (a, button, input), when several controls have the name.")},
        {"role", limited("In a native app or dialog: the control's role (button, row), when several controls have the "
                         "name.")}};
    return described(closedObject(std::move(properties)), description);
}

JSONValue condition(std::string_view description, bool step) {
    const auto limited = [](std::string_view text2000) { return described(text(2000), text2000); };
    JSONObject properties{
        {"text", limited("Text that must be on the page (letter case does not count).")},
        {"gone", limited("Text that must no longer be on the page.")},
        {"url", limited("A part of the page's address.")},
        {"control", limited("A control with exactly this name must exist, for example Saved.")},
        {"noControl", limited("No control may have exactly this name.")},
        {"fields", described(anyObject(), R"~(What fields must hold, by the field's name: {"Role (optional)": "Founder"}.)~")},
        {"selector", limited("Something this CSS selector matches must be shown, for what has no name (an insertion "
                             "mark, a selected item).")},
        {"noSelector", limited("Nothing this CSS selector matches may be shown.")},
        {"window", limited("A native app: a window, sheet or dialog of the app has this in its title.")},
        {"noWindow", limited("A native app: no window, sheet or dialog of the app has this in its title.")},
        {"enabled", limited("A native app: the control with exactly this name can be used now.")},
        {"disabled", limited("A native app: the control with exactly this name is greyed out now.")}};
    if (step) {
        properties.set("event", described(text(100), "An app event that must arrive after the step's action (the "
                                                     "profile's completion.events, or the app's bridge): page.saved, "
                                                     "ai.task.done. The take waits for it on camera, up to waitMs; an "
                                                     "event that reports failed or cancelled stops the run."));
        properties.set("newTab", described(JSONObject{{"const", true}}, "The step opens a new tab: the take goes on in "
                                                                        "it, and the steps after it run there."));
    }
    return described(closedObject(std::move(properties)), description);
}

JSONValue take() {
    JSONObject window = closedObject(
        JSONObject{{"app", JSONObject{{"type", "string"},
                                      {"description", "The app whose window is placed; left out: the scene's own app."}}},
                   {"frame", described(anyObject(), "{x, y} and optionally {width, height}, in global display points.")}},
        {"frame"});
    JSONObject properties{
        {"appSound", described(boolean(), "true: the sound the app plays is part of the lesson and is recorded. Give "
                                          "the step that makes the sound pacing.post_action_delay_ms as long as the "
                                          "sound.")},
        {"area", described(oneOfWords({"page", "window"}),
                           "What is recorded: page (the app's content, without the title bar and toolbar) or window. "
                           "Absent: the person's Settings > Recording, or the app profile.")},
        {"width", described(integer(64, 16384), "The picture's width in points, only when this scene needs another "
                                                "picture than Settings give.")},
        {"height", described(integer(64, 16384), "The picture's height in points.")},
        {"dragMode", described(oneOfWords({"pointer", "html5"}),
                               "How the page takes a drag: pointer (it follows the mouse itself) or html5 (the "
                               "browser's own drag and drop). Absent: the app profile's cdp.drag_mode.")},
        {"pacing", described(anyObject(), "Pacing for every step of the take, by the recorder's names: " +
                                              joined(SceneTake::pacingKeys()) + ". A step's own pacing wins for that step.")},
        {"cursorStart",
         JSONObject{{"description",
                     R"~(Where the pointer starts: "previous" (where the take before of this window ended), {"take": "take-…"} or {"x", "y"} in points of the window. A scene that continues another starts at "previous" by itself.)~"}}},
        {"prepare", described(anyObject(), "More arguments of recording_prepare, by their own names (the window, the "
                                           "page and the video's size are given by the command).")},
        {"start", described(anyObject(),
                            "More arguments of recording_start, by their own names: settle_timeout_ms, typing_wpm, "
                            "max_typed_characters, drag_timeout_ms, motion_style… (the window, the page, the project "
                            "and the video's size are given by the command). For a native app also capture_mode "
                            "(screen: several apps side by side; desktop: the whole display, tidied first) with area "
                            "{x, y, width, height} in global display points, background, show_dock and display_mode; "
                            "and input_backend native for a scene of an app that is both a page and a native window.")},
        {"apps", described(array(8, text(200), 1), "A screen or desktop take: the further apps the picture shows, "
                                                   "each by its name or bundle ID.")},
        {"windows", described(array(9, std::move(window), 1), "A screen or desktop take: where its windows are put "
                                                              "before the take.")}};
    return described(closedObject(std::move(properties)),
                     "How this scene's take is made, where it differs from the app profile (`recording.prepare` and "
                     "`recording.start` of the project's .production/profile.json, else the profile's): `wendlorin "
                     "record` passes it on to the recorder.");
}

JSONValue scene(JSONValue schema) {
    JSONObject* properties = propertiesOf(schema);
    if (!properties)
        return schema;
    properties->set("steps", described(array(80, step(Where::recorded)),
                                       "What is done on camera, in order (decision 0232). `wendlorin record PROJECT "
                                       "SCENE` records the scene from them: each step is one action, a step whose "
                                       "result does not show stops the take. Absent: the scene is recorded action by "
                                       "action."));
    JSONObject start{
        {"continues", described(boolean(), "true: the scene starts where the scene before it ended; its start is not "
                                           "restored when both are recorded in one run.")},
        {"setup", described(array(80, step(Where::setup)),
                            "Steps run off camera before the take, with real input in the page, to bring the app into "
                            "the scene's start state. Nothing of them is in the video. Give a step \"unless\" (its "
                            "result) so the setup can be run again on an app that is already there.")},
        {"requires", condition("The start state as a condition, checked after the start is restored and before the "
                               "take. When it does not hold, nothing is recorded.",
                               false)}};
    properties->set("start", described(closedObject(std::move(start)),
                                       "The scene's start for `wendlorin record` (decision 0232)."));
    properties->set("take", take());
    return schema;
}

JSONValue tutorial(JSONValue schema) {
    JSONObject* properties = propertiesOf(schema);
    if (!properties)
        return schema;
    properties->set("madeFrom", madeFrom());
    properties->set("brand", brand());
    properties->set("language", language());
    properties->set("audio", audio());

    if (JSONValue* music = properties->get("music")) {
        if (JSONObject* musicProperties = propertiesOf(*music)) {
            for (const char* level : {"gainDb", "duckDb"}) {
                if (JSONValue* member = musicProperties->get(level); member && member->isObject())
                    member->objectValue()->set("description", JSONValue(ignoredLevel));
            }
            musicProperties->set("beatGrid", beatGrid());
        }
    }
    if (JSONValue* output = properties->get("output")) {
        if (JSONObject* outputProperties = propertiesOf(*output)) {
            outputProperties->set(
                "cutsOnBeats",
                described(boolean(), "Start scenes on the music's beats: each scene but the last holds its last "
                                     "picture a moment longer (at most a beat and 0.75 s) so that the next starts on a "
                                     "beat of music.beatGrid; for music-led videos."));
            outputProperties->set(
                "madeWithMark",
                described(boolean(), "true puts the made-with mark, its end card and the description's line in the "
                                     "video; switched by the person, set by agents only when asked."));
            outputProperties->set(
                "keyPresses",
                described(boolean(), "true shows a caption of each keyboard shortcut and named key that the "
                                     "recording pressed (⌘S, Return, Tab), false none; absent: the brand's choice. "
                                     "Set by the person, never by agents."));
            outputProperties->set(
                "keyPressesOff",
                described(array(2000, closedObject(JSONObject{{"scene", id()}, {"keyPress", text(120)}},
                                                   {"scene", "keyPress"})),
                          "Key captions the person turned off on the timeline; never changed by agents."));
        }
    }
    return schema;
}

} // namespace DodedaZid::NativeSchemaAdditions
