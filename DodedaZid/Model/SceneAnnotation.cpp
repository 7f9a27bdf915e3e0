#include "DodedaZid/Model/SceneAnnotation.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

namespace {

constexpr double longestOffset = 600;

// The number elements of an array, in order; other elements are skipped. None when the
// value is no array.
std::optional<std::vector<double>> numbersOf(const JSONValue* value) {
    if (!value || !value->isArray())
        return std::nullopt;
    std::vector<double> numbers;
    for (const auto& element : *value->arrayValue())
        if (const auto number = element.numberValue())
            numbers.push_back(*number);
    return numbers;
}

bool allFinite(const std::vector<double>& numbers) {
    return std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); });
}

std::optional<AnnotationPoint> readPoint(const JSONReader& reader, std::string_view key) {
    const JSONValue* value = reader.get(key);
    if (!value || value->isNull())
        return std::nullopt;
    const auto numbers = numbersOf(value);
    if (!numbers || numbers->size() != 2 || !allFinite(*numbers))
        throw StudioError(reader.pathOf(key) + ": [x, y] in the recording's pixels.");
    return AnnotationPoint{(*numbers)[0], (*numbers)[1]};
}

JSONValue pointJSON(double x, double y) {
    return JSONValue::array({x, y});
}

void setOffset(JSONObject& object, double offset) {
    if (offset != 0)
        object.set("offset", offset);
}

} // namespace

std::string_view toString(SceneAnnotation::Kind kind) {
    switch (kind) {
    case SceneAnnotation::Kind::callout: return "callout";
    case SceneAnnotation::Kind::arrow: return "arrow";
    case SceneAnnotation::Kind::box: return "box";
    case SceneAnnotation::Kind::highlight: return "highlight";
    case SceneAnnotation::Kind::label: return "label";
    case SceneAnnotation::Kind::badge: return "badge";
    case SceneAnnotation::Kind::drag: return "drag";
    }
    return "";
}

std::optional<SceneAnnotation::Kind> parseAnnotationKind(std::string_view word) {
    for (auto kind : SceneAnnotation::allCases)
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

bool hasText(SceneAnnotation::Kind kind) {
    using Kind = SceneAnnotation::Kind;
    return kind == Kind::callout || kind == Kind::label || kind == Kind::badge || kind == Kind::drag;
}

bool canDim(SceneAnnotation::Kind kind) {
    return kind == SceneAnnotation::Kind::box || kind == SceneAnnotation::Kind::highlight;
}

// --- Targets ---

AnnotationTarget AnnotationTarget::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    auto take = reader.optionalString("take");
    if (auto action = reader.optionalString("action"))
        return Action{std::move(*action), std::move(take)};
    auto changed = reader.optionalString("changed");
    if (!changed) {
        const JSONValue* rect = reader.get("rect");
        if (!rect)
            throw StudioError(path + ": {\"action\": event}, {\"changed\": event} or {\"rect\": [x, y, width, height]}.");
        const auto numbers = numbersOf(rect);
        if (!numbers || numbers->size() != 4 || !allFinite(*numbers) || !((*numbers)[2] > 0) || !((*numbers)[3] > 0))
            throw StudioError(path + ".rect: [x, y, width, height] in the recording's pixels, with a width and height.");
        return Rect{FrameRect{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]}, std::move(take)};
    }
    const auto part = reader.optionalInteger("part");
    if (part && *part < 0)
        throw StudioError(path + ".part: 0 or more.");
    return Changed{std::move(*changed), part, std::move(take)};
}

JSONValue AnnotationTarget::json() const {
    JSONObject object;
    if (const auto* action = asAction()) {
        object.set("action", action->event);
    } else if (const auto* changed = asChanged()) {
        object.set("changed", changed->event);
        if (changed->part)
            object.set("part", JSONValue::integer(*changed->part));
    } else {
        object.set("rect", asRect()->rect);
    }
    object.setIfPresent("take", take());
    return object;
}

