#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// While the pointer rests on a link, the browser shows the link's address at the bottom
// of the filmed page. The guard parks the address of the link under the pointer in
// "data-wendlorin-href" (keeping the link's look with inline styles) and puts every
// address back from the moment a button goes down until just after it comes up, so that
// clicks follow links. It also turns autocomplete off on ordinary fields (never on secret
// ones, whose hints stay as they are) and keeps a wheel over a focused number field from
// changing its value. Running the script again in the same document re-attaches the
// guard it left there.
const std::string_view CDPPageScripts::pageGuard = R"JS((function () {
  "use strict";
  var existing = window.__wendlorinPageGuard;
  if (existing && existing.version === 2 && typeof existing.attach === "function") {
    existing.on = true;
    existing.attach();
    return "on";
  }
  var doc = document;
  var look = ["color", "text-decoration-line", "text-decoration-color", "text-decoration-style", "cursor",
              "background-color"];
  var secretHint = /(^|\s)(current-password|new-password|one-time-code|cc-number|cc-csc)(\s|$)/i;
  var untouched = ["hidden", "checkbox", "radio", "submit", "button", "reset", "image", "file", "range", "color",
                   "password"];
  var links = [];
  var fields = [];
  var pressed = false;
  var readyHandler = null;
  var guard = { version: 2, on: true };

  function linkOf(target) {
    for (var node = target; node; node = node.parentElement) {
      if (node.nodeType === 1 && String(node.tagName).toLowerCase() === "a" &&
          (node.hasAttribute("href") || node.hasAttribute("data-wendlorin-href")))
        return node;
    }
    return null;
  }
  function parkedIndex(link) {
    for (var i = 0; i < links.length; i++) if (links[i].el === link) return i;
    return -1;
  }
  function park(target) {
    if (!guard.on || pressed) return;
    var link = linkOf(target);
    if (!link || !link.hasAttribute("href") || parkedIndex(link) >= 0) return;
    var view = link.ownerDocument.defaultView || window;
    var computed = view.getComputedStyle(link);
    var former = [];
    for (var i = 0; i < look.length; i++) former.push(computed.getPropertyValue(look[i]));
    var hadStyle = link.hasAttribute("style");
    link.setAttribute("data-wendlorin-href", link.getAttribute("href"));
    link.removeAttribute("href");
    computed = view.getComputedStyle(link);
    var changed = [];
    for (var j = 0; j < look.length; j++) {
      var was = former[j];
      if (look[j] === "cursor" && was === "auto") was = "pointer";
      if (computed.getPropertyValue(look[j]) !== was) {
        changed.push({ name: look[j], value: link.style.getPropertyValue(look[j]),
                       priority: link.style.getPropertyPriority(look[j]) });
        link.style.setProperty(look[j], was);
      }
    }
    links.push({ el: link, changed: changed, hadStyle: hadStyle });
  }
  function unpark(entry) {
    var link = entry.el;
    if (link.hasAttribute("data-wendlorin-href")) {
      link.setAttribute("href", link.getAttribute("data-wendlorin-href"));
      link.removeAttribute("data-wendlorin-href");
    }
    for (var i = 0; i < entry.changed.length; i++) {
      var property = entry.changed[i];
      if (property.value) link.style.setProperty(property.name, property.value, property.priority);
      else link.style.removeProperty(property.name);
    }
    if (!entry.hadStyle && String(link.getAttribute("style") || "").trim() === "") link.removeAttribute("style");
  }
  function restoreLinks(only) {
    for (var i = links.length - 1; i >= 0; i--) {
      if (only && links[i].el !== only) continue;
      var entry = links.splice(i, 1)[0];
      unpark(entry);
    }
  }

  function guardable(el) {
    var tag = el.tagName;
    var hint = String(el.getAttribute("autocomplete") || "");
    if (tag === "FORM") return true;
    if (tag === "TEXTAREA") return !secretHint.test(hint);
    if (tag === "INPUT") {
      var type = String(el.getAttribute("type") || "text").toLowerCase();
      return untouched.indexOf(type) < 0 && !el.hasAttribute("list") && !secretHint.test(hint);
    }
    return false;
  }
  function fieldIndex(el) {
    for (var i = 0; i < fields.length; i++) if (fields[i].el === el) return i;
    return -1;
  }
  function isOff(value) { return value !== null && String(value).trim().toLowerCase() === "off"; }
  function guardField(el) {
    if (!guard.on || !el || el.nodeType !== 1 || !guardable(el)) return;
    var current = el.getAttribute("autocomplete");
    if (fieldIndex(el) < 0) {
      if (!isOff(current)) {
        fields.push({ el: el, had: current !== null, value: current });
        el.setAttribute("data-wendlorin-autocomplete", current === null ? "" : current);
        el.setAttribute("autocomplete", "off");
      }
    } else if (!isOff(current)) {
      el.setAttribute("autocomplete", "off");
    }
    if (el.tagName !== "FORM" && el.form) guardField(el.form);
  }
  function restoreFields() {
    for (var i = fields.length - 1; i >= 0; i--) {
      var entry = fields.splice(i, 1)[0];
      if (entry.had) entry.el.setAttribute("autocomplete", entry.value);
      else entry.el.removeAttribute("autocomplete");
      entry.el.removeAttribute("data-wendlorin-autocomplete");
    }
  }
  function guardPath(event) {
    var path = typeof event.composedPath === "function" ? event.composedPath() : [event.target];
    for (var i = 0; i < path.length; i++) if (path[i] && path[i].nodeType === 1) guardField(path[i]);
  }
  function scan(d, depth) {
    if (depth > 8) return;
    var found = d.querySelectorAll("form, input, textarea");
    for (var i = 0; i < found.length; i++) guardField(found[i]);
    var frames = d.querySelectorAll("iframe, frame");
    for (var j = 0; j < frames.length; j++) {
      try {
        var inner = frames[j].contentDocument;
        if (inner) scan(inner, depth + 1);
      } catch (error) {}
    }
  }
  function stopFrames(d, depth) {
    if (depth > 8) return;
    var frames = d.querySelectorAll("iframe, frame");
    for (var i = 0; i < frames.length; i++) {
      try {
        var inner = frames[i].contentDocument;
        if (!inner) continue;
        var child = frames[i].contentWindow && frames[i].contentWindow.__wendlorinPageGuard;
        if (child && typeof child.stop === "function") child.stop();
        else stopFrames(inner, depth + 1);
      } catch (error) {}
    }
  }

  var handlers = {
    pointerover: function (event) { park(event.target); guardPath(event); },
    pointermove: function (event) { park(event.target); },
    pointerout: function (event) {
      var link = linkOf(event.target);
      if (link && !(event.relatedTarget && link.contains(event.relatedTarget))) restoreLinks(link);
    },
    pointerdown: function (event) { pressed = true; restoreLinks(); guardPath(event); },
    pointerup: function (event) { released(event); },
    pointercancel: function (event) { released(event); },
    focusin: guardPath,
    keydown: guardPath,
    input: guardPath,
    submit: guardPath,
    wheel: function (event) {
      var target = event.target;
      if (!guard.on || !target || target.tagName !== "INPUT" || String(target.type).toLowerCase() !== "number" ||
          target.readOnly)
        return;
      var root = target.getRootNode();
      if (!root || root.activeElement !== target) return;
      target.readOnly = true;
      setTimeout(function () { target.readOnly = false; }, 0);
    }
  };
  function released(event) {
    var x = event.clientX, y = event.clientY;
    setTimeout(function () {
      pressed = false;
      if (!guard.on) return;
      var under = doc.elementFromPoint(x, y);
      if (under) park(under);
    }, 0);
  }
  function attach() {
    for (var name in handlers) {
      doc.removeEventListener(name, handlers[name], true);
      doc.addEventListener(name, handlers[name], true);
    }
    if (readyHandler) {
      doc.removeEventListener("DOMContentLoaded", readyHandler);
      readyHandler = null;
    }
    if (doc.readyState === "loading") {
      readyHandler = function () { readyHandler = null; scan(doc, 0); };
      doc.addEventListener("DOMContentLoaded", readyHandler, { once: true });
    } else {
      scan(doc, 0);
    }
  }
  guard.attach = attach;
  guard.restore = function () { restoreLinks(); restoreFields(); };
  guard.stop = function () {
    guard.on = false;
    if (readyHandler) {
      doc.removeEventListener("DOMContentLoaded", readyHandler);
      readyHandler = null;
    }
    restoreLinks();
    restoreFields();
    stopFrames(doc, 0);
  };
  attach();
  window.__wendlorinPageGuard = guard;
  return "installed";
})()
)JS";

const std::string_view CDPPageScripts::pageGuardStop = R"JS((function () {
  try {
    var guard = window.__wendlorinPageGuard;
    if (guard && typeof guard.stop === "function") guard.stop();
  } catch (error) {}
  return true;
})()
)JS";

} // namespace RecordingCore
