#include "DodedaZid/Compiler/WordHolds.h"

#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/NarrationText.h"
#include "DodedaZid/Model/StableSort.h"
#include "DodedaZid/Model/VoiceKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace DodedaZid {

namespace {

constexpr double tenthOfAMicrosecond = 0.0000001;
constexpr double micro = 0.000001;
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

using SceneCompiler::CutInterval;
using SceneCompiler::HoldBoundary;

// The index of the first shot whose output end lies after frame f (the shots are laid
// out, so their ends ascend); the shot count when there is none.
std::size_t shotAfter(const std::vector<Shot>& shots, double f) {
    const auto found = std::partition_point(shots.begin(), shots.end(), [&](const Shot& shot) {
        return !(shot.outputEndFrame && static_cast<double>(*shot.outputEndFrame) > f);
    });
    return static_cast<std::size_t>(found - shots.begin());
}

bool ofSource(const Shot& shot, const std::optional<std::string>& sourceId) {
    return !sourceId || shot.sourceId == *sourceId;
}

// Frame f plays kept footage of the source.
bool playing(const std::vector<Shot>& shots, std::int64_t f, const std::optional<std::string>& sourceId) {
    if (f < 0)
        return false;
    const std::size_t i = shotAfter(shots, static_cast<double>(f));
    return i < shots.size() && shots[i].type == ShotKind::play && !shots[i].isRemoved() && ofSource(shots[i], sourceId);
}

// The picture at an output frame as pictureAt answers it; none for no shots.
std::optional<double> pictureOf(const std::vector<Shot>& shots, double frame, const FrameRate& rate) {
    if (shots.empty())
        return std::nullopt;
    const std::size_t i = std::min(shotAfter(shots, frame), shots.size() - 1);
    const Shot& shown = shots[i];
    if (shown.type == ShotKind::hold)
        return shown.atSeconds;
    const double into = std::max(0.0, frame - static_cast<double>(shown.start()));
    const double offset = shown.speed ? (shown.endSeconds - shown.startSeconds) * into /
                                            static_cast<double>(shown.outputFrames)
                                      : into / rate.value;
    return std::min(shown.startSeconds + offset, shown.endSeconds - tenthOfAMicrosecond);
}

// The source moment shown at output frame i by the shot that contains it.
std::optional<double> shownMoment(const std::vector<Shot>& shots, std::int64_t i) {
    const std::size_t at = shotAfter(shots, static_cast<double>(i));
    if (at >= shots.size() || shots[at].start() > i)
        return std::nullopt;
    const Shot& shot = shots[at];
    return shot.startSeconds + (shot.endSeconds - shot.startSeconds) * static_cast<double>(i - shot.start()) /
                                   static_cast<double>(shot.outputFrames);
}

bool inRing(const std::vector<double>& clicks, double m, const FrameRate& rate) {
    return SceneCompiler::ringAt(clicks, m, rate).has_value();
}

bool inCut(const std::vector<CutInterval>& cuts, double m) {
    return std::any_of(cuts.begin(), cuts.end(), [&](const CutInterval& cut) { return cut.first <= m && m < cut.second; });
}

bool busy(const std::vector<ActionSpan>& spans, double m) {
    return SceneCompiler::busyAt(spans, m).has_value();
}

std::int64_t floorFrame(double frame) {
    return jsFloorInt(frame);
}

std::int64_t ceilFrames(double frames) {
    return jsCeilInt(frames);
}

std::int64_t samplesOf(double frames, const FrameRate& rate) {
    return jsRoundInt(frames * static_cast<double>(rate.denominator) * 48000 / static_cast<double>(rate.numerator));
}

std::string fixed2(double x) {
    return jsToFixed(x, 2);
}

std::string plainText(const std::string& text) {
    return NarrationText::plain(text);
}

std::string beforeOrAfter(double value) {
    return value >= -0.000000001 ? "before" : "after";
}

} // namespace

// --- Kept moments ---

double SceneCompiler::Kept::floor() const {
    double floor = minusInfinity;
    for (double moment : moments)
        floor = std::max(floor, moment);
    for (const auto& event : keptEvents)
        floor = std::max(floor, event.second);
    return floor;
}

void SceneCompiler::Kept::keep(const std::vector<double>& times, const CaptureEvent* event) {
    for (double time : times)
        if (std::isfinite(time))
            moments.push_back(time);
    if (event)
        keptEvents.emplace_back(event->id, event->seconds);
}

std::optional<std::string> SceneCompiler::Kept::lastEvent() const {
    const std::pair<std::string, double>* last = nullptr;
    for (const auto& event : keptEvents)
        if (!last || event.second > last->second)
            last = &event;
    if (!last)
        return std::nullopt;
    return last->first;
}

bool SceneCompiler::Kept::has(std::string_view eventId) const {
    const std::string asked = actionEventId(eventId);
    return std::any_of(keptEvents.begin(), keptEvents.end(),
                       [&](const auto& event) { return actionEventId(event.first) == asked; });
}

const CaptureEvent* SceneCompiler::eventOf(const Take& take, std::string_view eventId) {
    for (const auto& event : take.events)
        if (event.id == eventId)
            return &event;
    return nullptr;
}