const std::optional<std::string>& AnnotationTarget::take() const {
    return std::visit([](const auto& target) -> const std::optional<std::string>& { return target.take; }, value_);
}

// --- Moments ---

AnnotationMoment AnnotationMoment::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    // The offset holds for every form, seconds included.
    const double offset = reader.optionalNumber("offset").value_or(0);
    if (!std::isfinite(offset) || std::abs(offset) > longestOffset)
        throw StudioError(path + ".offset: at most 600 seconds either way.");
    if (auto narration = reader.optionalString("narration")) {
        Narration moment;
        moment.narration = std::move(*narration);
        moment.word = reader.optionalString("word");
        moment.occurrence = reader.optionalInteger("occurrence");
        moment.end = reader.optionalBoolean("end").value_or(false);
        moment.offset = offset;
        return moment;
    }
    if (auto event = reader.optionalString("event"))
        return Event{std::move(*event), reader.optionalString("take"), offset};
    if (auto lands = reader.optionalString("lands"))
        return Lands{std::move(*lands), reader.optionalString("take"), offset};
    const auto seconds = reader.optionalNumber("seconds");
    if (!seconds)
        throw StudioError(path +
                          ": {\"narration\": id, \"word\"?}, {\"event\": id}, {\"lands\": action event id} or {\"seconds\": n}.");
    if (!std::isfinite(*seconds) || *seconds < 0)
        throw StudioError(path + ".seconds: 0 or more.");
    return Seconds{*seconds};
}

JSONValue AnnotationMoment::json() const {
    JSONObject object;
    if (const auto* narration = asNarration()) {
        object.set("narration", narration->narration);
        object.setIfPresent("word", narration->word);
        if (narration->occurrence)
            object.set("occurrence", JSONValue::integer(*narration->occurrence));
        if (narration->end)
            object.set("end", true);
        setOffset(object, narration->offset);
    } else if (const auto* event = asEvent()) {
        object.set("event", event->event);
        object.setIfPresent("take", event->take);
        setOffset(object, event->offset);
    } else if (const auto* lands = asLands()) {
        object.set("lands", lands->lands);
        object.setIfPresent("take", lands->take);
        setOffset(object, lands->offset);
    } else {
        object.set("seconds", asSeconds()->seconds);
    }
    return object;
}

// --- Annotations ---

SceneAnnotation::SceneAnnotation(std::string id, Kind type, std::optional<std::string> text, AnnotationTarget target,
                                 AnnotationMoment at)
    : id(std::move(id)), type(type), text(std::move(text)), target(std::move(target)), at(std::move(at)) {}

