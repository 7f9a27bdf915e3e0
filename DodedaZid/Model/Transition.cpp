#include "DodedaZid/Model/Transition.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

namespace {

// The numbers of an array when every element is a finite number.
std::optional<std::vector<double>> finiteNumbers(const JSONValue::Array& elements) {
    std::vector<double> numbers;
    for (const auto& element : elements) {
        const auto number = element.numberValue();
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

} // namespace

TransitionTarget TransitionTarget::ofAction(std::string eventID) {
    TransitionTarget target;
    target.kind = Kind::action;
    target.action = std::move(eventID);
    return target;
}

TransitionTarget TransitionTarget::ofRect(FrameRect rect) {
    TransitionTarget target;
    target.kind = Kind::rect;
    target.rect = rect;
    return target;
}

TransitionTarget TransitionTarget::ofPoint(double x, double y) {
    TransitionTarget target;
    target.kind = Kind::point;
    target.x = x;
    target.y = y;
    return target;
}

TransitionTarget TransitionTarget::pointer() {
    return TransitionTarget();
}

TransitionTarget TransitionTarget::fromJSON(const JSONValue& json, const std::string& path) {
    if (const std::string* word = json.stringValue(); word && *word == "pointer")
        return pointer();
    if (const JSONObject* object = json.objectValue()) {
        if (const JSONValue* action = object->get("action"))
            if (const std::string* event = action->stringValue(); event && !event->empty())
                return ofAction(*event);
        if (const JSONValue* rect = object->get("rect"); rect && rect->isArray()) {
            const auto numbers = finiteNumbers(*rect->arrayValue());
            if (!numbers || numbers->size() != 4 || !((*numbers)[2] > 0) || !((*numbers)[3] > 0))
                throw StudioError(path + ".rect: [x, y, width, height] in the outgoing recording's pixels.");
            return ofRect({(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]});
        }
        if (const JSONValue* point = object->get("point"); point && point->isArray()) {
            const auto numbers = finiteNumbers(*point->arrayValue());
            if (!numbers || numbers->size() != 2)
                throw StudioError(path + ".point: [x, y] in the outgoing recording's pixels.");
            return ofPoint((*numbers)[0], (*numbers)[1]);
        }
    }
    throw StudioError(path + R"(: "pointer", {"action": eventId}, {"rect": [x, y, width, height]} or {"point": [x, y]}.)");
}

JSONValue TransitionTarget::json() const {
    switch (kind) {
    case Kind::action: return JSONObject{{"action", action}};
    case Kind::rect: return JSONObject{{"rect", rect.json()}};  // rounded to hundredths
    case Kind::point: return JSONObject{{"point", JSONValue::array({x, y})}};
    case Kind::pointer: return "pointer";
    }
    return "pointer";
}

bool TransitionTarget::operator==(const TransitionTarget& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::action: return action == other.action;
    case Kind::rect: return rect == other.rect;
    case Kind::point: return x == other.x && y == other.y;
    case Kind::pointer: return true;
    }
    return true;
}

Transition::Transition(std::string type, std::optional<double> durationSeconds, std::optional<std::string> color,
                       std::optional<std::string_view> direction, std::optional<TransitionTarget> target)
    : type(std::move(type)), durationSeconds(durationSeconds), color(std::move(color)), target(std::move(target)) {
    setDirection(direction);
}

std::optional<std::string_view> Transition::direction() const {
    if (!directionIndex_)
        return std::nullopt;
    return directions()[*directionIndex_];
}

void Transition::setDirection(std::optional<std::string_view> name) {
    directionIndex_.reset();
    if (!name)
        return;
    const auto& names = directions();
    if (const auto found = std::find(names.begin(), names.end(), *name); found != names.end())
        directionIndex_ = static_cast<std::uint8_t>(found - names.begin());
}

Transition Transition::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Transition transition;
    transition.type = reader.string("type");
    transition.durationSeconds = reader.optionalNumber("durationSeconds");
    transition.color = reader.optionalString("color");
    if (const JSONValue* target = reader.get("target"))
        transition.target = TransitionTarget::fromJSON(*target, reader.pathOf("target"));
    if (const auto name = reader.optionalString("direction")) {
        // A type outside the library takes no direction.
        static const std::vector<std::string> noDirections;
        const TransitionKind* kind = Transition::kind(transition.type);
        const auto& allowed = kind ? kind->directions : noDirections;
        if (std::find(allowed.begin(), allowed.end(), *name) == allowed.end()) {
            if (allowed.empty())
                throw StudioError(path + ".direction: " + transition.type + " takes no direction.");
            std::string list;
            for (const auto& direction : allowed) {
                if (!list.empty())
                    list += ", ";
                list += direction;
            }
            throw StudioError(path + ".direction: " + transition.type + " goes " + list + ".");
        }
        transition.setDirection(*name);
    }
    return transition;
}

JSONValue Transition::json() const {
    JSONObject object;
    object.set("type", type);
    object.setIfPresent("durationSeconds", durationSeconds);
    object.setIfPresent("color", color);
    if (const auto name = direction())
        object.set("direction", *name);
    object.setIfPresent("target", target);
    return object;
}

} // namespace DodedaZid
