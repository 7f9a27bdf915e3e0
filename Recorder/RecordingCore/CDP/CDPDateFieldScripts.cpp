#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// The focused date, time or date-and-time input that takes keys, as a page object (the
// caller releases it); null for anything else, and for a frame of another origin.
const std::string& CDPPageScripts::focusedDateField() {
    static const std::string text = "(function () {\n\"use strict\";\n" + std::string(focusWalk) + R"JS(
  var walk = bramelFocusWalk();
  var el = walk.element;
  if (walk.opaque || !el || el.tagName !== "INPUT") return null;
  var type = String(el.type || "").toLowerCase();
  if (type !== "date" && type !== "time" && type !== "datetime-local") return null;
  if (el.disabled || el.readOnly) return null;
  return el;
})()
)JS";
    return text;
}

const std::string_view CDPPageScripts::dateFieldType = "function () { return String(this.type).toLowerCase(); }";
const std::string_view CDPPageScripts::dateFieldValue = "function () { return String(this.value); }";

} // namespace RecordingCore
