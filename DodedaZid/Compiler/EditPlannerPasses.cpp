#include "DodedaZid/Compiler/EditPlannerState.h"

#include "DodedaZid/Validation/PatternSearch.h"
#include "PlatformKit/Text/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::EditPlanner {

namespace {

const PatternSearch& teardownPattern() {
    static const PatternSearch pattern(R"(\b(close|leave|return to|back to)\b.*\b(tab|admin|editor|dashboard)\b)");
    return pattern;
}

const TakeScan* scanOf(const SceneInput& input) {
    return input.takeScan ? &*input.takeScan : nullptr;
}

// "[start-end" with two decimals.
std::string span(double start, double end) {
    return "[" + fixed(start, 2) + "-" + fixed(end, 2);
}

// Overlaps one of the intervals by more than 0.02 s.
bool touches(double start, double end, const Intervals& intervals) {
    return std::any_of(intervals.begin(), intervals.end(), [&](const Interval& q) {
        return !(end <= q.first + 0.02 || start >= q.second - 0.02);
    });
}

bool isTied(const ScenePlanningState& state, const std::string& eventId) {
    return state.tiedEvents.count(eventId) > 0;
}

Ask ask(const std::string& sceneId, double start, double end, double duration, double moving, std::string kind,
        std::string reason) {
    return Ask{sceneId,         roundTo(start, 2), roundTo(end, 2), roundTo(duration, 2), roundTo(moving, 2),
               std::move(kind), std::move(reason)};
}

void trimTrailingTeardown(ScenePlanningState& state) {
    if (!state.endIsFree || state.parsed.empty())
        return;
    const ParsedAction* candidate = nullptr;
    for (auto action = state.parsed.rbegin(); action != state.parsed.rend(); ++action)
        if (action->tool != "recording_hold" || isTied(state, action->eventId)) {
            candidate = &*action;
            break;
        }
    if (!candidate || candidate->tool != "leave_tab" || isTied(state, candidate->eventId))
        return;
    for (const auto& eventId : state.tiedEvents) {
        const auto time = state.eventTimes.find(eventId);
        if ((time == state.eventTimes.end() ? -1.0 : time->second) >= candidate->segmentStart - 0.05)
            return;
    }
    const std::string lastLine = state.narrationTexts.empty() ? std::string() : state.narrationTexts.back();
    if (teardownPattern().matches(lastLine))
        return;
    double t = candidate->segmentStart;
    if (t < 0.5)
        return;
    t = roundTo(std::max(0.5, t - 0.04), 2);
    if (state.lastManualEdit + 0.02 <= t && t < state.rangeEnd - 0.15) {
        state.rangeEnd = t;
        state.endIsAuto = true;
        state.notes.push_back("trim end -> " + fixed(t, 2) + "s (trailing untied leave_tab teardown)");
    }
}

void trimLeadingReveal(ScenePlanningState& state) {
    const std::optional<SceneStart> start = state.workingScene.start();
    if (!state.startIsFree || (start && start->continues.value_or(false)) || state.parsed.empty())
        return;
    const ParsedAction* candidate = nullptr;
    for (const auto& action : state.parsed) {
        if (action.tool == "recording_hold") {
            if (isTied(state, action.eventId))
                return;
            continue;
        }
        candidate = &action;
        break;
    }
    if (!candidate || !candidate->isSyntheticReveal || isTied(state, candidate->eventId))
        return;
    const double y = candidate->settled     ? *candidate->settled
                     : candidate->inputEnd ? *candidate->inputEnd
                                           : candidate->segmentEnd;
    const double a = state.tiePoints.empty() ? state.takeDuration
                                             : *std::min_element(state.tiePoints.begin(), state.tiePoints.end());
    if (y >= 0.5 && a >= y - 0.05 && y <= state.firstManualEdit - 0.02 && y < state.rangeEnd - 0.5) {
        state.rangeStart = roundTo(y, 2);
        state.startIsAuto = true;
        state.notes.push_back("trim start -> " + fixed(state.rangeStart, 2) +
                              "s (fresh-cut leading synthetic bringToMiddle)");
    }
}

void trimLeadingStatic(ScenePlanningState& state, const SceneInput& input) {
    if (state.rangeStart != 0 || !state.startIsFree || !state.monitorSections.empty())
        return;
    std::vector<double> moments = actionStarts(state.parsed);
    moments.insert(moments.end(), state.tiePoints.begin(), state.tiePoints.end());
    const double a = moments.empty() ? state.takeDuration : *std::min_element(moments.begin(), moments.end());
    if (a < 0.65 || state.baselinePlan.beats.empty())
        return;
    const double b = static_cast<double>(state.baselinePlan.beats.front().start()) / 48000;
    if (b < 0.55)
        return;
    const double z = std::min(a - 0.15, b - 0.15);
    if (z < 0.45 ||
        !isVerifiedStatic(0.02, z, scanOf(input), state.staticSpans, state.waitSpans, state.cursorMoves, nullptr))
        return;
    const double s = roundTo(std::max(0.0, z - 0.1), 2);
    if (s > 0.15 && s <= state.firstManualEdit - 0.02 && s < state.rangeEnd - 0.5) {
        state.rangeStart = s;
        state.startIsAuto = true;
        state.notes.push_back("trim start -> " + fixed(s, 2) + "s (verified leading static)");
    }
}

} // namespace

