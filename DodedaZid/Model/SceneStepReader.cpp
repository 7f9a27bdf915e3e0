// Reading the steps of a recording plan: the scene's filmed steps, one step in any place,
// and the rule against a select-all press before typing.
#include "DodedaZid/Model/SceneStepReader.h"

#include "PlatformKit/Text/ASCIICase.h"

#include "DodedaZid/Model/SceneStepHints.h"
#include "DodedaZid/Model/StepText.h"
#include "DodedaZid/Validation/ProjectPath.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::SceneStepReader {

using Action = SceneStep::Action;
using Where = SceneStep::Place;

std::string Place::text() const {
    std::string out = "Scene " + scene + ", " + list + " " + std::to_string(number);
    if (what && !StepText::isBlank(*what))
        out += " (\u201C" + StepText::shortened(*what, 60) + "\u201D)";
    return out;
}

StudioError Place::fail(std::string_view message) const {
    std::string out = text();
    out += ": ";
    out += message;
    return StudioError(std::move(out));
}

namespace {

std::string quotedKey(std::string_view key) {
    std::string out = "\"";
    out += key;
    out += "\"";
    return out;
}

std::string actionWords(Where in) {
    std::string out;
    for (const auto action : SceneStep::actions(in)) {
        if (!out.empty())
            out += ", ";
        out += toString(action);
    }
    return out;
}

// Reads the keys of one step object into its step, with the messages of the value readers.
class StepReading {
public:
    StepReading(const JSONObject& object, const Place& place, Action action)
        : object_(object), place_(place), action_(action) {}

    bool has(std::string_view key) const { return object_.has(key); }
    const JSONValue* get(std::string_view key) const { return object_.get(key); }
    const Place& place() const { return place_; }
    [[noreturn]] void fail(std::string_view message) const { throw place_.fail(message); }

    std::optional<std::string> text(std::string_view key, bool required, std::int64_t maximum) const {
        const JSONValue* value = get(key);
        if (value == nullptr) {
            if (required)
                fail(quotedKey(key) + " is required: " + explain(key, action_) + ".");
            return std::nullopt;
        }
        if (const std::string* string = value->stringValue()) {
            const std::size_t count = StepText::length(*string);
            if (count > static_cast<std::size_t>(maximum))
                fail(quotedKey(key) + " has " + std::to_string(count) + " characters; at most " +
                     std::to_string(maximum) + ".");
            if (!StepText::isBlank(*string))
                return *string;
        }
        fail(quotedKey(key) + " must be text: " + explain(key, action_) + ".");
    }

