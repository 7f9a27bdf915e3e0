#pragma once
// The page scripts of the page input engine, evaluated in the bound page with
// "Runtime.evaluate": what holds the keyboard focus and where its caret stands, what a
// field holds after typing, date, select and paste fields, the page's controls, and the
// page guard that keeps link addresses out of the browser's status bubble. Every script
// is a fixed text; values enter a script only as the JSON literal of an argument.
#include <string>
#include <string_view>

namespace RecordingCore {

namespace CDPPageScripts {

// The focus walk shared by the focus scripts: defines bramelFocusWalk(), which follows the
// active element at most 32 steps into open shadow roots and same-origin frames and gives
// the element reached, the keyboard path levels, the frames' offset and scale, the
// selection root, and whether a frame could not be read.
extern const std::string_view focusWalk;

// {focused, editable, secure, opaque, path} of the element holding keyboard focus.
const std::string& keyboard();
// Defines bramelFocusedElement(q): the focused element's tag, label, control id, box and
// field attributes, or {found: false}.
const std::string& focusedElementTemplate();
// Defines bramelCaret(): the caret of the focused field in top-level CSS pixels, or
// {found: false}.
const std::string& caretTemplate();
// Defines bramelTypedText(t): whether the focused field holds t and how much of t stands
// before the caret, or {readable: false}.
const std::string& typedTextTemplate();
// The focused, enabled date, time or date-and-time input (as an object), else null.
const std::string& focusedDateField();
// Functions called on that input: its type in lower case, and its value.
extern const std::string_view dateFieldType;
extern const std::string_view dateFieldValue;
// {selected, options} of the focused single-choice select, else null.
const std::string& selectField();
// The focused field's paste state; selecting its whole text; moving its caret to the end.
const std::string& pasteField();
const std::string& selectWholeField();
const std::string& moveToEnd();
// {controls: [[x, y, width, height, name, role]], complete} of the top-level document.
extern const std::string_view pageControls;
// The page guard: installs or re-attaches window.__wendlorinPageGuard and returns
// "installed" or "on".
extern const std::string_view pageGuard;
// Stops the page's guard when there is one and returns true.
extern const std::string_view pageGuardStop;

// The page locate script: the function bramelBridgeLocate(q), which finds, describes or
// lists elements of the page (q is a DOM target query, {at: {x, y}} or {targets: {prefix}}).
extern const std::string_view locate;

// {width, height, devicePixelRatio, clientWidth, scrollWidth, scrollHeight, url} of the
// page, for the zoom preview.
extern const std::string_view documentMetrics;

// The expression that calls a page function text with one JSON literal argument (or none).
std::string call(std::string_view function, std::string_view literal = {});

} // namespace CDPPageScripts

} // namespace RecordingCore
