#include "DodedaZid/Model/PrivateArea.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Take.h"

#include <cmath>
#include <vector>

namespace DodedaZid {

namespace {

constexpr double longestOffset = 600;

// Equal numbers hash alike: -0 equals 0.
std::size_t hashNumber(double value) {
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}

std::size_t combined(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

PrivateMoment PrivateMoment::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    // The offset is tested first, also for a moment that turns out to be seconds.
    const double offset = reader.optionalNumber("offset").value_or(0);
    if (!std::isfinite(offset) || std::abs(offset) > longestOffset)
        throw StudioError(path + ".offset: at most 600 seconds either way.");
    if (auto event = reader.optionalString("event"))
        return Event{std::move(*event), offset};
    const auto seconds = reader.optionalNumber("seconds");
    if (!seconds)
        throw StudioError(path + ": {\"event\": id, \"offset\"?} or {\"seconds\": n} on the take's clock.");
    if (!std::isfinite(*seconds) || *seconds < 0)
        throw StudioError(path + ".seconds: 0 or more.");
    return Seconds{*seconds};
}

JSONValue PrivateMoment::json() const {
    JSONObject object;
    if (const auto* event = asEvent()) {
        object.set("event", event->event);
        if (event->offset != 0)
            object.set("offset", event->offset);
    } else {
        object.set("seconds", asSeconds()->seconds);
    }
    return object;
}

std::optional<double> PrivateMoment::seconds(const Take& take) const {
    if (const auto* moment = asSeconds())
        return moment->seconds;
    const auto* event = asEvent();
    for (const auto& recorded : take.events) {
        if (recorded.id != event->event)
            continue;
        const double at = recorded.seconds + event->offset;
        return at >= 0 ? at : 0;
    }
    return std::nullopt;
}

std::size_t PrivateMoment::hash() const {
    if (const auto* event = asEvent())
        return combined(combined(1, std::hash<std::string>{}(event->event)), hashNumber(event->offset));
    return combined(2, hashNumber(asSeconds()->seconds));
}

PrivateArea PrivateArea::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    PrivateArea area;
    area.take = reader.string("take");
    std::vector<double> numbers;
    if (const JSONValue* rect = reader.get("rect"); rect && rect->isArray())
        for (const auto& element : *rect->arrayValue())
            if (const auto number = element.numberValue())
                numbers.push_back(*number);
    const bool usable = numbers.size() == 4 && std::isfinite(numbers[0]) && std::isfinite(numbers[1]) &&
                        std::isfinite(numbers[2]) && std::isfinite(numbers[3]) && numbers[2] > 0 && numbers[3] > 0;
    if (!usable)
        throw StudioError(path + ".rect: [x, y, width, height] in the recording's pixels, with a width and height.");
    area.rect = FrameRect{numbers[0], numbers[1], numbers[2], numbers[3]};
    if (const JSONValue* from = reader.get("from"); from && !from->isNull())
        area.from = PrivateMoment::fromJSON(*from, reader.pathOf("from"));
    if (const JSONValue* until = reader.get("until"); until && !until->isNull())
        area.until = PrivateMoment::fromJSON(*until, reader.pathOf("until"));
    area.always = reader.optionalBoolean("always").value_or(false);
    area.note = reader.optionalString("note");
    return area;
}

JSONValue PrivateArea::json() const {
    JSONObject object;
    object.set("take", take);
    object.set("rect", rect);
    object.setIfPresent("from", from);
    object.setIfPresent("until", until);
    if (always)
        object.set("always", true);
    object.setIfPresent("note", note);
    return object;
}

std::size_t PrivateArea::hash() const {
    std::size_t seed = std::hash<std::string>{}(take);
    for (double number : {rect.x, rect.y, rect.width, rect.height})
        seed = combined(seed, hashNumber(number));
    seed = combined(seed, from ? from->hash() : 0);
    seed = combined(seed, until ? until->hash() : 0);
    seed = combined(seed, always ? 1 : 0);
    return combined(seed, note ? std::hash<std::string>{}(*note) : 0);
}

} // namespace DodedaZid
