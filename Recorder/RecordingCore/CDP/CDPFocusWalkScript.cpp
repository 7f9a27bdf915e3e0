#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// Levels: one per document or shadow tree crossed, each the chain from the level's root
// down to the element reached in it ("TAG:index" joined by "/", at most 32 elements).
// Frame offsets add the frame's box and client border, scaled by the zoom of the frames
// above, so that boxes inside read in CSS pixels of the top-level viewport.
const std::string_view CDPPageScripts::focusWalk = R"JS(
function bramelFocusWalk() {
  var walk = { element: null, levels: [], x: 0, y: 0, scale: 1, root: document, opaque: false, seen: 0 };
  function level(el) {
    var chain = [];
    for (var node = el; node && chain.length < 32; node = node.parentElement) {
      var index = 0;
      for (var sibling = node.previousElementSibling; sibling; sibling = sibling.previousElementSibling) index++;
      chain.unshift(String(node.tagName) + ":" + index);
    }
    return chain.join("/");
  }
  var visited = [];
  var el = document.activeElement;
  while (el && walk.seen < 32) {
    if (visited.indexOf(el) >= 0) { walk.opaque = true; break; }
    visited.push(el);
    walk.seen++;
    walk.element = el;
    walk.levels.push(level(el));
    var shadow = el.shadowRoot;
    if (shadow && shadow.activeElement) { walk.root = shadow; el = shadow.activeElement; continue; }
    if (el.tagName === "IFRAME" || el.tagName === "FRAME") {
      var inner = null;
      try { inner = el.contentDocument; } catch (error) { inner = null; }
      if (!inner) { walk.opaque = true; walk.element = null; break; }
      var box = el.getBoundingClientRect();
      var zoom = el.offsetWidth > 0 ? box.width / el.offsetWidth : 1;
      if (!(zoom > 0) || !isFinite(zoom)) zoom = 1;
      walk.x += (box.left + el.clientLeft * zoom) * walk.scale;
      walk.y += (box.top + el.clientTop * zoom) * walk.scale;
      walk.scale *= zoom;
      walk.root = inner;
      el = inner.activeElement;
      if (!el) walk.element = null;
      continue;
    }
    break;
  }
  walk.path = walk.levels.join(">").slice(0, 4096);
  return walk;
}
)JS";

std::string CDPPageScripts::call(std::string_view function, std::string_view literal) {
    std::string expression = "(";
    expression += function;
    expression += ")(";
    expression += literal;
    expression += ")";
    return expression;
}

} // namespace RecordingCore
