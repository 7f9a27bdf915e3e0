#include "DodedaZid/Compiler/EditPlannerState.h"

#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Validation/PatternSearch.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace DodedaZid::EditPlanner {

namespace {

constexpr double samplesPerSecond = 48000;

double alignedUp(double t, double fps) {
    return std::ceil(fps * t) / fps;
}

double alignedDown(double t, double fps) {
    return std::floor(fps * t) / fps;
}

// The output interval of a play shot shown at normal speed, or none.
std::optional<Interval> normalSpeedOutput(const Shot& shot, double fps) {
    if (shot.type != ShotKind::play || shot.isRemoved() || (shot.speed && *shot.speed > 1.001))
        return std::nullopt;
    return Interval{static_cast<double>(shot.outputStartFrame.value_or(0)) / fps,
                    static_cast<double>(shot.outputEndFrame.value_or(0)) / fps};
}

} // namespace

Intervals sourceWindows(const ScenePlan& plan, bool silentOnly, double speechLead, double speechGap) {
    const double fps = plan.rate.value;
    Intervals speech;
    if (silentOnly) {
        for (const auto& beat : plan.beats) {
            if (!beat.audioStartSample)
                continue;
            const double begin = static_cast<double>(*beat.audioStartSample);
            const double start = std::max(begin / samplesPerSecond - speechLead, 0.0);
            const double end = (begin + static_cast<double>(beat.audioSamples)) / samplesPerSecond + speechGap;
            if (start < end)
                speech.emplace_back(start, end);
        }
        speech = mergeIntervals(speech, 0);
    }
    Intervals kept;
    for (const auto& shot : plan.shots) {
        const std::optional<Interval> output = normalSpeedOutput(shot, fps);
        if (!output)
            continue;
        const double o0 = output->first;
        const double o1 = output->second;
        const double s0 = shot.startSeconds;
        const double s1 = shot.endSeconds;
        if (!(o0 < o1 && s0 < s1))
            continue;
        const Intervals pieces = silentOnly ? subtract({*output}, speech) : Intervals{*output};
        for (const auto& piece : pieces) {
            const double a = s0 + (piece.first - o0) * (s1 - s0) / (o1 - o0);
            const double b = s0 + (piece.second - o0) * (s1 - s0) / (o1 - o0);
            if (b - a > 0.001)
                kept.emplace_back(a, b);
        }
    }
    return mergeIntervals(kept, 0.01);
}

bool isVerifiedStatic(double start, double end, const TakeScan* scan, const Intervals& staticSpans,
                      const Intervals& waitSpans, const Intervals& cursorMoves,
                      const std::unordered_set<std::int64_t>* allowedCells) {
    if (!(end - start >= 0.05))
        return false;
    for (const auto& move : cursorMoves)
        if (move.first + 0.04 < end && move.second - 0.04 > start)
            return false;
    if (!scan) {
        if (staticSpans.empty())
            return false;
        for (const auto& wait : waitSpans)
            if (wait.first < end && wait.second > start)
                return false;
        return coveredSeconds(staticSpans, start, end) / (end - start) >= 0.98;
    }
    const bool allowing = allowedCells && !allowedCells->empty();
    for (const auto& sample : scan->samples) {
        if (sample.seconds < start - 0.05)
            continue;
        if (sample.seconds > end + 0.05)
            break;
        if (sample.cells.empty())
            continue;
        if (!allowing || !std::all_of(sample.cells.begin(), sample.cells.end(),
                                      [&](std::int64_t cell) { return allowedCells->count(cell) > 0; }))
            return false;
    }
    return true;
}

