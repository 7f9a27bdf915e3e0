// The stretch context: the scenes of a stretch end to end on one clock, with every recorded
// action mapped onto it, the notices and marks to keep in view and the narration lines.
#include "DodedaZid/Compiler/CameraPlanner.h"

#include "DodedaZid/Compiler/CameraStyle.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/CameraPlannerText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string_view>

namespace DodedaZid::CameraPlanner {

namespace {

const std::set<std::string, std::less<>> pointingTools = {"hover", "move", "point", "circle"};
const std::set<std::string, std::less<>> keyboardTools = {"type", "press", "paste"};
const std::set<std::string, std::less<>> formTools = {"type", "edit_field"};
const std::set<std::string, std::less<>> formRoles = {
    "input",      "textarea",    "select",        "textbox",       "combobox",    "searchbox",
    "checkbox",   "radio",       "switch",        "axtextfield",   "axtextarea",  "axpopupbutton",
    "axcombobox", "axcheckbox",  "axradiobutton", "axsearchfield"};

FrameRect grown(const FrameRect& r, double d) { return r.insetBy(-d); }

bool hits(const std::optional<FrameRect>& target, const std::optional<Point>& click, const FrameRect& box) {
    return (target && target->intersects(box)) || (click && box.contains(click->x, click->y));
}


// What the action mapping keeps from one action to the next within a scene.
struct SceneState {
    std::optional<FrameRect> bigMenu;
    std::optional<FrameRect> compactDialog;
    std::optional<FrameRect> container;
    std::vector<FrameRect> earlierChanges;
};

struct Mapper {
    StretchContext& context;
    const SceneSlice& slice;
    std::int64_t sliceIndex;
    SceneState state;

    const SceneInput& input() const { return *slice.input; }
    const TakeFraming& facts() const { return *input().shown.facts; }

    std::optional<double> out(std::optional<double> t) const {
        if (!t)
            return std::nullopt;
        const auto frame = SceneCompiler::sourceFrame(input().plan.shots, *t, input().shown.sourceId);
        if (!frame)
            return std::nullopt;
        return slice.offset + *frame / slice.fps;
    }

    bool isThin(const FrameRect& r) const { return FramingCompiler::isEdge(r, facts()); }
    double factsArea() const { return static_cast<double>(facts().width) * static_cast<double>(facts().height); }

