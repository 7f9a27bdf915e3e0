#pragma once
// What the page locator and the page input engine report about page elements, as far as
// the records of a recorded action read them. Rectangles are in the page's CSS pixels.
#include "Recorder/RecordingCore/ActionInput.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>

namespace RecordingCore {

// A query for a page element; value is the element id or selector it names.
struct CDPDOMQuery {
    std::string value;
};

// An element the page locator found: its full box, its visible part, tag and text.
struct CDPLocatedElement {
    std::optional<CoordinateRect> rect;
    std::optional<CoordinateRect> visibleRect;
    std::optional<std::string> tag;
    std::optional<std::string> text;
};

// The page's focused element.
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
