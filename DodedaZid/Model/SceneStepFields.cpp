// The vocabulary behind the step reader's messages: the keys each action accepts in each
// place, the words that say what a key holds, and the sentences that guess what the agent
// meant.
#include "DodedaZid/Model/SceneStepHints.h"
#include "DodedaZid/Model/SceneStepReader.h"

#include <algorithm>
#include <initializer_list>

namespace DodedaZid::SceneStepReader {

namespace {

using Action = SceneStep::Action;
using Where = SceneStep::Place;

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

void add(std::vector<std::string>& keys, std::initializer_list<std::string_view> more) {
    for (const auto key : more)
        keys.emplace_back(key);
}

void addOwnKeys(std::vector<std::string>& keys, Action action, Where in) {
    switch (action) {
    case Action::click:
        return add(keys, {"target"});
    case Action::point:
    case Action::move:
    case Action::circle:
        return add(keys, {"target", "ms"});
    case Action::type:
    case Action::enter:
        return add(keys, {"text", "replace", "append"});
    case Action::press:
        return add(keys, {"keys"});
    case Action::scroll:
        return add(keys, {"target", "align", "amount", "direction"});
    case Action::hold:
        return add(keys, {"ms"});
    case Action::open:
        return add(keys, {"url"});
    case Action::drag:
        return add(keys, {"target", "to"});
    case Action::menu:
        return add(keys, {"path", "within"});
    case Action::dialog:
        return add(keys, {"steps", "window"});
    case Action::chooseFile:
        return add(keys, {"path", "target"});
    case Action::action:
        if (in == Where::setup)
            return add(keys, {"tool", "arguments"});
        return add(keys, {"tool", "arguments", "target"});
    }
}

void addFurtherKeys(std::vector<std::string>& keys, Action action, Where in) {
    const bool setup = in == Where::setup;
    switch (action) {
    case Action::click:
        if (setup)
            return add(keys, {"double", "triple", "button", "modifiers"});
        return add(keys, {"double", "triple", "button", "modifiers", "reveal"});
    case Action::point:
        // Not accepted off camera; the reader never asks.
        if (!setup)
            add(keys, {"pattern", "cycles", "reveal"});
        return;
    case Action::type:
        if (!setup)
            add(keys, {"longReason"});
        return;
    case Action::press:
        return add(keys, {"count"});
    case Action::scroll:
        if (setup)
            return add(keys, {"distance", "over"});
        return add(keys, {"distance", "ms", "over"});
    case Action::drag:
        if (setup)
            return add(keys, {"by", "button", "modifiers"});
        return add(keys, {"by", "via", "staged", "dropWhen", "ms", "button", "modifiers"});
    case Action::chooseFile:
        return add(keys, {"navigate", "window"});
    case Action::circle:
        if (!setup)
            add(keys, {"cycles"});
        return;
    case Action::enter:
    case Action::hold:
    case Action::open:
    case Action::menu:
    case Action::dialog:
    case Action::move:
    case Action::action:
        return;
    }
}

} // namespace

std::vector<std::string> fields(Action action, Where in) {
    std::vector<std::string> keys;
    switch (in) {
    case Where::recorded:
        add(keys, {"do", "what", "why", "line", "then", "waitMs"});
        break;
    case Where::setup:
        add(keys, {"do", "what", "why", "then", "waitMs", "unless"});
        break;
    case Where::inDialog:
        add(keys, {"do", "what", "why"});
        break;
    }
    addOwnKeys(keys, action, in);
    addFurtherKeys(keys, action, in);
    if (in == Where::recorded) {
        if (action == Action::action)
            add(keys, {"pacing"});
        else
            add(keys, {"pacing", "arguments"});
        switch (action) {
        case Action::click:
        case Action::point:
        case Action::type:
        case Action::enter:
        case Action::press:
        case Action::scroll:
        case Action::move:
        case Action::drag:
            add(keys, {"physical", "physicalReason"});
            break;
        default:
            break;
        }
    }
    return keys;
}

std::string explain(std::string_view key, Action action) {
    if (key == "what")
        return "what the step does, as the viewer would say it (\"Open Team under Content\")";
    if (key == "why")
        return "why the step matters to the viewer";
    if (key == "text")
        return action == Action::type ? "the word to type into the field that has the focus"
                                      : "the text to enter into the field that has the focus";
    if (key == "url")
        return "the address to open";
    if (key == "ms") {
        if (action == Action::point)
            return "how long the pointer rests on the control, in milliseconds";
        if (action == Action::hold)
            return "how long the picture stands still, in milliseconds; leave it out for the tutorial's "
                   "pause "
                   "(its kind's time for a moment to look at)";
        return "how long the movement takes, in milliseconds";
    }
    if (key == "amount")
        return "how far to scroll, in ticks of 40 points";
    if (key == "distance")
        return "how far to scroll, in points";
    if (key == "count")
        return "how many times the keys are pressed";
    if (key == "cycles")
        return "how many times the pointer goes round";
    if (key == "waitMs")
        return "how long to wait for \"then\", in milliseconds";
    if (key == "path")
        return "the file to choose, absolute or inside the project folder";
    if (key == "tool")
        return "the recorder tool to call";
    if (key == "longReason")
        return "why typing this much is itself the lesson";
    if (key == "physicalReason")
        return "what background input cannot do here";
    if (key == "within")
        return "a CSS selector of the area the menu is in";
    return std::string(key);
}

std::string unknownKeyHint(std::string_view key, Action action, Where in) {
    if (key == "wait_ms")
        return " Write waitMs.";
    if (key == "line" && in == Where::setup)
        return " A preparation step is off camera and belongs to no narration line.";
    if (key == "line" && in == Where::inDialog)
        return " A dialog's steps belong to the line of the dialog step.";
    if (isOneOf(key, {"then", "waitMs"}) && in == Where::inDialog)
        return " Give \"then\" to the dialog step: it is checked on the page after the dialog has closed.";
    if (key == "target" && (action == Action::type || action == Action::enter))
        return " Text goes into the field that has the focus: click the field in the step before.";
    if (key == "clear")
        return " Write \"replace\": true.";
    if (isOneOf(key, {"selector", "label", "tag", "role", "identifier", "point"}))
        return " The control goes in \"target\": {\"text\": …}, {\"label\": …} or {\"selector\": …}.";
    if (key == "unless")
        return " Only a preparation step (start.setup) is skipped when its result already holds.";
    if (key == "physical_reason")
        return " Write physicalReason.";
    if (isOneOf(key, {"double_click", "doubleClick"}))
        return " Write \"double\": true.";
    if (key == "right")
        return " Write \"button\": \"right\".";
    if (key == "from")
        return " What is dragged is the step's \"target\".";
    if (isOneOf(key, {"pacing", "physical", "staged", "via", "dropWhen"}) && in == Where::setup)
        return " Off camera there is no viewer: a preparation step only brings the app to its state.";
    if (key == "completion")
        return " Write \"then\": {\"event\": …} with \"waitMs\".";
    if (key == "activity")
        return " \"what\", \"why\" and \"line\" are the action's description, purpose and step.";
    return {};
}

std::string actionHint(std::string_view word, Where in) {
    if (word == "hover")
        return " To rest the pointer on a control, use point.";
    if (word == "wait")
        return " To let the viewer read, use hold; to wait for a result, give the step before it \"then\".";
    if (word == "paste")
        return " Text of any length is entered with enter.";
    if (word == "open" && in != Where::setup)
        return " A page is opened off camera, in start.setup; on camera the viewer clicks a link.";
    if (isOneOf(word, {"point", "move", "circle"}) && in == Where::setup)
        return " Pointing is for the viewer; off camera it does nothing.";
    if (isOneOf(word, {"grab", "drag_to", "drop"}))
        return " A drag is one step: drag with \"target\" and \"to\"; \"staged\": true holds it before the "
               "drop.";
    if (isOneOf(word, {"upload", "file", "choose_file", "chooseFile"}))
        return " A file is chosen with choose-file and \"path\".";
    if (isOneOf(word, {"double-click", "doubleclick", "double_click"}))
        return " Write click with \"double\": true.";
    if (isOneOf(word, {"right-click", "rightclick", "right_click"}))
        return " Write click with \"button\": \"right\".";
    if (parseSceneStepAction(word) && in == Where::inDialog)
        return " A dialog's own steps are simple input in its window.";
    if (std::find(SceneStep::passedTools.begin(), SceneStep::passedTools.end(), word) !=
        SceneStep::passedTools.end())
        return " A recorder tool is passed through with {\"do\": \"action\", \"tool\": \"" +
               std::string(word) + "\", \"arguments\": {…}}.";
    return {};
}

std::string toolHint(std::string_view tool) {
    if (isOneOf(tool, {"recording_start", "recording_stop", "recording_prepare", "recording_rewind",
                       "recording_resume_checkpoint"}))
        return " The take itself is `wendlorin record`'s: it starts, stops and imports it.";
    if (tool == "perform_sequence")
        return " A scene's steps are the sequence: give each action its own step.";
    if (isOneOf(tool, {"recording_observe", "see", "recording_locate"}))
        return " Looking is not a step: the command reads the page itself, and `wendlorin page` shows it.";
    return {};
}

} // namespace DodedaZid::SceneStepReader
