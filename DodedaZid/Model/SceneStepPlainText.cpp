// The plain words of a step for the people who read a plan rather than its JSON: the
// review workflow's list of planned steps and the studio's plan view.
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/Model/SceneStep.h"
#include "DodedaZid/Model/StepText.h"
#include "PlatformKit/Text/Graphemes.h"

#include <cmath>

namespace DodedaZid {

namespace {

constexpr std::string_view openQuote = "\u201C";
constexpr std::string_view closeQuote = "\u201D";

std::string quoted(std::string_view name) {
    std::string out(openQuote);
    out += name;
    out += closeQuote;
    return out;
}

std::string targetWords(const std::optional<StepTarget>& target) {
    return target ? quoted(target->name()) : std::string();
}

std::string objectWords(const std::optional<StepTarget>& target) {
    return target ? quoted(target->name()) : std::string("a control");
}

// A text value: whole up to 40 characters, else its first 37 and an ellipsis.
std::string quotedText(const std::optional<std::string>& value) {
    if (!value || value->empty())
        return "text";
    return quoted(StepText::shortened(*value, 40));
}

std::string seconds(std::int64_t ms) {
    const double value = static_cast<double>(ms) / 1000;
    if (value == std::trunc(value))
        return jsNumberString(value) + " s";
    // Tenths, halves away from zero.
    return jsNumberString(std::round(value * 10) / 10) + " s";
}

std::string offsetWords(const std::vector<double>& by) {
    const double right = by.empty() ? 0 : by.front();
    const double down = by.empty() ? 0 : by.back();
    return "by " + jsNumberString(right) + ", " + jsNumberString(down);
}

std::string fileName(const std::string& path) {
    std::string last;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            last = path.substr(start, end - start);
        start = end + 1;
    }
    return last;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

} // namespace

std::string SceneStep::plainAction() const {
    switch (action) {
    case Action::click: {
        std::string verb = "click";
        if (double_ == true)
            verb = "double-click";
        else if (triple == true)
            verb = "triple-click";
        else if (button == "right")
            verb = "right-click";
        return verb + " " + objectWords(target);
    }
    case Action::point:
        return "point at " + objectWords(target);
    case Action::type:
        if (replace == true)
            return "replace the value by typing " + quotedText(text);
        return "type " + quotedText(text);
    case Action::enter:
        if (replace == true)
            return "replace the value with " + quotedText(text);
        return "enter " + quotedText(text);
    case Action::press: {
        std::string sentence = "press " + joined(keys.value_or(std::vector<std::string>{}), ", ");
        if (count && *count >= 2)
            sentence += " " + std::to_string(*count) + " times";
        return sentence;
    }
    case Action::scroll:
        if (target)
            return "scroll to " + targetWords(target);
        return "scroll " + direction.value_or("down");
    case Action::hold:
        if (ms)
            return "hold " + seconds(*ms);
        return "hold for the tutorial's pause";
    case Action::open:
        return "open " + url.value_or("a page");
    case Action::drag: {
        std::string destination;
        if (to)
            destination = "to " + quoted(to->name());
        else if (by)
            destination = offsetWords(*by);
        std::string sentence = "drag " + objectWords(target) + " " + destination;
        if (staged == true)
            sentence += ", looking before the drop";
        return sentence;
    }
    case Action::menu:
        return "choose " + joined(menuPath.value_or(std::vector<std::string>{}), " > ");
    case Action::dialog: {
        std::vector<std::string> inner;
        if (steps)
            for (const auto& step : *steps)
                inner.push_back(step.plainAction());
        return "in the dialog: " + joined(inner, ", ");
    }
    case Action::chooseFile:
        return "choose the file " + quotedText(filePath ? std::optional(fileName(*filePath)) : std::nullopt);
    case Action::move:
        return "move the pointer to " + objectWords(target);
    case Action::circle:
        return "circle " + objectWords(target);
    case Action::action: {
        std::string sentence = tool.value_or("an action") + " of the recorder";
        if (target)
            sentence += " on " + targetWords(target);
        return sentence;
    }
    }
    return {};
}

std::string SceneStep::plainLine() const {
    if (what) {
        const std::string trimmed = jsTrimmed(*what);
        if (!trimmed.empty())
            return trimmed + " (" + plainAction() + ")";
    }
    return PlatformKit::uppercasingFirstGrapheme(plainAction());
}

} // namespace DodedaZid
