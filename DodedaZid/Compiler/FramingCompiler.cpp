#include "DodedaZid/Compiler/FramingCompiler.h"

#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

namespace {

constexpr std::array<std::string_view, 34> findingKindNames = {
    "shortShot",       "restless",          "targetOutside",     "changeOutside",   "cursorLeaves",
    "caretLeaves",     "approachLeaves",    "resultOutside",     "stillMoving",     "smallText",
    "shotLeftOut",     "noFocus",           "moveCut",           "startsEarly",     "startsLate",
    "sameFrame",       "recordingSmall",    "cutGlides",         "tooShort",        "noticeShown",
    "noticeGone",      "clickShown",        "areaClamped",       "overlayCovers",   "overlaysTogether",
    "cursorJumps",     "annotationLeftOut", "annotationShort",   "annotationCut",   "annotationOutside",
    "annotationLate",  "annotationOutlives", "annotationEarly",  "annotationBrief",
};

} // namespace

std::string_view FramingCompiler::toString(Finding::Kind kind) {
    return findingKindNames[static_cast<std::size_t>(kind)];
}

std::optional<FramingCompiler::Finding::Kind> FramingCompiler::parseFindingKind(std::string_view word) {
    for (std::size_t i = 0; i < findingKindNames.size(); ++i)
        if (findingKindNames[i] == word)
            return static_cast<Finding::Kind>(i);
    return std::nullopt;
}

CompileWarnings::Kind FramingCompiler::Finding::severity() const {
    using Severity = CompileWarnings::Kind;
    switch (kind) {
    case Kind::shotLeftOut:
    case Kind::noFocus:
    case Kind::overlaysTogether:
    case Kind::annotationLeftOut:
        return Severity::broken;
    case Kind::shortShot:
    case Kind::stillMoving:
    case Kind::smallText:
    case Kind::cutGlides:
    case Kind::tooShort:
    case Kind::noticeShown:
    case Kind::clickShown:
    case Kind::areaClamped:
    case Kind::annotationLate:
    case Kind::annotationEarly:
    case Kind::annotationBrief:
        return Severity::note;
    default:
        return Severity::check;
    }
}

FramingCheck FramingCompiler::Finding::check() const {
    return FramingCheck{std::string(toString(kind)), subject, value};
}

} // namespace DodedaZid

