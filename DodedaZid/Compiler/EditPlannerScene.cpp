#include "DodedaZid/Compiler/EditPlannerState.h"

#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SceneRules.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace DodedaZid::EditPlanner {

namespace {

const std::string automatic = "auto";

bool isAuto(const std::optional<std::string>& origin) {
    return origin && *origin == automatic;
}

// A compile's plan, or the description of why it failed.
std::variant<ScenePlan, std::string> compiled(const SceneInput& input, const Scene& scene,
                                              std::optional<bool> reduceUncovered) {
    try {
        return SceneCompiler::compileScene(input.compile(scene, reduceUncovered));
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

SceneResult skipped(const SceneInput& input, std::string reason) {
    SceneResult result(input.scene);
    result.skippedReason = std::move(reason);
    return result;
}

std::optional<std::string> skipReason(const SceneInput& input) {
    const Scene& scene = input.scene;
    if (scene.isTitleScene())
        return "title scene";
    if (!scene.enabled)
        return "scene is disabled";
    if (scene.edit.mode == EditMode::manual)
        return "manual timeline scene (kept untouched)";
    if (input.isClip)
        return "clip scene";
    const std::optional<double> duration = input.source.durationSeconds();
    if (!duration || !std::isfinite(*duration) || !(*duration > 0.2))
        return "recording has no inspected duration";
    return std::nullopt;
}

template <typename Entry>
std::vector<Entry> manualOnly(const std::vector<Entry>& entries) {
    std::vector<Entry> kept;
    for (const auto& entry : entries)
        if (!isAuto(entry.origin))
            kept.push_back(entry);
    return kept;
}

struct WorkingScene {
    Scene scene;
    bool startIsFree = true;
    bool endIsFree = true;
};

// The input scene with the edits that the mode replaces taken out.
WorkingScene workingScene(const Scene& input, ReplanMode mode) {
    WorkingScene working{input};
    Scene& scene = working.scene;
    if (mode == ReplanMode::replaceAll) {
        scene.edit.cuts.clear();
        scene.edit.holds.clear();
        scene.edit.speed.reset();
        scene.range = SceneRange{};
        return working;
    }
    scene.edit.cuts = manualOnly(scene.edit.cuts);
    scene.edit.holds = manualOnly(scene.edit.holds);
    if (scene.edit.speed) {
        scene.edit.speed = manualOnly(*scene.edit.speed);
        if (scene.edit.speed->empty())
            scene.edit.speed.reset();
    }
    if (scene.range.startSeconds > 0.001 && !isAuto(scene.range.startOrigin)) {
        working.startIsFree = false;
    } else {
        scene.range.startSeconds = 0;
        scene.range.startOrigin.reset();
    }
    if (scene.range.endSeconds && !isAuto(scene.range.endOrigin)) {
        working.endIsFree = false;
    } else {
        scene.range.endSeconds.reset();
        scene.range.endOrigin.reset();
    }
    return working;
}

Intervals spansOfKind(const std::optional<PictureAnalysis>& analysis, const std::string& kind) {
    Intervals spans;
    if (!analysis || analysis->status != "current" || !analysis->spans)
        return spans;
    for (const auto& span : *analysis->spans)
        if (span.kind == kind)
            spans.emplace_back(span.start, span.end);
    return spans;
}

// The facts every pass shares, the time no edit may touch and the late results found.
void gatherFacts(ScenePlanningState& state, const SceneInput& input) {
    const Scene& scene = state.workingScene;
    const double duration = state.takeDuration;
    state.fps = state.baselinePlan.rate.value;
    state.maxSpeed = input.tutorial.quality ? input.tutorial.quality->maxSpeed() : 8.0;
    const std::vector<TakeFraming::Action> noActions;
    const auto& actions = input.framingFacts ? input.framingFacts->actions : noActions;
    state.parsed = parseActions(actions, scene.steps().value_or(std::vector<SceneStep>{}));
    state.clickTimes = collectClickTimes(actions, input.clickRings);
    if (input.framingFacts)
        state.cursorMoves = cursorMoveIntervals(input.framingFacts->cursor);
    state.staticSpans = spansOfKind(input.pictureAnalysis, "static");
    state.waitSpans = spansOfKind(input.pictureAnalysis, "wait");
    state.readingSpans = spansOfKind(input.pictureAnalysis, "reading");
    if (!state.startIsFree)
        state.rangeStart = scene.range.startSeconds;
    state.rangeEnd = !state.endIsFree && scene.range.endSeconds ? *scene.range.endSeconds : duration;

    state.firstManualEdit = duration;
    state.lastManualEdit = 0;
    auto manualEdit = [&](double start, double end) {
        state.firstManualEdit = std::min(state.firstManualEdit, start);
        state.lastManualEdit = std::max(state.lastManualEdit, end);
    };
    for (const auto& cut : state.manualCuts)
        manualEdit(cut.startSeconds, cut.endSeconds);
    for (const auto& span : state.manualSpeeds)
        manualEdit(span.startSeconds, span.endSeconds);
    for (const auto& hold : state.manualHolds)
        manualEdit(hold.atSeconds, hold.atSeconds);
    state.monitorSections = detectMonitorSections(scene, state.parsed, input.takeScan);

    auto clamped = [&](double start, double end) {
        return Interval{std::max(start, 0.0), std::min(end, duration)};
    };
    auto blockBoth = [&](Interval interval) {
        state.blocked.push_back(interval);
        state.speedBlocked.push_back(interval);
    };
    for (const auto& cut : state.manualCuts)
        blockBoth({cut.startSeconds, cut.endSeconds});
    for (const auto& span : state.manualSpeeds)
        blockBoth({span.startSeconds, span.endSeconds});
    for (const auto& hold : state.manualHolds)
        blockBoth(clamped(hold.atSeconds - 0.15, hold.atSeconds + 0.15));
    state.blocked.insert(state.blocked.end(), state.cursorMoves.begin(), state.cursorMoves.end());
    for (const double click : state.clickTimes)
        blockBoth(clamped(click - 0.02, click + 0.42));
    for (const auto& sound : input.appSound)
        blockBoth({sound.start, sound.end});
    for (const auto& reading : state.readingSpans)
        blockBoth(reading);
    for (const auto& event : input.take.events)
        state.blocked.push_back(clamped(event.seconds - 0.12, event.seconds + 0.12));
    for (const auto& shot : state.baselinePlan.shots)
        if (shot.type == ShotKind::hold)
            state.blocked.push_back(clamped(shot.atSeconds - 0.12, shot.atSeconds + 0.12));

    for (const auto& event : input.take.events)
        state.eventTimes.emplace(event.id, event.seconds);

    if (!state.monitorSections.empty() && input.takeScan) {
        const Intervals changes = scanChangeWindows(*input.takeScan);
        for (const auto& section : state.monitorSections) {
            const double s = section.start;
            const double e = section.end;
            state.monitorWaits.push_back(WaitInterval{s, e, WaitKind::monitoring, section.label});
            state.blocked.emplace_back(s, std::min(s + 0.6, e));
            state.blocked.emplace_back(std::max(s, e - 0.6), e);
            for (const auto& change : changes)
                if (e >= change.first && s <= change.second)
                    state.blocked.emplace_back(std::max(s, change.first - 0.25), std::min(change.second + 0.85, e));
        }
        auto blockOffset = [&](const std::string& eventId, double offset) {
            const auto time = state.eventTimes.find(eventId);
            if (offset > 0 && time != state.eventTimes.end())
                state.blocked.push_back(clamped(time->second - 0.12, time->second + offset + 0.12));
        };
        for (const auto& line : scene.narration) {
            if (line.removed)
                continue;
            if (const Anchor::Event* anchor = line.anchor ? line.anchor->asEvent() : nullptr)
                blockOffset(anchor->eventId, anchor->offsetSeconds);
            for (const auto& cue : line.cues)
                blockOffset(cue.eventId, cue.offsetSeconds);
        }
    }

    state.ties = measureTies(scene, input.take, state.baselinePlan);
    const Intervals tails = holdsResultTailIntervals(scene, input.take, state.baselinePlan, state.ties);
    state.blocked.insert(state.blocked.end(), tails.begin(), tails.end());
    state.atoms = buildAtoms(duration, state.parsed, state.staticSpans, state.waitSpans, state.clickTimes, {});

    if (input.takeScan) {
        ResultWaitCuts found = detectVisibleResultCuts(scene, input.take, state.baselinePlan, state.parsed, state.ties,
                                                       *input.takeScan, state.cursorMoves, state.blocked, state.fps);
        for (auto& cut : found.cuts) {
            state.blocked.emplace_back(cut.start, cut.end);
            state.speedBlocked.emplace_back(cut.start, cut.end);
            state.notes.push_back("prefit trim (result-wait) [" + fixed(cut.start, 2) + "-" + fixed(cut.end, 2) +
                                  "s] save " + fixed(cut.end - cut.start, 2) + "s");
            state.prefitCuts.push_back(std::move(cut));
        }
        state.notes.insert(state.notes.end(), found.notes.begin(), found.notes.end());
        state.tieKeys = std::move(found.tieKeys);
    }

    for (const auto& tie : state.ties)
        state.tiePoints.push_back(tie.sourceSeconds);
    for (const auto& line : scene.narration) {
        if (line.removed)
            continue;
        state.narrationTexts.push_back(line.text);
        if (const Anchor::Event* anchor = line.anchor ? line.anchor->asEvent() : nullptr) {
            const auto time = state.eventTimes.find(anchor->eventId);
            if (time != state.eventTimes.end()) {
                state.tiedEvents.insert(anchor->eventId);
                state.tiePoints.push_back(time->second);
                state.tiePoints.push_back(time->second + anchor->offsetSeconds);
            }
        }
        for (const auto& cue : line.cues) {
            const auto time = state.eventTimes.find(cue.eventId);
            if (time != state.eventTimes.end()) {
                state.tiedEvents.insert(cue.eventId);
                state.tiePoints.push_back(time->second);
            }
        }
    }
}

Scene applied(const ScenePlanningState& state, const std::vector<PlannedCut>& silentCuts) {
    return applyPlannedEdits(state.workingScene, state.takeDuration, state.rangeStart, state.rangeEnd,
                             state.startIsAuto, state.endIsAuto, state.manualCuts, state.manualSpeeds,
                             state.prefitCuts, silentCuts, state.plannedSpeeds);
}

SceneResult rolledBack(const SceneInput& input, ScenePlanningState& state, std::string reason) {
    SceneResult result(input.scene);
    result.rolledBackReason = std::move(reason);
    result.asks = std::move(state.asks);
    result.notes = std::move(state.notes);
    return result;
}

} // namespace

SceneResult planScene(const SceneInput& input, ReplanMode mode) {
    if (std::optional<std::string> reason = skipReason(input))
        return skipped(input, std::move(*reason));

    auto inputCompile = compiled(input, input.scene, std::nullopt);
    const ScenePlan* inputPlan = std::get_if<ScenePlan>(&inputCompile);
    std::set<std::string> knownCodes;
    if (inputPlan)
        for (const auto& issue : inputPlan->issues)
            knownCodes.insert(issue.code);

    WorkingScene working = workingScene(input.scene, mode);
    auto baseline = compiled(input, working.scene, false);
    if (!std::holds_alternative<ScenePlan>(baseline))
        return skipped(input, "scene could not be compiled before planning");

    ScenePlanningState state(working.scene, std::get<ScenePlan>(std::move(baseline)));
    state.takeDuration = *input.source.durationSeconds();
    state.startIsFree = working.startIsFree;
    state.endIsFree = working.endIsFree;
    state.manualCuts = state.workingScene.edit.cuts;
    state.manualSpeeds = state.workingScene.edit.speed.value_or(std::vector<SpeedSpan>{});
    state.manualHolds = state.workingScene.edit.holds;
    gatherFacts(state, input);

    trimRange(state, input);
    repairTies(state, input);

    auto trial = compiled(input, applied(state, {}), false);
    if (const ScenePlan* trialPlan = std::get_if<ScenePlan>(&trial))
        editSilentWindows(state, input, *trialPlan);

    state.plannedSpeeds = mergeAdjacentSpeeds(state.plannedSpeeds, state.blocked, 0.55);
    Scene candidate = applied(state, state.silentCuts);

    std::variant<ScenePlan, std::string> final = std::string();
    try {
        Domain::validateSceneJSON(candidate.json());
        final = compiled(input, candidate, std::nullopt);
    } catch (const std::exception& error) {
        final = std::string(error.what());
    }
    if (const std::string* failure = std::get_if<std::string>(&final))
        return rolledBack(input, state, "rolled back: planned scene failed to compile (" + *failure + ")");
    const ScenePlan& finalPlan = std::get<ScenePlan>(final);
    for (const auto& issue : finalPlan.issues)
        if (!knownCodes.count(issue.code))
            return rolledBack(input, state,
                              "rolled back: planned edits introduced " + issue.code + " (" + issue.message + ")");
    if (std::optional<std::string> worse = worsenedTie(input.scene, candidate, input.take, inputPlan, finalPlan))
        return rolledBack(input, state, "rolled back: " + *worse);

    SceneResult result(candidate);
    result.changed = !(candidate == input.scene);
    for (const auto& cut : candidate.edit.cuts) {
        if (!isAuto(cut.origin))
            continue;
        if (cut.action == "trim")
            ++result.prefitTrimCount;
        else if (cut.action == "remove")
            ++result.silentCutCount;
    }
    if (candidate.edit.speed)
        result.speedCount = std::count_if(candidate.edit.speed->begin(), candidate.edit.speed->end(),
                                          [](const SpeedSpan& span) { return isAuto(span.origin); });
    result.rangeTrimmed = isAuto(candidate.range.startOrigin) || isAuto(candidate.range.endOrigin);
    result.asks = std::move(state.asks);
    result.notes = std::move(state.notes);
    return result;
}

} // namespace DodedaZid::EditPlanner
