#include "DodedaZid/Model/FramingRegion.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cmath>

namespace DodedaZid {

std::string_view toString(FramingRegion::Role) {
    return "result";
}

std::optional<FramingRegion::Role> parseFramingRegionRole(std::string_view word) {
    if (word == "result")
        return FramingRegion::Role::result;
    return std::nullopt;
}

FramingRegion FramingRegion::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    FramingRegion region;
    region.event = reader.string("event");
    const auto role = parseFramingRegionRole(reader.string("role"));
    if (!role)
        throw StudioError(path + ".role: result.");
    region.role = *role;

    const std::vector<double> numbers = reader.array("rect", [](const JSONValue& element, const std::string& at) {
        const auto number = element.numberValue();
        if (!number || !std::isfinite(*number))
            throw StudioError(at + ": a number.");
        return *number;
    });
    if (numbers.size() != 4 || !(numbers[2] > 0) || !(numbers[3] > 0))
        throw StudioError(path + ".rect: [x, y, width, height] in the recording's pixels.");
    region.rect = {numbers[0], numbers[1], numbers[2], numbers[3]};

    region.take = reader.optionalString("take");
    return region;
}

JSONValue FramingRegion::json() const {
    JSONObject object;
    object.set("event", event);
    object.set("role", toString(role));
    object.set("rect", rect.json());  // rounded to hundredths
    object.setIfPresent("take", take);
    return object;
}

} // namespace DodedaZid
