#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

namespace {

// What the three field scripts share: the focus walk, and the focused element with its
// secret-field rule ("secure") and its document ("doc").
std::string fieldScript(std::string_view name, std::string_view body) {
    return "(function " + std::string(name) + "() {\n\"use strict\";\n" + std::string(CDPPageScripts::focusWalk) +
           R"JS(
  var walk = bramelFocusWalk();
  var el = walk.element;
  var doc = el && el.ownerDocument;
  var nothing = !el || !doc || el === doc.body || el === doc.documentElement;
  var type = !nothing && el.tagName === "INPUT" ? String(el.type || "").toLowerCase() : "";
  var hint = nothing ? "" : String(el.getAttribute("autocomplete") || "").toLowerCase();
  var secure = type === "password" || /(^|\s)(current-password|new-password|one-time-code)(\s|$)/.test(hint);
  function selectionOf(node) {
    var root = node.getRootNode();
    return root && typeof root.getSelection === "function" ? root.getSelection() : doc.getSelection();
  }
)JS" + std::string(body) +
           "\n})()\n";
}

} // namespace

// Whether the focused field takes text, where the focus lies, and its length and
// selection in UTF-16 units; protected fields are never measured.
const std::string& CDPPageScripts::pasteField() {
    static const std::string text = fieldScript("bramelPasteField", R"JS(
  if (walk.opaque || nothing) return { editable: false, opaque: !!walk.opaque };
  var textTypes = ["", "text", "search", "email", "url", "tel", "number", "password"];
  var textField = el.tagName === "TEXTAREA" || (el.tagName === "INPUT" && textTypes.indexOf(type) >= 0);
  var editable = !el.disabled && !el.readOnly && (textField || el.isContentEditable);
  var reading = { editable: editable, opaque: false, secure: secure, path: walk.path };
  if (!editable || secure) return reading;
  function count(value) { return typeof value === "number" && isFinite(value) ? value : null; }
  if (textField) {
    reading.length = String(el.value).length;
    try { reading.start = count(el.selectionStart); reading.end = count(el.selectionEnd); }
    catch (error) { reading.start = null; reading.end = null; }
    return reading;
  }
  reading.length = String(el.textContent || "").length;
  reading.start = null; reading.end = null;
  try {
    var selection = selectionOf(el);
    if (selection && selection.rangeCount > 0) {
      var range = selection.getRangeAt(0);
      var before = doc.createRange();
      before.selectNodeContents(el);
      before.setEnd(range.startContainer, range.startOffset);
      reading.start = before.toString().length;
      reading.end = reading.start + range.toString().length;
    }
  } catch (error) { reading.start = null; reading.end = null; }
  return reading;)JS");
    return text;
}

// Selects the focused field's whole text (sent with a user gesture).
const std::string& CDPPageScripts::selectWholeField() {
    static const std::string text = fieldScript("bramelSelectWholeField", R"JS(
  if (walk.opaque || nothing || el.disabled || el.readOnly || secure) return false;
  if (el.tagName === "TEXTAREA" || el.tagName === "INPUT") {
    if (typeof el.select !== "function") return false;
    el.select();
    return true;
  }
  if (!el.isContentEditable) return false;
  var selection = selectionOf(el);
  if (!selection) return false;
  var range = doc.createRange();
  range.selectNodeContents(el);
  selection.removeAllRanges();
  selection.addRange(range);
  return true;)JS");
    return text;
}

// Puts the focused field's caret after its last character.
const std::string& CDPPageScripts::moveToEnd() {
    static const std::string text = fieldScript("bramelMoveToEnd", R"JS(
  if (walk.opaque || nothing || el.disabled || el.readOnly || secure) return false;
  if (el.tagName === "TEXTAREA" || el.tagName === "INPUT") {
    if (typeof el.setSelectionRange !== "function") return false;
    try {
      var length = String(el.value).length;
      el.setSelectionRange(length, length);
    } catch (error) { return false; }
    return true;
  }
  if (!el.isContentEditable) return false;
  var selection = selectionOf(el);
  if (!selection) return false;
  var range = doc.createRange();
  range.selectNodeContents(el);
  range.collapse(false);
  selection.removeAllRanges();
  selection.addRange(range);
  return true;)JS");
    return text;
}

} // namespace RecordingCore
