#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// The focused single-choice select that is not a list box: its selected index and its
// first 500 options, each with its label (else its text) cut to 200 characters.
const std::string& CDPPageScripts::selectField() {
    static const std::string text = "/* bramelSelectField */ (function () {\n\"use strict\";\n" +
                                    std::string(focusWalk) + R"JS(
  var walk = bramelFocusWalk();
  var el = walk.element;
  if (walk.opaque || !el || el.tagName !== "SELECT" || el.multiple || el.size > 1 || el.disabled) return null;
  var options = [];
  for (var i = 0; i < el.options.length && i < 500; i++) {
    var option = el.options[i];
    options.push({ text: String(option.label || option.text || "").slice(0, 200), disabled: !!option.disabled });
  }
  return { selected: el.selectedIndex, options: options };
})()
)JS";
    return text;
}

} // namespace RecordingCore
