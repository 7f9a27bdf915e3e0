#include "DodedaZid/Compiler/EditPlannerState.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::EditPlanner {

namespace {

const std::string automatic = "auto";

// Overlaps by more than 0.01 s.
bool overlapsAny(double lo, double hi, const Intervals& intervals) {
    return std::any_of(intervals.begin(), intervals.end(),
                       [&](const Interval& m) { return m.first + 0.01 < hi && m.second - 0.01 > lo; });
}

// The prefix, "-" and the smallest number from 1 that is not among the used ids; the id is
// then used.
std::string nextId(const std::string& prefix, std::set<std::string>& used) {
    for (std::int64_t n = 1;; ++n) {
        std::string id = prefix + "-" + std::to_string(n);
        if (used.insert(id).second)
            return id;
    }
}

template <typename T, typename Start>
std::vector<T> sortedByStart(std::vector<T> items, Start start) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return start(a) < start(b); });
    return items;
}

std::optional<std::string> keptOrigin(bool isAuto, const std::optional<std::string>& origin) {
    if (isAuto)
        return automatic;
    if (origin && *origin == automatic)
        return std::nullopt;
    return origin;
}

} // namespace

std::string_view toString(SpeedGroup group) {
    switch (group) {
    case SpeedGroup::scroll:
        return "scroll";
    case SpeedGroup::wait:
        return "wait";
    case SpeedGroup::type:
        return "type";
    case SpeedGroup::monitoring:
        break;
    }
    return "monitoring";
}

Scene applyPlannedEdits(const Scene& scene, double takeDuration, double rangeStart, double rangeEnd, bool startIsAuto,
                        bool endIsAuto, const std::vector<EditCut>& manualCuts,
                        const std::vector<SpeedSpan>& manualSpeeds, const std::vector<PlannedCut>& autoPrefitCuts,
                        const std::vector<PlannedCut>& autoSilentCuts, const std::vector<PlannedSpeed>& autoSpeeds) {
    const double start = roundTo(std::max(rangeStart, 0.0), 3);
    std::optional<double> end;
    double upper = takeDuration;
    if (rangeEnd < takeDuration - 0.05) {
        end = roundTo(std::min(rangeEnd, takeDuration), 3);
        upper = *end;
    }

    Intervals manual;
    for (const auto& cut : manualCuts)
        manual.emplace_back(cut.startSeconds, cut.endSeconds);
    for (const auto& span : manualSpeeds)
        manual.emplace_back(span.startSeconds, span.endSeconds);
    std::set<std::string> used;
    for (const auto& cut : manualCuts)
        used.insert(cut.id);

    auto cutStart = [](const PlannedCut& cut) { return cut.start; };
    std::vector<EditCut> trims;
    Intervals trimIntervals;
    double lastTrimEnd = -INFINITY;
    for (const auto& cut : sortedByStart(autoPrefitCuts, cutStart)) {
        const double lo = std::max({cut.start, start, lastTrimEnd});
        const double hi = std::min(cut.end, upper);
        if (hi - lo < 0.16 || overlapsAny(lo, hi, manual))
            continue;
        trims.push_back(EditCut{nextId("auto-trim", used), roundTo(lo, 3), roundTo(hi, 3), "trim", automatic});
        trimIntervals.emplace_back(trims.back().startSeconds, trims.back().endSeconds);
        lastTrimEnd = trims.back().endSeconds;
    }

    std::vector<SpeedSpan> made;
    double lastSpanEnd = -INFINITY;
    for (const auto& speed : sortedByStart(autoSpeeds, [](const PlannedSpeed& s) { return s.start; })) {
        const double lo = std::max({speed.start, start, lastSpanEnd});
        const double hi = std::min(speed.end, upper);
        if (hi - lo < 0.25 || overlapsAny(lo, hi, trimIntervals) || overlapsAny(lo, hi, manual))
            continue;
        const double written = speed.speed >= 1.1 ? roundTo(std::min(speed.speed, 16.0), 2) : 1.1;
        made.push_back(SpeedSpan{roundTo(lo, 3), roundTo(hi, 3), written, automatic});
        lastSpanEnd = made.back().endSeconds;
    }

    std::vector<SpeedSpan> joined = manualSpeeds;
    joined.insert(joined.end(), made.begin(), made.end());
    std::vector<SpeedSpan> keptSpans;
    double keptEnd = -INFINITY;
    for (const auto& span : sortedByStart(joined, [](const SpeedSpan& s) { return s.startSeconds; })) {
        if (span.origin && *span.origin == automatic && span.startSeconds < keptEnd)
            continue;
        keptSpans.push_back(span);
        keptEnd = span.endSeconds;
    }
    Intervals spanIntervals;
    for (const auto& span : keptSpans)
        spanIntervals.emplace_back(span.startSeconds, span.endSeconds);

    std::vector<EditCut> silent;
    double lastCutEnd = -INFINITY;
    for (const auto& cut : sortedByStart(autoSilentCuts, cutStart)) {
        const double lo = std::max({cut.start, start, lastCutEnd});
        const double hi = std::min(cut.end, upper);
        if (hi - lo < 0.2 || overlapsAny(lo, hi, spanIntervals) || overlapsAny(lo, hi, trimIntervals) ||
            overlapsAny(lo, hi, manual))
            continue;
        silent.push_back(EditCut{nextId("auto-cut", used), roundTo(lo, 3), roundTo(hi, 3), "remove", automatic});
        lastCutEnd = silent.back().endSeconds;
    }

    std::vector<EditCut> cuts = manualCuts;
    cuts.insert(cuts.end(), trims.begin(), trims.end());
    cuts.insert(cuts.end(), silent.begin(), silent.end());

    Scene result = scene;
    result.range.startSeconds = start;
    result.range.endSeconds = end;
    result.range.startOrigin = keptOrigin(startIsAuto, scene.range.startOrigin);
    result.range.endOrigin = keptOrigin(endIsAuto, scene.range.endOrigin);
    result.edit.cuts = sortedByStart(std::move(cuts), [](const EditCut& c) { return c.startSeconds; });
    result.edit.speed = keptSpans.empty() ? std::nullopt : std::optional(std::move(keptSpans));
    return result;
}

