#pragma once
// A state of the recorded app that can be checked: text on the page, a part of its address,
// a control that exists or not, what fields hold, what a selector matches, a window title,
// whether a native control can be used, and, after a filmed action, an app event or a new
// tab. A step's "then", a setup step's "unless", a staged drag's "dropWhen" and the start's
// "requires" are conditions.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct StepCondition {
    // What one field must hold, by the field's name as a viewer sees it.
    struct Field {
        std::string name;
        std::string value;
        bool operator==(const Field&) const = default;
    };

    std::optional<std::string> text;
    std::optional<std::string> gone;
    std::optional<std::string> url;
    std::optional<std::string> control;
    std::optional<std::string> noControl;
    std::optional<std::vector<Field>> fields;
    std::optional<std::string> selector;
    std::optional<std::string> noSelector;
    std::optional<std::string> event;
    std::optional<bool> newTab;
    std::optional<std::string> window;
    std::optional<std::string> noWindow;
    std::optional<std::string> enabled;
    std::optional<std::string> disabled;

    // The parts any condition may have, in the order they are written and named in messages.
    static const std::array<std::string_view, 12> parts;
    // The parts that only the "then" of a filmed step may have.
    static const std::array<std::string_view, 2> stepParts;

    // The text field of a part, or none for "fields" and "newTab".
    std::optional<std::string>* textPart(std::string_view key);
    const std::optional<std::string>* textPart(std::string_view key) const;

    JSONValue json() const;

    bool operator==(const StepCondition&) const = default;
};

} // namespace DodedaZid
