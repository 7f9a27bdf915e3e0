#include "DodedaZid/Compiler/FramingCompiler.h"

#include <algorithm>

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

std::optional<FrameRect> bounding(const std::vector<TakeFraming::Point>& points) {
    if (points.empty())
        return std::nullopt;
    double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return FrameRect{minX, minY, maxX - minX, maxY - minY};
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
    const auto bounds = bounding(path);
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
    if (const auto b = bounding(workPath(action, facts))) {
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

} // namespace DodedaZid::FramingCompiler