    std::optional<std::int64_t> integer(std::string_view key, std::int64_t lowest,
                                        std::int64_t highest) const {
        const JSONValue* value = get(key);
        if (value == nullptr)
            return std::nullopt;
        const auto whole = value->safeIntegerValue();
        if (!whole || *whole < lowest || *whole > highest)
            fail(quotedKey(key) + " must be a whole number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest) + ": " + explain(key, action_) + ".");
        return whole;
    }

    std::optional<bool> flag(std::string_view key, std::string_view whatTrueDoes) const {
        const JSONValue* value = get(key);
        if (value == nullptr)
            return std::nullopt;
        const auto boolean = value->boolValue();
        if (!boolean)
            fail(quotedKey(key) + " must be true or false: " + std::string(whatTrueDoes) + ".");
        return boolean;
    }

    std::optional<std::string> choice(std::string_view key, std::span<const std::string_view> words) const {
        const JSONValue* value = get(key);
        if (value == nullptr)
            return std::nullopt;
        const std::string* string = value->stringValue();
        if (string == nullptr || !StepText::contains(words, *string))
            fail(quotedKey(key) + " must be one of " + StepText::joined(words) + ".");
        return *string;
    }

    std::optional<std::vector<std::string>> nameList(std::string_view key, std::string_view example,
                                                     std::size_t maximum) const {
        const JSONValue* value = get(key);
        if (value == nullptr)
            return std::nullopt;
        const JSONValue::Array* array = value->arrayValue();
        if (array == nullptr || array->empty() || array->size() > maximum)
            fail(quotedKey(key) + " must be a list of 1 to " + std::to_string(maximum) + " names, such as " +
                 std::string(example) + ".");
        std::vector<std::string> names;
        for (const auto& element : *array) {
            const std::string* string = element.stringValue();
            if (string == nullptr || StepText::isBlank(*string) || StepText::length(*string) > 200)
                fail(quotedKey(key) + " must be a list of names as text, such as " + std::string(example) +
                     ".");
            names.push_back(*string);
        }
        return names;
    }

    StepTarget target(std::string_view key) const { return SceneStepReader::target(*get(key), key, place_); }

    StepCondition condition(std::string_view key, bool step) const {
        return SceneStepReader::condition(*get(key), key, step,
                                          [this](std::string_view message) { return place_.fail(message); });
    }

private:
    const JSONObject& object_;
    const Place& place_;
    Action action_;
};

std::string_view targetVerb(Action action) {
    switch (action) {
    case Action::point:
        return "point at";
    case Action::move:
        return "move the pointer to";
    case Action::circle:
        return "circle";
    case Action::drag:
        return "drag";
    default:
        return "click";
    }
}

std::string_view article(Action action) {
    return (action == Action::enter || action == Action::open || action == Action::action) ? "an" : "a";
}

void readType(const StepReading& r, SceneStep& step) {
    step.longReason = r.text("longReason", false, 256);
    step.text = r.text("text", true, step.longReason ? SceneStep::maximumLongTypedCharacters : 96);
    if (!step.longReason) {
        const std::size_t count = StepText::length(*step.text);
        if (count > static_cast<std::size_t>(SceneStep::maximumTypedCharacters))
            r.fail("\"text\" has " + std::to_string(count) +
                   " characters; type takes at most 24 (a word or two, typed key by key). Use enter for "
                   "longer text.");
    }
}

void readPress(const StepReading& r, SceneStep& step) {
    const JSONValue* value = r.get("keys");
    const JSONValue::Array* array = value ? value->arrayValue() : nullptr;
    if (array == nullptr || array->empty() || array->size() > 8)
        r.fail(
            "\"keys\" is required: a list of 1 to 8 keys or shortcuts, such as [\"return\"] or [\"cmd+s\"].");
    std::vector<std::string> keys;
    for (const auto& element : *array) {
        const std::string* string = element.stringValue();
        if (string == nullptr || StepText::isBlank(*string) || StepText::length(*string) > 40)
            r.fail("\"keys\" must be a list of key names as text, such as [\"return\"] or [\"cmd+s\"].");
        keys.push_back(*string);
    }
    step.keys = std::move(keys);
    step.count = r.integer("count", 1, 100);
}

void readScroll(const StepReading& r, SceneStep& step) {
    if (step.target) {
        for (const std::string_view key : {"amount", "direction", "distance", "ms"})
            if (r.has(key))
                r.fail(quotedKey(key) +
                       " does not go with \"target\": a scroll goes to a control (target, with "
                       "align) or a distance (amount or distance, with direction).");
    } else {
        if (r.has("align"))
            r.fail("\"align\" needs \"target\": it says where that control should sit in the picture.");
        if (!r.has("direction") && !r.has("amount") && !r.has("distance"))
            r.fail("a scroll needs \"target\" (scroll until that control is in view) or \"direction\" with "
                   "\"amount\" (ticks of 40 points).");
        if (r.has("amount") && r.has("distance"))
            r.fail("\"amount\" (ticks of 40 points) and \"distance\" (points) both say how far: give one.");
    }
    step.amount = r.integer("amount", 1, 50);
    step.distance = r.integer("distance", 1, 20000);
    step.direction = r.choice("direction", SceneStep::directions);
    step.align = r.choice("align", SceneStep::alignments);
    if (r.has("over"))
        step.over = r.target("over");
}

void readOpen(const StepReading& r, SceneStep& step) {
    step.url = r.text("url", true, 4000);
    const std::string lowered = PlatformKit::asciiLowercased(std::string_view(*step.url).substr(0, 8));
    if (!lowered.starts_with("http://") && !lowered.starts_with("https://") &&
        !lowered.starts_with("file://"))
        r.fail("\"url\" must be an http, https or file address.");
}

bool isOffset(const JSONValue& value) {
    const JSONValue::Array* array = value.arrayValue();
    if (array == nullptr || array->size() != 2)
        return false;
    const auto right = (*array)[0].numberValue();
    const auto down = (*array)[1].numberValue();
    if (!right || !down)
        return false;
    if (std::fabs(*right) > 10000 || std::fabs(*down) > 10000)
        return false;
    return !(*right == 0 && *down == 0);
}

void readDrag(const StepReading& r, SceneStep& step) {
    if (r.has("to"))
        step.to = r.target("to");
    if (const JSONValue* by = r.get("by")) {
        if (!isOffset(*by))
            r.fail(
                "\"by\" must be two numbers, the points right and down from where the drag starts, such as "
                "[120, 0].");
        const auto& array = *by->arrayValue();
        step.by = std::vector<double>{*array[0].numberValue(), *array[1].numberValue()};
    }
    if (!step.to && !step.by)
        r.fail("a drag needs \"to\" (the control it is dropped on) or \"by\" (points right and down, for a "
               "slider or a handle).");
    if (step.to && step.by)
        r.fail("\"to\" and \"by\" both say where the drag ends: give one.");
    if (const JSONValue* via = r.get("via")) {
        const JSONValue::Array* array = via->arrayValue();
        if (array == nullptr || array->empty() || array->size() > 6)
            r.fail("\"via\" must be a list of 1 to 6 targets the drag is carried over before its end.");
        std::vector<StepTarget> targets;
        for (const auto& element : *array)
            targets.push_back(SceneStepReader::target(element, "via", r.place()));
        step.via = std::move(targets);
    }
    step.staged = r.flag("staged", "true picks the control up, carries it and looks before it is dropped");
    if (r.has("dropWhen"))
        step.dropWhen = r.condition("dropWhen", false);
    if (step.staged == true && step.by)
        r.fail(
            "\"by\" goes with a drag in one movement; a staged drag is carried to a control: give \"to\".");
    if (step.staged != true)
        for (const std::string_view key : {"via", "dropWhen"})
            if (r.has(key))
                r.fail(quotedKey(key) +
                       " needs \"staged\": true: only a staged drag stops on its way before the drop.");
}

void readMenu(const StepReading& r, SceneStep& step) {
    if (!r.has("path"))
        r.fail("\"path\" is required: the names to click in turn, such as [\"File\", \"Export…\"].");
    step.menuPath = r.nameList("path", "[\"File\", \"Export…\"]", 6);
    step.within = r.text("within", false, 500);
}

void readDialog(const StepReading& r, SceneStep& step, const Place& place) {
    const JSONValue* value = r.get("steps");
    const JSONValue::Array* array = value ? value->arrayValue() : nullptr;
    if (array == nullptr || array->empty() || array->size() > 20)
        r.fail(
            "\"steps\" is required: a list of 1 to 20 steps done in the dialog, such as [{\"do\": \"click\", "
            "\"target\": {\"text\": \"photo.jpg\"}}, {\"do\": \"press\", \"keys\": [\"return\"]}].");
    const std::string list = place.list + " " + std::to_string(place.number) + ", dialog step";
    std::vector<SceneStep> steps;
    steps.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i)
        steps.push_back(SceneStepReader::step(
            (*array)[i], Place{place.scene, list, static_cast<std::int64_t>(i + 1), std::nullopt},
            Where::inDialog));
    refuseSelectAll(steps, place.scene, list);
    step.steps = std::move(steps);
    // The dialog's title is kept so that a rewrite of the plan does not lose it.
    step.window = r.text("window", false, 2000);
}

void readChooseFile(const StepReading& r, SceneStep& step, const Place& place, Where in) {
    step.filePath = r.text("path", true, 1024);
    const std::string& path = *step.filePath;
    if (path.starts_with("~") || path.find("://") != std::string::npos)
        r.fail(
            "\"path\" must be a file's path, absolute or inside the project folder (demo/photo.jpg), not " +
            path + ".");
    // A relative path is joined to the project folder by the recorder: it must stay inside.
    if (!path.starts_with("/"))
        validatePath(path, place.text() + ": \"path\"");
    if (in == Where::setup && !step.target)
        r.fail("\"target\" is required off camera: the page's file field, or the control that opens its file "
               "chooser.");
    step.navigate =
        r.flag("navigate", "true goes to the file's folder on camera (Go to Folder), when the dialog "
                           "cannot be prepared to open there");
    step.window = r.text("window", false, 2000);
}

void readAction(const StepReading& r, SceneStep& step, Where in) {
    step.tool = r.text("tool", true, 80);
    const bool setup = in == Where::setup;
    const std::span<const std::string_view> tools =
        setup ? std::span<const std::string_view>(SceneStep::passedSetupTools)
              : std::span<const std::string_view>(SceneStep::passedTools);
    if (!StepText::contains(tools, *step.tool))
        r.fail("\"tool\" must be one of the recorder's " +
               std::string(setup ? "tools that send input to a window outside a take" : "action tools") +
               " (" + StepText::joined(tools) + ")." + toolHint(*step.tool));
}

std::string_view ownedArgumentSentence(std::string_view key) {
    if (key == "activity")
        return " \"what\", \"why\" and \"line\" say it.";
    if (key == "dom_target")
        return " The step's \"target\" says it.";
    return " The command knows the window.";
}

void readShared(const StepReading& r, SceneStep& step, const Place& place, Where in) {
    const Action action = step.action;
    const bool click = action == Action::click;
    const bool drag = action == Action::drag;

    if (action == Action::point || action == Action::hold || action == Action::move ||
        action == Action::circle || drag || (action == Action::scroll && r.has("ms")))
        step.ms = action == Action::scroll ? r.integer("ms", 100, 20000) : r.integer("ms", 1, 30000);

    if (action == Action::type || action == Action::enter) {
        step.replace = r.flag("replace", "true replaces what the field holds");
        step.append = r.flag("append", "true moves the caret to the end of the field before entering text");
        if (step.replace == true && step.append == true)
            r.fail("\"replace\" and \"append\" cannot both be true: replace clears the field, append adds to "
                   "its "
                   "end.");
    }

    if (click) {
        step.double_ = r.flag("double", "true clicks twice, as for editing text in place");
        step.triple = r.flag("triple", "true clicks three times");
        if (step.double_ == true && step.triple == true)
            r.fail("\"double\" and \"triple\" both say how often to click: give one.");
    }

    if (click || drag) {
        static constexpr std::array<std::string_view, 2> dragButtons = {"left", "right"};
        step.button = click ? r.choice("button", SceneStep::buttons) : r.choice("button", dragButtons);
        if (click && step.button && *step.button != "left" && (step.double_ == true || step.triple == true))
            r.fail("\"button\" does not go with \"double\" or \"triple\": the recorder clicks one way at a "
                   "time.");
        step.modifiers = r.nameList("modifiers", "[\"shift\"] or [\"cmd\"]", 4);
    }

    if (action == Action::point)
        step.pattern = r.choice("pattern", SceneStep::patterns);
    if (action == Action::point || action == Action::circle)
        step.cycles = r.integer("cycles", 1, 10);

    const Failure fail = [&place](std::string_view message) { return place.fail(message); };
    if (const JSONValue* value = r.get("pacing"))
        step.pacing = pacing(*value, SceneStep::pacingKeys, fail);

    if (const JSONValue* value = r.get("arguments")) {
        const JSONObject* object = value->objectValue();
        if (object == nullptr || (action != Action::action && object->isEmpty()))
            r.fail("\"arguments\" must be an object of the recorder action's own arguments, such as "
                   "{\"pre_click_delay_ms\": 400}.");
        for (const auto& key : object->keys())
            if (StepText::contains(SceneStep::ownedArguments, key))
                r.fail("\"arguments." + key + "\" is given by the step itself." +
                       std::string(ownedArgumentSentence(key)));
        step.arguments = *object;
    }

    step.reveal = r.flag("reveal", "false leaves the page where it is before this step");
    step.physical = r.flag("physical", "true uses the computer's own pointer and keys for this one step");
    step.physicalReason = r.text("physicalReason", false, 200);
    if (step.physical == true && !step.physicalReason)
        r.fail("\"physical\" needs \"physicalReason\": what background input cannot do here.");
    if (step.physicalReason && step.physical != true)
        r.fail("\"physicalReason\" goes with \"physical\": true.");
    if (step.physical == true && step.staged == true)
        r.fail("\"physical\" does not go with \"staged\": the recorder holds a staged drag with background "
               "input.");

    if (r.has("then"))
        step.then = r.condition("then", in == Where::recorded);
    if (action == Action::hold && step.then && step.then->event)
        r.fail(
            "\"then.event\" does not go with a hold: a hold sends no input, so no app event follows it. Give "
            "it to the step whose action causes the event.");
    if (r.has("unless"))
        step.unless = r.condition("unless", false);
    step.waitMs = r.integer("waitMs", 0, SceneStep::maximumWaitMs);
    if (step.waitMs && !step.then)
        r.fail("\"waitMs\" is how long to wait for \"then\"; this step has no \"then\".");
}

} // namespace