std::string SceneCompiler::secondsText(double seconds) {
    if (!std::isfinite(seconds))
        return "the end";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::optional<std::string> SceneCompiler::leftOutReason(const Narration& part, const Scene& scene) {
    if (part.removed)
        return "explicit";
    if (scene.silent)
        return "silent-scene";
    const auto& omitted = scene.edit.omittedNarration;
    if (omitted && std::find(omitted->begin(), omitted->end(), part.id) != omitted->end())
        return "video-removal";
    return std::nullopt;
}

std::string SceneCompiler::actionEventId(std::string_view eventId) {
    if (eventId.starts_with("settle-"))
        return "action-" + std::string(eventId.substr(7));
    return std::string(eventId);
}

// --- Action moments ---

std::int64_t SceneCompiler::heldFrames(const std::vector<Shot>& shots, double from, double to,
                                       const std::optional<std::string>& sourceId) {
    if (!(to > from + 0.000000001))
        return 0;
    const auto a = sourceFrame(shots, from, sourceId);
    const auto b = sourceFrame(shots, to, sourceId);
    if (!a || !b)
        return 0;
    std::int64_t held = 0;
    for (const auto& shot : shots)
        if (shot.type == ShotKind::hold && !shot.isRemoved() && static_cast<double>(shot.start()) >= *a - micro &&
            static_cast<double>(shot.outputEndFrame.value_or(0)) <= *b + micro)
            held += shot.outputFrames;
    return held;
}

std::optional<double> SceneCompiler::inputStart(const SceneCompileInput& input, std::string_view eventId) {
    const std::string id = actionEventId(eventId);
    for (const auto& start : input.inputStarts)
        if (actionEventId(start.eventId) == id)
            return start.seconds;
    for (const auto& span : input.actionSpans)
        if (actionEventId(span.eventId) == id)
            return span.pointerStart;
    return std::nullopt;
}

double SceneCompiler::earlierActions(const SceneCompileInput& input, const Take& take, double before,
                                     std::string_view except) {
    std::vector<std::pair<std::string, double>> candidates;
    if (!input.inputStarts.empty())
        for (const auto& start : input.inputStarts)
            candidates.emplace_back(start.eventId, start.seconds);
    else
        for (const auto& span : input.actionSpans)
            candidates.emplace_back(span.eventId, span.pointerStart);
    const std::string excepted = actionEventId(except);
    double latest = minusInfinity;
    for (const auto& [id, seconds] : candidates) {
        if (actionEventId(id) == excepted || !(seconds < before - micro))
            continue;
        const CaptureEvent* event = SceneCompiler::eventOf(take, actionEventId(id));
        latest = std::max(latest, event ? event->seconds : seconds);
    }
    return latest;
}

std::optional<double> SceneCompiler::explainedAction(const SceneCompileInput& input, const Take& take,
                                                     std::string_view eventId) {
    const std::string id = actionEventId(eventId);
    const std::optional<double> start = inputStart(input, id);
    if (const CaptureEvent* event = SceneCompiler::eventOf(take, id))
        return start ? std::min(*start, event->seconds) : event->seconds;
    return start;
}

std::optional<double> SceneCompiler::frozenAt(const std::vector<Shot>& shots, std::int64_t frame,
                                              const FrameRate& rate, const std::optional<std::string>& sourceId) {
    if (frame <= 0)
        return std::nullopt;
    const Shot* shown = nullptr;
    for (const auto& shot : shots)
        if (shot.outputEndFrame && *shot.outputEndFrame >= frame) {
            shown = &shot;
            break;
        }
    if (!shown || shown->type != ShotKind::play || shown->isRemoved() || !ofSource(*shown, sourceId))
        return std::nullopt;
    return pictureOf(shots, static_cast<double>(frame - 1), rate);
}

// --- Boundaries ---

std::optional<HoldBoundary> SceneCompiler::calmBoundary(const std::vector<Shot>& shots, std::int64_t start,
                                                        double floor, std::optional<double> hi, bool ringOnly,
                                                        const std::vector<double>& clicks,
                                                        const std::vector<ActionSpan>& spans,
                                                        const std::vector<CutInterval>& cuts, const FrameRate& rate,
                                                        const std::optional<std::string>& sourceId) {
    const std::int64_t end = shots.empty() ? 0 : shots.back().outputEndFrame.value_or(0);
    if (0 < start && start <= end && playing(shots, start - 1, sourceId)) {
        const std::optional<double> w = pictureOf(shots, static_cast<double>(start - 1), rate);
        if (w && *w >= floor - micro) {
            if (!inRing(clicks, *w, rate) && (ringOnly || !busy(spans, *w)))
                return HoldBoundary{start, std::nullopt};
            for (std::int64_t c = start - 2; c > 0 && playing(shots, c, sourceId); --c) {
                const std::optional<double> p = pictureOf(shots, static_cast<double>(c), rate);
                if (!p || *p < floor - micro)
                    break;
                if (inRing(clicks, *p, rate) || inCut(cuts, *p) || (!ringOnly && busy(spans, *p)))
                    continue;
                return HoldBoundary{start, std::nullopt};
            }
        }
    }
    if (!hi)
        return std::nullopt;
    std::optional<HoldBoundary> candidate;
    for (std::int64_t i = start + 1; i <= end; ++i) {
        if (!playing(shots, i - 1, sourceId))
            continue;
        const std::optional<double> p = pictureOf(shots, static_cast<double>(i - 1), rate);
        if (!p)
            continue;
        if (*p >= *hi - micro)
            break;
        if (*p < floor - micro || busy(spans, *p) || inRing(clicks, *p, rate) || inCut(cuts, *p))
            continue;
        const std::optional<double> q = shownMoment(shots, i);
        candidate = HoldBoundary{i, q && *q > *hi ? hi : std::nullopt};
    }
    return candidate;
}

std::optional<HoldBoundary> SceneCompiler::keptBoundary(const std::vector<Shot>& shots, double floor,
                                                        std::optional<double> hi, double last,
                                                        const std::vector<double>& clicks,
                                                        const std::vector<CutInterval>& cuts, const FrameRate& rate,
                                                        const std::optional<std::string>& sourceId) {
    const std::int64_t end = shots.empty() ? 0 : shots.back().outputEndFrame.value_or(0);
    const std::optional<double> floorFrameAt = std::isfinite(floor) ? sourceFrame(shots, floor, sourceId) : std::nullopt;
    std::int64_t h0 = floorFrameAt ? floorFrame(*floorFrameAt) : 1;
    if (h0 < 1)
        h0 = 1;
    if (end < h0)
        return std::nullopt;
    std::optional<HoldBoundary> offRingBeforeHi, offRing, any;
    for (std::int64_t h = h0; h <= end; ++h) {
        if (!playing(shots, h - 1, sourceId))
            continue;
        const std::optional<double> p = pictureOf(shots, static_cast<double>(h - 1), rate);
        if (!p)
            continue;
        if (*p >= last - micro)
            break;
        if (*p < floor - micro || inCut(cuts, *p))
            continue;
        const std::optional<double> q = shownMoment(shots, h);
        const HoldBoundary atLast{h, q && *q > last ? std::optional<double>(last) : std::nullopt};
        const bool ringed = inRing(clicks, *p, rate);
        if (!ringed && hi && *p < *hi - micro)
            offRingBeforeHi = HoldBoundary{h, q && *q > *hi ? hi : std::nullopt};
        if (!ringed)
            offRing = atLast;
        any = atLast;
    }
    if (offRingBeforeHi)
        return offRingBeforeHi;
    if (offRing)
        return offRing;
    return any;
}

std::optional<SceneCompiler::WordPause>
SceneCompiler::wordHoldBoundary(const std::vector<Shot>& shots, const SceneCompileInput& input, const Take& take,
                                std::string_view eventId, double moment, double floor,
                                const std::vector<double>& clicks, const std::vector<CutInterval>& cuts,
                                const FrameRate& rate, const std::optional<std::string>& sourceId) {
    const std::optional<double> momentFrame = sourceFrame(shots, moment, sourceId);
    if (!momentFrame)
        return std::nullopt;
    const std::int64_t m = floorFrame(*momentFrame);
    const std::string id = actionEventId(eventId);
    const bool isAction = id.starts_with("action-");
    const CaptureEvent* event = SceneCompiler::eventOf(take, id);
    const std::optional<double> k = isAction ? inputStart(input, id) : std::nullopt;
    const double reference = k ? *k : (event ? event->seconds : moment);
    const double prev = std::max(floor, earlierActions(input, take, reference, id));
    std::int64_t o = m;
    if (isAction && k && prev + micro < *k && *k <= moment + micro)
        if (const auto kFrame = sourceFrame(shots, *k, sourceId))
            o = std::min(floorFrame(*kFrame), m);
    const std::optional<double> explained = isAction ? explainedAction(input, take, id) : std::nullopt;
    const bool late = explained && *explained > moment + micro;
    if (const auto calm = calmBoundary(shots, o, prev, late ? explained : std::nullopt, true, clicks,
                                       input.actionSpans, cuts, rate, sourceId))
        return WordPause{false, *calm};
    const std::optional<double> frozen = frozenAt(shots, o, rate, sourceId);
    if (frozen && *frozen < floor - micro) {
        const double last = event ? event->seconds : moment;
        for (double from : {prev, floor})
            if (const auto kept = keptBoundary(shots, from, explained, last, clicks, cuts, rate, sourceId))
                return WordPause{false, *kept};
        return WordPause{true, {}};
    }
    return WordPause{false, HoldBoundary{o, std::nullopt}};
}

std::optional<SceneCompiler::PlacedStart>
SceneCompiler::earlyWordHold(const CaptureEvent& event, double early, const Take& take, const SceneCompileInput& input,
                             std::vector<Shot>& shots, const FrameRate& rate, const std::string& sceneId,
                             const std::string& sourceId, const SourceRange& range, std::int64_t minimum,
                             double floor, const std::vector<double>& clicks, const std::vector<CutInterval>& cuts) {
    const double fps = rate.value;
    const std::optional<double> first = sourceFrame(shots, range.start, std::nullopt);
    if (!first)
        return std::nullopt;
    const double word =
        *first - early * fps + static_cast<double>(heldFrames(shots, range.start, event.seconds, std::nullopt));
    const std::int64_t need = ceilFrames(fps * static_cast<double>(minimum - samplesOf(word, rate)) / 48000);
    if (need < 1)
        return std::nullopt;
    std::int64_t at = 0;
    std::optional<double> split;
    if (floor <= range.start + micro) {
        at = std::max<std::int64_t>(0, floorFrame(*first - early * fps));
    } else {
        const std::optional<double> explained = explainedAction(input, take, event.id);
        const std::optional<double> hi =
            explained && *explained > range.start + micro ? explained : std::nullopt;
        auto boundary = calmBoundary(shots, floorFrame(*first), floor, hi, false, clicks, input.actionSpans, cuts, rate,
                                     std::nullopt);
        if (!boundary)
            boundary = keptBoundary(shots, floor, hi, event.seconds, clicks, cuts, rate, std::nullopt);
        if (!boundary)
            return PlacedStart{fps * static_cast<double>(minimum) / 48000, true};
        at = boundary->frame;
        split = boundary->split;
    }
    const double held = pictureAt(shots, static_cast<double>(std::max<std::int64_t>(0, at - 1)), rate);
    insertHold(shots, static_cast<double>(at), need, held, "anchor-fit", sceneId, sourceId, split);
    const double moved = sourceFrame(shots, range.start, std::nullopt).value_or(*first) - early * fps +
                         static_cast<double>(heldFrames(shots, range.start, event.seconds, std::nullopt));
    if (samplesOf(moved, rate) < minimum)
        return PlacedStart{fps * static_cast<double>(minimum) / 48000, false};
    return PlacedStart{moved, false};
}

// --- Warnings ---

std::string SceneCompiler::unmetTie(const std::string& label, bool word, const std::optional<std::string>& eventId,
                                    double at, double asked, double got, const std::optional<std::string>& after) {
    const std::string ties = after ? "the ties before it (" + *after + ")" : "the ties before it";
    if (!eventId)
        return label + " cannot start at " + fixed2(at) + " s of the take: no frame of the take is left for its pause after " +
               ties + ", so it starts once the line before it has ended, and the earlier ties keep their timing. Free "
               "the line, or anchor it later.";
    const auto distance = [](double value) { return fixed2(std::fabs(value)) + " s " + beforeOrAfter(value); };
    return label + " cannot " + (word ? "be said" : "start") + " " + distance(asked) + " " + *eventId +
           ": no frame of the take is left for its pause after " + ties + ", so it " + (word ? "is said" : "starts") +
           " " + distance(got) + " " + *eventId + " shows, and the earlier ties keep their timing. " +
           (word ? "Free the word, or split the line before it and tie the new part."
                 : "Free the line, or tie it to a later input.");
}

std::vector<std::string> SceneCompiler::movedWords(const std::vector<WordLanding>& landings,
                                                   const std::vector<Shot>& shots, const FrameRate& rate,
                                                   const std::optional<std::string>& sourceId) {
    const double fps = rate.value;
    std::vector<std::string> warnings;
    for (const auto& landing : landings) {
        const std::optional<double> e = sourceFrame(shots, landing.eventSeconds, sourceId);
        if (!e)
            continue;
        const double d = ((*e - landing.wordFrame) - landing.lead) / fps;
        if (!(std::fabs(d) > 0.2))
            continue;
        const auto side = [](double value) { return value >= 0 ? "before" : "after"; };
        warnings.push_back(landing.label + " is said " + fixed2(std::fabs(*e - landing.wordFrame) / fps) + " s " +
                           side(*e - landing.wordFrame) + " " + landing.eventId + " shows, not " +
                           fixed2(std::fabs(landing.lead) / fps) + " s " + side(landing.lead) +
                           " as placed: a pause for a later word holds the action " + (d > 0 ? "back" : "forward") +
                           " by " + fixed2(std::fabs(d)) +
                           " s. Anchor the later part's word later or shorten the parts before it.");
    }
    return warnings;
}

Issue SceneCompiler::cutNarration(const Beat& beat, const Scene& scene, const std::vector<CutInterval>& cuts,
                                  const std::vector<Shot>& shots, const FrameRate& rate,
                                  const std::optional<std::string>& sourceId) {
    const double fps = rate.value;
    std::size_t number = 1;
    for (std::size_t i = 0; i < scene.narration.size(); ++i)
        if (scene.narration[i].id == beat.itemId) {
            number = i + 1;
            break;
        }
    const double s0 = static_cast<double>(beat.start()) / 48000;
    const double s1 = static_cast<double>(beat.start() + beat.audioSamples) / 48000;
    const double lastEnd = shots.empty() ? 0 : static_cast<double>(shots.back().outputEndFrame.value_or(0));
    std::string what = "a cut removes picture while it would speak";
    std::optional<double> cutStart;
    for (const auto& [cs, ce] : cuts) {
        const std::optional<double> a = sourceFrame(shots, cs, sourceId);
        if (!a)
            continue;
        const double b = sourceFrame(shots, ce, sourceId).value_or(lastEnd);
        if (*a / fps < s1 && s0 < b / fps) {
            what = "the cut at " + fixed2(cs) + "\u2013" + fixed2(ce) + " s of the take removes picture while it would speak";
            cutStart = cs;
            break;
        }
    }
    std::vector<Issue> issues;
    issue(issues, "NARRATION_CUT",
          "Narration " + std::to_string(number) + " (" + beat.itemId + ") " + opening(beat.text, 4) +
              " is left out of the video: " + what + " (" + fixed2(s0) + "\u2013" + fixed2(s1) +
              " s of the scene before the cut). Anchor the part after the cut (or before it), or narrow the cut; mark "
              "the part removed if it should go.",
          beat.itemId, s0, cutStart);
    return issues.front();
}

// --- Beats and anchors ---

Beat SceneCompiler::base(const Narration& part, const std::optional<VoiceEntry>& voice, const Scene& scene,
                         double speed, bool checkSampleRate) {
    const std::string text = plainText(part.text);
    Beat beat(scene.id + "/" + part.id, part.id, scene.id, text, 0, false);
    beat.anchor = part.anchor;
    if (voice && voice->status == "ready") {
        const JSONObject clip = voice->clip.value_or(JSONObject{});
        const JSONValue* samples = clip["samples"];
        const std::optional<std::int64_t> count = samples ? samples->safeIntegerValue() : std::nullopt;
        if (!count || *count < 1 || *count > 28800000)
            throw StudioError("Invalid measured narration sample count.");
        if (checkSampleRate)
            if (const JSONValue* sampleRate = clip["sampleRate"]; sampleRate && sampleRate->numberValue() != 48000.0)
                throw StudioError("Invalid measured narration sample count.");
        beat.audioSamples = *count;
        const JSONValue* words = clip["words"];
        beat.words = words && words->isTruthy() ? *words : JSONValue(JSONValue::Array{});
        if (const JSONValue* path = clip["path"])
            beat.path = *path;
        if (const JSONValue* sha = clip["sha"])
            beat.sha = *sha;
        if (const JSONValue* key = clip["key"])
            beat.voiceKey = *key;
        beat.estimated = false;
    } else {
        beat.audioSamples = Domain::estimatedSamples(text, speed);
        beat.path = JSONValue(nullptr);
        beat.sha = JSONValue(nullptr);
        beat.voiceKey = JSONValue(nullptr);
        beat.estimated = true;
    }
    return beat;
}

std::string SceneCompiler::signedSeconds(double value) {
    if (!std::isfinite(value))
        return "+\u221E";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(value));
    return (value >= 0 ? "+" : "\u2212") + std::string(text);
}

