#pragma once
// The user-interface element an action aimed at, or that held the keyboard focus when its
// input went out, in global points: from an accessibility element or a page element.
// Every constructor gives nothing for an unusable rectangle and keeps each text trimmed,
// non-empty and at most 512 characters.
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"
#include "Recorder/RecordingCore/CDP/CDPViewportMapping.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

struct ActionTargetElement {
    static constexpr std::string_view accessibilitySource = "accessibility";
    static constexpr std::string_view pageSource = "cdp";
    static constexpr std::size_t maximumTextLength = 512;

    CoordinateRect frame;
    std::optional<std::string> role;
    std::optional<std::string> label;
    std::optional<std::string> identifier;
    std::string source;

    static std::optional<ActionTargetElement> make(const CoordinateRect& frame, const std::optional<std::string>& role,
                                                   const std::optional<std::string>& label,
                                                   const std::optional<std::string>& identifier, std::string source);
    // A located page element: its visible part when known, else its full box.
    static std::optional<ActionTargetElement> page(const CDPLocatedElement& element, const CDPDOMQuery& query,
                                                   const CDPViewportMapping& mapping);
    // The page's focused element.
    static std::optional<ActionTargetElement> page(const CDPFocusedElement& element, const CDPViewportMapping& mapping);

    // Reading applies neither the rectangle check nor the text rule.
    static ActionTargetElement fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionTargetElement&) const = default;
};

} // namespace RecordingCore
