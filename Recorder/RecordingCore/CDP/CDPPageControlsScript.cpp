#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// The visible controls of the top-level document in document order, each the visible
// part of its box, its accessible name and its role; at most 1500. Frames and shadow
// trees are not searched.
const std::string_view CDPPageScripts::pageControls = R"JS((function () {
  "use strict";
  var selector = "a[href], button, input:not([type=hidden]), select, textarea, summary, " +
    "[contenteditable=''], [contenteditable='true'], [role=button], [role=link], [role=tab], [role=menuitem], " +
    "[role=checkbox], [role=radio], [role=switch], [role=combobox], [role=option], [role=textbox], [role=slider], " +
    "img[alt], h1, h2, h3, h4, label";
  var elements;
  try { elements = document.querySelectorAll(selector); } catch (error) { return { controls: [], complete: false }; }
  var width = window.innerWidth, height = window.innerHeight;
  function clean(text) { return String(text || "").replace(/\s+/g, " ").trim().slice(0, 200); }
  function nameOf(el) {
    var name = clean(el.getAttribute("aria-label"));
    if (!name && el.labels && el.labels.length > 0) {
      var texts = [];
      for (var i = 0; i < el.labels.length; i++) texts.push(el.labels[i].innerText || "");
      name = clean(texts.join(" "));
    }
    if (!name) name = clean(el.getAttribute("alt") || el.getAttribute("title"));
    if (!name && el.tagName !== "INPUT" && el.tagName !== "TEXTAREA" && el.tagName !== "SELECT") name = clean(el.innerText);
    if (!name) name = clean(el.getAttribute("placeholder"));
    return name;
  }
  var controls = [];
  for (var i = 0; i < elements.length; i++) {
    var el = elements[i];
    var box = el.getBoundingClientRect();
    var left = Math.max(0, box.left), top = Math.max(0, box.top);
    var right = Math.min(width, box.right), bottom = Math.min(height, box.bottom);
    if (right - left < 4 || bottom - top < 4) continue;
    var style = window.getComputedStyle(el);
    if (style.visibility === "hidden" || style.display === "none" || Number(style.opacity) === 0) continue;
    if (controls.length === 1500) return { controls: controls, complete: false };
    controls.push([left, top, right - left, bottom - top, nameOf(el),
                   el.getAttribute("role") || String(el.tagName).toLowerCase()]);
  }
  return { controls: controls, complete: true };
})()
)JS";

} // namespace RecordingCore
