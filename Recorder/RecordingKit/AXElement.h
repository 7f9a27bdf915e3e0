#pragma once
// Accessibility elements as the recorder's observation rules read them: an element is
// (bus name, object path) on the accessibility bus; its attributes carry the words the
// rules compare ("AXRole", "AXTitle", "AXValue", ...), each read with its outcome code, and
// each read waits at most the messaging time-out the caller gives. Many elements are read
// in one pipelined round of bus calls, so a walk costs rounds, not calls.
//
// How the attributes come from AT-SPI: role and subrole from the one role table; title
// from the name and description from the description (empty ones read as no value);
// identifier from the accessible id; frame from the screen extents; value from the text,
// else the current value of a ranged element, else the checked state of a check box or
// radio button; enabled from the enabled state; the title element from the labelled-by
// relation; the placeholder from the "placeholder-text" attribute; "AXPress" is action 0
// when that action clicks, presses, activates or jumps.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace RecordingKit {

using AXCode = PlatformKit::AccessibleCode;

struct AXElement {
    PlatformKit::AccessibleReference reference;
    bool operator==(const AXElement&) const = default;
};

struct AXElementHash {
    std::size_t operator()(const AXElement& element) const {
        return std::hash<std::string>()(element.reference.bus) * 31 + std::hash<std::string>()(element.reference.path);
    }
};

// A set of elements, compared by their bus name and path.
class AXElementSet {
public:
    // False when an equal element is already there.
    bool insert(const AXElement& element) { return elements_.insert(element).second; }
    bool contains(const AXElement& element) const { return elements_.count(element) != 0; }
    std::size_t size() const { return elements_.size(); }

private:
    std::unordered_set<AXElement, AXElementHash> elements_;
};

// An attribute value: text, a number, a Boolean, an element or a list of elements.
using AXValue = std::variant<std::monostate, std::string, double, bool, AXElement, std::vector<AXElement>>;

// One read of one attribute.
struct AXAnswer {
    AXCode code = AXCode::attributeUnsupported;
    AXValue value;

    bool ok() const { return code == AXCode::success && !std::holds_alternative<std::monostate>(value); }
    const std::string* text() const { return code == AXCode::success ? std::get_if<std::string>(&value) : nullptr; }
    const AXElement* element() const { return code == AXCode::success ? std::get_if<AXElement>(&value) : nullptr; }
    const std::vector<AXElement>* elements() const {
        return code == AXCode::success ? std::get_if<std::vector<AXElement>>(&value) : nullptr;
    }
    std::optional<bool> boolean() const {
        if (code == AXCode::success)
            if (const bool* b = std::get_if<bool>(&value))
                return *b;
        return std::nullopt;
    }
};

// The attributes of one element that one read asked for.
struct AXAttributes {
    AXAnswer role;
    AXAnswer subrole;
    AXAnswer title;
    AXAnswer description;
    AXAnswer identifier;
    AXAnswer placeholder;
    AXAnswer help;
    AXAnswer value;
    AXAnswer enabled;
    AXAnswer children;
    AXAnswer parent;
    AXAnswer titleElement;
    // Position and size together: the frame in global points, when the element has one.
    AXCode frameCode = AXCode::attributeUnsupported;
    std::optional<RecordingCore::CoordinateRect> frame;
    // The number of children, and whether the value can be set.
    std::optional<std::int64_t> childCount;
    bool valueSettable = false;
    std::optional<std::vector<std::string>> actionNames;
    // The raw states, for the rules that read more than the enabled state.
    std::optional<PlatformKit::AccessibleStates> states;
};

class AXReader {
public:
    // What to read; the role and subrole are always read.
    enum Read : std::uint32_t {
        labels = 1u << 0,      // title and description
        identifier = 1u << 1,
        frame = 1u << 2,
        value = 1u << 3,       // never read for a secure text field
        enabled = 1u << 4,
        children = 1u << 5,
        childCount = 1u << 6,
        parent = 1u << 7,
        actions = 1u << 8,     // action names and whether the value is settable
        placeholder = 1u << 9,
        titleElement = 1u << 10,
    };

    explicit AXReader(PlatformKit::AccessibilityBus& bus) : bus_(&bus) {}

    PlatformKit::AccessibilityBus& bus() const { return *bus_; }

    // The attributes of each element, in pipelined rounds, each call bounded by the timeout.
    std::vector<AXAttributes> read(const std::vector<AXElement>& elements, std::uint32_t what,
                                   std::chrono::milliseconds timeout) const;
    AXAttributes read(const AXElement& element, std::uint32_t what, std::chrono::milliseconds timeout) const;

    // The visible children of each list, table or outline: those the toolkit shows.
    std::vector<AXAnswer> visibleChildren(const std::vector<AXElement>& elements, std::chrono::milliseconds timeout) const;

    // The application element of a process; none when it is not on the bus.
    std::optional<AXElement> application(std::int32_t processID) const;
    // The process that owns an element's application.
    std::optional<std::int32_t> processID(const AXElement& element) const;

    // Performs "AXPress" (action 0); the code of the application's answer.
    AXCode press(const AXElement& element, std::chrono::milliseconds timeout) const;

private:
    PlatformKit::AccessibilityBus* bus_;
};

// "AXPress" when action 0 of the list clicks, presses, activates or jumps.
bool offersPress(const std::vector<PlatformKit::AccessibleAction>& actions);

} // namespace RecordingKit
