#include "DodedaZid/Compiler/EditPlannerState.h"

#include "DodedaZid/Validation/PatternSearch.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/UTF16.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace DodedaZid::EditPlanner {

namespace {

constexpr std::array<std::string_view, 14> atomWords = {
    "action-core", "scroll-reveal", "scroll-explicit", "type-normal", "type-protected", "static-dead",   "static-hold",
    "static-hover", "wait-loading", "playback",        "moving-hold", "pointer-travel", "moving-hover", "settle"};

const PatternSearch& revealPattern() {
    static const PatternSearch pattern(R"(\bbring\b.*\b(into view|middle of the view)\b)");
    return pattern;
}

double round4(double value) {
    return std::round(value * 10000) / 10000;
}

// The still and wait share of a piece: overlaps summed span by span, not merged first.
double share(const Intervals& spans, double start, double end) {
    return coveredSeconds(spans, start, end) / (end - start);
}

double postActionDelay(const ParsedAction* owner) {
    if (!owner || !owner->step || !owner->step->pacing)
        return 0;
    const JSONValue* delay = owner->step->pacing->get("post_action_delay_ms");
    if (!delay)
        return 0;
    return delay->numberValue().value_or(0);
}

} // namespace

std::string_view toString(AtomKind kind) {
    return atomWords[static_cast<std::size_t>(kind)];
}

std::optional<AtomKind> parseAtomKind(std::string_view word) {
    for (std::size_t i = 0; i < atomWords.size(); ++i)
        if (atomWords[i] == word)
            return static_cast<AtomKind>(i);
    return std::nullopt;
}

double coveredSeconds(const Intervals& spans, double start, double end) {
    double covered = 0;
    for (const auto& span : spans)
        covered += std::max(0.0, std::min(span.second, end) - std::max(span.first, start));
    return covered;
}

bool isStill(AtomKind kind) {
    return kind == AtomKind::staticDead || kind == AtomKind::staticHold || kind == AtomKind::staticHover;
}

const std::set<std::string, std::less<>> playbackKeywords = {"play",    "plays",   "playing",   "playback", "watch",
                                                             "preview", "animate", "animation", "demo"};

std::vector<ParsedAction> parseActions(const std::vector<TakeFraming::Action>& actions,
                                       const std::vector<SceneStep>& steps) {
    std::map<std::string, const SceneStep*, std::less<>> byText;
    for (const auto& step : steps)
        if (step.what && !step.what->empty())
            byText[*step.what] = &step;
    std::vector<ParsedAction> parsed;
    parsed.reserve(actions.size());
    for (const auto& action : actions) {
        ParsedAction entry{action.eventId,  action.tool,       action.description, action.purpose,
                           action.segmentStart, action.segmentEnd, action.inputStart, action.inputEnd,
                           action.settled,  action.sceneStep,  action.stepId,      std::nullopt,
                           false};
        if (action.sceneStep && *action.sceneStep >= 1 &&
            *action.sceneStep <= static_cast<std::int64_t>(steps.size())) {
            entry.step = steps[static_cast<std::size_t>(*action.sceneStep - 1)];
        } else if (!byText.empty()) {
            const auto found = byText.find(action.description);
            if (found != byText.end())
                entry.step = *found->second;
        }
        if (action.tool == "scroll")
            entry.isSyntheticReveal = entry.step ? entry.step->action != SceneStep::Action::scroll
                                                 : revealPattern().matches(action.description);
        parsed.push_back(std::move(entry));
    }
    return parsed;
}

