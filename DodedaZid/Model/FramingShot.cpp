#include "DodedaZid/Model/FramingShot.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cmath>

namespace DodedaZid {

std::string_view toString(FramingMove move) {
    switch (move) {
    case FramingMove::cut: return "cut";
    case FramingMove::glide: return "glide";
    case FramingMove::fade: return "fade";
    }
    return "cut";
}

std::optional<FramingMove> parseFramingMove(std::string_view word) {
    for (FramingMove move : {FramingMove::cut, FramingMove::glide, FramingMove::fade})
        if (toString(move) == word)
            return move;
    return std::nullopt;
}

std::string_view toString(FramingFollow follow) {
    switch (follow) {
    case FramingFollow::cursor: return "cursor";
    case FramingFollow::caret: return "caret";
    case FramingFollow::work: return "work";
    }
    return "cursor";
}

std::optional<FramingFollow> parseFramingFollow(std::string_view word) {
    for (FramingFollow follow : allFramingFollows)
        if (toString(follow) == word)
            return follow;
    return std::nullopt;
}

std::string_view toString(FramingSharpness sharpness) {
    switch (sharpness) {
    case FramingSharpness::sharp: return "sharp";
    case FramingSharpness::good: return "good";
    case FramingSharpness::enlarged: return "enlarged";
    case FramingSharpness::close: return "close";
    }
    return "sharp";
}

std::optional<FramingSharpness> parseFramingSharpness(std::string_view word) {
    for (FramingSharpness sharpness : allFramingSharpnesses)
        if (toString(sharpness) == word)
            return sharpness;
    return std::nullopt;
}

double limit(FramingSharpness sharpness) {
    switch (sharpness) {
    case FramingSharpness::sharp: return 1.0;
    case FramingSharpness::good: return 1.5;
    case FramingSharpness::enlarged: return 2.0;
    case FramingSharpness::close: return 3.0;
    }
    return 1.0;
}

FramingSharpness neededSharpness(const FrameRect& view, double videoWidth) {
    const double width = view.width <= 1 ? 1 : view.width;
    const double enlargement = videoWidth / width;
    // The small allowance keeps an exact 1.5 or 2 times from tipping into the next step.
    for (FramingSharpness sharpness : {FramingSharpness::sharp, FramingSharpness::good, FramingSharpness::enlarged})
        if (limit(sharpness) + 0.000001 >= enlargement)
            return sharpness;
    return FramingSharpness::close;
}

FramingAt FramingAt::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    FramingAt at;
    at.event = reader.string("event");
    at.offset = reader.optionalNumber("offset").value_or(0);
    at.take = reader.optionalString("take");
    if (!std::isfinite(at.offset) || std::fabs(at.offset) > 600)
        throw StudioError(path + ".offset: at most 600 seconds either way.");
    return at;
}

JSONValue FramingAt::json() const {
    JSONObject object;
    object.set("event", event);
    if (offset != 0)
        object.set("offset", offset);
    object.setIfPresent("take", take);
    return object;
}

FramingView FramingView::ofRect(FrameRect rect) {
    FramingView view;
    view.kind = Kind::rect;
    view.rect = rect;
    return view;
}

FramingView FramingView::ofFocus(std::string eventID) {
    FramingView view;
    view.kind = Kind::focus;
    view.focus = std::move(eventID);
    return view;
}

FramingView FramingView::canvas() {
    return FramingView();
}

FramingView FramingView::window() {
    FramingView view;
    view.kind = Kind::window;
    return view;
}