SceneStep step(const JSONValue& value, Place place, Where in) {
    const JSONObject* object = value.objectValue();
    if (object == nullptr)
        throw place.fail(
            "a step must be an object such as {\"do\": \"click\", \"target\": {\"text\": \"Save\"}, "
            "\"what\": \"Save the page\"}.");
    // From here on every message names the step by its words, even when "what" is refused.
    if (const JSONValue* what = object->get("what"))
        if (const std::string* text = what->stringValue())
            place.what = *text;

    const JSONValue* doValue = object->get("do");
    const std::string* word = doValue ? doValue->stringValue() : nullptr;
    if (word == nullptr)
        throw place.fail("\"do\" is required: one of " + actionWords(in) + ".");
    const auto parsed = parseSceneStepAction(*word);
    const auto accepted = SceneStep::actions(in);
    if (!parsed || std::find(accepted.begin(), accepted.end(), *parsed) == accepted.end())
        throw place.fail("\"do\" must be one of " + actionWords(in) + ", not \"" + *word + "\"." +
                         actionHint(*word, in));
    const Action action = *parsed;

    const std::vector<std::string> known = fields(action, in);
    for (const auto& key : object->keys()) {
        if (std::find(known.begin(), known.end(), key) != known.end())
            continue;
        std::string keys;
        for (const auto& name : known) {
            if (!keys.empty())
                keys += ", ";
            keys += name;
        }
        throw place.fail(quotedKey(key) + " is not a field of " + std::string(article(action)) + " " +
                         std::string(toString(action)) + " step" +
                         (in == Where::inDialog ? " in a dialog" : "") + " (" + keys + ")." +
                         unknownKeyHint(key, action, in));
    }

    const StepReading r(*object, place, action);
    SceneStep result(action);
    result.what = r.text("what", in == Where::recorded, 300);
    result.why = r.text("why", false, 300);
    if (const JSONValue* line = object->get("line")) {
        const std::string* text = line->stringValue();
        if (text == nullptr || text->empty() || StepText::length(*text) > 80)
            r.fail("\"line\" must be the id of one of the scene's narration lines (narration[].id), as text. "
                   "Only a "
                   "plan for studio_init_tutorial gives the line's number.");
        result.line = *text;
    }
    if (object->has("target"))
        result.target = r.target("target");
    if (!result.target && (action == Action::click || action == Action::point || action == Action::move ||
                           action == Action::circle || action == Action::drag))
        r.fail("\"target\" is required: the control to " + std::string(targetVerb(action)) +
               ", {\"text\": …} for a link or button, {\"label\": …} for a field.");

    switch (action) {
    case Action::type:
        readType(r, result);
        break;
    case Action::enter:
        result.text = r.text("text", true, SceneStep::maximumEnteredCharacters);
        break;
    case Action::press:
        readPress(r, result);
        break;
    case Action::scroll:
        readScroll(r, result);
        break;
    case Action::open:
        readOpen(r, result);
        break;
    case Action::drag:
        readDrag(r, result);
        break;
    case Action::menu:
        readMenu(r, result);
        break;
    case Action::dialog:
        readDialog(r, result, place);
        break;
    case Action::chooseFile:
        readChooseFile(r, result, place, in);
        break;
    case Action::action:
        readAction(r, result, in);
        break;
    case Action::click:
    case Action::point:
    case Action::hold:
    case Action::move:
    case Action::circle:
        break;
    }
    readShared(r, result, place, in);
    return result;
}