std::optional<SceneCompiler::RequiredAnchor>
SceneCompiler::requiredAnchor(const Narration& part, const Take& take, const SourceRange& range,
                              const std::map<std::string, TakeSource>& others, double lead) {
    if (!part.anchor || part.anchor->asOutput())
        return std::nullopt;
    const std::string quoted = "\u201C" + jsPrefix(plainText(part.text), 45) + "\u201D";
    if (const auto* source = part.anchor->asSource()) {
        const double s = source->seconds;
        if (range.start <= s && s < range.end)
            return RequiredAnchor{s, std::nullopt};
        throw StudioError("Narration " + part.id + " " + quoted + " is anchored at " + SceneCompiler::secondsText(s) +
                          " of the take, outside this scene's range (" + SceneCompiler::secondsText(range.start) + "\u2013" +
                          SceneCompiler::secondsText(range.end) + "): anchor it inside the range.");
    }
    const auto* anchor = part.anchor->asEvent();
    const std::string& id = anchor->eventId;
    const double offset = anchor->offsetSeconds;
    if (const CaptureEvent* event = SceneCompiler::eventOf(take, id)) {
        const double e = event->seconds;
        const double m = offset + e;
        if (range.start <= m && m < range.end)
            return RequiredAnchor{m, std::nullopt};
        std::string message = "Narration " + part.id + " " + quoted + " is anchored " + signedSeconds(lead + offset) +
                              " s from " + id + " (at " + SceneCompiler::secondsText(e) + " of the take)";
        if (lead > 0)
            message += ", its word said " + fixed2(lead) + " s into it";
        message += ", so it would start at " + SceneCompiler::secondsText(m) + ", ";
        message += m < range.start ? "before this scene starts at " + SceneCompiler::secondsText(range.start)
                                   : "after it ends at " + SceneCompiler::secondsText(range.end);
        message += ". Use an offset from " + signedSeconds(lead + range.start - e) + " to " +
                   signedSeconds(lead + range.end - e) + " s, or anchor another event.";
        throw StudioError(message);
    }
    std::vector<const TakeSource*> sorted;
    for (const auto& entry : others)
        sorted.push_back(&entry.second);
    sorted = stableSorted(sorted, [](const TakeSource* a, const TakeSource* b) { return jsLess(a->take.id, b->take.id); });
    for (const TakeSource* other : sorted)
        if (const CaptureEvent* event = SceneCompiler::eventOf(other->take, id)) {
            const double m = offset + event->seconds;
            const std::optional<double> duration = other->source.durationSeconds();
            if (m >= 0 && (!duration || m < *duration))
                return RequiredAnchor{m, other->source.path()};
            throw StudioError("Event anchor " + id + " is outside take " + other->take.id + ".");
        }
    throw StudioError("Narration event " + id + " is not in the selected take.");
}

