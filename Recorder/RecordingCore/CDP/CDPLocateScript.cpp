#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

// Finds, describes and lists elements of the page without changing it. The page's own
// knowledge comes first (its app bridge, then the older Fernhale page interface), then a
// generic search of the document. Every answer is a plain object in top-level CSS pixels;
// page problems become reason words, never exceptions, except that the page's own
// functions are called unguarded.
const std::string_view CDPPageScripts::locate = R"JS(function bramelBridgeLocate(q) {
  "use strict";
  var arg = (q && typeof q === "object" && !Array.isArray(q)) ? q : {};
  var validAttribute = /^[a-z][a-z0-9_.:-]{0,63}$/;
  var leafTags = ["button", "a", "input", "textarea", "select", "label", "option", "summary"];
  var leafRoles = ["button", "link", "menuitem", "tab", "option", "checkbox", "radio", "switch"];

  var bridge = null;
  try { var b = window.bramelBridge; if (b && typeof b === "object") bridge = b; } catch (e) { bridge = null; }
  var api = null;
  try { var f = window.fernhale && window.fernhale.tutorial; if (f && typeof f === "object") api = f; } catch (e) { api = null; }

  var attrs = ["data-wendlorin-id", "data-fnh-ui-id", "data-testid"];
  var bridgeAttribute = null;
  try { bridgeAttribute = bridge ? bridge.targetAttribute : null; } catch (e) { bridgeAttribute = null; }
  if (typeof arg.attribute === "string" && validAttribute.test(arg.attribute)) attrs = [arg.attribute];
  else if (typeof bridgeAttribute === "string" && validAttribute.test(bridgeAttribute)) attrs = [bridgeAttribute];

  var n = {};
  Object.keys(arg).forEach(function (key) { if (key !== "attribute") n[key] = arg[key]; });
  if (typeof n.page_selector === "string") {
    n.selector = n.page_selector;
    n.surface = "page";
    if (typeof n.page_view === "number") n.surface_index = n.page_view;
    delete n.page_selector;
    delete n.page_view;
  }

  function esc(text) { return CSS.escape(String(text)); }
  function idOf(el) {
    if (!el || typeof el.getAttribute !== "function") return null;
    for (var i = 0; i < attrs.length; i++) {
      var value = el.getAttribute(attrs[i]);
      if (value) return value;
    }
    return null;
  }
  var anyIdSelector = attrs.map(function (a) { return "[" + esc(a) + "]"; }).join(", ");
  function idSelector(value) {
    return attrs.map(function (a) { return "[" + esc(a) + "=\"" + esc(value) + "\"]"; }).join(", ");
  }
  function round2(value) { return Math.round(value * 100) / 100; }
  function roundPoint(p) { return { x: round2(p.x), y: round2(p.y) }; }
  function intersect(a, b) {
    if (!a || !b) return null;
    var x0 = Math.max(a.x, b.x), y0 = Math.max(a.y, b.y);
    var x1 = Math.min(a.x + a.width, b.x + b.width), y1 = Math.min(a.y + a.height, b.y + b.height);
    if (x1 - x0 < 1 || y1 - y0 < 1) return null;
    return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
  }
  function box(el, ctx) {
    var r = el.getBoundingClientRect();
    return { x: ctx.x + r.left * ctx.scale, y: ctx.y + r.top * ctx.scale, width: r.width * ctx.scale,
             height: r.height * ctx.scale };
  }
  function hidden(el, ctx) {
    var r = el.getBoundingClientRect();
    if (!(r.width > 0 && r.height > 0)) return true;
    var cs = ctx.win.getComputedStyle(el);
    return cs.visibility === "hidden" || cs.visibility === "collapse" || cs.display === "none" ||
           parseFloat(cs.opacity) === 0;
  }
  function visibleBox(el, ctx) {
    var r = el.getBoundingClientRect();
    var left = Math.max(r.left, 0), top = Math.max(r.top, 0);
    var right = Math.min(r.right, ctx.win.innerWidth), bottom = Math.min(r.bottom, ctx.win.innerHeight);
    var node = el.parentElement;
    for (var level = 0; node && node !== ctx.doc.documentElement && level < 256; level++) {
      var cs = ctx.win.getComputedStyle(node);
      if (cs.overflowX !== "visible" || cs.overflowY !== "visible") {
        var nb = node.getBoundingClientRect();
        if (cs.overflowX !== "visible") { left = Math.max(left, nb.left); right = Math.min(right, nb.right); }
        if (cs.overflowY !== "visible") { top = Math.max(top, nb.top); bottom = Math.min(bottom, nb.bottom); }
      }
      node = node.parentElement;
    }
    if (right - left < 1 || bottom - top < 1) return null;
    var mapped = { x: ctx.x + left * ctx.scale, y: ctx.y + top * ctx.scale, width: (right - left) * ctx.scale,
                   height: (bottom - top) * ctx.scale };
    return intersect(mapped, ctx.clip);
  }
  function shown(el, ctx) { return !hidden(el, ctx) && visibleBox(el, ctx) !== null; }

  var topContext = { doc: document, win: window, scale: 1, x: 0, y: 0,
                     clip: { x: 0, y: 0, width: window.innerWidth, height: window.innerHeight }, frame: null };
  function frameContext(frame) {
    var doc = null, win = null;
    try { doc = frame.contentDocument; win = frame.contentWindow; } catch (e) { return null; }
    if (!doc || !win || !doc.documentElement) return null;
    var r = frame.getBoundingClientRect();
    var scale = frame.offsetWidth ? r.width / frame.offsetWidth : 1;
    if (!(isFinite(scale) && scale > 0)) scale = 1;
    var x = r.left + frame.clientLeft * scale, y = r.top + frame.clientTop * scale;
    var content = { x: x, y: y, width: frame.clientWidth * scale, height: frame.clientHeight * scale };
    return { doc: doc, win: win, scale: scale, x: x, y: y, clip: intersect(visibleBox(frame, topContext), content),
             frame: frame };
  }
  function declaredSurfaces() {
    var list = null;
    try { list = bridge ? bridge.surfaces : null; } catch (e) { list = null; }
    return Array.isArray(list) ? list.slice(0, 16) : [];
  }
  function framesOf(surface) {
    if (!surface || typeof surface.frame !== "string" || !surface.frame) return [];
    try { return Array.prototype.slice.call(document.querySelectorAll(surface.frame), 0, 64); }
    catch (e) { return []; }
  }
  function surfaceFrames(id) {
    var list = declaredSurfaces();
    for (var i = 0; i < list.length; i++)
      if (list[i] && list[i].id === id && typeof list[i].frame === "string" && list[i].frame) return framesOf(list[i]);
    return [];
  }
  function surfaceContext(id, index) {
    var frames = surfaceFrames(id);
    if (!frames.length) return { reason: "no-surface" };
    var frame = null;
    if (typeof index === "number") frame = frames[index] || null;
    else for (var i = 0; i < frames.length; i++) if (shown(frames[i], topContext)) { frame = frames[i]; break; }
    if (!frame || frame.localName !== "iframe") return { reason: "no-surface" };
    var ctx = frameContext(frame);
    if (!ctx) return { reason: "no-surface" };
    if (!ctx.clip) return { reason: "hidden" };
    return { ctx: ctx };
  }
  function anchorPoint(b, at) {
    var iw = Math.min(8, 0.15 * b.width), ih = Math.min(8, 0.15 * b.height);
    var mx = b.x + b.width / 2, my = b.y + b.height / 2;
    if (Array.isArray(at)) {
      var rx = typeof at[0] === "number" ? Math.min(1, Math.max(0, at[0])) : 0;
      var ry = typeof at[1] === "number" ? Math.min(1, Math.max(0, at[1])) : 0;
      var x = b.x + b.width * rx, y = b.y + b.height * ry;
      if (b.width >= 3) x = Math.min(b.x + b.width - 1, Math.max(b.x + 1, x));
      if (b.height >= 3) y = Math.min(b.y + b.height - 1, Math.max(b.y + 1, y));
      return { x: x, y: y };
    }
    switch (at) {
      case "top": return { x: mx, y: b.y + ih };
      case "bottom": return { x: mx, y: b.y + b.height - ih };
      case "left": return { x: b.x + iw, y: my };
      case "right": return { x: b.x + b.width - iw, y: my };
      case "top-left": return { x: b.x + iw, y: b.y + ih };
      case "top-right": return { x: b.x + b.width - iw, y: b.y + ih };
      case "bottom-left": return { x: b.x + iw, y: b.y + b.height - ih };
      case "bottom-right": return { x: b.x + b.width - iw, y: b.y + b.height - ih };
      default: return { x: mx, y: my };
    }
  }
  function hitAt(ctx, p) {
    var topHit = document.elementFromPoint(p.x, p.y);
    if (!ctx.frame) return { top: topHit, inner: topHit };
    var inner = null;
    if (topHit === ctx.frame) inner = ctx.doc.elementFromPoint((p.x - ctx.x) / ctx.scale, (p.y - ctx.y) / ctx.scale);
    return { top: topHit, inner: inner };
  }
  function textOf(el) {
    var text = el.getAttribute("aria-label") || el.getAttribute("title") || el.textContent || "";
    text = String(text).slice(0, 2000).replace(/\s+/g, " ").trim();
    return text ? text.slice(0, 120) : null;
  }
  function label(el) {
    if (!el || !el.tagName) return null;
    var text = String(el.tagName).toLowerCase();
    if (el.id) text += "#" + String(el.id).slice(0, 64);
    var classes = el.classList ? Array.prototype.slice.call(el.classList, 0, 3) : [];
    if (classes.length) text += "." + classes.join(".");
    var uid = idOf(el);
    if (uid) text += "[id=" + uid.slice(0, 64) + "]";
    return text.slice(0, 200);
  }
  function leaf(el) {
    if (!el) return true;
    if (leafTags.indexOf(String(el.tagName).toLowerCase()) >= 0) return true;
    var role = String(el.getAttribute("role") || "").toLowerCase();
    return leafRoles.indexOf(role) >= 0 || el.hasAttribute("aria-expanded") || el.hasAttribute("aria-controls");
  }
  function nearestId(el) {
    var owner = null;
    try { owner = el.closest(anyIdSelector); } catch (e) { owner = null; }
    return owner;
  }
  function fontSizeOf(el, win, scale) {
    var size = parseFloat(win.getComputedStyle(el).fontSize) * scale;
    return isFinite(size) && size > 0 ? round2(size) : null;
  }
  function findEmptyPoint(el, ctx, vb, least) {
    var s = ctx.scale;
    var r0 = (vb.x - ctx.x) / s, t0 = (vb.y - ctx.y) / s, lw = vb.width / s, lh = vb.height / s;
    var r1 = r0 + lw, b1 = t0 + lh;
    if (lw < 2 || lh < 2) return null;
    var kids = [];
    for (var c = el.firstElementChild; c && kids.length < 64; c = c.nextElementSibling) {
      var cs = ctx.win.getComputedStyle(c);
      if (cs.display === "none" || cs.visibility === "hidden" || cs.pointerEvents === "none") continue;
      var cr = c.getBoundingClientRect();
      if (!(cr.width > 0 && cr.height > 0)) continue;
      var l = Math.max(cr.left, r0), t = Math.max(cr.top, t0), r = Math.min(cr.right, r1), bt = Math.min(cr.bottom, b1);
      if (r > l && bt > t) kids.push({ l: l, t: t, r: r, b: bt });
    }
    function clearance(x, y) {
      if (x <= r0 || x >= r1 || y <= t0 || y >= b1) return -1;
      var d = Math.min(x - r0, r1 - x, y - t0, b1 - y);
      for (var i = 0; i < kids.length; i++) {
        var k = kids[i];
        if (x >= k.l && x <= k.r && y >= k.t && y <= k.b) return -1;
        var dx = Math.max(k.l - x, 0, x - k.r), dy = Math.max(k.t - y, 0, y - k.b);
        d = Math.min(d, Math.sqrt(dx * dx + dy * dy));
      }
      return d * s;
    }
    var candidates = [];
    function add(x, y) {
      if (!(x > r0 && x < r1 && y > t0 && y < b1)) return;
      var score = clearance(x, y);
      if (score >= least) candidates.push({ x: x, y: y, c: score });
    }
    var minGap = Math.max(1, 2 / s);
    var fractions = [0.5, 0.25, 0.75];
    var byTop = kids.slice().sort(function (a, b) { return a.t - b.t; });
    for (var i = 0; i + 1 < byTop.length; i++) {
      var gap = byTop[i + 1].t - byTop[i].b;
      if (gap >= minGap) fractions.forEach(function (fr) { add(r0 + lw * fr, byTop[i].b + gap / 2); });
    }
    var byLeft = kids.slice().sort(function (a, b) { return a.l - b.l; });
    for (var j = 0; j + 1 < byLeft.length; j++) {
      var gapX = byLeft[j + 1].l - byLeft[j].r;
      if (gapX >= minGap) fractions.forEach(function (fr) { add(byLeft[j].r + gapX / 2, t0 + lh * fr); });
    }
    if (kids.length) {
      var u = { l: Infinity, t: Infinity, r: -Infinity, b: -Infinity };
      kids.forEach(function (k) {
        u.l = Math.min(u.l, k.l); u.t = Math.min(u.t, k.t); u.r = Math.max(u.r, k.r); u.b = Math.max(u.b, k.b);
      });
      if (u.t - t0 >= minGap) add(r0 + lw * 0.5, t0 + (u.t - t0) / 2);
      if (b1 - u.b >= minGap) add(r0 + lw * 0.5, u.b + (b1 - u.b) / 2);
      if (u.l - r0 >= minGap) add(r0 + (u.l - r0) / 2, t0 + lh * 0.5);
      if (r1 - u.r >= minGap) add(u.r + (r1 - u.r) / 2, t0 + lh * 0.5);
    }
    for (var gi = 1; gi <= 7; gi++) for (var gj = 1; gj <= 7; gj++) add(r0 + lw * gi / 8, t0 + lh * gj / 8);
    var cx = r0 + lw / 2, cy = t0 + lh / 2;
    function away(p) { return Math.sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy)); }
    candidates.sort(function (a, b) { return Math.abs(a.c - b.c) > 0.5 ? b.c - a.c : away(a) - away(b); });
    for (var k = 0; k < candidates.length && k < 20; k++) {
      var p = { x: ctx.x + candidates[k].x * s, y: ctx.y + candidates[k].y * s };
      if (hitAt(ctx, p).inner === el) return roundPoint(p);
    }
    return null;
  }
  function inside(hit, el) { return !!hit && (hit === el || el.contains(hit)); }
  function occludedBy(answer, hit) {
    answer.occluded = true;
    answer.occluder = label(hit);
    answer.reason = "occluded";
    answer.directHit = false;
  }
  function clearOcclusion(answer) { answer.occluded = false; answer.occluder = null; answer.reason = null; }
  function applyPoint(answer, el, ctx, vb, at) {
    var mid = { x: vb.x + vb.width / 2, y: vb.y + vb.height / 2 };
    var hit, p;
    if (at === "empty") {
      p = findEmptyPoint(el, ctx, vb, 1);
      if (p) { answer.center = p; clearOcclusion(answer); answer.directHit = true; return; }
      answer.center = roundPoint(mid);
      hit = hitAt(ctx, mid);
      answer.occluded = true;
      answer.occluder = label(hit.inner || hit.top);
      answer.reason = "covered";
      answer.directHit = false;
      return;
    }
    if (at !== undefined && at !== null) {
      p = anchorPoint(vb, at);
      answer.center = roundPoint(p);
      hit = hitAt(ctx, p);
      if (!inside(hit.inner, el)) { occludedBy(answer, hit.inner || hit.top); return; }
      clearOcclusion(answer);
      answer.directHit = hit.inner === el;
      return;
    }
    answer.center = roundPoint(mid);
    hit = hitAt(ctx, mid);
    if (!inside(hit.inner, el)) { occludedBy(answer, hit.inner || hit.top); return; }
    clearOcclusion(answer);
    if (hit.inner === el || leaf(el) || !el.firstElementChild) { answer.directHit = true; return; }
    p = findEmptyPoint(el, ctx, vb, 3);
    if (p) { answer.center = p; answer.directHit = true; } else answer.directHit = false;
  }
  function scrollContainerOf(el, ctx) {
    var node = el.parentElement;
    for (var level = 0; node && node !== ctx.doc.documentElement && node !== ctx.doc.body && level < 256; level++) {
      var cs = ctx.win.getComputedStyle(node);
      if (/^(auto|scroll|overlay)$/.test(cs.overflowY) && node.scrollHeight - node.clientHeight > 2) {
        var vb = visibleBox(node, ctx);
        if (vb && vb.width > 4 && vb.height > 4) return vb;
      }
      node = node.parentElement;
    }
    return ctx.clip;
  }

  function locateGeneric() {
    var answer = { v: 1, source: "generic", kind: n.surface !== undefined && n.surface !== null ? "surface" : "ui",
                   found: false, count: 0, visibleCount: 0, index: null, visible: false, occluded: false,
                   occluder: null, rect: null, visibleRect: null, center: null, tag: null, text: null, uiId: null,
                   reason: null, fontSize: null, scrollContainer: null, directHit: null };
    var hasId = n.ui_id !== undefined && n.ui_id !== null, hasSelector = n.selector !== undefined && n.selector !== null;
    var key = hasId ? n.ui_id : n.selector;
    if (hasId === hasSelector || typeof key !== "string" || !key) { answer.reason = "invalid-selector"; return answer; }
    var ctx = topContext;
    if (answer.kind === "surface") {
      var found = surfaceContext(n.surface, n.surface_index);
      if (!found.ctx) { answer.reason = found.reason; return answer; }
      ctx = found.ctx;
    }
    var matches;
    try { matches = ctx.doc.querySelectorAll(hasId ? idSelector(key) : key); }
    catch (e) { answer.reason = "invalid-selector"; return answer; }
    answer.count = matches.length;
    var shownAt = [];
    for (var i = 0; i < matches.length && i < 1000; i++) if (shown(matches[i], ctx)) shownAt.push(i);
    answer.visibleCount = shownAt.length;
    var asked = typeof n.index === "number" ? n.index : null;
    var chosen = null;
    if (asked !== null) { if (asked >= 0 && asked < matches.length) chosen = asked; }
    else if (matches.length === 1) chosen = 0;
    else if (matches.length > 1 && shownAt.length === 1) chosen = shownAt[0];
    if (chosen === null) {
      answer.index = asked;
      answer.reason = matches.length > 1 && asked === null ? "ambiguous" : "not-found";
      return answer;
    }
    var el = matches[chosen];
    answer.index = chosen;
    answer.found = true;
    answer.tag = String(el.tagName).toLowerCase();
    answer.text = textOf(el);
    answer.uiId = idOf(nearestId(el));
    answer.fontSize = fontSizeOf(el, ctx.win, ctx.scale);
    answer.rect = box(el, ctx);
    answer.scrollContainer = scrollContainerOf(el, ctx);
    if (hidden(el, ctx)) { answer.reason = "hidden"; return answer; }
    var vb = visibleBox(el, ctx);
    if (!vb) { answer.reason = "clipped"; return answer; }
    answer.visible = true;
    answer.visibleRect = vb;
    applyPoint(answer, el, ctx, vb, n.at);
    return answer;
  }

  function withFont(answer) {
    if (!answer || typeof answer !== "object" || answer.found !== true || !answer.center ||
        typeof answer.fontSize === "number") return answer;
    var el = null;
    try { el = document.elementFromPoint(answer.center.x, answer.center.y); } catch (e) { el = null; }
    if (!el || el.localName === "iframe") return answer;
    var copy = Object.assign({}, answer);
    copy.fontSize = fontSizeOf(el, window, 1);
    return copy;
  }
  function refineOwn(answer) {
    var hasAnchor = n.at !== undefined && n.at !== null;
    if (!answer || typeof answer !== "object" || Array.isArray(answer) || answer.found !== true ||
        answer.visible !== true || !answer.visibleRect || (answer.occluded === true && !hasAnchor))
      return withFont(answer);
    var vb = answer.visibleRect;
    if (typeof vb.x !== "number" || typeof vb.y !== "number" || typeof vb.width !== "number" ||
        typeof vb.height !== "number") return withFont(answer);
    var refined = Object.assign({}, answer);
    var ctx = topContext;
    if (n.surface !== undefined && n.surface !== null) {
      var found = surfaceContext(n.surface, n.surface_index);
      if (found.ctx) ctx = found.ctx;
      else {
        var c = refined.center && typeof refined.center === "object" ? refined.center
                : { x: vb.x + vb.width / 2, y: vb.y + vb.height / 2 };
        var host = null;
        try { host = document.elementFromPoint(c.x, c.y); } catch (e) { host = null; }
        ctx = host && (host.localName === "iframe" || host.localName === "frame") ? frameContext(host) : null;
      }
    }
    var el = null;
    if (ctx) {
      try {
        var list = typeof n.ui_id === "string" ? ctx.doc.querySelectorAll(idSelector(n.ui_id))
                   : typeof n.selector === "string" ? ctx.doc.querySelectorAll(n.selector) : [];
        var at = typeof refined.index === "number" ? refined.index : 0;
        if (at >= 0 && at < list.length) el = list[at];
      } catch (e) { el = null; }
    }
    if (el && ctx) applyPoint(refined, el, ctx, vb, n.at);
    else if (hasAnchor && n.at !== "empty") refined.center = roundPoint(anchorPoint(vb, n.at));
    return withFont(refined);
  }
  function legacy() {
    var query;
    if (n.surface === "page") {
      query = { page_selector: n.selector };
      if (typeof n.surface_index === "number") query.page_view = n.surface_index;
    } else if (typeof n.ui_id === "string") query = { ui_id: n.ui_id };
    else query = { selector: n.selector };
    if (typeof n.index === "number") query.index = n.index;
    return query;
  }

  function describeInto(answer, el, ctx) {
    answer.tag = String(el.tagName).toLowerCase();
    answer.id = el.id || null;
    answer.classes = el.classList ? Array.prototype.slice.call(el.classList, 0, 16) : [];
    answer.text = textOf(el);
    var owner = nearestId(el);
    answer.uiId = idOf(owner);
    answer.uiIdRect = owner ? box(owner, ctx) : null;
    var selector = answer.tag + (el.id ? "#" + esc(el.id) : "") +
                   (answer.classes.length ? "." + answer.classes.map(esc).join(".") : "");
    answer.selector = selector.slice(0, 512);
  }
  function describeGeneric(p) {
    var answer = { v: 1, source: "generic", tag: null, id: null, classes: [], text: null, uiId: null, uiIdRect: null,
                   suggestedUiId: null, selector: null, page: null, surface: null };
    var el = document.elementFromPoint(p.x, p.y);
    if (!el) return answer;
    describeInto(answer, el, topContext);
    var surfaces = declaredSurfaces();
    for (var i = 0; i < surfaces.length; i++) {
      var frames = framesOf(surfaces[i]);
      var at = frames.indexOf(el);
      if (at < 0) continue;
      var found = surfaceContext(surfaces[i].id, at);
      if (found.ctx) {
        var ctx = found.ctx;
        var innerEl = ctx.doc.elementFromPoint((p.x - ctx.x) / ctx.scale, (p.y - ctx.y) / ctx.scale);
        if (innerEl) {
          var inner = {};
          describeInto(inner, innerEl, ctx);
          answer.surface = { id: surfaces[i].id, index: at, selector: inner.selector, tag: inner.tag, text: inner.text };
        }
      }
      break;
    }
    return answer;
  }
  function listGeneric(prefix) {
    var listed = [];
    var elements = [];
    try { elements = document.querySelectorAll(anyIdSelector); } catch (e) { elements = []; }
    for (var i = 0; i < elements.length && listed.length < 500; i++) {
      var el = elements[i];
      var id = idOf(el);
      if (!id || id.indexOf(prefix) !== 0) continue;
      listed.push({ uiId: id, tag: String(el.tagName).toLowerCase(), label: textOf(el), visible: shown(el, topContext),
                    rect: box(el, topContext) });
    }
    return listed;
  }

  if (n.targets !== undefined) {
    var prefix = n.targets && typeof n.targets.prefix === "string" ? n.targets.prefix : "";
    if (bridge && typeof bridge.listTargets === "function") {
      var own = bridge.listTargets({ prefix: prefix });
      if (own !== null && own !== undefined) return { v: 1, source: "bridge", targets: own };
    }
    if (api && typeof api.listUiIds === "function") return { v: 1, source: "fernhale", targets: api.listUiIds({ prefix: prefix }) };
    return { v: 1, source: "generic", targets: listGeneric(prefix) };
  }
  var point = n.at;
  if (point && typeof point === "object" && !Array.isArray(point) && typeof point.x === "number" &&
      typeof point.y === "number" && !n.ui_id && !n.selector) {
    if (bridge && typeof bridge.describeAt === "function") {
      var described = bridge.describeAt(point.x, point.y);
      if (described !== null && described !== undefined) return described;
    }
    if (api && typeof api.describeAt === "function") return api.describeAt(point.x, point.y);
    return describeGeneric(point);
  }
  if (bridge && typeof bridge.locate === "function") {
    var located = bridge.locate(n);
    if (located !== null && located !== undefined) return refineOwn(located);
  }
  if (api && typeof api.locate === "function" && (n.surface === undefined || n.surface === null || n.surface === "page"))
    return refineOwn(api.locate(legacy()));
  return locateGeneric();
})JS";

} // namespace RecordingCore
