#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// Where the keyboard focus really is. A walk that cannot see inside its target (a frame
// of another origin, a custom element that is not editable, a loop or a walk too deep)
// is opaque: typing into it would be blind.
const std::string& CDPPageScripts::keyboard() {
    static const std::string text = "(function () {\n\"use strict\";\n" + std::string(focusWalk) + R"JS(
  var walk = bramelFocusWalk();
  var el = walk.element;
  var opaque = walk.opaque || walk.seen >= 32;
  if (!opaque && el && String(el.tagName).indexOf("-") >= 0 && !el.isContentEditable) opaque = true;
  var tag = el ? String(el.tagName) : "";
  var type = tag === "INPUT" ? String(el.type || "text").toLowerCase() : "";
  var hint = el && el.getAttribute ? String(el.getAttribute("autocomplete") || "").toLowerCase() : "";
  var secure = type === "password" || hint === "current-password" || hint === "new-password" || hint === "one-time-code";
  var textTypes = ["text", "search", "email", "url", "tel", "number"];
  var editable = !!el && !el.disabled && !el.readOnly &&
    (el.isContentEditable || tag === "TEXTAREA" || (tag === "INPUT" && textTypes.indexOf(type) >= 0));
  return { focused: document.hasFocus(), editable: editable, secure: secure, opaque: opaque, path: walk.path };
})()
)JS";
    return text;
}

} // namespace RecordingCore