std::optional<SceneCompiler::PlacedStart>
SceneCompiler::anchorOrderHold(const Narration& part, const Take& take, const SceneCompileInput& input,
                               std::vector<Shot>& shots, const FrameRate& rate, const std::string& sceneId,
                               const std::string& sourceId, const std::optional<std::string>& frameSource, double lead,
                               std::int64_t minimum, std::optional<double> previousMoment, double floor,
                               const std::vector<double>& clicks, const std::vector<CutInterval>& cuts) {
    const auto* anchor = part.anchor ? part.anchor->asEvent() : nullptr;
    const CaptureEvent* event = anchor ? SceneCompiler::eventOf(take, anchor->eventId) : nullptr;
    if (!event || !previousMoment)
        return std::nullopt;
    const double fps = rate.value;
    const double e = event->seconds;
    const double m = e + anchor->offsetSeconds;
    if (*previousMoment - micro > m)
        return std::nullopt;
    const std::optional<double> a = sourceFrame(shots, m, frameSource);
    if (!a)
        return std::nullopt;
    const double need = fps * static_cast<double>(minimum) / 48000 -
                        (*a + static_cast<double>(heldFrames(shots, m, e, frameSource)) - fps * lead);
    if (!(need > 0))
        return std::nullopt;
    const std::int64_t count = ceilFrames(need);
    const auto pause = wordHoldBoundary(shots, input, take, anchor->eventId, m, std::max(floor, *previousMoment),
                                        clicks, cuts, rate, frameSource);
    if (pause && pause->unmet)
        return PlacedStart{fps * static_cast<double>(minimum) / 48000, true};
    const HoldBoundary boundary = pause ? pause->boundary : HoldBoundary{floorFrame(*a), std::nullopt};
    const double held = pictureAt(shots, static_cast<double>(std::max<std::int64_t>(boundary.frame - 1, 0)), rate);
    insertHold(shots, static_cast<double>(boundary.frame), count, held, "anchor-order", sceneId, sourceId,
               boundary.split);
    const double heldAfter = static_cast<double>(heldFrames(shots, m, e, frameSource));
    const std::optional<double> moved = sourceFrame(shots, m, frameSource);
    const double x = moved ? *moved + heldAfter : *a + heldAfter + static_cast<double>(count);
    return PlacedStart{x - fps * lead, false};
}