SceneAnnotation SceneAnnotation::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    std::string id = reader.string("id");
    const auto kind = parseAnnotationKind(reader.string("type"));
    if (!kind)
        throw StudioError(path + ".type: one of callout, arrow, box, highlight, label, badge, drag.");
    auto text = reader.optionalString("text");

    const JSONValue* targetValue = reader.get("target");
    if (!targetValue)
        throw StudioError(path + ".target: must be an object.");
    AnnotationTarget target = AnnotationTarget::fromJSON(*targetValue, reader.pathOf("target"));

    std::optional<AnnotationPoint> from;
    std::optional<FrameRect> dragFrom;
    if (*kind == Kind::drag) {
        const auto numbers = numbersOf(reader.get("from"));
        if (!numbers || (numbers->size() != 4 && numbers->size() != 2) || !allFinite(*numbers))
            throw StudioError(path + ".from: a drag needs what is dragged: [x, y, width, height] or its middle [x, y] "
                                     "in the recording's pixels.");
        const auto& n = *numbers;
        dragFrom = n.size() == 4 ? FrameRect{n[0], n[1], n[2], n[3]} : FrameRect{n[0], n[1], 0, 0};
    } else {
        from = readPoint(reader, "from");
    }
    auto label = readPoint(reader, "label");
    auto side = reader.optionalString("side");

    const JSONValue* atValue = reader.get("at");
    if (!atValue)
        throw StudioError(path + ".at: must be an object.");
    AnnotationMoment at = AnnotationMoment::fromJSON(*atValue, reader.pathOf("at"));

    SceneAnnotation annotation(std::move(id), *kind, std::move(text), std::move(target), std::move(at));
    annotation.from = from;
    annotation.dragFrom = dragFrom;
    annotation.label = label;
    annotation.side = std::move(side);
    if (const JSONValue* until = reader.get("until"); until && !until->isNull())
        annotation.until = AnnotationMoment::fromJSON(*until, reader.pathOf("until"));
    annotation.color = reader.optionalString("color");
    annotation.fontSize = reader.optionalNumber("fontSize");
    annotation.dim = reader.optionalBoolean("dim").value_or(false);
    if (annotation.dim && !canDim(*kind))
        throw StudioError(path + ".dim: only a box or a highlight dims the picture around it.");

    if (const JSONValue* outset = reader.get("outset"); outset && !outset->isNull()) {
        const auto numbers = numbersOf(outset);
        if (!numbers || numbers->size() != 4 || !allFinite(*numbers))
            throw StudioError(path + ".outset: [left, top, right, bottom] in the recording's pixels, outward.");
        if (std::any_of(numbers->begin(), numbers->end(), [](double n) { return n != 0; }))
            annotation.outset = *numbers;
    }

    if (hasText(*kind) && jsTrimmed(annotation.text.value_or("")).empty()) {
        if (*kind == Kind::badge)
            throw StudioError(path + ".text: a badge needs its words (the step's number).");
        throw StudioError(path + ".text: a " + std::string(toString(*kind)) + " needs its words.");
    }
    if (annotation.side && std::find(sides.begin(), sides.end(), *annotation.side) == sides.end())
        throw StudioError(path + ".side: left, right, above or below.");
    if (annotation.from && *kind != Kind::arrow)
        throw StudioError(path + ".from: only a free arrow or a drag has a start; a callout's arrow starts at its label.");
    if ((annotation.label || annotation.side) && !hasText(*kind))
        throw StudioError(path + ": only a callout, label or step has a box to place (label, side).");
    if (annotation.fontSize && !(std::isfinite(*annotation.fontSize) && *annotation.fontSize >= 10 &&
                                 *annotation.fontSize <= 48))
        throw StudioError(path + ".fontSize: 10 to 48 CSS pixels.");
    return annotation;
}

JSONValue SceneAnnotation::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("type", std::string(toString(type)));
    object.setIfPresent("text", text);
    object.set("target", target);
    if (dragFrom) {
        const FrameRect& r = *dragFrom;
        object.set("from", r.width == 0 && r.height == 0 ? pointJSON(r.x, r.y)
                                                         : JSONValue::array({r.x, r.y, r.width, r.height}));
    } else if (from) {
        object.set("from", pointJSON(from->x, from->y));
    }
    if (label)
        object.set("label", pointJSON(label->x, label->y));
    object.setIfPresent("side", side);
    object.set("at", at);
    object.setIfPresent("until", until);
    object.setIfPresent("color", color);
    object.setIfPresent("fontSize", fontSize);
    if (dim)
        object.set("dim", true);
    object.setIfPresent("outset", outset);
    return object;
}

FrameRect SceneAnnotation::moved(const FrameRect& rect, const std::optional<std::vector<double>>& outset) {
    if (!outset || outset->size() != 4)
        return rect;
    const auto& o = *outset;
    FrameRect result{rect.x - o[0], rect.y - o[1], rect.width + o[0] + o[2], rect.height + o[1] + o[3]};
    // Too small a target is grown about its centre.
    if (result.width < smallestTargetSide) {
        result.x += (result.width - smallestTargetSide) / 2;
        result.width = smallestTargetSide;
    }
    if (result.height < smallestTargetSide) {
        result.y += (result.height - smallestTargetSide) / 2;
        result.height = smallestTargetSide;
    }
    return result;
}

} // namespace DodedaZid
