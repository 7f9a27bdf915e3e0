#pragma once
// A rectangle of a take's recording that belongs to one action: where the action's
// result shows, which the framing keeps in view once the action has settled.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

struct FramingRegion {
    enum class Role { result };

    std::string event;  // the event id of the action the region belongs to
    Role role = Role::result;
    FrameRect rect;  // in the take's recording pixels
    std::optional<std::string> take;

    FramingRegion() = default;
    FramingRegion(std::string event, Role role, FrameRect rect, std::optional<std::string> take = std::nullopt)
        : event(std::move(event)), role(role), rect(rect), take(std::move(take)) {}

    static FramingRegion fromJSON(const JSONValue& json, const std::string& path);
    // "event", "role", "rect" with each number rounded to hundredths, "take" when set.
    JSONValue json() const;

    bool operator==(const FramingRegion&) const = default;
};

std::string_view toString(FramingRegion::Role role);
// Exactly "result"; any other word gives none.
std::optional<FramingRegion::Role> parseFramingRegionRole(std::string_view word);

} // namespace DodedaZid
