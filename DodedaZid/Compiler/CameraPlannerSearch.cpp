// The camera path search: a dynamic programme over 0.1 s steps that chooses which candidate
// view the camera shows at every step and when it glides to the next, at the least total of
// view costs, move costs and penalties, under hard rules on when the camera may move; then
// moves that prepare an action are shifted to land just before it.
#include "DodedaZid/Compiler/CameraPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DodedaZid::CameraPlanner {

namespace {

constexpr double unreachable = 1e15;

double roundedHundredths(double seconds) { return std::round(seconds * 100) / 100; }

// Everything the search derives once from the context and the candidates.
struct Rules {
    const StretchContext& context;
    const std::vector<Candidate>& candidates;
    const EmissionTable& prefix;
    double moveScale = 1;
    std::int64_t T = 1;
    std::vector<std::int64_t> blockedCount;
    std::vector<double> markLoss;
    struct SceneStart {
        std::int64_t step = 0;
        std::int64_t guard = 0;
    };
    std::vector<SceneStart> sceneStarts;
    std::int64_t endMargin = 13;
    std::int64_t tailStart = 0;
    std::int64_t lastActionStep = -1;
    struct Approach {
        std::int64_t lo = 0;
        std::int64_t hi = 0;
        Point point;
    };
    std::vector<Approach> approaches;
    std::vector<std::vector<std::int64_t>> glideSteps;
    std::vector<std::vector<double>> glideDurations;
    std::vector<std::vector<double>> moveCosts;
    std::int64_t openingStep = 5;
    bool freeNearStart = false;

    Rules(const StretchContext& c, const std::vector<Candidate>& k, const EmissionTable& p, double scale)
        : context(c), candidates(k), prefix(p), moveScale(scale) {
        T = stepCount(c.totalDuration).value_or(1);
        const auto size = static_cast<std::size_t>(T + 1);
        std::vector<std::int64_t> blocked(size, 0);
        const auto block = [&](double loValue, double hiValue) {
            const std::int64_t lo = std::max<std::int64_t>(toStep(loValue), 0);
            const std::int64_t hi = std::min(toStep(hiValue), T);
            for (std::int64_t s = lo + 1; s <= hi; ++s)
                blocked[static_cast<std::size_t>(s)] = 1;
        };
        for (const double t : c.glideBlockedMoments)
            block(std::floor((t - 0.25) / 0.1), std::ceil((t + 0.06) / 0.1));
        for (const auto& span : c.menuSpans)
            block(std::floor((span.start - 0.25) / 0.1), std::ceil((span.end + 0.06) / 0.1));
        for (const auto& mark : c.marks)
            block(std::floor(mark.start / 0.1), std::ceil(std::min(mark.start + 1.8, mark.end) / 0.1));
        for (const auto& a : c.actions)
            if (a.bigChange)
                block(std::floor((a.tLand - 0.25) / 0.1), std::ceil((std::min(a.tLand + 3, a.tSettle) + 0.2) / 0.1));
        blockedCount.assign(size, 0);
        for (std::size_t s = 0; s < size; ++s)
            blockedCount[s] = (s == 0 ? 0 : blockedCount[s - 1]) + blocked[s];

        markLoss.assign(size, 0);
        for (const auto& mark : c.marks) {
            const std::int64_t from = std::max<std::int64_t>(toStep(std::floor(mark.start / 0.1)), 0);
            const std::int64_t to = std::min(T, toStep(std::floor(mark.end / 0.1)));
            for (std::int64_t s = from; s < to; ++s)
                markLoss[static_cast<std::size_t>(s)] += mark.end - 0.1 * static_cast<double>(s);
        }
        for (std::size_t j = 1; j < c.slices.size(); ++j) {
            const SceneSlice& slice = c.slices[j];
            const std::int64_t step = std::min(std::max<std::int64_t>(toStep(std::round(slice.offset / 0.1)), 1), T - 1);
            const std::int64_t guard = std::max<std::int64_t>(6, toStep(std::ceil(slice.openingGuardEnd / 0.1)));
            sceneStarts.push_back({step, guard});
        }
        endMargin = c.style == FramingStyle::lively ? 10 : 13;
        tailStart = T + 1;
        if (!c.slices.empty() && c.slices.back().input->isLastRecordedScene) {
            const SceneSlice& last = c.slices.back();
            tailStart = std::max<std::int64_t>(0, toStep(std::floor((last.offset + last.duration - 5) / 0.1)));
            std::optional<double> largest;
            for (const auto& a : c.actions)
                if (a.sceneIndex == static_cast<std::int64_t>(c.slices.size() - 1) && !a.isPointing)
                    largest = largest ? std::max(*largest, a.tLand) : a.tLand;
            lastActionStep = largest ? toStep(std::floor(*largest / 0.1)) : -1;
        }
        for (const auto& a : c.actions)
            if (a.hasLongApproach && !a.isScroll && a.approachStart)
                approaches.push_back({std::max<std::int64_t>(0, toStep(std::floor((a.tSets - 0.15) / 0.1))),
                                      std::min(T, toStep(std::ceil(a.tLand / 0.1))), *a.approachStart});
        const std::size_t n = k.size();
        glideSteps.assign(n, std::vector<std::int64_t>(n, 0));
        glideDurations.assign(n, std::vector<double>(n, 0));
        moveCosts.assign(n, std::vector<double>(n, 0));
        for (std::size_t f = 0; f < n; ++f)
            for (std::size_t to = 0; to < n; ++to) {
                if (f == to)
                    continue;
                const double seconds = FramingCamera::glideSeconds(k[f].view, k[to].view, c.pace);
                glideSteps[f][to] = std::max<std::int64_t>(5, toStep(std::ceil(seconds / 0.1)));
                glideDurations[f][to] = roundedHundredths(seconds);
                moveCosts[f][to] = baseMoveCost(k[f], k[to]) * moveScale;
            }
        const SceneSlice* first = c.slices.empty() ? nullptr : &c.slices.front();
        if (first) {
            const std::int64_t base = first->input->enteringView ? 26 : 5;
            openingStep = std::max(base, toStep(std::ceil(first->openingGuardEnd / 0.1)));
            freeNearStart = !first->input->enteringView && !first->input->isFirstRecordedScene &&
                            first->hasInteractiveActions;
        }
    }

