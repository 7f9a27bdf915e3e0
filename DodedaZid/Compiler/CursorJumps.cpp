#include "DodedaZid/Compiler/CursorJumps.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Transition.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

namespace {

using FramingCompiler::Finding;
using FramingCompiler::ShownTake;

double threshold(const ShownTake& take) {
    if (!take.facts)
        return CursorJumps::points;
    const TakeFraming& facts = *take.facts;
    double t = 0.1 * static_cast<double>(std::max(facts.width, facts.height));
    if (facts.pixelsPerPoint)
        t /= *facts.pixelsPerPoint;
    else if (facts.width >= 2000)
        t /= 2;
    return std::max(t, CursorJumps::points);
}

double distance(const CursorJumps::Sample& a, const CursorJumps::Sample& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double roundedAway(double x) {
    return std::round(x);
}

std::string fixed2(double x) {
    return jsToFixed(x, 2);
}

double actionStart(const TakeFraming::Action& action) {
    return action.inputStart.value_or(action.segmentStart);
}

double actionEnd(const TakeFraming::Action& action) {
    if (action.settled)
        return std::max(actionStart(action), *action.settled);
    if (action.inputEnd)
        return *action.inputEnd;
    return action.segmentEnd;
}

struct Run {
    CursorJumps::Sample before;
    CursorJumps::Sample after;
    CursorJumps::Sample first;
    CursorJumps::Sample second;
    double largest = 0;
};

} // namespace

const std::set<std::string, std::less<>>& CursorJumps::hidingTransitions() {
    static const std::set<std::string, std::less<>> hiding = [] {
        std::set<std::string, std::less<>> types;
        for (const auto& type : Transition::types())
            if (type != "cut" && type != "fade")
                types.insert(type);
        return types;
    }();
    return hiding;
}

CursorJumps::ShownById CursorJumps::shownById(const std::vector<ShownTake>& shown) {
    ShownById byId;
    for (const auto& take : shown)
        byId.emplace(take.sourceId, &take);
    return byId;
}

std::vector<Shot> CursorJumps::onScreen(const ScenePlan& plan) {
    std::vector<Shot> shots;
    for (const auto& shot : plan.shots)
        if (!shot.isRemoved() && shot.outputFrames > 0)
            shots.push_back(shot);
    return shots;
}

std::optional<CursorJumps::Sample> CursorJumps::sample(const Shot& shot, std::int64_t frame, const FrameRate& rate,
                                                       const ShownById& shown) {
    if (shot.type == ShotKind::graphic)
        return std::nullopt;
    const auto take = shown.find(shot.sourceId);
    if (take == shown.end() || !take->second->facts)
        return std::nullopt;
    double seconds = shot.atSeconds;
    if (shot.type != ShotKind::hold) {
        const double m = shot.speed ? shot.startSeconds + (shot.endSeconds - shot.startSeconds) *
                                                              static_cast<double>(frame) /
                                                              static_cast<double>(shot.outputFrames)
                                    : shot.startSeconds + static_cast<double>(frame) *
                                                              static_cast<double>(rate.denominator) /
                                                              static_cast<double>(rate.numerator);
        seconds = std::min(shot.endSeconds - 0.0000001, m);
    }
    const auto pointer = take->second->facts->cursorAt(seconds);
    if (!pointer)
        return std::nullopt;
    const double scale = FramingCompiler::pixelsPerPoint(*take->second);
    return Sample{frame + shot.start(), &shot, take->second, seconds, pointer->x / scale, pointer->y / scale};
}

bool CursorJumps::comparable(const ShownTake& a, const ShownTake& b) {
    if (a.sourceId == b.sourceId)
        return true;
    return a.facts && b.facts && a.facts->width == b.facts->width && a.facts->height == b.facts->height &&
           FramingCompiler::pixelsPerPoint(a) == FramingCompiler::pixelsPerPoint(b);
}

bool CursorJumps::continues(const ShownTake& earlier, const ShownTake& later, bool carriesOn) {
    if (earlier.sourceId == later.sourceId || !earlier.facts || !later.facts)
        return true;
    if (later.facts->continuesTake && earlier.facts->recorderTake &&
        *later.facts->continuesTake == *earlier.facts->recorderTake)
        return true;
    if (!earlier.facts->window || !later.facts->window)
        return true;
    if (*earlier.facts->window != *later.facts->window)
        return false;
    if (carriesOn)
        return true;
    return !(earlier.facts->page && later.facts->page);
}

const TakeFraming::Action* CursorJumps::action(double seconds, const std::optional<TakeFraming>& facts) {
    if (!facts)
        return nullptr;
    const TakeFraming::Action* running = nullptr;
    const TakeFraming::Action* ended = nullptr;
    for (const auto& action : facts->actions) {
        if (action.tool == "recording_hold")
            continue;
        if (action.segmentEnd >= seconds) {
            if (!running || action.segmentStart < running->segmentStart)
                running = &action;
        } else if (!ended || action.segmentEnd > ended->segmentEnd) {
            ended = &action;
        }
    }
    return running ? running : ended;
}

CursorJumps::Cause CursorJumps::cause(const Sample& a, const Sample& b, double fps) {
    if (a.take->sourceId != b.take->sourceId)
        return Cause{Cause::Kind::takeChange, 1};
    const auto speedOf = [](const Shot& shot) { return shot.type == ShotKind::play ? shot.speed.value_or(1) : 1.0; };
    const double s = std::max(speedOf(*a.shot), speedOf(*b.shot));
    const double advance = b.seconds - a.seconds;
    if (-0.5 / fps <= advance && advance <= (s + 0.5) / fps)
        return s > 1.01 ? Cause{Cause::Kind::speedUp, s} : Cause{Cause::Kind::inRecording, 1};
    return Cause{Cause::Kind::sourceJump, 1};
}

std::vector<Finding> CursorJumps::findings(const ScenePlan& plan, const std::vector<ShownTake>& shown) {
    const ShownById byId = shownById(shown);
    const double fps = plan.rate.value;
    std::vector<Run> runs;
    std::optional<Sample> previous;
    const std::vector<Shot> shots = onScreen(plan);
    for (const auto& shot : shots) {
        const auto take = byId.find(shot.sourceId);
        if (shot.type == ShotKind::graphic || take == byId.end() || !take->second->facts) {
            previous.reset();
            continue;
        }
        for (std::int64_t i = 0; i < shot.outputFrames; ++i) {
            std::optional<Sample> now = sample(shot, i, plan.rate, byId);
            if (!now)
                continue;
            if (previous && (previous->take->sourceId == now->take->sourceId || comparable(*previous->take, *now->take))) {
                const double d = distance(*previous, *now);
                if (d > threshold(*now->take)) {
                    if (!runs.empty() && runs.back().after.frame == previous->frame) {
                        runs.back().after = *now;
                        runs.back().largest = std::max(runs.back().largest, d);
                    } else {
                        runs.push_back(Run{*previous, *now, *previous, *now, d});
                    }
                }
            }
            previous = std::move(now);
        }
    }
    std::vector<Finding> result;
    for (const auto& run : runs) {
        const double d = roundedAway(std::max(run.largest, distance(run.before, run.after)));
        const Sample& first = run.first;
        const Sample& second = run.second;
        const TakeFraming::Action* act = action(second.seconds, second.take->facts);
        const Cause why = cause(first, second, fps);
        std::string where;
        if (act) {
            const char* relation = second.seconds < actionStart(*act) ? "before"
                                   : second.seconds > actionEnd(*act) ? "after"
                                                                      : "during";
            where = std::string(" (") + relation + " \u201C" + act->description + "\u201D)";
        }
        const std::int64_t frames = run.after.frame - run.before.frame;
        const std::string within =
            frames < 2 ? "in one frame" : "in " + fixed2(static_cast<double>(frames) / fps) + " s";
        const std::string firstTake = first.take->take.id;
        const std::string secondTake = second.take->take.id;
        std::string because;
        switch (why.kind) {
        case Cause::Kind::takeChange: {
            JSONObject start;
            start.set("take", JSONValue(firstTake));
            std::string json = JSONWriter::stringify(JSONValue(start));
            if (const auto colon = json.find(':'); colon != std::string::npos)
                json.insert(colon + 1, " ");
            because = "where the picture changes from take " + firstTake + " to take " + secondTake +
                      ". Change takes where the pointer is in the same place in both, or record take " + secondTake +
                      " again starting where take " + firstTake + " leaves the pointer (cursor_start " + json + ").";
            break;
        }
        case Cause::Kind::sourceJump:
            because = "where the picture goes from " + fixed2(first.seconds) + " s to " + fixed2(second.seconds) +
                      " s of take " + secondTake +
                      ". Move that cut or pause to where the pointer is in the same place on both sides, or keep the "
                      "passage between.";
            break;
        case Cause::Kind::inRecording:
            because = "in the recording itself: take " + secondTake + " has no path between " + fixed2(first.seconds) +
                      " s and " + fixed2(second.seconds) +
                      " s. Look at the preview; if the jump shows, record that part again with the pointer moving there.";
            break;
        case Cause::Kind::speedUp: {
            const double shown = why.factor < 2 ? std::round(why.factor * 10) / 10 : std::round(why.factor);
            because = "while the edit plays take " + secondTake + " " + jsNumberString(shown) +
                      " times faster. End the speed-up before the pointer moves, or start it after.";
            break;
        }
        }
        std::string message = "At " + fixed2(static_cast<double>(second.frame) / fps) + " s into the scene" + where +
                              " the pointer jumps " + jsNumberString(d) + " points " + within + ", " + because;
        const std::string subject = act ? act->eventId : secondTake + "@" + jsToFixed(second.seconds, 1);
        Finding finding(Finding::Kind::cursorJumps, std::move(message),
                        act ? std::optional<std::string>(act->eventId) : std::nullopt, std::nullopt, subject, d);
        const auto same = std::find_if(result.begin(), result.end(), [&](const Finding& f) { return f.subject == subject; });
        if (same == result.end())
            result.push_back(std::move(finding));
        else if (*finding.value > *same->value)
            *same = std::move(finding);
    }
    return result;
}

std::optional<Finding> CursorJumps::joinFinding(const ScenePlan& from, const std::vector<ShownTake>& fromShown,
                                                const ScenePlan& to, const std::vector<ShownTake>& toShown,
                                                bool carriesOn) {
    if (to.transition && hidingTransitions().contains(to.transition->type))
        return std::nullopt;
    const std::vector<Shot> before = onScreen(from);
    const std::vector<Shot> after = onScreen(to);
    if (before.empty() || after.empty())
        return std::nullopt;
    const ShownById fromById = shownById(fromShown);
    const ShownById toById = shownById(toShown);
    const auto a = sample(before.back(), before.back().outputFrames - 1, from.rate, fromById);
    const auto b = sample(after.front(), 0, to.rate, toById);
    if (!a || !b || !comparable(*a->take, *b->take) || !continues(*a->take, *b->take, carriesOn))
        return std::nullopt;
    const double d = distance(*a, *b);
    if (!(d > threshold(*b->take)))
        return std::nullopt;
    const double rounded = roundedAway(d);
    const std::string record = a->take->sourceId == b->take->sourceId
                                   ? ""
                                   : "record its take again starting where the last one ended (cursor_start \"previous\"), or ";
    return Finding(Finding::Kind::cursorJumps,
                   "At the join from \u201C" + from.title + "\u201D the pointer jumps " + jsNumberString(rounded) +
                       " points between that scene's last frame and this scene's first. If this scene continues that "
                       "one, " + record +
                       "end that scene or start this one where the pointer is in the same place; if the picture changes "
                       "there too, the jump does not show.",
                   std::nullopt, std::nullopt, "join@" + from.sceneId, rounded);
}

void CursorJumps::add(const std::vector<Finding>& findings, ScenePlan& plan) {
    for (const auto& finding : findings) {
        plan.warnings.push_back(finding.message);
        if (plan.framing) {
            plan.framing->findings.push_back(finding);
            plan.framing->warnings.push_back(finding.message);
        }
    }
}

} // namespace DodedaZid