void trimRange(ScenePlanningState& state, const SceneInput& input) {
    trimTrailingTeardown(state);
    trimLeadingReveal(state);
    trimLeadingStatic(state, input);
}

void repairTies(ScenePlanningState& state, const SceneInput& input) {
    Intervals waits = state.waitSpans;
    for (const auto& wait : state.monitorWaits)
        waits.emplace_back(wait.start, wait.end);
    const Intervals staticCandidates =
        subtract(intersect(state.staticSpans, sourceWindows(state.baselinePlan, false,
                                                            state.workingScene.edit.speechLeadSeconds,
                                                            state.workingScene.edit.speechGapSeconds())),
                 waits);
    struct Row {
        AtomKind kind;
        double cap;
        double shortest;
        SpeedGroup group;
    };
    const Row rows[] = {{AtomKind::scrollReveal, 5.0, 0.45, SpeedGroup::scroll},
                        {AtomKind::waitLoading, std::min(state.maxSpeed, 8.0), 1.0, SpeedGroup::wait},
                        {AtomKind::scrollExplicit, 3.5, 0.7, SpeedGroup::scroll},
                        {AtomKind::typeNormal, 2.8, 0.75, SpeedGroup::type}};

    const MeasuredTie* previous = nullptr;
    for (const auto& current : state.ties) {
        const MeasuredTie* before = previous;
        previous = &current;
        if (!before || before->lineId != current.lineId || !(before->sourceSeconds < current.sourceSeconds) ||
            state.tieKeys.count(current.key) || !(current.error - before->error > 0.3) || !(current.error > 0.3))
            continue;
        const double lo = std::max(before->sourceSeconds, state.rangeStart);
        const double hi = std::min(current.sourceSeconds, state.rangeEnd);
        if (!(lo + 0.25 < hi))
            continue;
        const std::string words = before->word + "->" + current.word;

        StaticCuts cuts = verifiedStaticCuts(
            subtract(intersect(staticCandidates, {{lo, hi}}), state.blocked),
            std::min(current.error - before->error, current.error), state.fps, scanOf(input), state.staticSpans,
            state.waitSpans, state.cursorMoves, "Bring picture to '" + current.word + "' during existing voice clip.",
            nullptr);
        for (auto& cut : cuts.cuts) {
            state.blocked.emplace_back(cut.start, cut.end);
            state.speedBlocked.emplace_back(cut.start, cut.end);
            state.notes.push_back("prefit trim (intra " + words + ") " + span(cut.start, cut.end) + "s] save " +
                                  fixed(cut.end - cut.start, 2) + "s");
            state.prefitCuts.push_back(std::move(cut));
        }
        double remaining = cuts.remaining;

        if (remaining > 0.3) {
            std::vector<Atom> gapAtoms;
            for (const auto& atom : state.atoms)
                if (atom.start >= lo + 0.42 - 0.02 && atom.end <= hi - 0.08 + 0.02 &&
                    !touches(atom.start, atom.end, state.speedBlocked))
                    gapAtoms.push_back(atom);
            bool spent = false;
            for (const auto& row : rows) {
                for (const auto& atom : gapAtoms) {
                    if (atom.kind != row.kind)
                        continue;
                    const double b = atom.end - atom.start;
                    if (!(b > row.shortest + 0.12))
                        continue;
                    if (remaining <= 0.3) {
                        spent = true;
                        break;
                    }
                    if (touches(atom.start, atom.end, state.speedBlocked))
                        continue;
                    const double saved = std::min(remaining, b - std::max(row.shortest, b / row.cap));
                    if (saved < 0.15)
                        continue;
                    const double speed = roundTo(std::min(b / std::max(b - saved, row.shortest), row.cap), 2);
                    if (speed < 1.25)
                        continue;
                    const std::string kind(toString(atom.kind));
                    state.plannedSpeeds.push_back(PlannedSpeed{roundTo(atom.start, 3), roundTo(atom.end, 3), speed,
                                                               row.group, true, "intra(" + words + ") " + kind});
                    state.blocked.emplace_back(atom.start, atom.end);
                    state.speedBlocked.emplace_back(atom.start, atom.end);
                    state.notes.push_back("intra speed (" + words + ") " + kind + " " + span(atom.start, atom.end) +
                                          "s] x" + fixed(speed, 2));
                    remaining -= b - b / speed;
                }
                if (spent)
                    break;
            }
        }

        if (remaining > 0.45)
            state.asks.push_back(ask(state.workingScene.id, lo, hi, hi - lo, remaining, "timing-shortage",
                                     "Line " + current.lineId + ": '" + before->word + "' -> '" + current.word +
                                         "' still " + fixed(remaining, 1) +
                                         "s tight after verified cuts/speeds. Split the line or treat as overview?"));
    }
}