    double baseMoveCost(const Candidate& from, const Candidate& to) const {
        const Level a = from.level;
        const Level b = to.level;
        if (a == Level::near && b == Level::near) {
            const double d = std::hypot(from.view.midX() - to.view.midX(), from.view.midY() - to.view.midY());
            return 5 + 4.5 * (d / std::max(context.recW, 1.0));
        }
        if (a == b)
            return 5;
        if ((a == Level::canvas && b == Level::window) || (a == Level::window && b == Level::canvas))
            return 3.5;
        if (a == Level::canvas || b == Level::canvas)
            return 5.8;
        return 5.5;
    }

    bool isNear(std::size_t k) const { return candidates[k].level == Level::near; }
    std::int64_t stay(std::size_t k) const {
        const bool lively = context.style == FramingStyle::lively;
        switch (candidates[k].level) {
        case Level::canvas: return lively ? 14 : 20;
        case Level::window: return lively ? 16 : 24;
        case Level::near: return lively ? 18 : 26;
        }
        return 20;
    }
    std::int64_t leavingStay(std::size_t k) const {
        if (!isNear(k))
            return stay(k);
        return std::max(stay(k), context.style == FramingStyle::lively ? std::int64_t{30} : std::int64_t{40});
    }
    std::int64_t stayOpening(std::size_t k) const { return freeNearStart ? std::max(openingStep, stay(k)) : openingStep; }
    std::int64_t leavingOpening(std::size_t k) const { return std::max(openingStep, leavingStay(k)); }