bool isPlaybackText(std::string_view description, std::string_view purpose) {
    std::string joined(description);
    joined += ' ';
    joined += purpose;
    const std::string lower = PlatformKit::lowercased(joined);
    std::string word;
    std::size_t at = 0;
    auto found = [&] { return !word.empty() && playbackKeywords.count(word) > 0; };
    while (at < lower.size()) {
        const char32_t scalar = PlatformKit::decodeUTF8(lower, at);
        if ((U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
            PlatformKit::appendUTF8(word, scalar);
            continue;
        }
        if (found())
            return true;
        word.clear();
    }
    return found();
}

std::vector<double> collectClickTimes(const std::vector<TakeFraming::Action>& actions,
                                      const std::optional<ClickRings>& clickRings) {
    std::vector<double> times;
    if (clickRings && clickRings->status == "current")
        times = clickRings->seconds;
    for (const auto& action : actions)
        if (action.tool == "click" || action.tool == "grab")
            times.insert(times.end(), action.pointerDowns.begin(), action.pointerDowns.end());
    std::stable_sort(times.begin(), times.end());
    return times;
}

Intervals cursorMoveIntervals(const std::vector<TakeFraming::Point>& cursor) {
    Intervals moves;
    for (std::size_t i = 1; i < cursor.size(); ++i) {
        const auto& p = cursor[i - 1];
        const auto& q = cursor[i];
        if (std::hypot(q.x - p.x, q.y - p.y) > 1.5)
            moves.emplace_back(std::max(0.0, p.seconds - 0.05), q.seconds + 0.05);
    }
    return mergeIntervals(moves, 0.15);
}

std::vector<double> actionStarts(const std::vector<ParsedAction>& parsed) {
    std::vector<double> starts;
    for (const auto& action : parsed)
        if (action.tool != "recording_hold")
            starts.push_back(action.segmentStart);
    return starts;
}

std::vector<double> actionEnds(const std::vector<ParsedAction>& parsed) {
    std::vector<double> ends;
    for (const auto& action : parsed)
        if (action.tool != "recording_hold")
            ends.push_back(action.settled ? *action.settled : action.inputEnd ? *action.inputEnd : action.segmentEnd);
    return ends;
}

std::vector<Atom> atomsIn(const std::vector<Atom>& atoms, double start, double end) {
    std::vector<Atom> inside;
    for (const auto& atom : atoms)
        if (atom.end > start + 0.01 && atom.start < end - 0.01)
            inside.push_back(atom);
    return inside;
}

bool allStill(const std::vector<Atom>& atoms) {
    return std::all_of(atoms.begin(), atoms.end(), [](const Atom& atom) { return isStill(atom.kind); });
}

std::vector<Atom> buildAtoms(double takeDuration, const std::vector<ParsedAction>& parsed,
                             const Intervals& staticSpans, const Intervals& waitSpans,
                             const std::vector<double>& clickTimes, const std::vector<double>& extraPoints) {
    // Where the recording shows typing or scrolling input.
    Intervals inputSpans;
    for (const auto& action : parsed) {
        if (action.tool == "scroll" && action.inputStart) {
            const double end = action.settled.value_or(action.segmentEnd);
            if (end - *action.inputStart >= 0.35)
                inputSpans.emplace_back(*action.inputStart, end);
        } else if (action.tool == "type" && action.inputStart && action.inputEnd) {
            if (*action.inputEnd - *action.inputStart >= 0.35)
                inputSpans.emplace_back(*action.inputStart, *action.inputEnd);
        }
    }

    // Into [0, takeDuration]; everything becomes takeDuration when that is not positive.
    auto clamp = [&](double value) { return std::min(std::max(value, 0.0), takeDuration); };
    std::vector<double> points;
    auto add = [&](double value) { points.push_back(round4(clamp(value))); };
    add(0);
    add(takeDuration);
    auto addSpanEdge = [&](double value) {
        const double clamped = clamp(value);
        for (const auto& span : inputSpans)
            if (clamped > span.first + 0.03 && clamped < span.second - 0.03)
                return;
        points.push_back(round4(clamped));
    };
    for (const auto* spans : {&staticSpans, &waitSpans})
        for (const auto& span : *spans) {
            addSpanEdge(span.first);
            addSpanEdge(span.second);
        }
    for (const double click : clickTimes) {
        add(click);
        add(click + 0.42);
    }
    for (const auto& action : parsed) {
        add(action.segmentStart);
        add(action.segmentEnd);
        for (const auto& moment : {action.inputStart, action.inputEnd, action.settled})
            if (moment)
                add(*moment);
    }
    for (const double extra : extraPoints)
        add(extra);

    std::sort(points.begin(), points.end());
    std::vector<double> kept;
    for (const double point : points)
        if (kept.empty() || point >= kept.back() + 0.02)
            kept.push_back(point);
    if (!kept.empty() && kept.back() < takeDuration - 0.005)
        kept.push_back(round4(takeDuration));

    std::vector<Atom> atoms;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const double w = kept[i - 1];
        const double j = kept[i];
        const double length = j - w;
        if (length < 0.015)
            continue;
        const double middle = (w + j) / 2;
        const double stillShare = share(staticSpans, w, j);
        const double waitShare = share(waitSpans, w, j);
        const bool click = std::any_of(clickTimes.begin(), clickTimes.end(),
                                       [&](double c) { return c - 0.01 <= middle && middle <= c + 0.42; });
        const ParsedAction* owner = nullptr;
        for (const auto& action : parsed)
            if (action.segmentStart <= middle && middle <= action.segmentEnd) {
                owner = &action;
                break;
            }
        const std::string tool = owner ? owner->tool : std::string();
        const bool playback = owner ? isPlaybackText(owner->description, owner->purpose) : isPlaybackText("", "");
        const double delay = postActionDelay(owner);
        const bool protectedTyping = owner && owner->step && owner->step->longReason &&
                                     !owner->step->longReason->empty();
        const bool inInput = std::any_of(inputSpans.begin(), inputSpans.end(), [&](const Interval& span) {
            return span.first - 0.02 <= w && j <= span.second + 0.02;
        });
        const bool reveal = owner && (revealPattern().matches(owner->description) || owner->isSyntheticReveal);
        const bool still = stillShare >= 0.85;
        const bool waiting = waitShare >= 0.6;
        const bool beforeInput = owner && owner->inputStart && middle < *owner->inputStart;

        AtomKind kind = AtomKind::actionCore;
        bool isStatic = false;
        if (click) {
            kind = AtomKind::actionCore;
            isStatic = still;
        } else if (inInput && tool == "scroll") {
            kind = reveal ? AtomKind::scrollReveal : AtomKind::scrollExplicit;
        } else if (inInput && tool == "type") {
            kind = protectedTyping ? AtomKind::typeProtected : AtomKind::typeNormal;
        } else if (still && waiting) {
            kind = delay >= 4000 || playback ? AtomKind::playback : AtomKind::waitLoading;
            isStatic = true;
        } else if (still && tool == "recording_hold") {
            kind = playback ? AtomKind::playback : AtomKind::staticHold;
            isStatic = true;
        } else if (still && (tool == "hover" || tool == "move")) {
            kind = AtomKind::staticHover;
            isStatic = true;
        } else if (still) {
            kind = AtomKind::staticDead;
            isStatic = true;
        } else if (waiting) {
            kind = delay >= 4000 || playback ? AtomKind::playback : AtomKind::waitLoading;
        } else if (tool == "scroll") {
            kind = reveal ? AtomKind::scrollReveal : AtomKind::scrollExplicit;
        } else if (tool == "type") {
            kind = protectedTyping ? AtomKind::typeProtected : AtomKind::typeNormal;
        } else if (tool == "recording_hold") {
            kind = playback ? AtomKind::playback : AtomKind::movingHold;
        } else if (tool == "hover" || tool == "move") {
            kind = beforeInput ? AtomKind::pointerTravel : AtomKind::movingHover;
        } else if (!owner) {
            kind = AtomKind::actionCore;
        } else if (owner->inputStart && middle < *owner->inputStart - 0.02) {
            kind = AtomKind::pointerTravel;
        } else if (owner->inputEnd && middle > *owner->inputEnd + 0.02) {
            kind = playback ? AtomKind::playback : AtomKind::settle;
        }
        atoms.push_back(Atom{w, j, kind, tool, owner ? owner->description : std::string(), isStatic});
    }
    return atoms;
}

} // namespace DodedaZid::EditPlanner