std::optional<std::string> SceneCompiler::anchorText(const std::optional<Anchor>& anchor) {
    if (!anchor)
        return std::nullopt;
    if (const auto* source = anchor->asSource())
        return fixed2(source->seconds) + " s of the take";
    if (const auto* output = anchor->asOutput())
        return fixed2(output->seconds) + " s of the scene";
    const auto* event = anchor->asEvent();
    if (event->word)
        return "\u201C" + event->word->text + "\u201D " +
               (event->offsetSeconds != 0 ? jsNumberString(event->offsetSeconds) + " s from" : std::string("at")) +
               " " + event->eventId;
    if (event->offsetSeconds == 0)
        return event->eventId;
    return event->eventId + ", offset " + jsNumberString(event->offsetSeconds) + " s";
}

// --- Cues ---

std::optional<SceneCompiler::CueMoment>
SceneCompiler::placeCues(const Narration& part, std::int64_t number, const Beat& beat, std::int64_t start,
                         const Take& take, const SceneCompileInput& input, std::vector<Shot>& shots,
                         const FrameRate& rate, const std::string& sceneId, const std::string& sourceId,
                         const SourceRange& range, std::optional<double> previousMoment, Kept& kept,
                         const std::vector<double>& clicks, const std::vector<CutInterval>& cuts,
                         std::vector<double>& wordMoments, std::vector<WordLanding>& landings,
                         std::vector<std::string>& warnings) {
    const double fps = rate.value;
    const std::optional<std::string> frameSource =
        input.otherTakes.empty() ? std::nullopt : std::optional<std::string>(sourceId);
    double p = -1;
    if (const auto* anchor = part.anchor ? part.anchor->asEvent() : nullptr; anchor && anchor->word)
        if (const auto lead = wordLead(beat, *anchor->word))
            p = *lead;
    std::optional<double> q = previousMoment;
    std::optional<CueMoment> result;
    for (std::size_t i = 0; i < part.cues.size(); ++i) {
        const NarrationCue& cue = part.cues[i];
        const std::string label = "Narration " + std::to_string(number) + " (" + part.id + "), cue " +
                                  std::to_string(i + 1) + " (\u201C" + cue.word.text + "\u201D" +
                                  (cue.word.occurrence != 1 ? " (time " + std::to_string(cue.word.occurrence) + ")"
                                                            : std::string()) +
                                  ")";
        const CaptureEvent* event = SceneCompiler::eventOf(take, cue.eventId);
        if (!event) {
            warnings.push_back(label + " names " + cue.eventId + ", which is not an event of the selected take; the cue was ignored.");
            continue;
        }
        const std::optional<double> w = wordLead(beat, cue.word);
        if (!w) {
            warnings.push_back(label + ": " + (beat.estimated ? "its text" : "its voice") +
                               " does not say this word; the cue was ignored.");
            continue;
        }
        if (*w <= p + micro) {
            warnings.push_back(label + " is said before the part's anchored word or an earlier cue: cues follow the "
                                       "part's words in order. The cue was ignored.");
            continue;
        }
        const double e = event->seconds;
        const double o = e + cue.offsetSeconds;
        const double m = std::max(range.start, o);
        if (q && m < *q - micro) {
            warnings.push_back(label + " is on an earlier moment of the take than the part's anchor or the cue before "
                                       "it: cues follow the take's order. The cue was ignored.");
            continue;
        }
        const std::optional<double> a = e < range.start - 0.000000001 ? std::nullopt : sourceFrame(shots, m, frameSource);
        if (!a) {
            warnings.push_back(label + ": " + cue.eventId + " is not in the scene's picture; the cue was ignored.");
            continue;
        }
        const double d = m - o;
        const double c = *a - fps * d + static_cast<double>(heldFrames(shots, m, e, frameSource));
        const double wordFrame = fps * (static_cast<double>(start) / 48000 + *w);
        bool unmet = false;
        if (wordFrame - c > 0.5) {
            HoldBoundary boundary{floorFrame(*a), std::nullopt};
            if (!(d > 0)) {
                const auto pause = wordHoldBoundary(shots, input, take, cue.eventId, o, kept.floor(), clicks, cuts,
                                                    rate, frameSource);
                if (pause && pause->unmet)
                    unmet = true;
                else
                    boundary = pause ? pause->boundary : HoldBoundary{floorFrame(c), std::nullopt};
            }
            if (!unmet) {
                const double held =
                    pictureAt(shots, static_cast<double>(std::max<std::int64_t>(boundary.frame - 1, 0)), rate);
                insertHold(shots, static_cast<double>(boundary.frame), ceilFrames(wordFrame - c), held, "cue", sceneId,
                           sourceId, boundary.split);
            }
        }
        if (unmet) {
            const std::optional<std::string> last = kept.lastEvent();
            warnings.push_back(label + " cannot be said " + fixed2(std::fabs(cue.offsetSeconds)) + " s " +
                               (cue.offsetSeconds > 0.000000001 ? "after" : "before") + " " + cue.eventId +
                               ": no frame of the take is left for its pause after " +
                               (last ? "the ties before it (" + *last + ")" : std::string("the ties before it")) +
                               ", so it is said " + fixed2(std::fabs(c - wordFrame) / fps) + " s " +
                               ((c - wordFrame) / fps < -0.000000001 ? "after" : "before") + " " + cue.eventId +
                               " shows, and the earlier ties keep their timing. Free the word, or split the line "
                               "before it and tie the new part.");
        }
        if (wordFrame - c <= 0.5) {
            double travel = 0;
            for (const auto& span : input.actionSpans)
                if (span.eventId == cue.eventId) {
                    travel = std::max(e - span.pointerStart, 0.0);
                    break;
                }
            const double x = c - fps * travel - wordFrame;
            if (x > fps * 0.15) {
                const std::string ahead = fixed2(x / fps);
                if (input.isClip)
                    warnings.push_back(label + " is said " + ahead + " s before " + cue.eventId +
                                       " happens in the clip: the picture can wait for a word, not hurry to one. Say "
                                       "fewer words before it, or give the cue a negative offsetSeconds if the word "
                                       "should lead.");
                else
                    warnings.push_back(label + " is said " + ahead + " s before the pointer sets off for " + cue.eventId +
                                       ": the picture can wait for a word, not hurry to one. Say fewer words before "
                                       "it, or give the cue a negative offsetSeconds if the word should lead. Do not "
                                       "move the whole part later to quiet this: its other words and the marks keyed "
                                       "to them then trail their pointer; key marks with {\"lands\": " +
                                       cue.eventId + "} instead.");
            }
        }
        wordMoments.push_back(o);
        kept.keep({m}, event);
        if (const auto s = sourceFrame(shots, e, frameSource))
            landings.push_back(WordLanding{label, part.id, cue.eventId, e, wordFrame, *s - wordFrame});
        p = *w;
        q = m;
        result = CueMoment{m, e};
    }
    return result;
}

