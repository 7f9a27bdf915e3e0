#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// What a field holds after typing: the typed text counts as held when its letters and
// digits (any script, any case) stand in the field's value, so that fields that group or
// format what they are given still hold it; "typed" measures how much of the text's
// beginning stands right before the caret, never splitting a surrogate pair. Protected
// fields and fields whose value the page cannot parse are not read.
const std::string& CDPPageScripts::typedTextTemplate() {
    static const std::string text = "function bramelTypedText(t) {\n\"use strict\";\n" + std::string(focusWalk) + R"JS(
  var typedText = t === null || t === undefined ? "" : String(t);
  var walk = bramelFocusWalk();
  var el = walk.element;
  if (walk.opaque || !el || !el.ownerDocument) return { readable: false };
  var doc = el.ownerDocument;
  if (el === doc.body || el === doc.documentElement) return { readable: false };
  var field = el.tagName === "INPUT" || el.tagName === "TEXTAREA";
  var type = el.tagName === "INPUT" ? String(el.type || "").toLowerCase() : "";
  var hint = String(el.getAttribute("autocomplete") || "").toLowerCase();
  if (type === "password" || /(^|\s)(current-password|new-password|one-time-code)(\s|$)/.test(hint))
    return { readable: false };
  if (!field && !el.isContentEditable) return { readable: false };
  if (field && el.validity && el.validity.badInput) return { readable: false };
  var value = field ? String(el.value) : String(typeof el.innerText === "string" ? el.innerText : el.textContent);
  var before = value;
  try {
    if (field) {
      if (typeof el.selectionStart === "number") before = value.slice(0, el.selectionStart);
    } else {
      var root = el.getRootNode();
      var selection = root && typeof root.getSelection === "function" ? root.getSelection() : doc.getSelection();
      if (selection && selection.rangeCount > 0) {
        var first = selection.getRangeAt(0);
        var range = doc.createRange();
        range.selectNodeContents(el);
        range.setEnd(first.startContainer, first.startOffset);
        before = range.toString();
      }
    }
  } catch (error) { before = value; }
  function plain(s) { return s.toLowerCase().replace(/[^\p{L}\p{N}]/gu, ""); }
  var wanted = plain(typedText);
  var holds = wanted.length === 0 || plain(value).indexOf(wanted) >= 0;
  var typed = Math.min(before.length, typedText.length);
  while (typed > 0 && before.slice(before.length - typed) !== typedText.slice(0, typed)) typed--;
  if (typed > 0 && typed < typedText.length) {
    var unit = typedText.charCodeAt(typed - 1);
    if (unit >= 0xD800 && unit <= 0xDBFF) typed--;
  }
  return { readable: true, holds: holds, typed: typed, rest: typedText.slice(typed) };
}
)JS";
    return text;
}

} // namespace RecordingCore