    // A glide from step i arriving at step a may be under way.
    bool admissible(std::int64_t i, std::int64_t a) const {
        if (a > T - endMargin || a < 0 || i < 0)
            return false;
        if (blockedCount[static_cast<std::size_t>(a)] > blockedCount[static_cast<std::size_t>(i)])
            return false;
        for (const auto& start : sceneStarts) {
            if (i < start.step) {
                if (start.step - endMargin < a)
                    return false;
            } else if (i < start.step + start.guard) {
                return false;
            }
        }
        return true;
    }
    // No zoom in starts in the tail of the tutorial after its last action.
    bool tailForbids(std::size_t to, std::int64_t i, std::int64_t a) const {
        return isNear(to) && i >= tailStart && lastActionStep < a;
    }
    double approachPenalty(std::size_t f, std::size_t to, std::int64_t i, std::int64_t a) const {
        if (isNear(f) || !isNear(to))
            return 0;
        const FrameRect& v = candidates[to].view;
        for (const auto& w : approaches)
            if (w.lo < a && i < w.hi && !(v.x <= w.point.x && w.point.x <= v.maxX() && v.y <= w.point.y &&
                                          w.point.y <= v.maxY()))
                return 250;
        return 0;
    }
    double cost(std::size_t k, std::int64_t s) const { return prefix[k][static_cast<std::size_t>(s)]; }
    double stepCost(std::size_t k, std::int64_t s) const { return cost(k, s + 1) - cost(k, s); }
};

// Whether a view serves an action: it shows the action's control (or, without a target,
// its focus) with a little slack.
bool serves(const StretchContext& c, const FrameRect& view, const MappedAction& a) {
    if (a.target)
        return FramingCompiler::showsControl(view, *a.target, a.clickPoint, c.nearW > 0 ? std::optional(c.nearW) : std::nullopt,
                                             2);
    const std::optional<FrameRect> subject = a.focusRect ? a.focusRect : a.controlSubject;
    return subject && view.contains(*subject, 4 * c.ppp);
}

void retimePreparatoryMoves(std::vector<PlannedMove>& moves, std::int64_t opening, const Rules& rules) {
    const StretchContext& c = rules.context;
    if (c.actions.size() < 2 || moves.empty())
        return;
    const std::vector<ActionPhase> phases = actionPhases(c);
    constexpr double epsilon = 0.000001;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        PlannedMove& move = moves[i];
        const auto previous = static_cast<std::size_t>(i == 0 ? opening : moves[i - 1].state);
        const std::int64_t previousArrival = i == 0 ? 0 : moves[i - 1].arriveStep;
        const auto target = static_cast<std::size_t>(move.state);
        const double t = static_cast<double>(move.startStep) * 0.1;
        std::optional<std::size_t> a;
        for (std::size_t k = 0; k < c.actions.size(); ++k)
            if (c.actions[k].tLand <= t)
                a = k;
        if (!a || *a + 1 >= c.actions.size())
            continue;
        const std::size_t j = *a + 1;
        const MappedAction& before = c.actions[*a];
        const MappedAction& next = c.actions[j];
        if (!(phases[*a].resEnd <= t + epsilon && t < phases[j].ctrlStart - epsilon))
            continue;
        std::optional<std::size_t> sliceIndex;
        for (std::size_t s = 0; s < c.slices.size(); ++s)
            if (c.slices[s].offset <= t + epsilon)
                sliceIndex = s;
        if (!sliceIndex || next.sceneIndex != static_cast<std::int64_t>(*sliceIndex))
            continue;
        const SceneSlice& slice = c.slices[*sliceIndex];
        const bool servesNext = serves(c, rules.candidates[target].view, next);
        const bool previousNear = rules.isNear(previous);
        if (!(servesNext || (previousNear && !serves(c, rules.candidates[previous].view, next))))
            continue;
        move.prepares = static_cast<std::int64_t>(j);

        double q = next.tSets - 0.25;
        for (const auto& line : c.lines)
            if (line.start > before.tLand &&
                std::find(line.actions.begin(), line.actions.end(), static_cast<std::int64_t>(j)) != line.actions.end())
                q = std::min(q, line.start);
        const std::int64_t wantedArrival = toStep(std::floor((q - 0.4) / 0.1 + epsilon));
        const std::int64_t n = move.arriveStep - move.startStep;
        const std::int64_t wantedStart = wantedArrival - n;

        const bool targetNear = rules.isNear(target);
        const bool leaving = previousNear && !targetNear;
        std::int64_t earliest = 0;
        if (i == 0)
            earliest = leaving ? rules.leavingOpening(previous) : rules.stayOpening(previous);
        else
            earliest = previousArrival + (leaving ? rules.leavingStay(previous) : rules.stay(previous));
        earliest = std::max(earliest, toStep(std::ceil(phases[*a].resEnd / 0.1 - epsilon)));
        earliest = std::max(earliest, toStep(std::ceil(slice.offset / 0.1 - epsilon)));
        if (targetNear)
            earliest = std::max(earliest, std::min(move.startStep, toStep(std::ceil((next.tSets - 9) / 0.1 - epsilon))));

        std::int64_t latest = toStep(std::floor((slice.offset + slice.duration) / 0.1 - epsilon)) - 1;
        if (i + 1 < moves.size()) {
            const auto after = static_cast<std::size_t>(moves[i + 1].state);
            const std::int64_t hold =
                targetNear && !rules.isNear(after) ? rules.leavingStay(target) : rules.stay(target);
            latest = std::min(latest, moves[i + 1].startStep - hold - n);
        }
        if (previousNear) {
            double e = std::max({before.tLand, before.tSettle, 0.0});
            if (before.lineEnd)
                e = std::max(e, *before.lineEnd);
            latest = std::min(latest, std::max(move.startStep, toStep(std::floor((e + 9) / 0.1 + epsilon))));
        }

        const std::int64_t newStart = std::min(std::max(wantedStart, earliest), latest);
        const std::int64_t newArrival = newStart + n;
        if (newStart == move.startStep || latest < earliest || newStart < 1 || newArrival > rules.T ||
            !rules.admissible(newStart, newArrival) || rules.tailForbids(target, newStart, newArrival))
            continue;
        if (rules.markLoss[static_cast<std::size_t>(newStart)] >
            rules.markLoss[static_cast<std::size_t>(move.startStep)] + 0.000000001)
            continue;
        bool better = true;
        constexpr double tolerance = 0.6000000000000001;
        if (newStart > move.startStep) {
            for (std::int64_t s = move.startStep; s < newArrival && better; ++s)
                better = rules.stepCost(previous, s) - rules.stepCost(target, s) <= tolerance;
        } else {
            for (std::int64_t s = newStart; s < move.arriveStep && better; ++s)
                better = rules.stepCost(target, s) - rules.stepCost(previous, s) <= tolerance;
        }
        if (!better)
            continue;
        move.startStep = newStart;
        move.arriveStep = newArrival;
    }
}

} // namespace