// --- Held pictures off click rings and onto notices ---

namespace {

struct Runs {
    std::vector<Shot>& shots;
    const FrameRate& rate;
    const std::optional<std::string>& sourceId;

    bool footage(std::ptrdiff_t j) const {
        if (j < 0 || j >= static_cast<std::ptrdiff_t>(shots.size()))
            return false;
        const Shot& shot = shots[static_cast<std::size_t>(j)];
        return shot.type == ShotKind::play && !shot.isRemoved() && ofSource(shot, sourceId);
    }
    double step(const Shot& shot) const {
        if (!shot.speed)
            return static_cast<double>(rate.denominator) / static_cast<double>(rate.numerator);
        return (shot.endSeconds - shot.startSeconds) / static_cast<double>(shot.outputFrames);
    }
    // The index after the run of equal holds that starts at i.
    std::size_t next(std::size_t i) const {
        const double at = shots[i].atSeconds;
        std::size_t j = i + 1;
        while (j < shots.size() && shots[j].type == ShotKind::hold && !shots[j].isRemoved() &&
               ofSource(shots[j], sourceId) && std::fabs(shots[j].atSeconds - at) <= tenthOfAMicrosecond)
            ++j;
        return j;
    }
    bool between(std::size_t i, std::size_t after, double held) const {
        if (i == 0 || !footage(static_cast<std::ptrdiff_t>(i) - 1) || !footage(static_cast<std::ptrdiff_t>(after)))
            return false;
        const Shot& prev = shots[i - 1];
        const Shot& next = shots[after];
        const double z = prev.endSeconds;
        const double s = step(prev);
        return next.startSeconds >= z - tenthOfAMicrosecond && next.startSeconds - z <= s + micro &&
               std::fabs(held - z) <= s + 0.1 && std::fabs(step(next) - s) < 0.000000001;
    }
    void move(std::size_t i, std::size_t after, std::int64_t k) {
        Shot& prev = shots[i - 1];
        Shot& next = shots[after];
        const double s = step(prev);
        const double held = shots[i].atSeconds;
        prev.endSeconds = prev.endSeconds + s * static_cast<double>(k);
        prev.outputFrames += k;
        next.startSeconds += s * static_cast<double>(k);
        next.outputFrames -= k;
        for (std::size_t h = i; h < after; ++h)
            shots[h].atSeconds = held + s * static_cast<double>(k);
    }
};

bool anchorIn(const std::vector<double>& anchors, double from, double to) {
    return std::any_of(anchors.begin(), anchors.end(), [&](double a) { return from <= a && a < to; });
}

bool keptBetween(const std::vector<double>& kept, double a, double b) {
    return std::any_of(kept.begin(), kept.end(), [&](double k) {
        return std::min(a, b) + tenthOfAMicrosecond < k && k <= std::max(a, b) + tenthOfAMicrosecond;
    });
}

} // namespace