std::optional<std::vector<SceneStep>> steps(const JSONObject& scene, std::string_view sceneID) {
    const JSONValue* value = scene.get("steps");
    if (value == nullptr)
        return std::nullopt;
    const std::string prefix = "Scene " + std::string(sceneID) + ": ";
    const JSONValue::Array* array = value->arrayValue();
    if (array == nullptr)
        throw StudioError(prefix + "\"steps\" must be a list of steps.");
    if (array->size() > static_cast<std::size_t>(SceneStep::maximumSteps))
        throw StudioError(prefix + "\"steps\" has " + std::to_string(array->size()) +
                          " steps; a scene has at most 80. Split the scene.");
    std::vector<SceneStep> result;
    result.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i)
        result.push_back(step(
            (*array)[i], Place{std::string(sceneID), "step", static_cast<std::int64_t>(i + 1), std::nullopt},
            Where::recorded));
    refuseSelectAll(result, sceneID, "step");
    return result;
}

void refuseSelectAll(const std::vector<SceneStep>& steps, std::string_view sceneID, std::string_view list) {
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const SceneStep& press = steps[i];
        if (press.action != Action::press || !press.keys || press.keys->empty())
            continue;
        const bool selectsAll =
            std::all_of(press.keys->begin(), press.keys->end(), [](const std::string& key) {
                const std::string lowered = PlatformKit::asciiLowercased(key);
                return lowered == "cmd+a" || lowered == "command+a";
            });
        const Action next = steps[i + 1].action;
        if (!selectsAll || (next != Action::type && next != Action::enter))
            continue;
        const std::string number = std::to_string(i + 2);
        const Place place{std::string(sceneID), std::string(list), static_cast<std::int64_t>(i + 1),
                          press.what};
        throw place.fail("it only selects the field's text before step " + number +
                         " enters a value. Leave this step out and give step " + number +
                         " \"replace\": true: a value is replaced inside the entry (decision 0205).");
    }
}

} // namespace DodedaZid::SceneStepReader