namespace DodedaZid::FramingCompiler {

namespace {

double recordingArea(const TakeFraming& facts) {
    return static_cast<double>(facts.width) * static_cast<double>(facts.height);
}

bool isLarge(const FrameRect& rect, const TakeFraming& facts) {
    return rect.area() >= largePartShare * recordingArea(facts);
}

double stripHeight(const TakeFraming& facts) {
    return facts.pixelsPerPoint ? 40 * *facts.pixelsPerPoint : 80;
}

} // namespace

double moment(const TakeFraming::Action& action) {
    return action.inputEnd ? *action.inputEnd : action.inputStart.value_or(action.segmentStart);
}

bool isKeyboard(const TakeFraming::Action& action) {
    return action.tool == "type" || action.tool == "press" || action.tool == "paste";
}

double closeReach(const TakeFraming& facts) {
    return 0.1 * static_cast<double>(facts.width);
}

bool isEdge(const FrameRect& rect, const TakeFraming& facts) {
    const double shorter = std::min(rect.width, rect.height);
    const double longer = std::max(rect.width, rect.height);
    const double thin = facts.pixelsPerPoint ? 12 * *facts.pixelsPerPoint : 24;
    return shorter <= thin && longer >= 4 * shorter;
}

bool isStatusStrip(const FrameRect& rect, const TakeFraming& facts) {
    return facts.windows.empty() && rect.y >= static_cast<double>(facts.height) - stripHeight(facts);
}

std::optional<FrameRect> shownTarget(const TakeFraming::Action& action, const TakeFraming& facts) {
    if (!action.target)
        return std::nullopt;
    const double area = action.target->area();
    if (area >= 0.2 * recordingArea(facts))
        return std::nullopt;
    if (!facts.windows.empty())
        if (const auto window = facts.windowAt(moment(action)); window && 0.5 * window->rect.area() <= area)
            return std::nullopt;
    return action.target;
}

std::vector<FrameRect> workChanges(const TakeFraming::Action& action, const TakeFraming& facts) {
    std::vector<FrameRect> parts = action.changedParts;
    if (parts.empty() && action.changed)
        parts.push_back(*action.changed);
    std::vector<FrameRect> kept;
    if (!facts.windows.empty()) {
        const auto window = facts.windowAt(moment(action));
        const double strip = stripHeight(facts);
        for (const auto& part : parts)
            if (part.maxY() > strip && (!window || part.intersects(window->rect)))
                kept.push_back(part);
        return kept;
    }
    const double q = facts.pixelsPerPoint.value_or(2);
    for (const auto& part : parts) {
        if (!(part.maxY() > 0))
            continue;
        const bool inButtonCorner = facts.windowCorners && part.x >= -0.5 && part.y >= -0.5 &&
                                    part.maxX() <= 96 * q + 0.5 && part.maxY() <= 48 * q + 0.5;
        if (!inButtonCorner)
            kept.push_back(part);
    }
    return kept;
}

std::vector<FrameRect> ownChanges(const TakeFraming::Action& action, const TakeFraming& facts) {
    auto changes = workChanges(action, facts);
    if (isKeyboard(action))
        return action.target ? changes : keyChanges(changes, action, facts);
    const auto core = workCore(action, facts);
    if (!core)
        return changes;
    const FrameRect near = core->insetBy(-0.25 * static_cast<double>(facts.width));
    std::vector<FrameRect> own;
    for (const auto& part : changes)
        if (part.intersects(near) && part.area() < 0.4 * recordingArea(facts) && !isEdge(part, facts))
            own.push_back(part);
    return own;
}

std::vector<FrameRect> keyChanges(const std::vector<FrameRect>& parts, const TakeFraming::Action& action,
                                  const TakeFraming& facts) {
    if (parts.size() <= 1)
        return parts;
    std::vector<FrameRect> candidates;
    for (const auto& part : parts)
        if (!isStatusStrip(part, facts))
            candidates.push_back(part);
    if (candidates.empty())
        candidates = parts;
    const FrameRect* largest = &candidates.front();
    for (const auto& candidate : candidates)
        if (candidate.area() > largest->area())
            largest = &candidate;
    const auto pointer = facts.cursorAt(moment(action));
    if (!pointer)
        return withoutSideChanges(parts, *largest, facts);
    const auto gap = [&](const FrameRect& r) {
        return std::max({0.0, r.x - pointer->x, pointer->x - r.maxX(), r.y - pointer->y, pointer->y - r.maxY()});
    };
    const FrameRect* nearest = &parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (gap(*nearest) > 0 && gap(parts[i]) < gap(*nearest))
            nearest = &parts[i];
    return withoutSideChanges(parts, gap(*nearest) <= closeReach(facts) ? *nearest : *largest, facts);
}

std::vector<FrameRect> withoutSideChanges(const std::vector<FrameRect>& parts, const FrameRect& main,
                                          const TakeFraming& facts) {
    const double reach = closeReach(facts);
    const FrameRect grownMain = main.insetBy(-reach);
    std::vector<FrameRect> anchors;
    for (const auto& part : parts)
        if (isLarge(part, facts) && !isStatusStrip(part, facts) && !isEdge(part, facts))
            anchors.push_back(part.insetBy(-reach));
    std::vector<FrameRect> kept;
    for (const auto& part : parts) {
        const bool strip = isStatusStrip(part, facts);
        if (isLarge(part, facts) && !strip)
            kept.push_back(part);
        else if (part.intersects(grownMain))
            kept.push_back(part);
        else if (!strip && std::any_of(anchors.begin(), anchors.end(),
                                       [&](const FrameRect& anchor) { return part.intersects(anchor); }))
            kept.push_back(part);
    }
    return kept;
}

bool isSideChange(const FrameRect& part, const FrameRect& main, const TakeFraming& facts) {
    if (isLarge(part, facts) && !isStatusStrip(part, facts))
        return false;
    return !part.intersects(main.insetBy(-closeReach(facts)));
}

std::vector<TakeFraming::Point> workPath(const TakeFraming::Action& action, const TakeFraming& facts) {
    const auto [start, end] = action.span();
    auto path = facts.cursorPath(start - 0.15, std::max(start, end));
    const auto bounds = FrameRect::bounding(path);
    if (!bounds)
        return {};
    if (bounds->width > 0.5 * static_cast<double>(facts.width) ||
        bounds->height > 0.5 * static_cast<double>(facts.height)) {
        const double from = moment(action) - 0.25;
        std::vector<TakeFraming::Point> late;
        for (const auto& point : path)
            if (point.seconds >= from)
                late.push_back(point);
        if (late.empty())
            if (const auto at = facts.cursorAt(moment(action)))
                late.push_back(*at);
        return late;
    }
    return path;
}

std::optional<FrameRect> workCore(const TakeFraming::Action& action, const TakeFraming& facts) {
    std::optional<FrameRect> core = shownTarget(action, facts);
    const auto add = [&](const FrameRect& rect) { core = core ? core->united(rect) : rect; };
    for (const auto& opened : action.opened)
        add(opened.rect);
    if (const auto b = FrameRect::bounding(workPath(action, facts))) {
        const double c = facts.cursorSize.value_or(32);
        add(FrameRect{b->x - 0.25 * c, b->y - 0.25 * c, b->width + c, b->height + c});
    }
    return core;
}

std::optional<FrameRect> changedExtent(const TakeFraming::Action& action, const TakeFraming& facts) {
    std::vector<FrameRect> kept;
    double total = 0;
    for (const auto& part : workChanges(action, facts))
        if (!isEdge(part, facts) && !isStatusStrip(part, facts)) {
            kept.push_back(part);
            total += part.area();
        }
    if (total >= 0.125 * recordingArea(facts))
        return unionOf(kept);
    std::vector<FrameRect> large;
    for (const auto& part : kept)
        if (isLarge(part, facts))
            large.push_back(part);
    return unionOf(large);
}

bool changesHalf(const TakeFraming::Action& action, const TakeFraming& facts) {
    const auto extent = changedExtent(action, facts);
    return extent && recordingArea(facts) * 0.5 <= extent->width * extent->height;
}

std::optional<FrameRect> focusArea(const TakeFraming::Action& action, const TakeFraming& facts) {
    const auto own = ownChanges(action, facts);
    const double limit = 0.6 * recordingArea(facts);
    const auto withinLimit = [&](std::optional<FrameRect> area) -> std::optional<FrameRect> {
        if (area && area->width * area->height >= limit)
            return std::nullopt;
        return area;
    };
    if (isKeyboard(action)) {
        auto area = unionOf(own);
        if (const auto target = shownTarget(action, facts))
            area = area ? area->united(*target) : *target;
        return withinLimit(area);
    }
    if (auto core = workCore(action, facts)) {
        for (const auto& part : own)
            core = core->united(part);
        return core;
    }
    return withinLimit(unionOf(own));
}

std::int64_t roundedFrames(double value) {
    constexpr double bound = 9007199254740992.0;
    if (std::isnan(value))
        return 0;
    return static_cast<std::int64_t>(std::round(std::clamp(value, -bound, bound)));
}

std::string secondsText(double seconds) {
    return jsToFixed(seconds, 2) + " s";
}

bool sameView(const FrameRect& a, const FrameRect& b) {
    const double tolerance = 0.005 * std::max(a.width, b.width);
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

double pixelsPerPoint(const ShownTake& shown) {
    if (shown.facts && shown.facts->pixelsPerPoint)
        return *shown.facts->pixelsPerPoint;
    return shown.width >= 2000 ? 2 : 1;
}

double textPixels(const ShownTake& shown, double scale) {
    const double zoom = shown.facts ? shown.facts->pageZoom : 1;
    return scale * zoom * pixelsPerPoint(shown) * 13;
}

FrameRect padded(const FrameRect& rect, double density) {
    const double margin = std::max(0.125 * std::max(rect.width, rect.height), 24 * density);
    return rect.insetBy(-margin);
}

std::optional<FramingCamera::AreaView> focusView(const TakeFraming::Action& action, const ShownTake& shown,
                                                 FramingCamera::Size video, FramingSharpness sharpness) {
    if (!shown.facts)
        return std::nullopt;
    const auto area = focusArea(action, *shown.facts);
    if (!area)
        return std::nullopt;
    const double a = video.width / video.height;
    const double ws = static_cast<double>(shown.width);
    const double hs = static_cast<double>(shown.height);
    const FrameRect grown = padded(*area, pixelsPerPoint(shown));
    const double needed = std::max(grown.width, a * grown.height);
    const double narrowest = video.width / limit(sharpness);
    const bool clamped = needed < narrowest - 0.01;
    const double width = std::min(std::min(a * hs, ws), clamped ? narrowest : needed);
    const double height = width / a;
    const double x = std::min(ws - width, std::max(0.0, area->x + area->width / 2 - width / 2));
    const double y = std::min(hs - height, std::max(0.0, area->y + area->height / 2 - height / 2));
    return FramingCamera::AreaView{FrameRect{x, y, width, height}, clamped};
}

std::optional<FramingCamera::AreaView> focusView(const TakeFraming::Action& action, const ShownTake& shown,
                                                 FramingCamera::Size video, bool good) {
    return focusView(action, shown, video, good ? FramingSharpness::good : FramingSharpness::sharp);
}

namespace {

// The width of the whole recording at the video's aspect.
double fullWidth(FramingCamera::Size source, double aspect) {
    return source.width / aspect >= source.height ? source.width : source.height * aspect;
}

FramingCamera::Size sizeOf(const ShownTake& shown) {
    return {static_cast<double>(shown.width), static_cast<double>(shown.height)};
}

} // namespace

double nearViewWidth(const ShownTake& shown, FramingCamera::Size video) {
    const double a = video.width / video.height;
    const auto source = sizeOf(shown);
    const double inner = std::min(source.width, source.height * a);
    const double full = fullWidth(source, a);
    const double zoom = shown.facts ? shown.facts->pageZoom : 1;
    const double fit = video.width / full;
    const double legible = video.height * 20 / 1080 / std::max(zoom * pixelsPerPoint(shown) * 13, 1.0);
    const double cap = full * zoomRoom >= video.width ? 1 : 2;
    const double scale = std::min(std::max(fit / zoomRoom, legible), std::max(cap, fit / zoomRoom));
    return std::min(inner, video.width / scale);
}

FramingSharpness zoomSharpness(FramingCamera::Size source, FramingCamera::Size video) {
    const double full = fullWidth(source, video.width / video.height);
    return video.width <= full * zoomRoom ? FramingSharpness::sharp : FramingSharpness::enlarged;
}

FramingSharpness zoomSharpness(const ShownTake& shown, FramingCamera::Size video) {
    return zoomSharpness(sizeOf(shown), video);
}

bool showsControl(const FrameRect& view, const FrameRect& target, std::optional<FramingCamera::Point> clickPoint,
                  std::optional<double> nearWidth, double tolerance) {
    if (view.contains(target, tolerance))
        return true;
    if (!nearWidth || !(*nearWidth > 0))
        return false;
    const double near = *nearWidth;
    const double visible = std::min(target.maxX(), view.maxX()) - std::max(view.x, target.x);
    const bool enough = target.width > 0.65 * near && target.y >= view.y - tolerance &&
                        target.maxY() <= view.maxY() + tolerance && target.x >= view.x - tolerance &&
                        visible >= std::min(0.4 * near, target.width);
    if (!enough)
        return false;
    return !clickPoint || view.contains(clickPoint->x, clickPoint->y);
}

} // namespace DodedaZid::FramingCompiler
