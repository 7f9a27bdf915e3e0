#include "DodedaZid/Compiler/EditPlannerState.h"

#include "DodedaZid/Validation/PatternSearch.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::EditPlanner {

namespace {

const PatternSearch& pagePattern() {
    static const PatternSearch pattern(
        R"(\b(?:live|progress|status|monitoring) (?:page|view|panel|monitor|window|screen|feed|log)\b)");
    return pattern;
}

const PatternSearch& jobPattern() {
    static const PatternSearch pattern(
        R"(\b(?:record(?:s|ing)?|build(?:s|ing)?|render(?:s|ing)?|export(?:s|ing)?|import(?:s|ing)?|deploy(?:s|ing|ment)?|upload(?:s|ing)?|download(?:s|ing)?|background (?:job|task))\b)");
    return pattern;
}

const PatternSearch& attentionPattern() {
    static const PatternSearch pattern(
        R"(\b(?:read|inspect|listen|examine|watch (?:the |how )?(?:timer|countdown|animation|gesture)|in real time|normal speed|animation|motion design|playback)\b)");
    return pattern;
}

} // namespace

// The waiting words of a hold step; the result-wait detection reads recorded holds by them too.
const PatternSearch& waitingPattern() {
    static const PatternSearch pattern(
        R"(\b(?:wait(?:s|ing)? for|step by step|in progress|countdown runs|(?:job|task|take|session|build|recording|export|import|render|upload|download) (?:runs|starts|ends|continues|goes on|completes|finishes))\b)");
    return pattern;
}

std::string_view toString(WaitKind kind) {
    return kind == WaitKind::monitoring ? "monitoring" : "named-wait";
}

std::vector<MonitorSection> detectMonitorSections(const Scene& scene, const std::vector<ParsedAction>& parsed,
                                                  const std::optional<TakeScan>& scan) {
    if (!scan)
        return {};
    const std::vector<SceneStep> steps = scene.steps().value_or(std::vector<SceneStep>{});
    if (steps.size() < 2 || parsed.empty())
        return {};
    if (!std::all_of(steps.begin(), steps.end(),
                     [](const SceneStep& step) { return step.action == SceneStep::Action::hold; }))
        return {};
    std::string text = scene.instructions + " " + scene.requiredState;
    for (const auto& step : steps)
        if (step.what)
            text += " " + *step.what;
    if (!pagePattern().matches(text) || !jobPattern().matches(text) || attentionPattern().matches(scene.instructions))
        return {};
    std::set<std::string, std::less<>> narrated;
    for (const auto& line : scene.narration)
        if (!line.removed)
            narrated.insert(line.id);
    if (narrated.empty())
        return {};

    std::vector<MonitorSection> sections;
    for (const auto& action : parsed) {
        if (action.tool != "recording_hold")
            return {};
        if (!action.sceneStep || *action.sceneStep < 1 || *action.sceneStep > static_cast<std::int64_t>(steps.size()))
            return {};
        const SceneStep& step = steps[static_cast<std::size_t>(*action.sceneStep - 1)];
        if (!step.line || !narrated.count(*step.line))
            return {};
        if (!action.stepId || *action.stepId != *step.line)
            return {};
        if (!step.what || *step.what != action.description)
            return {};
        const std::string holdText = *step.what + " " + step.why.value_or("") + " " + action.purpose;
        if (waitingPattern().matches(holdText) && !attentionPattern().matches(holdText))
            sections.push_back(MonitorSection{action.segmentStart, action.segmentEnd, *step.what});
    }
    if (sections.size() < 2)
        return {};
    return sections;
}

Intervals scanChangeWindows(const TakeScan& scan) {
    // The grid's cell count, worked in floating point: a grid read from a file cannot
    // overflow it.
    const double cells = std::max(1.0, static_cast<double>(scan.gridWidth) * static_cast<double>(scan.gridHeight));
    const double threshold = std::max(12.0, std::trunc(cells * 0.005));
    Intervals windows;
    std::optional<double> runFirst;
    double runLast = 0;
    auto closeRun = [&] {
        if (runFirst && runLast - *runFirst >= 0.75)
            windows.emplace_back(*runFirst, runLast);
        runFirst.reset();
    };
    for (const auto& sample : scan.samples) {
        const double t = sample.seconds;
        if (static_cast<double>(sample.cells.size()) >= threshold)
            windows.emplace_back(std::max(0.0, t - 0.15), t + 0.15);
        if (sample.cells.empty())
            continue;
        if (runFirst && t - runLast <= 0.3) {
            runLast = t;
        } else {
            closeRun();
            runFirst = t;
            runLast = t;
        }
    }
    closeRun();
    return mergeIntervals(windows, 0.4);
}

} // namespace DodedaZid::EditPlanner