std::int64_t initialState(const StretchContext& context, const std::vector<Candidate>& candidates) {
    if (context.slices.empty() || candidates.empty())
        return 0;
    std::int64_t w = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (candidates[k].level == Level::window) {
            w = static_cast<std::int64_t>(k);
            break;
        }
    const SceneSlice& first = context.slices.front();
    if (!first.input->enteringView) {
        if (context.hasDistinctCanvas && !first.input->isFirstRecordedScene && first.hasInteractiveActions &&
            candidates.size() > 1)
            return w;
        return 0;
    }
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (FramingCompiler::sameView(candidates[k].view, *first.input->enteringView))
            return static_cast<std::int64_t>(k);
    return w;
}

Path solveDP(const StretchContext& context, const std::vector<Candidate>& candidates, const EmissionTable& prefix,
             double moveScale) {
    const Rules rules(context, candidates, prefix, moveScale);
    const std::int64_t T = rules.T;
    const std::size_t n = candidates.size();
    const std::int64_t startState = initialState(context, candidates);
    if (n == 0)
        return {{}, 0};
    const auto rows = static_cast<std::size_t>(T + 1);
    // One entry per step and candidate; back-pointers in 32 bits (steps stay below 2^31).
    std::vector<double> cost(rows * n, unreachable);
    std::vector<std::int32_t> fromArrival(rows * n, -1);
    std::vector<std::int32_t> fromView(rows * n, -1);
    std::vector<std::int32_t> leftAt(rows * n, -1);
    const auto at = [n](std::int64_t step, std::size_t k) { return static_cast<std::size_t>(step) * n + k; };

    cost[at(0, static_cast<std::size_t>(startState))] = 0;
    const bool entering = !context.slices.empty() && context.slices.front().input->enteringView.has_value();
    for (std::size_t k = 0; k < n; ++k) {
        if (static_cast<std::int64_t>(k) == startState)
            continue;
        if (entering && candidates[k].level != Level::canvas)
            cost[at(0, k)] = std::min(cost[at(0, k)], 5.5 * moveScale);
        if (rules.freeNearStart && candidates[k].level == Level::near)
            cost[at(0, k)] = 0;
    }

    struct Minimum {
        double value = std::numeric_limits<double>::infinity();
        std::int64_t step = -1;
    };
    std::vector<Minimum> stayMin(n);
    std::vector<Minimum> leaveMin(n);
    const auto offer = [&](Minimum& minimum, std::size_t k, std::int64_t step) {
        const double entry = cost[at(step, k)];
        if (entry >= unreachable)
            return;
        const double value = entry - rules.cost(k, step);
        if (value < minimum.value)
            minimum = {value, step};
    };

    for (std::int64_t i = 0; i < T; ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            if (i == rules.stayOpening(k))
                offer(stayMin[k], k, 0);
            if (i - rules.stay(k) >= 1)
                offer(stayMin[k], k, i - rules.stay(k));
            if (i == rules.leavingOpening(k))
                offer(leaveMin[k], k, 0);
            if (i - rules.leavingStay(k) >= 1)
                offer(leaveMin[k], k, i - rules.leavingStay(k));
        }
        const double loss = 14 * rules.markLoss[static_cast<std::size_t>(i)];
        for (std::size_t f = 0; f < n; ++f) {
            for (std::size_t k = 0; k < n; ++k) {
                if (k == f)
                    continue;
                const Minimum& minimum = rules.isNear(f) && !rules.isNear(k) ? leaveMin[f] : stayMin[f];
                if (minimum.step < 0)
                    continue;
                const double leavingCost = minimum.value + rules.cost(f, i) + loss;
                const std::int64_t g = rules.glideSteps[f][k];
                if (rules.tailForbids(k, i, i + g))
                    continue;
                const auto during = [&](std::int64_t a) {
                    return (rules.cost(f, a) - rules.cost(f, i)) + (rules.cost(k, a) - rules.cost(k, i));
                };
                std::optional<std::int64_t> arrival;
                double total = 0;
                if (rules.admissible(i, i + g)) {
                    arrival = i + g;
                    total = leavingCost + 0.35 * during(*arrival) + rules.moveCosts[f][k] +
                            rules.approachPenalty(f, k, i, *arrival) -
                            (rules.isNear(f) && rules.isNear(k) ? 0.00001 * static_cast<double>(i) : 0);
                } else if (g >= 7) {
                    const std::int64_t floorSteps =
                        (minimum.step == 0 && i == rules.openingStep) ? 5 : (g <= 9 ? 6 : g - 3);
                    for (std::int64_t d = g - 1; d >= floorSteps; --d)
                        if (rules.admissible(i, i + d)) {
                            arrival = i + d;
                            total = leavingCost + 0.35 * during(*arrival) + rules.moveCosts[f][k] +
                                    rules.approachPenalty(f, k, i, *arrival) + 0.6;
                            break;
                        }
                }
                if (!arrival)
                    continue;
                const std::size_t entry = at(*arrival, k);
                if (total < cost[entry]) {
                    cost[entry] = total;
                    fromArrival[entry] = static_cast<std::int32_t>(minimum.step);
                    fromView[entry] = static_cast<std::int32_t>(f);
                    leftAt[entry] = static_cast<std::int32_t>(i);
                }
            }
        }
    }

    std::optional<std::pair<std::int64_t, std::size_t>> best;
    double bestTotal = 0;
    for (std::size_t k = 0; k < n; ++k)
        for (std::int64_t l = 0; l <= T; ++l) {
            const double entry = cost[at(l, k)];
            if (entry >= unreachable)
                continue;
            const double total = entry + rules.cost(k, T) - rules.cost(k, l);
            if (!best || total < bestTotal) {
                best = {l, k};
                bestTotal = total;
            }
        }
    Path path;
    path.start = startState;
    if (!best)
        return path;
    std::int64_t l = best->first;
    std::size_t k = best->second;
    bool walkedToStart = true;
    while (l > 0) {
        const std::size_t entry = at(l, k);
        if (fromArrival[entry] < 0) {
            walkedToStart = false;
            break;
        }
        const auto f = static_cast<std::size_t>(fromView[entry]);
        const std::int64_t leave = leftAt[entry];
        const std::int64_t steps = l - leave;
        const double duration = steps == rules.glideSteps[f][k] ? rules.glideDurations[f][k]
                                                                : roundedHundredths(static_cast<double>(steps) * 0.1);
        path.moves.push_back({static_cast<std::int64_t>(k), leave, l, duration, std::nullopt});
        l = fromArrival[entry];
        k = f;
    }
    std::reverse(path.moves.begin(), path.moves.end());
    path.start = walkedToStart ? static_cast<std::int64_t>(k) : startState;
    retimePreparatoryMoves(path.moves, path.start, rules);
    return path;
}

} // namespace DodedaZid::CameraPlanner