void SceneCompiler::clearClickRings(std::vector<Shot>& shots, const std::vector<double>& clicks,
                                    const std::vector<ActionSpan>& spans, const SourceRange& range,
                                    const FrameRate& rate, const std::vector<CutInterval>& cuts,
                                    const std::vector<double>& anchors, const std::optional<std::string>& sourceId,
                                    const std::vector<double>& kept) {
    if (clicks.empty() && spans.empty())
        return;
    const double fps = rate.value;
    Runs runs{shots, rate, sourceId};
    std::size_t i = 0;
    while (i < shots.size()) {
        const Shot& hold = shots[i];
        if (hold.type != ShotKind::hold || hold.isRemoved() || !ofSource(hold, sourceId)) {
            ++i;
            continue;
        }
        const double a = hold.atSeconds;
        const bool ringed = inRing(clicks, a, rate);
        const bool isBusy = hold.reason == "anchor-fit" && !spans.empty() && (ringed || busy(spans, a));
        const std::size_t after = runs.next(i);
        if (!ringed && !isBusy) {
            i = after;
            continue;
        }
        const auto before = static_cast<std::ptrdiff_t>(i) - 1;
        if (runs.footage(before) && runs.footage(static_cast<std::ptrdiff_t>(after))) {
            if (runs.between(i, after, a)) {
                const Shot& prev = shots[i - 1];
                const double s = runs.step(prev);
                const double z = prev.endSeconds;
                bool moved = false;
                if (isBusy) {
                    for (std::int64_t l = 1; l <= prev.outputFrames - 1; ++l) {
                        const double b = a - s * static_cast<double>(l);
                        if (anchorIn(anchors, z - s * static_cast<double>(l) - tenthOfAMicrosecond, z - tenthOfAMicrosecond))
                            break;
                        if (keptBetween(kept, a, b))
                            break;
                        if (busy(spans, b) || inRing(clicks, b, rate) || inCut(cuts, b))
                            continue;
                        runs.move(i, after, -l);
                        moved = true;
                        break;
                    }
                }
                if (ringed && !moved) {
                    const bool earlierFirst = hold.reason == "anchor-fit" || hold.reason == "result-hold";
                    for (int d : earlierFirst ? std::array<int, 2>{-1, 1} : std::array<int, 2>{1, -1}) {
                        const Shot& base = d == -1 ? shots[i - 1] : shots[after];
                        bool done = false;
                        for (std::int64_t k = 1; k <= base.outputFrames - 1; ++k) {
                            const double b = a + s * d * static_cast<double>(k);
                            if (inRing(clicks, b, rate))
                                continue;
                            const double x = z + s * d * static_cast<double>(k);
                            if (inCut(cuts, b) ||
                                anchorIn(anchors, std::min(z, x) - tenthOfAMicrosecond,
                                         std::max(z, x) - tenthOfAMicrosecond) ||
                                keptBetween(kept, a, b))
                                break;
                            runs.move(i, after, d * k);
                            done = true;
                            break;
                        }
                        if (done)
                            break;
                    }
                }
            }
        } else if (!clicks.empty() && ringed) {
            const bool earlierFirst = !runs.footage(before) && runs.footage(static_cast<std::ptrdiff_t>(after));
            const auto candidate = [&](int direction) -> std::optional<double> {
                double value = a;
                for (std::size_t step = 0; step <= clicks.size(); ++step) {
                    const std::optional<double> ring = ringAt(clicks, value, rate);
                    if (!ring)
                        break;
                    value = direction < 0 ? *ring - 0.25 / fps : *ring + clickRingSeconds + 1 / fps;
                }
                if (!inRing(clicks, value, rate) && range.start <= value && value < range.end - micro &&
                    !inCut(cuts, value))
                    return value;
                return std::nullopt;
            };
            std::optional<double> chosen = candidate(earlierFirst ? -1 : 1);
            if (!chosen)
                chosen = candidate(earlierFirst ? 1 : -1);
            if (chosen)
                for (std::size_t h = i; h < after; ++h)
                    shots[h].atSeconds = *chosen;
        }
        i = after;
    }
    lay(shots);
}

