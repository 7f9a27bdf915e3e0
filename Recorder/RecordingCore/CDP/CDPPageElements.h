#pragma once
// What the page locator and the page input engine report about page elements, as far as
// the records of a recorded action read them. Rectangles are in the page's CSS pixels.
#include "Recorder/RecordingCore/ActionInput.h"
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// A query for a page element; value is the element id or selector it names.
struct CDPDOMQuery {
    std::string value;

    // A surface id of a page's bridge: 1 to 32 characters, a lower-case ASCII letter first,
    // then lower-case ASCII letters, digits, "_" and "-".
    static bool validSurface(std::string_view id) {
        if (id.empty() || id.size() > 32 || !(id[0] >= 'a' && id[0] <= 'z'))
            return false;
        for (char c : id)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
                return false;
        return true;
    }
};

// An element the page locator found: its full box, its visible part, tag and text.
struct CDPLocatedElement {
    std::optional<CoordinateRect> rect;
    std::optional<CoordinateRect> visibleRect;
    std::optional<std::string> tag;
    std::optional<std::string> text;
};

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
