#include "DodedaZid/Model/StepTarget.h"

#include "DodedaZid/JSON/JSNumbers.h"

namespace DodedaZid {

const std::array<StepTarget::Kind, 7> StepTarget::allKinds = {
    Kind::text, Kind::label, Kind::selector, Kind::uiId, Kind::pageSelector, Kind::identifier, Kind::point};

const std::array<std::string_view, 10> StepTarget::Anchor::names = {
    "center", "empty",    "top",       "bottom",      "left",
    "right",  "top-left", "top-right", "bottom-left", "bottom-right"};

std::string_view toString(StepTarget::Kind kind) {
    switch (kind) {
    case StepTarget::Kind::text:
        return "text";
    case StepTarget::Kind::label:
        return "label";
    case StepTarget::Kind::selector:
        return "selector";
    case StepTarget::Kind::uiId:
        return "uiId";
    case StepTarget::Kind::pageSelector:
        return "pageSelector";
    case StepTarget::Kind::identifier:
        return "identifier";
    case StepTarget::Kind::point:
        return "point";
    }
    return "text";
}

std::optional<StepTarget::Kind> parseStepTargetKind(std::string_view word) {
    for (const auto kind : StepTarget::allKinds)
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

JSONValue StepTarget::Anchor::json() const {
    if (form == Form::named)
        return JSONValue(name);
    return JSONValue::array({rx, ry});
}

bool StepTarget::Anchor::operator==(const Anchor& other) const {
    if (form != other.form)
        return false;
    if (form == Form::named)
        return name == other.name;
    return rx == other.rx && ry == other.ry;
}

StepTarget::StepTarget(Kind kind, std::string value, std::optional<std::string> within,
                       std::optional<std::string> tag, std::optional<std::string> role)
    : kind(kind), value(std::move(value)), within(std::move(within)), tag(std::move(tag)),
      role(std::move(role)) {}

StepTarget StepTarget::atPoint(double x, double y) {
    StepTarget target(Kind::point, "");
    target.point = std::vector<double>{x, y};
    return target;
}

std::string StepTarget::name() const {
    if (kind == Kind::point && point && point->size() == 2)
        return "the point " + jsNumberString((*point)[0]) + ", " + jsNumberString((*point)[1]);
    return value;
}

JSONValue StepTarget::json() const {
    JSONObject object;
    if (kind == Kind::point)
        object.set("point", point.value_or(std::vector<double>{}));
    else
        object.set(std::string(toString(kind)), value);
    object.setIfPresent("within", within);
    object.setIfPresent("tag", tag);
    object.setIfPresent("role", role);
    object.setIfPresent("index", index);
    object.setIfPresent("pageView", pageView);
    object.setIfPresent("surface", surface);
    object.setIfPresent("surfaceIndex", surfaceIndex);
    object.setIfPresent("at", at);
    return object;
}

} // namespace DodedaZid
