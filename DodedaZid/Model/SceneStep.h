#pragma once
// One step of a scene's recording plan: one action with everything it needs and the words
// that explain it to the viewer. The same record serves the scene's filmed steps, the
// start's off-camera setup and the steps done inside a native dialog; which actions and keys
// each place accepts is the step reader's.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/StepCondition.h"
#include "DodedaZid/Model/StepTarget.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct SceneStep {
    // What a step does; the words are the values of "do".
    enum class Action {
        click,
        point,
        type,
        enter,
        press,
        scroll,
        hold,
        open,
        drag,
        menu,
        dialog,
        chooseFile,
        move,
        circle,
        action
    };
    // Where a step stands: the scene's filmed steps, the start's setup, or inside a dialog.
    enum class Place { recorded, setup, inDialog };

    // The actions in their declared order, and those each place accepts, in the order that
    // messages and the step schema name them.
    static constexpr std::array<Action, 15> allActions = {
        Action::click,  Action::point,      Action::type, Action::enter,  Action::press,
        Action::scroll, Action::hold,       Action::open, Action::drag,   Action::menu,
        Action::dialog, Action::chooseFile, Action::move, Action::circle, Action::action};
    static constexpr std::array<Action, 14> recordedActions = {
        Action::click,      Action::point, Action::type,   Action::enter, Action::press,
        Action::scroll,     Action::hold,  Action::drag,   Action::menu,  Action::dialog,
        Action::chooseFile, Action::move,  Action::circle, Action::action};
    static constexpr std::array<Action, 12> setupActions = {
        Action::open, Action::click, Action::type, Action::enter,  Action::press,      Action::scroll,
        Action::hold, Action::drag,  Action::menu, Action::dialog, Action::chooseFile, Action::action};
    static constexpr std::array<Action, 8> inDialogActions = {Action::click,  Action::point, Action::move,
                                                              Action::type,   Action::enter, Action::press,
                                                              Action::scroll, Action::hold};
    static std::span<const Action> actions(Place place);

    static constexpr std::array<std::string_view, 4> directions = {"up", "down", "left", "right"};
    static constexpr std::array<std::string_view, 5> alignments = {"top", "upper_third", "center",
                                                                   "lower_third", "bottom"};
    static constexpr std::array<std::string_view, 3> patterns = {"still", "ellipse", "vertical"};
    static constexpr std::array<std::string_view, 3> buttons = {"left", "right", "middle"};
    static constexpr std::array<std::string_view, 6> pacingKeys = {"speed",
                                                                   "motion_style",
                                                                   "curve_strength",
                                                                   "action_start_delay_ms",
                                                                   "approach_delay_ms",
                                                                   "post_action_delay_ms"};
    static constexpr std::array<std::string_view, 21> passedTools = {"click",
                                                                     "move",
                                                                     "hover",
                                                                     "circle",
                                                                     "drag",
                                                                     "grab",
                                                                     "drag_to",
                                                                     "drop",
                                                                     "cancel_drag",
                                                                     "type",
                                                                     "scroll",
                                                                     "press",
                                                                     "edit_field",
                                                                     "recording_hold",
                                                                     "recording_pacing",
                                                                     "recording_cursor",
                                                                     "recording_mark_scene",
                                                                     "recording_native_begin",
                                                                     "recording_native_end",
                                                                     "recording_annotate_action",
                                                                     "leave_tab"};
    static constexpr std::array<std::string_view, 6> passedSetupTools = {"click",  "move", "drag",
                                                                         "scroll", "type", "press"};
    static constexpr std::array<std::string_view, 4> ownedArguments = {"activity", "dom_target", "pid",
                                                                       "window_id"};

    static constexpr std::int64_t maximumTypedCharacters = 24;
    static constexpr std::int64_t maximumLongTypedCharacters = 2000;
    static constexpr std::int64_t maximumEnteredCharacters = 20000;
    static constexpr std::int64_t maximumSteps = 80;
    static constexpr std::int64_t defaultWaitMs = 5000;
    static constexpr std::int64_t maximumWaitMs = 300000;

    Action action = Action::click;
    std::optional<StepTarget> target;
    std::optional<std::string> what;
    std::optional<std::string> why;
    std::optional<std::string> line;
    std::optional<StepCondition> then;
    std::optional<std::int64_t> waitMs;
    std::optional<std::string> text;
    std::optional<bool> replace;
    std::optional<bool> append;
    std::optional<std::string> longReason;
    std::optional<std::vector<std::string>> keys;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> ms;
    std::optional<std::string> pattern;
    std::optional<std::int64_t> cycles;
    std::optional<std::int64_t> amount;
    std::optional<std::int64_t> distance;
    std::optional<std::string> direction;
    std::optional<std::string> align;
    std::optional<StepTarget> over;
    std::optional<std::string> url;
    std::optional<StepTarget> to;
    std::optional<std::vector<double>> by;
    std::optional<std::vector<StepTarget>> via;
    std::optional<bool> staged;
    std::optional<StepCondition> dropWhen;
    std::optional<std::vector<std::string>> menuPath;
    std::optional<std::string> within;
    std::optional<std::string> filePath;
    std::optional<bool> navigate;
    std::optional<std::string> window;
    std::optional<std::vector<SceneStep>> steps;
    std::optional<std::string> tool;
    std::optional<JSONObject> arguments;
    std::optional<bool> double_; // "double"; the word is taken in C++
    std::optional<bool> triple;
    std::optional<std::string> button;
    std::optional<std::vector<std::string>> modifiers;
    std::optional<JSONObject> pacing;
    std::optional<bool> physical;
    std::optional<std::string> physicalReason;
    std::optional<bool> reveal;
    std::optional<StepCondition> unless;

    explicit SceneStep(Action action, std::optional<std::string> what = std::nullopt)
        : action(action), what(std::move(what)) {}

    // The step as a JSON object: the action's own keys first, then the viewer's words and
    // the check. Writes whatever it holds, checking nothing.
    JSONValue json() const;

    // The sentence of the step's action, in lower case ("click “Save”").
    std::string plainAction() const;
    // The line shown for the step: its "what" with the sentence in brackets, or the
    // sentence alone with a capital first letter.
    std::string plainLine() const;

    bool operator==(const SceneStep&) const = default;
};

std::string_view toString(SceneStep::Action);
std::optional<SceneStep::Action> parseSceneStepAction(std::string_view);

} // namespace DodedaZid