FramingView FramingView::fromJSON(const JSONValue& json, const std::string& path) {
    if (const std::string* word = json.stringValue()) {
        if (*word == "canvas")
            return canvas();
        if (*word == "window")
            return window();
    }
    const JSONObject* object = json.objectValue();
    if (!object)
        throw StudioError(path + R"(: "canvas", "window", {"rect": [...]} or {"focus": action event}.)");
    if (const JSONValue* rectValue = object->get("rect"); rectValue && rectValue->isArray()) {
        const auto& numbers = *rectValue->arrayValue();
        bool valid = numbers.size() == 4;
        for (std::size_t i = 0; valid && i < numbers.size(); ++i) {
            const auto number = numbers[i].numberValue();
            valid = number && std::isfinite(*number);
        }
        if (valid)
            valid = *numbers[2].numberValue() >= 16 && *numbers[3].numberValue() >= 16;
        if (!valid)
            throw StudioError(path + ".rect: [x, y, width, height] in the recording's pixels, at least 16 × 16.");
        return ofRect({*numbers[0].numberValue(), *numbers[1].numberValue(), *numbers[2].numberValue(),
                       *numbers[3].numberValue()});
    }
    if (const JSONValue* focusValue = object->get("focus"))
        if (const std::string* event = focusValue->stringValue(); event && !event->empty())
            return ofFocus(*event);
    throw StudioError(path + R"(: "canvas", "window", {"rect": [x, y, width, height]} or {"focus": action event}.)");
}

JSONValue FramingView::json() const {
    switch (kind) {
    case Kind::rect:
        // As stored: a camera view is not rounded.
        return JSONObject{{"rect", JSONValue::array({rect.x, rect.y, rect.width, rect.height})}};
    case Kind::focus: return JSONObject{{"focus", focus}};
    case Kind::canvas: return "canvas";
    case Kind::window: return "window";
    }
    return "canvas";
}

bool FramingView::operator==(const FramingView& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::rect: return rect == other.rect;
    case Kind::focus: return focus == other.focus;
    case Kind::canvas:
    case Kind::window: return true;
    }
    return true;
}

FramingShot FramingShot::make(FramingAt at, FramingView view, FramingMove move, std::optional<double> duration,
                              bool followCursor, bool good, std::optional<FramingSharpness> sharpness,
                              std::optional<FramingFollow> follow) {
    FramingShot shot;
    shot.at = std::move(at);
    shot.view = std::move(view);
    shot.move = move;
    shot.duration = duration;
    if (follow)
        shot.follow = follow;
    else if (followCursor)
        shot.follow = FramingFollow::cursor;
    if (sharpness)
        shot.sharpness = *sharpness;
    else if (good)
        shot.sharpness = FramingSharpness::good;
    return shot;
}

FramingShot FramingShot::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    FramingShot shot;

    const JSONValue* atValue = reader.get("at");
    if (!atValue)
        throw StudioError(path + ".at: must be an object.");
    shot.at = FramingAt::fromJSON(*atValue, reader.pathOf("at"));

    const JSONValue* viewValue = reader.get("view");
    if (!viewValue)
        throw StudioError(path + ".view: required.");
    shot.view = FramingView::fromJSON(*viewValue, reader.pathOf("view"));

    if (const auto word = reader.optionalString("move")) {
        const auto move = parseFramingMove(*word);
        if (!move)
            throw StudioError(path + ".move: cut, glide or fade.");
        shot.move = *move;
        shot.cutAsked = *move == FramingMove::cut;
    }

    shot.duration = reader.optionalNumber("duration");
    if (shot.duration && !(*shot.duration >= 0.1 && *shot.duration <= 5))
        throw StudioError(path + ".duration: 0.1 to 5 seconds.");

    if (const auto word = reader.optionalString("follow")) {
        shot.follow = parseFramingFollow(*word);
        if (!shot.follow)
            throw StudioError(path + R"(.follow: "cursor", "caret" or "work".)");
    }

    if (const auto word = reader.optionalString("sharpness")) {
        const auto sharpness = parseFramingSharpness(*word);
        if (!sharpness)
            throw StudioError(path + R"(.sharpness: "sharp", "good", "enlarged" or "close".)");
        shot.sharpness = *sharpness;
    }
    return shot;
}

JSONValue FramingShot::json() const {
    JSONObject object;
    object.set("at", at);
    object.set("view", view);
    if (move != FramingMove::cut || cutAsked)
        object.set("move", toString(move));
    object.setIfPresent("duration", duration);
    if (follow)
        object.set("follow", toString(*follow));
    if (sharpness != FramingSharpness::sharp)
        object.set("sharpness", toString(sharpness));
    return object;
}

} // namespace DodedaZid