StaticCuts verifiedStaticCuts(const Intervals& candidates, double budget, double fps, const TakeScan* scan,
                              const Intervals& staticSpans, const Intervals& waitSpans, const Intervals& cursorMoves,
                              const std::string& reason, const std::unordered_set<std::int64_t>* allowedCells) {
    Intervals ordered = candidates;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Interval& a, const Interval& b) {
        return a.second - a.first > b.second - b.first;
    });
    double remaining = budget;
    std::vector<PlannedCut> cuts;
    for (const auto& candidate : ordered) {
        if (remaining <= 0.12)
            break;
        const double a0 = candidate.first + 0.14;
        const double a1 = candidate.second - 0.14;
        const double length = a1 - a0;
        if (length < 0.2)
            continue;
        const double cs = alignedUp(a0, fps);
        const double ce = alignedDown(std::min(cs + std::min(length, remaining), a1), fps);
        if (ce - cs < 0.18)
            continue;
        if (!isVerifiedStatic(cs, ce, scan, staticSpans, waitSpans, cursorMoves, allowedCells))
            continue;
        cuts.push_back(PlannedCut{roundTo(cs, 4), roundTo(ce, 4), "trim", reason});
        remaining -= ce - cs;
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const PlannedCut& a, const PlannedCut& b) { return a.start < b.start; });
    return StaticCuts{std::move(cuts), std::max(remaining, 0.0)};
}

