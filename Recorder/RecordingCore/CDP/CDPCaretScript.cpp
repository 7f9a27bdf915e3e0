#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// The caret of the focused field. A text field's caret is measured on a hidden mirror
// that lays out the field's text up to the caret with the field's own font and wrapping;
// the mirror is removed again in every case. Editable content gives the collapsed
// selection's box, or the left edge of an empty line's break.
const std::string& CDPPageScripts::caretTemplate() {
    static const std::string text = "function bramelCaret() {\n\"use strict\";\n" + std::string(focusWalk) + R"JS(
  var walk = bramelFocusWalk();
  var el = walk.element;
  if (walk.opaque || !el || !el.ownerDocument) return { found: false };
  var doc = el.ownerDocument;
  var view = doc.defaultView;
  var isRoot = el === doc.body || el === doc.documentElement;
  var designMode = String(doc.designMode).toLowerCase() === "on";
  if (isRoot && !(el.isContentEditable || designMode)) return { found: false };
  if (el.getClientRects().length === 0) return { found: false };
  function place(left, top, width, height) {
    return { found: true, rect: { x: walk.x + left * walk.scale, y: walk.y + top * walk.scale,
                                  width: width * walk.scale, height: height * walk.scale } };
  }
  function positive(value) { return value > 0 && isFinite(value); }
  var copied = ["direction", "font-family", "font-size", "font-size-adjust", "font-stretch", "font-style",
    "font-variant", "font-weight", "font-feature-settings", "font-variation-settings", "font-kerning",
    "line-height", "letter-spacing", "word-spacing", "tab-size", "text-align", "text-indent", "text-transform",
    "text-rendering", "-webkit-text-security", "word-break", "padding-left", "padding-right", "padding-top",
    "padding-bottom"];
  function fieldCaret(multiLine) {
    if (!multiLine && String(el.type || "").toLowerCase() === "password") return { found: false };
    var start, end, direction, value;
    try {
      start = el.selectionStart; end = el.selectionEnd; direction = el.selectionDirection; value = String(el.value);
    } catch (error) { return { found: false }; }
    if (typeof start !== "number" || typeof end !== "number") return { found: false };
    var caret = Math.max(0, Math.min(direction === "backward" ? start : end, value.length));
    var style = view ? view.getComputedStyle(el) : null;
    var container = doc.body || doc.documentElement;
    if (!style || !container) return { found: false };
    var mirror = doc.createElement("div");
    var ms = mirror.style;
    for (var i = 0; i < copied.length; i++) ms.setProperty(copied[i], style.getPropertyValue(copied[i]));
    ms.setProperty("white-space", multiLine ? (style.getPropertyValue("white-space") || "pre-wrap") : "pre");
    ms.setProperty("overflow-wrap", multiLine ? (style.getPropertyValue("overflow-wrap") || "break-word") : "normal");
    ms.setProperty("box-sizing", "content-box");
    var padLeft = parseFloat(style.paddingLeft) || 0, padRight = parseFloat(style.paddingRight) || 0;
    var padTop = parseFloat(style.paddingTop) || 0, padBottom = parseFloat(style.paddingBottom) || 0;
    ms.setProperty("width", Math.max(0, el.clientWidth - padLeft - padRight) + "px");
    ms.setProperty("height", "auto");
    ms.setProperty("border", "0");
    ms.setProperty("margin", "0");
    ms.setProperty("position", "absolute");
    ms.setProperty("left", "-100000px");
    ms.setProperty("top", "0");
    ms.setProperty("visibility", "hidden");
    ms.setProperty("overflow", "hidden");
    ms.setProperty("pointer-events", "none");
    mirror.textContent = value.slice(0, caret);
    var marker = doc.createElement("span");
    var word = /^\S*/.exec(value.slice(caret))[0];
    marker.textContent = word.length > 0 ? word : "\u200b";
    mirror.appendChild(marker);
    var box = null, line = null, layoutWidth = 0;
    try {
      container.appendChild(mirror);
      box = mirror.getBoundingClientRect();
      line = marker.getClientRects()[0] || null;
      layoutWidth = mirror.offsetWidth;
    } finally {
      if (mirror.parentNode) mirror.parentNode.removeChild(mirror);
    }
    if (!box || !line) return { found: false };
    var m = positive(box.width) ? layoutWidth / box.width : 1;
    if (!positive(m)) m = 1;
    var left = (line.left - box.left) * m;
    var top = (line.top - box.top) * m;
    var height = line.height * m;
    if (!(height > 0)) return { found: false };
    if (!multiLine) top = padTop + Math.max(0, (el.clientHeight - padTop - padBottom - height) / 2);
    left += el.clientLeft - el.scrollLeft;
    top += el.clientTop - el.scrollTop;
    left = Math.max(0, Math.min(left, el.offsetWidth));
    var bottom = Math.min(el.offsetHeight, top + height);
    top = Math.max(0, top);
    if (bottom <= top) return { found: false };
    var fieldBox = el.getBoundingClientRect();
    var k = el.offsetWidth > 0 ? fieldBox.width / el.offsetWidth : 1;
    if (!positive(k)) k = 1;
    return place(fieldBox.left + left * k, fieldBox.top + top * k, 0, (bottom - top) * k);
  }
  function selectionCaret() {
    var root = walk.root && typeof walk.root.getSelection === "function" ? walk.root : doc;
    var selection = root.getSelection();
    if (!selection || selection.rangeCount === 0 || !selection.focusNode) return { found: false };
    var node = selection.focusNode, offset = selection.focusOffset;
    if (!el.contains(node)) return { found: false };
    var range = doc.createRange();
    range.setStart(node, offset);
    range.collapse(true);
    var rect = range.getClientRects()[0];
    if (!rect || !(rect.height > 0)) rect = range.getBoundingClientRect();
    if (rect && rect.height > 0) return place(rect.left, rect.top, rect.width, rect.height);
    if (node.nodeType === 1) {
      var child = node.childNodes[offset];
      if (child && child.nodeType === 1) {
        var childBox = child.getBoundingClientRect();
        if (childBox.height > 0) return place(childBox.left, childBox.top, 0, childBox.height);
      }
    }
    return { found: false };
  }
  if (el.tagName === "INPUT") return fieldCaret(false);
  if (el.tagName === "TEXTAREA") return fieldCaret(true);
  if (el.isContentEditable || (isRoot && designMode)) return selectionCaret();
  return { found: false };
}
)JS";
    return text;
}

} // namespace RecordingCore
