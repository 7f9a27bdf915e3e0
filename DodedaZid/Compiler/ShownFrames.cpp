#include "DodedaZid/Compiler/ShownFrames.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::FramingCompiler {

std::optional<std::int64_t> shownFrame(const ScenePlan& plan, double takeSeconds, const std::string& sourceId) {
    const auto f = SceneCompiler::sourceFrame(plan.shots, takeSeconds, sourceId);
    if (!f) {
        const Shot* resumes = nullptr;
        for (const auto& shot : plan.shots)
            if (shot.type == ShotKind::play && shot.sourceId == sourceId && shot.startSeconds >= takeSeconds &&
                (!resumes || shot.startSeconds < resumes->startSeconds))
                resumes = &shot;
        if (!resumes)
            return std::nullopt;
        return resumes->outputStartFrame.value_or(0);
    }
    auto frame = checkedInt64(std::ceil(*f - 1e-6));
    if (!frame)
        return std::nullopt;
    bool moved = false;
    // Each move goes to the end of a freeze further on, so the walk ends after at most one
    // move per shot.
    for (std::size_t moves = 0; moves <= plan.shots.size(); ++moves) {
        const auto holding = std::find_if(plan.shots.begin(), plan.shots.end(), [&](const Shot& shot) {
            return shot.outputStartFrame.value_or(0) <= *frame && *frame < shot.outputEndFrame.value_or(0);
        });
        if (holding == plan.shots.end() || holding->type != ShotKind::hold || !(holding->atSeconds < takeSeconds - 1e-6))
            break;
        const std::int64_t next = holding->outputEndFrame.value_or(0);
        if (next <= *frame)
            break;
        frame = next;
        moved = true;
    }
    if (moved)
        return frame;
    return checkedInt64(std::round(*f));
}

std::vector<Run> runs(const ScenePlan& plan) {
    std::vector<Run> out;
    for (const auto& shot : plan.shots) {
        if (shot.outputFrames < 1)
            continue;
        const std::int64_t start = shot.outputStartFrame.value_or(0);
        const std::int64_t end = shot.outputEndFrame.value_or(0);
        if (!out.empty() && out.back().sourceId == shot.sourceId && out.back().end == start)
            out.back().end = end;
        else
            out.push_back(Run{shot.sourceId, start, end});
    }
    return out;
}

std::optional<double> time(const FramingAt& at, const Take& take) {
    if (at.event == "start")
        return std::nullopt;
    for (const auto& event : take.events)
        if (event.id == at.event)
            return event.seconds;
    throw StudioError("event " + at.event + " is not in take " + take.id);
}

std::optional<std::string> shotSubject(std::int64_t index, const Framing& framing) {
    if (index < 0 || index >= static_cast<std::int64_t>(framing.shots.size()))
        return std::nullopt;
    const auto& at = framing.shots[static_cast<std::size_t>(index)].at;
    return "shot@" + (at.take ? *at.take + "/" : std::string()) + at.event;
}

namespace {

double actionStart(const TakeFraming::Action& action) {
    return action.inputStart.value_or(action.segmentStart);
}

double actionEnd(const TakeFraming::Action& action) {
    const double end = action.settled ? *action.settled : action.inputEnd.value_or(action.segmentEnd);
    return std::max(actionStart(action), end);
}

} // namespace

std::vector<ResolvedFraming::CaretRun> caretRuns(const std::optional<TakeFraming>& facts) {
    std::vector<ResolvedFraming::CaretRun> out;
    if (!facts)
        return out;
    for (const auto& action : facts->actions) {
        if (action.caret.empty())
            continue;
        out.push_back({std::min(actionStart(action), action.caret.front().seconds),
                       std::max(action.caret.back().seconds, actionEnd(action)), action.caret});
    }
    return out;
}

std::vector<ResolvedFraming::Span> typingSpans(const std::optional<TakeFraming>& facts) {
    std::vector<ResolvedFraming::Span> out;
    if (!facts)
        return out;
    for (const auto& action : facts->actions) {
        const bool types = action.tool == "type" || action.tool == "edit_field" || action.tool == "paste";
        if (!types && action.caret.empty())
            continue;
        double a = actionStart(action);
        double b = actionEnd(action);
        if (!action.caret.empty()) {
            a = std::min(a, action.caret.front().seconds);
            b = std::max(b, action.caret.back().seconds);
        }
        out.push_back({a, b});
    }
    return out;
}

std::vector<ResolvedFraming::Span> pointingSpans(const std::optional<TakeFraming>& facts) {
    std::vector<ResolvedFraming::Span> out;
    if (!facts)
        return out;
    for (const auto& action : facts->actions)
        if (action.tool == "hover" || action.tool == "point" || action.tool == "circle")
            out.push_back({actionStart(action), actionEnd(action)});
    return out;
}

} // namespace DodedaZid::FramingCompiler