namespace {

// A stretch of silent picture of no known edit kind, gathered while the windows are walked.
struct UnknownRun {
    std::optional<double> start;
    std::optional<double> end;
    double moving = 0;
    std::vector<std::string> labels;
};

void flushUnknown(UnknownRun& run, ScenePlanningState& state) {
    if (run.start && run.end && run.moving >= 1.8) {
        std::vector<std::string> distinct;
        for (const auto& label : run.labels)
            if (!label.empty() && std::find(distinct.begin(), distinct.end(), label) == distinct.end())
                distinct.push_back(label);
        std::string labels;
        for (const auto& label : distinct)
            labels += (labels.empty() ? "" : "; ") + label;
        const double duration = *run.end - *run.start;
        state.asks.push_back(ask(state.workingScene.id, *run.start, *run.end, duration, run.moving, "silent-moving",
                                 fixed(roundTo(duration, 2), 1) + "s of silent moving footage (" +
                                     fixed(run.moving, 1) + "s moving: " + PlatformKit::graphemePrefix(labels, 80) +
                                     "). Keep 1x, speed up, or cut?"));
    }
    run = UnknownRun{};
}

struct SilentSpeed {
    double least;
    SpeedGroup group;
    const char* reason;
    const char* note;
};

std::optional<SilentSpeed> silentSpeed(AtomKind kind) {
    switch (kind) {
    case AtomKind::scrollReveal:
        return SilentSpeed{0.65, SpeedGroup::scroll, "silent reveal-scroll", "silent speed reveal-scroll "};
    case AtomKind::scrollExplicit:
        return SilentSpeed{0.95, SpeedGroup::scroll, "silent cohesive scroll", "silent speed cohesive scroll "};
    case AtomKind::typeNormal:
        return SilentSpeed{1.6, SpeedGroup::type, "silent cohesive typing", "silent speed cohesive typing "};
    case AtomKind::waitLoading:
        return SilentSpeed{1.4, SpeedGroup::wait, "silent loading wait", "silent speed loading wait "};
    default:
        return std::nullopt;
    }
}

double silentSpeedFactor(AtomKind kind, double length, double maxSpeed) {
    switch (kind) {
    case AtomKind::scrollReveal:
        return std::min(5.0, std::max(2.2, 2 * length));
    case AtomKind::scrollExplicit:
        return std::min(3.5, std::max(1.8, length / 1.15));
    case AtomKind::typeNormal:
        return std::min(3.0, std::max(1.6, length / 1.4));
    default:
        return std::min(maxSpeed, std::max(2.0, length / 1.3));
    }
}

} // namespace

