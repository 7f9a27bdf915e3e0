#pragma once
// What the page locator and the page input engine report about page elements, as far as
// the records of a recorded action read them. Rectangles are in the page's CSS pixels.
#include "Recorder/RecordingCore/ActionInput.h"
#include "Recorder/RecordingCore/CDP/CDPDOMQuery.h"
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CDP/CDPLocatedElement.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// The page's focused element (read by the focused-element page script): tag, label, the
// control id, its box in CSS pixels of the top-level viewport, and the field attributes.
// A protected field never carries a label.
struct CDPFocusedElement {
    std::optional<std::string> tag;
    std::optional<std::string> label;
    std::optional<std::string> uiId;
    CoordinateRect rect;
    std::optional<std::string> inputType;
    std::optional<std::string> autocomplete;
    bool secure = false;
    std::optional<std::string> fieldName;
    std::optional<std::string> fieldId;

    // The page script's answer: none when nothing visible is focused. Throws
    // RecordingError invalid for an answer that is not an object and for a malformed
    // rectangle.
    static std::optional<CDPFocusedElement> parse(const CDPJSON& answer);

    // "rect" and "secure" required; absent texts are left out when written.
    static CDPFocusedElement fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPFocusedElement&) const = default;

    // The element as privacy sees a focused field: its tag as the role, and its label,
    // element id, name and id (those present, empty ones included) as its names.
    InputField inputField() const {
        InputField field;
        field.role = tag;
        field.inputType = inputType;
        field.autocomplete = autocomplete;
        field.secure = secure;
        for (const auto* name : {&label, &uiId, &fieldName, &fieldId})
            if (*name)
                field.names.push_back(**name);
        return field;
    }
};

} // namespace RecordingCore