void SceneCompiler::showNotices(std::vector<Shot>& shots, const std::vector<TakeFraming::Notice>& notices,
                                const std::vector<double>& clicks, const FrameRate& rate,
                                const std::vector<CutInterval>& cuts, const std::vector<double>& anchors,
                                const std::optional<std::string>& sourceId, const std::vector<double>& kept) {
    std::vector<const TakeFraming::Notice*> used;
    for (const auto& notice : notices)
        if (!notice.withPage)
            used.push_back(&notice);
    if (used.empty())
        return;
    Runs runs{shots, rate, sourceId};
    std::size_t i = 0;
    while (i < shots.size()) {
        const Shot& hold = shots[i];
        if (hold.type != ShotKind::hold || hold.isRemoved() || !ofSource(hold, sourceId) ||
            (hold.reason != "anchor-fit" && hold.reason != "result-hold" && hold.reason != "ending-fit")) {
            ++i;
            continue;
        }
        const double a = hold.atSeconds;
        const std::size_t after = runs.next(i);
        const bool showing = std::any_of(used.begin(), used.end(), [&](const TakeFraming::Notice* notice) {
            return notice->appears - micro <= a && (!notice->gone || a < *notice->gone - micro);
        });
        if (showing || !runs.between(i, after, a)) {
            i = after;
            continue;
        }
        const Shot& prev = shots[i - 1];
        const double s = runs.step(prev);
        const double z = prev.endSeconds;
        std::optional<double> target;
        for (const auto* notice : used)
            if (a < notice->appears && notice->appears <= a + 1.5) {
                target = notice->gone ? std::min(std::max(notice->appears + s, *notice->gone - s), notice->appears + 0.3)
                                      : notice->appears + 0.3;
                break;
            }
        if (!target)
            for (auto notice = used.rbegin(); notice != used.rend(); ++notice)
                if ((*notice)->gone && *(*notice)->gone <= a && a <= *(*notice)->gone + 1.5) {
                    const double g = *(*notice)->gone;
                    target = std::max((*notice)->appears + std::min((g - (*notice)->appears) * 0.5, 0.3), g - 0.3);
                    break;
                }
        if (!target) {
            i = after;
            continue;
        }
        const std::optional<std::int64_t> k = checkedInt64(std::round((*target - a) / s));
        const bool fits = k && *k != 0 &&
                          (*k < 0 ? prev.outputFrames - 1 >= -*k : shots[after].outputFrames - 1 >= *k);
        if (fits) {
            const double b = a + s * static_cast<double>(*k);
            const double x = z + s * static_cast<double>(*k);
            if (!inCut(cuts, b) &&
                !anchorIn(anchors, std::min(x, z) - tenthOfAMicrosecond, std::max(x, z) - tenthOfAMicrosecond) &&
                !keptBetween(kept, a, b) && !inRing(clicks, b, rate))
                runs.move(i, after, *k);
        }
        i = after;
    }
    lay(shots);
}

} // namespace DodedaZid