ResultWaitCuts detectVisibleResultCuts(const Scene& scene, const Take&, const ScenePlan& plan,
                                       const std::vector<ParsedAction>& parsed,
                                       const std::vector<MeasuredTie>& ties, const TakeScan& scan,
                                       const Intervals& cursorMoves, Intervals& blocked, double fps) {
    const std::vector<SceneStep> steps = scene.steps().value_or(std::vector<SceneStep>{});
    // Worked in floating point: a grid read from a file cannot overflow it.
    double cells = static_cast<double>(scan.gridWidth) * static_cast<double>(scan.gridHeight);
    if (!(cells >= 2))
        cells = 1;
    const double smallLimit = std::trunc(cells * 0.035);
    const double largeLimit = std::trunc(cells * 0.06);
    std::map<std::string, std::size_t, std::less<>> positions;
    for (std::size_t i = 0; i < parsed.size(); ++i)
        positions.emplace(parsed[i].eventId, i);

    ResultWaitCuts result;
    for (const auto& tie : ties) {
        if (!(tie.error > 1.0))
            continue;
        const auto position = positions.find(tie.eventId);
        if (position == positions.end() || position->second < 1)
            continue;
        const std::size_t i = position->second;
        const ParsedAction& hold = parsed[i];
        if (hold.tool != "recording_hold" || !hold.sceneStep || *hold.sceneStep < 1 ||
            *hold.sceneStep > static_cast<std::int64_t>(steps.size()))
            continue;
        const SceneStep& step = steps[static_cast<std::size_t>(*hold.sceneStep - 1)];
        if (step.action != SceneStep::Action::hold)
            continue;
        const std::string label =
            step.then && step.then->text ? PlatformKit::trimmingWhitespaceAndNewlines(*step.then->text) : "";
        if (label.empty() || !hold.stepId || *hold.stepId != tie.lineId || !step.line || *step.line != tie.lineId)
            continue;

        // The holds just before that only wait, back to the action that started what is
        // waited for.
        std::size_t k = i;
        bool stopped = false;
        while (k > 0) {
            const ParsedAction& candidate = parsed[k - 1];
            const bool joins = candidate.tool == "recording_hold" && candidate.stepId &&
                               *candidate.stepId == tie.lineId &&
                               std::fabs(candidate.segmentEnd - parsed[k].segmentStart) <= 0.02 &&
                               !candidate.inputStart &&
                               waitingPattern().matches(candidate.description + " " + candidate.purpose);
            if (!joins) {
                stopped = true;
                break;
            }
            --k;
        }
        if (k == i || !stopped)
            continue;
        const std::size_t j = k;
        const ParsedAction& lead = parsed[j - 1];
        if (lead.tool == "recording_hold" || !lead.stepId || *lead.stepId != tie.lineId)
            continue;
        const auto line = std::find_if(scene.narration.begin(), scene.narration.end(),
                                       [&](const Narration& n) { return n.id == tie.lineId; });
        if (line == scene.narration.end() || !line->holdsResult)
            continue;
        if (const Anchor::Event* anchor = line->anchor ? line->anchor->asEvent() : nullptr;
            anchor && anchor->eventId != lead.eventId)
            continue;

        const double waitStart = parsed[j].segmentStart;
        const double logged = hold.segmentStart;
        const double holdEnd = hold.segmentEnd;
        if (!(logged - waitStart >= 2.0))
            continue;

        std::unordered_set<std::int64_t> smallCells;
        for (const auto& sample : scan.samples)
            if (waitStart + 0.4 <= sample.seconds && sample.seconds <= logged - 0.6 && !sample.cells.empty() &&
                static_cast<double>(sample.cells.size()) <= smallLimit)
                smallCells.insert(sample.cells.begin(), sample.cells.end());
        if (static_cast<double>(smallCells.size()) > largeLimit)
            continue;

        std::vector<double> large;
        for (const auto& sample : scan.samples) {
            if (!(waitStart + 0.6 < sample.seconds && sample.seconds < logged - 0.5))
                continue;
            const auto outside = std::count_if(sample.cells.begin(), sample.cells.end(),
                                               [&](std::int64_t cell) { return !smallCells.count(cell); });
            if (outside >= 6)
                large.push_back(sample.seconds);
        }
        if (large.empty())
            continue;
        std::size_t first = large.size() - 1;
        while (first > 0 && large[first] - large[first - 1] <= 0.6)
            --first;
        const double arrival = large[first];
        const double before = first > 0 ? large[first - 1] : waitStart;
        const double lastChange = large.back();
        if (!(logged - lastChange >= 0.7))
            continue;
        const bool movedAfter = std::any_of(scan.samples.begin(), scan.samples.end(), [&](const TakeScan::DiffSample& s) {
            return lastChange + 0.25 < s.seconds && s.seconds <= holdEnd - 0.05 && !s.cells.empty();
        });
        if (movedAfter)
            continue;
        const std::optional<double> frame = SceneCompiler::sourceFrame(plan.shots, arrival, std::nullopt);
        if (!frame)
            continue;

        result.notes.push_back("result-wait: '" + label + "' arrived at " + fixed(arrival, 2) + "s (logged " +
                               fixed(logged, 2) + "s)");
        result.tieKeys.insert(tie.key);
        blocked.emplace_back(std::max(arrival - 0.3, 0.0), std::min(arrival + 1.0, holdEnd));

        // The passive wait, cut by as much as the baseline shows the arrival late.
        const double budget = *frame / plan.rate.value - tie.saidSeconds - tie.leadSeconds;
        const double waitFrom = std::max(waitStart + 0.25, before + 0.35);
        if (budget > 0.3 && waitFrom + 0.35 < arrival - 0.3) {
            const Intervals candidates = subtract({{waitFrom, arrival - 0.3}}, blocked);
            StaticCuts shortened = verifiedStaticCuts(candidates, budget, fps, &scan, {}, {}, cursorMoves,
                                                      "Shorten passive wait before '" + label + "' appears.",
                                                      &smallCells);
            for (auto& cut : shortened.cuts)
                result.cuts.push_back(std::move(cut));
        }

        // The still frames between the arrival and the logged moment repeat the result.
        const double ds = alignedUp(arrival + 1.0, fps);
        const double de = alignedDown(logged - 0.12 - 0.04, fps);
        const bool touchesBlocked = std::any_of(blocked.begin(), blocked.end(), [&](const Interval& b) {
            return b.first + 0.01 < de && b.second - 0.01 > ds;
        });
        if (de - ds >= 0.3 && !touchesBlocked && isVerifiedStatic(ds, de, &scan, {}, {}, cursorMoves, nullptr))
            result.cuts.push_back(PlannedCut{roundTo(ds, 4), roundTo(de, 4), "trim",
                                             "Trim duplicate still frames after '" + label + "' appeared."});
    }
    return result;
}

} // namespace DodedaZid::EditPlanner
