#pragma once
// The controls of one recorded window as a flat, numbered list ("elem_1", "elem_2", ... in
// walk order) that the agent is shown and refers to, with whether the list is complete.
// The walk is bounded by depth, mapped elements, children per element and wall time, reads
// each element with a short messaging time-out, and never reveals a password field's value.
// The numbers are positions in one walk, not lasting identities.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingKit/AXElement.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

class CaptureTarget;

struct MappedElement {
    std::string id;
    std::string role;
    std::optional<std::string> subrole;
    std::optional<std::string> label;
    std::optional<std::string> identifier;
    std::optional<std::string> value;
    std::optional<std::string> help;
    RecordingCore::CoordinateRect frame;
    bool actionable = false;
    std::optional<bool> enabled;

    static MappedElement fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const MappedElement&) const = default;
};

namespace WindowElementMap {

struct Limits {
    std::int64_t depth = 40;
    std::int64_t elements = 1000;
    std::int64_t children = 250;
    double seconds = 2.0;
};

struct Map {
    std::vector<MappedElement> elements;
    bool complete = true;
    bool operator==(const Map&) const = default;
};

const std::set<std::string>& actionableRoles();
const std::set<std::string>& pressableRoles();

// The map of one window of a process. Throws RecordingError invalid when Accessibility is
// not switched on or the window has no accessible element.
Map read(PlatformKit::AccessibilityBus& bus, const std::vector<PlatformKit::SystemWindow>& windows,
         std::int32_t processID, std::uint32_t windowID, const Limits& limits = {});
// The walk from given roots; never throws.
Map read(const AXReader& reader, const std::vector<AXElement>& roots, const Limits& limits = {});
// The map of a take's target: its accessible roots with the default limits. Throws the
// target's refusal, or RecordingError invalid without roots.
Map read(CaptureTarget& target);

// One element mapped under a number; none when it has no role or a frame of at most 5
// points either way.
std::optional<MappedElement> element(const AXReader& reader, const AXElement& element, std::int64_t number);
// An attribute as text trimmed of white space and line breaks; none when empty or not text.
std::optional<std::string> string(const AXAnswer& answer);
std::optional<std::string> valueText(const AXAnswer& value);
std::optional<std::string> label(const AXReader& reader, const AXElement& element, const AXAttributes& attributes,
                                 const std::string& role, const std::optional<std::string>& value);
std::optional<std::string> label(const AXReader& reader, const AXElement& element, const std::string& role,
                                 const std::optional<std::string>& value);
std::optional<std::string> descendantLabel(const AXReader& reader, const AXElement& element, int depth);
// The accessible element of an X window of a process: matched by its frame and title.
std::optional<AXElement> window(PlatformKit::AccessibilityBus& bus, const std::vector<PlatformKit::SystemWindow>& windows,
                                std::int32_t processID, std::uint32_t windowID);

} // namespace WindowElementMap

} // namespace RecordingKit
