// The camera planner's entry: scenes grouped into stretches, each stretch planned with a
// move limit that costlier moves enforce, and the per-scene results gathered.
#include "DodedaZid/Compiler/CameraPlanner.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::CameraPlanner {

namespace {

PlanResult fallbackResult(const std::vector<SceneInput>& stretch) {
    PlanResult result;
    for (const auto& scene : stretch)
        result.framings.insert_or_assign(scene.sceneId, fallbackFraming());
    return result;
}

PlanResult planAll(const std::vector<SceneInput>& scenes, VideoSize video, double padding, FramingStyle style,
                   const std::optional<JSONObject>& brandCanvas, bool runAudit) {
    PlanResult result;
    for (const auto& indices : stretches(scenes)) {
        std::vector<SceneInput> stretch;
        stretch.reserve(indices.size());
        for (const std::size_t i : indices)
            stretch.push_back(scenes[i]);
        PlanResult part = planStretch(stretch, video, padding, style, brandCanvas, runAudit);
        for (auto& [id, framing] : part.framings)
            result.framings.insert_or_assign(id, std::move(framing));
        for (auto& [id, notes] : part.notes)
            result.notes.insert_or_assign(id, std::move(notes));
        result.audit += part.audit;
    }
    return result;
}

} // namespace

AuditSummary AuditSummary::operator+(const AuditSummary& o) const {
    return {plannedMoves + o.plannedMoves, compiledMoves + o.compiledMoves, skippedMoves + o.skippedMoves,
            compilerAddedMoves + o.compilerAddedMoves, offPlanMoves + o.offPlanMoves};
}

std::vector<std::vector<std::size_t>> stretches(const std::vector<SceneInput>& scenes) {
    std::vector<std::vector<std::size_t>> result;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const SceneInput& scene = scenes[i];
        bool joins = false;
        if (!result.empty() && scene.carriesOn && !scene.enteringView) {
            const SceneInput& last = scenes[result.back().back()];
            joins = scene.shown.width == last.shown.width && scene.shown.height == last.shown.height &&
                    last.plan.totalFrames >= 1 && scene.plan.totalFrames >= 1;
        }
        if (joins)
            result.back().push_back(i);
        else
            result.push_back({i});
    }
    return result;
}

std::int64_t moveLimit(const StretchContext& context) {
    const double perMinute = context.pace.movesPerMinute;
    const double allowance = std::floor(context.totalDuration * std::max(perMinute - 2, 4.0) / 60);
    return static_cast<std::int64_t>(std::max(3.0, std::min(allowance, 1e15)));
}

bool restless(const StretchContext& context, const std::vector<PlannedMove>& moves) {
    const double perMinute = context.pace.movesPerMinute;
    for (const auto& slice : context.slices) {
        std::int64_t count = 0;
        for (const auto& move : moves) {
            const double t = static_cast<double>(move.startStep) * 0.1;
            if (t >= slice.offset - 0.000001 && t < slice.offset + slice.duration - 0.000001)
                ++count;
        }
        if (static_cast<double>(count) > perMinute * slice.duration / 60 + 1)
            return true;
    }
    return false;
}

Path searchWithinLimit(const StretchContext& context, const std::vector<Candidate>& candidates,
                       const EmissionTable& prefix) {
    const std::int64_t limit = moveLimit(context);
    const auto fails = [&](const Path& path) {
        return static_cast<std::int64_t>(path.moves.size()) > limit || restless(context, path.moves);
    };
    double scale = 1;
    Path path = solveDP(context, candidates, prefix, scale);
    for (int search = 1; search < searchLimit && fails(path); ++search) {
        scale *= moveScaleStep;
        path = solveDP(context, candidates, prefix, scale);
    }
    return path;
}

PlanResult planStretch(const std::vector<SceneInput>& stretch, VideoSize video, double padding, FramingStyle style,
                       const std::optional<JSONObject>& brandCanvas, bool runAudit) {
    const std::optional<StretchContext> context = buildContext(stretch, video, padding, style);
    if (!context || !(context->totalDuration > 0.05) || !stepCount(context->totalDuration))
        return fallbackResult(stretch);
    const std::vector<Candidate> candidates = buildCandidates(*context);
    const EmissionTable prefix = buildEmissionPrefix(*context, candidates);
    const Path path = searchWithinLimit(*context, candidates, prefix);
    return emitFramings(*context, candidates, path.moves, path.start, brandCanvas, runAudit);
}

PlanResult planTutorial(const std::vector<SceneInput>& scenes, VideoSize video, double padding, FramingStyle style,
                        const std::optional<JSONObject>& brandCanvas, bool runAudit) {
    if (scenes.empty())
        return {};
    return onOwnStack([&] { return planAll(scenes, video, padding, style, brandCanvas, runAudit); });
}

ScenePlanResult planSingleScene(const SceneInput& scene, VideoSize video, double padding, FramingStyle style,
                                const std::optional<JSONObject>& brandCanvas, bool runAudit) {
    const PlanResult planned =
        onOwnStack([&] { return planStretch({scene}, video, padding, style, brandCanvas, runAudit); });
    ScenePlanResult result;
    const auto framing = planned.framings.find(scene.sceneId);
    result.framing = framing == planned.framings.end() ? fallbackFraming() : framing->second;
    if (const auto notes = planned.notes.find(scene.sceneId); notes != planned.notes.end())
        result.notes = notes->second;
    result.audit = planned.audit;
    return result;
}

} // namespace DodedaZid::CameraPlanner