std::vector<PlannedSpeed> mergeAdjacentSpeeds(const std::vector<PlannedSpeed>& speeds, const Intervals& blocked,
                                              double maxGap) {
    if (speeds.empty())
        return {};
    const std::vector<PlannedSpeed> sorted = sortedByStart(speeds, [](const PlannedSpeed& s) { return s.start; });
    std::vector<PlannedSpeed> result = {sorted.front()};
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const PlannedSpeed& cur = sorted[i];
        PlannedSpeed& last = result.back();
        const double gap = cur.start - last.end;
        const bool sameKind = last.group == cur.group && last.group != SpeedGroup::monitoring;
        const bool scrollAndWait = last.group != cur.group && !last.isIntra && !cur.isIntra &&
                                   ((last.group == SpeedGroup::scroll && cur.group == SpeedGroup::wait) ||
                                    (last.group == SpeedGroup::wait && cur.group == SpeedGroup::scroll));
        const bool across = std::any_of(blocked.begin(), blocked.end(), [&](const Interval& b) {
            return b.first < cur.start - 0.02 && b.second > last.end + 0.02;
        });
        const bool bridge = gap <= 0.12 || (gap > 0 && gap <= maxGap && !across);
        if (!(sameKind || scrollAndWait) || !bridge) {
            result.push_back(cur);
            continue;
        }
        const double end = std::max(last.end, cur.end);
        const double output = std::max(0.35, (last.end - last.start) / last.speed + (cur.end - cur.start) / cur.speed +
                                                 std::max(gap, 0.0) / std::min(last.speed, cur.speed));
        const double blended = (end - last.start) / output;
        const double higher = std::max(last.speed, cur.speed);
        const double speed = blended >= 1.6 ? std::min(blended, higher) : std::min(higher, 1.6);
        last.end = roundTo(end, 3);
        last.speed = roundTo(speed, 2);
        last.reason += " + merged";
    }
    return result;
}

Intervals overlaySourceIntervals(const ScenePlan& plan) {
    const double fps = plan.rate.value;
    Intervals shown;
    for (const auto& overlay : plan.overlays)
        shown.emplace_back(static_cast<double>(overlay.startFrame) / fps,
                           (static_cast<double>(overlay.startFrame) + static_cast<double>(overlay.frames)) / fps);
    if (shown.empty())
        return {};
    Intervals mapped;
    for (const auto& shot : plan.shots) {
        if (shot.type != ShotKind::play || shot.isRemoved() || (shot.speed && *shot.speed > 1.001))
            continue;
        const double o0 = static_cast<double>(shot.outputStartFrame.value_or(0)) / fps;
        const double o1 = static_cast<double>(shot.outputEndFrame.value_or(0)) / fps;
        if (!(o0 < o1))
            continue;
        for (const auto& overlay : shown) {
            const double lo = std::max(overlay.first, o0);
            const double hi = std::min(overlay.second, o1);
            if (!(lo < hi))
                continue;
            const double scale = (shot.endSeconds - shot.startSeconds) / (o1 - o0);
            mapped.emplace_back(shot.startSeconds + (lo - o0) * scale, shot.startSeconds + (hi - o0) * scale);
        }
    }
    return mergeIntervals(mapped, 0.01);
}

} // namespace DodedaZid::EditPlanner