void editSilentWindows(ScenePlanningState& state, const SceneInput& input, const ScenePlan& trialPlan) {
    const double fps = trialPlan.rate.value;
    const TakeScan* scan = scanOf(input);
    const std::string& sceneId = state.workingScene.id;
    Intervals windows = sourceWindows(trialPlan, true, state.workingScene.edit.speechLeadSeconds + 0.05,
                                      state.workingScene.edit.speechGapSeconds() + 0.05);
    if (const Intervals overlays = overlaySourceIntervals(trialPlan); !overlays.empty())
        windows = subtract(windows, overlays);
    if (!input.appSound.empty()) {
        Intervals sound;
        for (const auto& spanOfSound : input.appSound)
            sound.emplace_back(spanOfSound.start, spanOfSound.end);
        windows = subtract(windows, sound);
    }
    if (windows.empty())
        return;

    const Intervals free = subtract(windows, state.blocked);
    for (const auto& wait : state.monitorWaits)
        for (const auto& part : intersect(free, {{wait.start, wait.end}})) {
            const double s = std::ceil(fps * (part.first + 0.12)) / fps;
            const double e = std::floor(fps * (part.second - 0.12)) / fps;
            const double d = e - s;
            if (d < 1.2)
                continue;
            const double speed = std::min({state.maxSpeed, 8.0, std::max(1.5, std::floor(2 * d) / 2)});
            if (speed < 1.5)
                continue;
            const std::string group(toString(SpeedGroup::monitoring));
            state.plannedSpeeds.push_back(PlannedSpeed{roundTo(s, 3), roundTo(e, 3), speed, SpeedGroup::monitoring,
                                                       false,
                                                       "silent " + group + ": " +
                                                           PlatformKit::graphemePrefix(wait.reason, 35)});
            state.blocked.emplace_back(s, e);
            state.notes.push_back("silent speed (" + group + ") " + span(s, e) + "s] x" + fixed(speed, 2));
        }

    std::vector<double> ends = actionEnds(state.parsed);
    for (const auto& event : input.take.events)
        ends.push_back(event.seconds);
    const double lastActivity = ends.empty() ? 0 : *std::max_element(ends.begin(), ends.end());

    Intervals sped;
    for (const auto& manual : state.manualSpeeds)
        sped.emplace_back(manual.startSeconds, manual.endSeconds);
    for (const auto& planned : state.plannedSpeeds)
        sped.emplace_back(planned.start, planned.end);
    const Intervals work = subtract(windows, sped);
    std::vector<double> extra;
    for (const auto& window : work) {
        extra.push_back(window.first);
        extra.push_back(window.second);
    }
    const std::vector<Atom> atoms =
        buildAtoms(state.takeDuration, state.parsed, state.staticSpans, state.waitSpans, state.clickTimes, extra);

    UnknownRun run;
    for (const auto& window : work) {
        const double a = window.first;
        const double b = window.second;
        if (b - a < 0.45)
            continue;
        const std::vector<Atom> inside = atomsIn(atoms, a, b);
        if (inside.empty())
            continue;
        if (state.endIsFree && b >= state.rangeEnd - 0.15 && a >= lastActivity + 0.35 && allStill(inside)) {
            const double t = roundTo(a + 0.25, 2);
            if (state.lastManualEdit + 0.02 <= t && state.rangeEnd - t >= 0.4 &&
                isVerifiedStatic(t, state.rangeEnd - 0.05, scan, state.staticSpans, state.waitSpans,
                                 state.cursorMoves, nullptr)) {
                state.rangeEnd = t;
                state.endIsAuto = true;
                state.notes.push_back("trim end -> " + fixed(t, 2) + "s (verified silent trailing static)");
                continue;
            }
        }
        for (const auto& atom : inside) {
            const double p0 = std::max(a, atom.start);
            const double p1 = std::min(b, atom.end);
            const double length = p1 - p0;
            if (length < 0.15)
                continue;
            const std::string kind(toString(atom.kind));
            if (const std::optional<SilentSpeed> row = silentSpeed(atom.kind)) {
                flushUnknown(run, state);
                if (length >= row->least && !touches(p0, p1, state.speedBlocked)) {
                    const double speed = roundTo(silentSpeedFactor(atom.kind, length, state.maxSpeed), 2);
                    state.plannedSpeeds.push_back(
                        PlannedSpeed{roundTo(p0, 3), roundTo(p1, 3), speed, row->group, false, row->reason});
                    state.speedBlocked.emplace_back(p0, p1);
                    state.notes.push_back(row->note + span(p0, p1) + "s] x" + fixed(speed, 2));
                }
            } else if (atom.kind == AtomKind::playback) {
                flushUnknown(run, state);
                state.notes.push_back("protect playback 1x " + span(p0, p1) + "s] (" +
                                      PlatformKit::graphemePrefix(atom.description, 35) + ")");
                if (length >= 5.5)
                    state.asks.push_back(ask(sceneId, p0, p1, length, length, "long-playback",
                                             fixed(length, 1) + "s of silent live playback (" +
                                                 PlatformKit::graphemePrefix(atom.description, 40) +
                                                 "). Kept at 1x \u2014 keep full or trim after ~3.5s?"));
            } else if (isStill(atom.kind)) {
                flushUnknown(run, state);
                const double keep = atom.kind == AtomKind::staticHover ? 0.5 : 0.3;
                for (const auto& part : subtract({{p0, p1}}, state.blocked)) {
                    if (!(part.second - part.first > keep + 0.25))
                        continue;
                    const double s = std::ceil(fps * (part.first + keep)) / fps;
                    const double e = std::floor(fps * (part.second - 0.04)) / fps;
                    if (!(e - s >= 0.22) ||
                        !isVerifiedStatic(s, e, scan, state.staticSpans, state.waitSpans, state.cursorMoves, nullptr))
                        continue;
                    state.silentCuts.push_back(PlannedCut{roundTo(s, 3), roundTo(e, 3), "remove", "silent " + kind});
                    state.blocked.emplace_back(s, e);
                    state.notes.push_back("silent verified cut (" + kind + ") " + span(s, e) + "s] save " +
                                          fixed(e - s, 2) + "s");
                }
            } else {
                if (!run.start)
                    run.start = p0;
                run.end = p1;
                if (!atom.isStatic)
                    run.moving += length;
                run.labels.push_back(atom.tool + ":" + PlatformKit::graphemePrefix(atom.description, 30));
            }
        }
        flushUnknown(run, state);
    }
}

} // namespace DodedaZid::EditPlanner