    std::optional<MappedAction> map(const TakeFraming::Action& a);
};

std::optional<MappedAction> Mapper::map(const TakeFraming::Action& a) {
    if (a.tool == "recording_hold")
        return std::nullopt;
    const double tIn = FramingCompiler::moment(a);
    const auto landing = out(tIn);
    if (!landing)
        return std::nullopt;
    const double tLand = *landing;
    context.glideBlockedMoments.push_back(tLand);
    if (a.menuShown) {
        const double start = std::min(tLand, out(a.menuShown->lower).value_or(tLand));
        const double end = std::max(tLand, out(a.menuShown->upper).value_or(tLand + 0.35));
        context.menuSpans.push_back({start, end});
    }
    if (a.tool == "wait")
        return std::nullopt;
    const TakeFraming& f = facts();
    const std::optional<FrameRect> target = FramingCompiler::shownTarget(a, f);
    const bool pointing = pointingTools.contains(a.tool);
    if (pointing && !target)
        return std::nullopt;

    MappedAction m;
    m.sceneIndex = sliceIndex;
    m.action = a;
    m.target = target;
    const auto span = a.span();
    const double s = out(span.first).value_or(tLand);
    m.tLand = tLand;
    m.tSets = std::min(tLand, std::max(s, tLand - std::max(0.0, tIn - span.first) - 0.1));
    std::optional<double> settle;
    if (a.settled)
        settle = out(a.settled);
    if (!settle && a.inputEnd)
        settle = out(a.inputEnd);
    m.tSettle = std::max(tLand, settle.value_or(tLand));
    m.takeLand = tIn;
    m.isClick = TargetPresenceFile::clickTools.contains(a.tool);
    m.isScroll = a.tool == "scroll";
    m.isKeyboard = keyboardTools.contains(a.tool);
    m.isPointing = pointing;

    const double ppp = context.ppp;
    const double whole = context.whole;
    const TakeScan* scan = input().takeScan ? &*input().takeScan : nullptr;

    // Control.
    if (!m.isKeyboard)
        if (const auto at = f.cursorAt(tIn))
            m.clickPoint = Point{at->x, at->y};
    static const std::vector<TakeScan::TextBox> noTexts;
    const std::vector<TakeScan::TextBox>& texts = scan ? scan->ocrNear(tIn, 2) : noTexts;
    std::optional<FrameRect> control;
    if (target)
        control = pairFieldWithLabel(*target, a.targetRole, a.tool, texts, context.recW, context.recH, ppp);
    else if (!m.isKeyboard && m.clickPoint)
        control = FrameRect{std::max(0.0, m.clickPoint->x - 20 * ppp), std::max(0.0, m.clickPoint->y - 20 * ppp),
                            40 * ppp, 40 * ppp};

    // Dimmed backdrop.
    const std::optional<TakeScan::DimDialog> dim = scan ? scan->dimDialog(a.eventId) : std::nullopt;
    const bool lift = dim && dim->isLift.value_or(false);
    m.hasDimBackdrop = dim.has_value();

    // Opened boxes.
    std::vector<FrameRect> opened;
    for (const auto& entry : a.opened)
        if (dim || entry.kind == "dialog" || entry.kind == "sheet" || entry.kind == "window" ||
            entry.rect.area() > 0.18 * whole)
            opened.push_back(entry.rect);
    if (!lift && dim && dim->dialogRect && opened.empty())
        opened.push_back(dim->dialogRect->frameRect());

    // Menus.
    bool menuOpens = false;
    const auto fitsNear = [&](const FrameRect& r) {
        return isCompactDialog(r, context.nearW, context.nearH, context.recW, context.recH);
    };
    const auto hitTest = [&] {
        m.inBigMenu = hits(target, m.clickPoint, *state.bigMenu);
        menuOpens = false;
        if (m.isClick || !m.inBigMenu)
            state.bigMenu.reset();
    };
    std::optional<FrameRect> menuUnion;
    bool anyMenu = false;
    for (const auto& entry : a.opened)
        if (entry.kind == "menu") {
            anyMenu = true;
            if (entry.rect.area() >= 0.01 * whole)
                menuUnion = menuUnion ? menuUnion->united(entry.rect) : entry.rect;
        }
    if (opened.empty() && menuUnion) {
        if (context.canZoomNear && fitsNear(*menuUnion)) {
            opened = {*menuUnion};
            state.bigMenu.reset();
        } else {
            state.bigMenu = menuUnion;
            menuOpens = true;
        }
    } else if (opened.empty()) {
        if (!state.bigMenu)
            menuOpens = false;
        else if (anyMenu)
            menuOpens = true;
        else
            hitTest();
    } else if (state.bigMenu) {
        hitTest();
    }

    // Compact dialog and container candidate.
    std::optional<FrameRect> cd;
    bool opens = false;
    std::optional<FrameRect> containerCandidate = state.container;
    if (opened.empty() && dim && !lift) {
        opens = true;
        state.compactDialog.reset();
    } else if (opened.empty() && state.compactDialog) {
        if (hits(target, m.clickPoint, *state.compactDialog)) {
            cd = state.compactDialog;
            if (lift)
                state.compactDialog.reset();
        } else if (m.isClick) {
            state.compactDialog.reset();
        }
        opens = menuOpens;
    } else if (opened.empty()) {
        state.compactDialog.reset();
        opens = menuOpens;
    } else {
        const FrameRect box = *unionOf(opened);
        if (!context.canZoomNear || !fitsNear(box)) {
            opens = true;
            state.compactDialog.reset();
            containerCandidate = box;
        } else {
            cd = box;
            state.compactDialog = lift ? std::nullopt : std::optional(box);
            opens = menuOpens;
        }
    }

    // Changes.
    std::vector<FrameRect> work;
    for (const auto& r : FramingCompiler::workChanges(a, f))
        if (!isThin(r))
            work.push_back(r);
    double sum = 0;
    if (a.changedParts.empty())
        sum = work.empty() ? 0 : work.front().area();
    else
        for (const auto& r : work)
            sum += r.area();
    const auto extent = FramingCompiler::changedExtent(a, f);
    const bool half = extent && extent->area() >= 0.5 * factsArea();
    const std::vector<FrameRect> own = FramingCompiler::ownChanges(a, f);

    // A result elsewhere.
    std::optional<FrameRect> elsewhere;
    if (!m.isScroll && !dim && !m.isKeyboard) {
        std::vector<FrameRect> x;
        for (const auto& r : work)
            if (std::find(own.begin(), own.end(), r) == own.end())
                x.push_back(r);
        if (control) {
            const auto bottom = [&](const FrameRect& r) { return FramingCompiler::isStatusStrip(r, f); };
            bool anyBig = false;
            for (const auto& r : x)
                if (r.area() >= 0.01 * whole && !bottom(r))
                    anyBig = true;
            const FrameRect near = grown(*control, 0.1 * static_cast<double>(f.width));
            std::erase_if(x, [&](const FrameRect& r) {
                return !((r.area() >= 0.01 * factsArea() && !bottom(r)) || r.intersects(near) ||
                         (anyBig && !bottom(r)));
            });
        }
        if (const auto u = unionOf(x)) {
            const double q = u->area() / whole;
            if (q >= 0.02 && (u->maxY() > 0.14 * context.recH || q >= 0.04))
                elsewhere = u;
        }
    }

    // Parts under a dialog that lifted.
    bool force = false;
    std::vector<FrameRect> parts;
    bool partsFormed = false;
    std::optional<FrameRect> dimResult;
    if (lift && dim->changedAfter) {
        if (dim->changedShare && *dim->changedShare >= 0.5) {
            force = true;
        } else {
            partsFormed = true;
            for (const auto& r : *dim->changedAfter) {
                const FrameRect rect = r.frameRect();
                if (rect.area() >= 0.004 * whole && !isThin(rect))
                    parts.push_back(rect);
            }
            dimResult = unionOf(parts);
        }
    }

    // Big change and much change.
    if (m.isScroll || dim) {
        m.bigChange = false;
        m.changesMuch = force;
    } else {
        m.bigChange = half && !m.isPointing;
        bool wideChange = false;
        if (context.canZoomNear)
            for (const auto& r : work) {
                if (!(r.width > 0.96 * context.nearW || r.height > 0.96 * context.nearH))
                    continue;
                bool seenBefore = false;
                for (const auto& s : state.earlierChanges) {
                    const double share = s.area() < 1 ? 0.5 : 0.5 * s.area();
                    if (r.overlap(s) >= share)
                        seenBefore = true;
                }
                if (!seenBefore)
                    wideChange = true;
            }
        m.changesMuch = force || sum >= 0.4 * whole || half ||
                        (elsewhere && elsewhere->area() >= 0.3 * whole &&
                         (elsewhere->width > 0.96 * context.nearW || elsewhere->height > 0.96 * context.nearH)) ||
                        wideChange;
    }
    if (m.changesMuch)
        state.compactDialog.reset();

    // Container.
    if (containerCandidate && !opens) {
        if (hits(target, m.clickPoint, *containerCandidate)) {
            m.container = containerCandidate;
        } else if (m.isClick) {
            containerCandidate.reset();
        }
    }
    if (lift)
        state.container.reset();
    else if (m.changesMuch)
        state.container = opens ? containerCandidate : std::nullopt;
    else
        state.container = containerCandidate;

    // Earlier changes.
    for (const auto& r : own)
        if (r.width <= context.nearW && r.height <= context.nearH && r.area() >= 0.01 * whole)
            state.earlierChanges.push_back(r);

    // Approach.
    if (!m.isKeyboard) {
        const auto inside = [&](const TakeFraming::Point& p) {
            return p.x >= 0 && p.x <= context.recW && p.y >= 0 && p.y <= context.recH;
        };
        std::vector<TakeFraming::Point> w;
        for (const auto& p : FramingCompiler::workPath(a, f))
            if (p.seconds >= span.first && inside(p))
                w.push_back(p);
        std::vector<TakeFraming::Point> c;
        for (const auto& p : f.cursorPath(span.first - 0.15, tIn))
            if (inside(p))
                c.push_back(p);
        const bool longApproach = w.size() < c.size();
        const auto& chosen = longApproach ? c : w;
        m.hasLongApproach = longApproach;
        m.workPathBox = FrameRect::bounding(chosen);
        if (!chosen.empty()) {
            m.approachStart = Point{chosen.front().x, chosen.front().y};
            m.approachEnd = Point{chosen.back().x, chosen.back().y};
        }
    }

    // Focus.
    std::optional<FrameRect> focus;
    if (cd) {
        if (!control) {
            focus = cd;
        } else {
            const FrameRect u = control->united(*cd);
            if (u.width <= 0.96 * context.nearW && u.height <= 0.96 * context.nearH) {
                focus = u;
            } else {
                focus = control;
                cd.reset();
            }
        }
    } else if (target && control) {
        focus = focusRectForControl(*target, *control, m.clickPoint, context.nearW);
    } else if (control) {
        focus = control;
    } else {
        focus = FramingCompiler::focusArea(a, f);
    }
    if (focus && m.workPathBox) {
        const FrameRect v = focus->united(*m.workPathBox);
        if (v.width <= 0.92 * context.nearW && v.height <= 0.92 * context.nearH)
            focus = v;
    }

    // Caret.
    if (a.caret.size() >= 2) {
        const auto box = FrameRect::bounding(a.caret);
        m.caretBox = grown(*box, 12 * ppp);
        focus = focus ? focus->united(*m.caretBox) : *m.caretBox;
    }
    m.focusRect = focus;

    // Result subject.
    if (lift && !m.changesMuch && dimResult) {
        m.resultSubject = dimResult;
    } else if (cd) {
        m.resultSubject = cd;
    } else if (m.changesMuch || opens) {
        m.resultSubject.reset();
    } else {
        const std::optional<FrameRect> ref = focus ? focus : control;
        const bool low = focus && focus->y > 0.25 * context.recH;
        std::vector<FrameRect> y;
        for (const auto& r : own)
            if (!(low && r.maxY() <= 0.14 * context.recH && r.area() < 0.015 * whole))
                y.push_back(r);
        if (!m.isKeyboard && (control || focus) && ref) {
            const std::vector<FrameRect> kept =
                FramingCompiler::withoutSideChanges(FramingCompiler::workChanges(a, f), *ref, f);
            std::vector<FrameRect> y2;
            for (const auto& r : y)
                if (std::find(kept.begin(), kept.end(), r) != kept.end())
                    y2.push_back(r);
            if (!y2.empty())
                y = std::move(y2);
        }
        const std::optional<FrameRect> u2 = unionOf(y);
        if (!elsewhere)
            m.resultSubject = u2 ? u2 : focus;
        else
            m.resultSubject = (!u2 || elsewhere->area() >= 0.1 * whole) ? elsewhere : u2;
    }

    m.controlSubject = cd ? cd : control;
    m.compactDialog = cd;
    m.resultParts = (m.changesMuch || !partsFormed) ? std::vector<FrameRect>{} : parts;
    m.opensBig = opens || m.inBigMenu;
    m.textPoints = a.textPoints.value_or(13);
    return m;
}

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

SceneInput::SceneInput(std::string sceneId, ScenePlan plan, FramingCompiler::ShownTake shown,
                       std::optional<TakeScan> takeScan, bool carriesOn, bool isFirstRecordedScene,
                       bool isLastRecordedScene, std::optional<double> openingCardEndHint,
                       std::vector<NamedMoment> namedMoments, std::vector<ExtraNotice> extraNotices,
                       std::optional<FrameRect> enteringView, bool continuesIntoNext)
    : sceneId(std::move(sceneId)), plan(std::move(plan)), shown(std::move(shown)), takeScan(std::move(takeScan)),
      carriesOn(carriesOn), isFirstRecordedScene(isFirstRecordedScene), isLastRecordedScene(isLastRecordedScene),
      openingCardEndHint(openingCardEndHint), namedMoments(std::move(namedMoments)),
      extraNotices(std::move(extraNotices)), enteringView(enteringView), continuesIntoNext(continuesIntoNext) {}

SceneInput::SceneInput(std::string sceneId, ScenePlan plan, FramingCompiler::ShownTake shown, bool carriesOn,
                       bool isFirstRecordedScene, bool isLastRecordedScene, std::vector<NamedMoment> namedMoments,
                       std::vector<ExtraNotice> extraNotices, bool continuesIntoNext)
    : SceneInput(std::move(sceneId), std::move(plan), std::move(shown), std::nullopt, carriesOn, isFirstRecordedScene,
                 isLastRecordedScene, std::nullopt, std::move(namedMoments), std::move(extraNotices), std::nullopt,
                 continuesIntoNext) {}

bool isCompactDialog(const FrameRect& rect, double nearW, double nearH, double recWidth, double recHeight) {
    return rect.width <= 0.9 * nearW && rect.height <= 0.88 * nearH &&
           rect.area() <= 0.35 * std::max(recWidth * recHeight, 1.0);
}

FrameRect pairFieldWithLabel(const FrameRect& target, const std::optional<std::string>& role, std::string_view tool,
                             const std::vector<TakeScan::TextBox>& texts, double recWidth, double recHeight,
                             double pixelsPerPoint) {
    const bool form = formRoles.contains(lowercased(role.value_or(""))) || formTools.contains(tool);
    if (texts.empty() || !form)
        return target;
    const double u = 0.5 * pixelsPerPoint;
    const FrameRect& t = target;
    const FrameRect around = t.insetBy(-4 * u);
    std::optional<FrameRect> label;
    double best = 0;
    for (const auto& box : texts) {
        const TextShape shape = textShape(box.text);
        if (shape.characters < 2 || shape.characters > 48 || !shape.hasLetter)
            continue;
        if (box.width > 0.35 * recWidth || box.height > 0.1 * recHeight || around.contains(box.rect(), 0))
            continue;
        const double dy = std::abs((box.y + box.height / 2) - (t.y + t.height / 2));
        const double gap = t.x - (box.x + box.width);
        if (dy <= std::max(0.75 * t.height, 42 * u) && gap >= -12 * u && gap <= 0.22 * recWidth &&
            box.width <= 0.3 * recWidth) {
            const double score = std::max(gap, 0.0) + 1.5 * dy;
            if (!label || score < best) {
                label = box.rect();
                best = score;
            }
        }
        const double gapY = t.y - (box.y + box.height);
        const double dx = std::abs(box.x - t.x);
        if (gapY >= -8 * u && gapY <= std::max(1.4 * t.height, 56 * u) &&
            (dx <= 0.08 * recWidth || (t.x - 24 * u <= box.x && box.x <= t.x + t.width - 20 * u))) {
            const double score = 0.6 * dx + 1.2 * std::max(gapY, 0.0) + 10;
            if (!label || score < best) {
                label = box.rect();
                best = score;
            }
        }
    }
    return label ? target.united(*label) : target;
}

std::optional<StretchContext> buildContext(const std::vector<SceneInput>& inputs, VideoSize video, double padding,
                                           FramingStyle style) {
    if (inputs.empty())
        return std::nullopt;
    const SceneInput& first = inputs.front();
    StretchContext c;
    c.recW = static_cast<double>(first.shown.width);
    c.recH = static_cast<double>(first.shown.height);
    // Sizes that are not positive leave nothing to frame.
    if (!(c.recW >= 1 && c.recH >= 1 && video.width >= 1 && video.height >= 1) || !std::isfinite(padding))
        return std::nullopt;
    c.source = {c.recW, c.recH};
    c.video = video;
    c.videoSize = {static_cast<double>(video.width), static_cast<double>(video.height)};
    c.whole = std::max(c.recW * c.recH, 1.0);
    c.style = style;
    c.pace = pace(style);
    const auto& facts = first.shown.facts;
    c.ppp = facts && facts->pixelsPerPoint ? *facts->pixelsPerPoint : (first.shown.width >= 2000 ? 2 : 1);
    c.pageZoom = facts ? facts->pageZoom : 1;
    const double a = c.videoSize.width / c.videoSize.height;
    c.readable = 20 * c.videoSize.height / 1080;

    double w = 0;
    double h = 0;
    if (c.recW / a < c.recH) {
        w = a * c.recH;
        h = c.recH;
    } else {
        w = c.recW;
        h = c.recW / a;
    }
    c.windowView = FrameRect{c.recW / 2 - w / 2, c.recH / 2 - h / 2, w, h};
    const double fit = std::min((c.videoSize.width - 2 * padding * c.videoSize.height) / c.recW,
                                (c.videoSize.height - 2 * padding * c.videoSize.height) / c.recH);
    c.canvasView = FrameRect{c.recW / 2 - c.videoSize.width / fit / 2, c.recH / 2 - c.videoSize.height / fit / 2,
                             c.videoSize.width / fit, c.videoSize.height / fit};
    c.hasDistinctCanvas = w * 1.005 < c.canvasView.width;
    c.zoomSharpness = 0.72 * w >= c.videoSize.width ? FramingSharpness::sharp : FramingSharpness::enlarged;
    const double s = CameraStyle::scale(CameraStyle::Level::near, c.source, c.videoSize, c.ppp, c.pageZoom);
    c.nearW = std::min({c.recW, a * c.recH, c.videoSize.width / s});
    c.nearH = c.nearW / a;
    c.canZoomNear = first.shown.width > 0 && first.shown.height > 0 && c.nearW <= 0.72 * w;

    double offset = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const SceneInput& input = inputs[i];
        SceneSlice slice;
        slice.input = &input;
        slice.offset = offset;
        slice.fps = std::max(input.plan.rate.value, 1.0);
        slice.duration = static_cast<double>(input.plan.totalFrames) / slice.fps;
        if (input.isFirstRecordedScene) {
            double g = 0;
            for (const auto& overlay : input.plan.overlays) {
                if (static_cast<double>(overlay.startFrame) / slice.fps > 2.5)
                    continue;
                const JSONValue* templateName = overlay.graphic["template"];
                if (templateName && templateName->stringValue() && *templateName->stringValue() == "lower-third")
                    continue;
                g = std::max(g, static_cast<double>(overlay.startFrame + overlay.frames) / slice.fps);
            }
            if (input.openingCardEndHint)
                g = std::max(g, *input.openingCardEndHint);
            slice.openingGuardEnd = std::min(g, slice.duration);
        } else {
            slice.openingGuardEnd = std::min(0.0, slice.duration);
        }

        std::vector<MappedAction> mapped;
        if (input.shown.facts) {
            Mapper mapper{c, slice, static_cast<std::int64_t>(i), {}};
            for (const auto& action : input.shown.facts->actions)
                if (auto m = mapper.map(action))
                    mapped.push_back(std::move(*m));
            std::stable_sort(mapped.begin(), mapped.end(),
                             [](const MappedAction& l, const MappedAction& r) { return l.tLand < r.tLand; });
            for (const auto& notice : input.shown.facts->notices) {
                if (notice.withPage)
                    continue;
                const auto f = SceneCompiler::sourceFrame(input.plan.shots, notice.appears, input.shown.sourceId);
                if (!f)
                    continue;
                const double start = offset + *f / slice.fps;
                std::optional<double> goneFrame;
                if (notice.gone)
                    goneFrame = SceneCompiler::sourceFrame(input.plan.shots, *notice.gone, input.shown.sourceId);
                const double end = goneFrame ? offset + *goneFrame / slice.fps
                                             : std::min(start + 6, offset + slice.duration);
                if (end - start >= 0.8)
                    c.notices.push_back({notice.rect, start, end});
            }
        }
        std::optional<double> latestExtraEnd;
        for (const auto& extra : input.extraNotices) {
            const double s0 = offset + std::max(extra.start, 0.0);
            const double e0 = offset + std::min(extra.end, slice.duration);
            if (s0 < e0)
                c.marks.push_back({extra.rect, s0, e0});
            if (e0 - s0 >= 0.4) {
                c.notices.push_back({extra.rect, s0, e0});
                latestExtraEnd = latestExtraEnd ? std::max(*latestExtraEnd, e0) : e0;
            }
        }
        slice.hasInteractiveActions = !mapped.empty();
        if (!mapped.empty()) {
            slice.firstActionSets = mapped.front().tSets;
            slice.lastActionSettle = mapped.back().tSettle;
        }
        if (slice.lastActionSettle && latestExtraEnd)
            slice.lastWorkEnd = std::max(*slice.lastActionSettle, *latestExtraEnd);
        else
            slice.lastWorkEnd = slice.lastActionSettle ? slice.lastActionSettle : latestExtraEnd;
        if (i + 1 == inputs.size() && !input.continuesIntoNext && !mapped.empty()) {
            const MappedAction& last = mapped.back();
            slice.endsWithBigPayoff = (last.opensBig || last.changesMuch) && !last.isScroll && !last.isKeyboard &&
                                      !last.isPointing && !last.hasDimBackdrop;
        }
        c.slices.push_back(slice);
        for (auto& m : mapped)
            c.actions.push_back(std::move(m));
        offset += slice.duration;
    }
    c.totalDuration = offset;
    c.lines = narrationLines(c.slices, c.actions);
    for (const auto& line : c.lines)
        for (const std::int64_t k : line.actions) {
            auto& end = c.actions[static_cast<std::size_t>(k)].lineEnd;
            end = end ? std::max(line.end, *end) : line.end;
        }
    return c;
}

std::vector<Line> narrationLines(const std::vector<SceneSlice>& slices, const std::vector<MappedAction>& actions) {
    std::vector<Line> lines;
    const auto firstAction = [&](std::int64_t sceneIndex, std::string_view eventId) -> std::optional<std::int64_t> {
        for (std::size_t k = 0; k < actions.size(); ++k) {
            const MappedAction& m = actions[k];
            if (m.sceneIndex == sceneIndex &&
                (m.action.eventId == eventId || (m.action.settleEventId && *m.action.settleEventId == eventId)))
                return static_cast<std::int64_t>(k);
        }
        return std::nullopt;
    };
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const SceneSlice& slice = slices[i];
        const auto sceneIndex = static_cast<std::int64_t>(i);
        for (const auto& beat : slice.input->plan.beats) {
            if (!beat.audioStartSample || beat.audioSamples <= 0)
                continue;
            const double start = slice.offset + static_cast<double>(*beat.audioStartSample) / 48000;
            const double end =
                slice.offset + (static_cast<double>(*beat.audioStartSample) + static_cast<double>(beat.audioSamples)) /
                                   48000;
            std::vector<std::int64_t> found;
            if (beat.anchor)
                if (const auto* event = beat.anchor->asEvent())
                    if (const auto k = firstAction(sceneIndex, event->eventId))
                        found.push_back(*k);
            for (const auto& moment : slice.input->namedMoments) {
                const double at = slice.offset + moment.videoSeconds;
                if (!(at >= start - 0.05 && at <= end + 0.05))
                    continue;
                if (const auto k = firstAction(sceneIndex, moment.eventId))
                    if (std::find(found.begin(), found.end(), *k) == found.end())
                        found.push_back(*k);
            }
            if (!found.empty())
                lines.push_back({start, end, std::move(found)});
        }
    }
    return lines;
}

FrameRect focusRectForControl(const FrameRect& target, const FrameRect& withLabel, std::optional<Point> clickPoint,
                              double nearWidth) {
    const FrameRect& l = withLabel;
    if (nearWidth <= 0 || l.width <= 0.86 * nearWidth)
        return l;
    const double x0 = std::min(l.x, target.x);
    double right = std::min(x0 + 0.55 * nearWidth, target.maxX());
    if (clickPoint)
        right = std::max(right, std::min(target.maxX(), clickPoint->x + 80));
    right = std::max(right, std::min(x0 + 0.45 * nearWidth, l.maxX()));
    return FrameRect{x0, l.y, std::max(right - x0, 1.0), l.height};
}

} // namespace DodedaZid::CameraPlanner
