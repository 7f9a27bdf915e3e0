#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// The focused element as the action's records describe it. A protected field gives no
// label; its box is placed in the top-level viewport through the frames it sits in.
const std::string& CDPPageScripts::focusedElementTemplate() {
    static const std::string text = "function bramelFocusedElement(q) {\n\"use strict\";\n" + std::string(focusWalk) +
                                    R"JS(
  var valid = /^[a-z][a-z0-9_.:-]{0,63}$/;
  var attributes = ["data-wendlorin-id", "data-fnh-ui-id"];
  var bridgeAttribute = null;
  try {
    var bridge = window.bramelBridge;
    if (bridge && typeof bridge === "object" && typeof bridge.targetAttribute === "string") bridgeAttribute = bridge.targetAttribute;
  } catch (error) { bridgeAttribute = null; }
  if (q && typeof q.attribute === "string" && valid.test(q.attribute)) attributes = [q.attribute];
  else if (bridgeAttribute !== null && valid.test(bridgeAttribute)) attributes = [bridgeAttribute];
  var walk = bramelFocusWalk();
  var el = walk.element;
  if (walk.opaque || !el || !el.ownerDocument || el === el.ownerDocument.body || el === el.ownerDocument.documentElement)
    return { found: false };
  var box = el.getBoundingClientRect();
  if (!(box.width > 0) || !(box.height > 0)) return { found: false };
  function cut(value, limit) { return value === null || value === undefined ? null : String(value).slice(0, limit); }
  function present(value, limit) { var text = cut(value, limit); return text ? text : null; }
  var isInput = el.tagName === "INPUT";
  var type = isInput ? String(el.type || "").toLowerCase() : "";
  var hint = String(el.getAttribute("autocomplete") || "").toLowerCase();
  var secure = type === "password" || /(^|\s)(current-password|new-password|one-time-code)(\s|$)/.test(hint);
  var label = null;
  if (!secure) {
    var raw = el.getAttribute("aria-label") || el.getAttribute("title") || el.getAttribute("placeholder");
    if (!raw && el.labels && el.labels.length > 0) raw = el.labels[0].textContent;
    if (raw) {
      label = String(raw).slice(0, 2000).replace(/\s+/g, " ").trim().slice(0, 120);
      if (!label) label = null;
    }
  }
  var uiId = null;
  for (var i = 0; i < attributes.length && uiId === null; i++) {
    var value = el.getAttribute(attributes[i]);
    if (value) uiId = String(value).slice(0, 512);
  }
  function finite(value) { return isFinite(value) ? value : 0; }
  return {
    found: true,
    tag: String(el.tagName).toLowerCase().slice(0, 64),
    label: label,
    uiId: uiId,
    secure: secure,
    inputType: isInput ? cut(type, 32) : null,
    autocomplete: present(hint, 128),
    fieldName: present(el.getAttribute("name"), 128),
    fieldId: present(el.getAttribute("id"), 128),
    rect: {
      x: finite(walk.x + box.left * walk.scale), y: finite(walk.y + box.top * walk.scale),
      width: finite(box.width * walk.scale), height: finite(box.height * walk.scale)
    }
  };
}
)JS";
    return text;
}

} // namespace RecordingCore
