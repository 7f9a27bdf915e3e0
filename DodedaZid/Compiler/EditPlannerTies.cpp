#include "DodedaZid/Compiler/EditPlannerState.h"

#include "DodedaZid/Compiler/SceneCompiler.h"

#include <cmath>
#include <map>

namespace DodedaZid::EditPlanner {

namespace {

constexpr double samplesPerSecond = 48000;

std::map<std::string, double, std::less<>> eventSeconds(const Take& take) {
    std::map<std::string, double, std::less<>> seconds;
    for (const auto& event : take.events)
        seconds.emplace(event.id, event.seconds);
    return seconds;
}

std::map<std::string, const Beat*, std::less<>> beatsByItem(const ScenePlan& plan) {
    std::map<std::string, const Beat*, std::less<>> beats;
    for (const auto& beat : plan.beats)
        beats.emplace(beat.itemId, &beat);
    return beats;
}

// A signed time in words: 0.35 is "0.35 s before", −1.2 "1.20 s after".
std::string side(double seconds) {
    return fixed(std::fabs(seconds), 2) + " s " + (seconds >= 0 ? "before" : "after");
}

} // namespace

std::vector<MeasuredTie> measureTies(const Scene& scene, const Take& take, const ScenePlan& plan) {
    const auto events = eventSeconds(take);
    const auto beats = beatsByItem(plan);
    const double fps = plan.rate.value;
    std::vector<MeasuredTie> ties;
    for (const auto& line : scene.narration) {
        if (line.removed)
            continue;
        const auto found = beats.find(line.id);
        if (found == beats.end())
            continue;
        const Beat& beat = *found->second;
        if (beat.estimated || !beat.audioStartSample)
            continue;
        struct Role {
            std::string name;
            std::string eventId;
            AnchorWord word;
            double offsetSeconds;
        };
        std::vector<Role> roles;
        if (const Anchor::Event* anchor = line.anchor ? line.anchor->asEvent() : nullptr; anchor && anchor->word)
            roles.push_back({"anchor", anchor->eventId, *anchor->word, anchor->offsetSeconds});
        for (std::size_t i = 0; i < line.cues.size(); ++i)
            roles.push_back(
                {"cue-" + std::to_string(i + 1), line.cues[i].eventId, line.cues[i].word, line.cues[i].offsetSeconds});
        for (const auto& role : roles) {
            const auto event = events.find(role.eventId);
            if (event == events.end())
                continue;
            const double t = event->second;
            const std::optional<double> lead = SceneCompiler::wordLead(beat, role.word);
            if (!lead)
                continue;
            const std::optional<double> frame = SceneCompiler::sourceFrame(plan.shots, t, std::nullopt);
            if (!frame)
                continue;
            MeasuredTie tie;
            tie.key = line.id + "/" + role.name;
            tie.lineId = line.id;
            tie.eventId = role.eventId;
            tie.word = role.word.text;
            tie.sourceSeconds = t;
            tie.saidSeconds = static_cast<double>(*beat.audioStartSample) / samplesPerSecond + *lead;
            tie.shownSeconds = *frame / fps;
            tie.leadSeconds = -role.offsetSeconds;
            tie.error = role.offsetSeconds + (tie.shownSeconds - tie.saidSeconds);
            ties.push_back(std::move(tie));
        }
    }
    return ties;
}

std::optional<std::string> worsenedTie(const Scene& original, const Scene& candidate, const Take& take,
                                       const ScenePlan* before, const ScenePlan& after) {
    if (!before)
        return std::nullopt;
    std::map<std::string, MeasuredTie> planned;
    for (auto& tie : measureTies(candidate, take, after))
        planned.emplace(tie.key, std::move(tie));
    for (const auto& incoming : measureTies(original, take, *before)) {
        const auto found = planned.find(incoming.key);
        if (found == planned.end())
            return "planned edits would take " + incoming.eventId + ", the action \u201c" + incoming.word +
                   "\u201d is said for, out of the picture";
        const MeasuredTie& tie = found->second;
        if (std::fabs(incoming.error) + 0.2 < std::fabs(tie.error))
            return "planned edits would leave \u201c" + tie.word + "\u201d said " +
                   side(tie.shownSeconds - tie.saidSeconds) + " " + tie.eventId + " shows, not " +
                   side(tie.leadSeconds) + " as asked (it was " + side(incoming.shownSeconds - incoming.saidSeconds) +
                   ")";
    }
    return std::nullopt;
}

Intervals holdsResultTailIntervals(const Scene& scene, const Take& take, const ScenePlan& plan,
                                   const std::vector<MeasuredTie>& ties) {
    const auto beats = beatsByItem(plan);
    const auto events = eventSeconds(take);
    std::set<std::string, std::less<>> keys;
    for (const auto& tie : ties)
        keys.insert(tie.key);
    const double fps = plan.rate.value;
    Intervals intervals;
    for (const auto& line : scene.narration) {
        if (line.removed || !line.holdsResult)
            continue;
        const auto found = beats.find(line.id);
        if (found == beats.end() || !found->second->audioStartSample)
            continue;
        const Beat& beat = *found->second;
        std::optional<double> from;
        if (const Anchor::Event* anchor = line.anchor ? line.anchor->asEvent() : nullptr) {
            const auto event = events.find(anchor->eventId);
            if (event != events.end())
                from = event->second;
        }
        for (std::size_t i = 0; i < line.cues.size(); ++i) {
            if (!keys.count(line.id + "/cue-" + std::to_string(i + 1)))
                continue;
            const auto event = events.find(line.cues[i].eventId);
            if (event != events.end())
                from = event->second;
        }
        if (!from)
            continue;
        const double lineEnd =
            (static_cast<double>(*beat.audioStartSample) + static_cast<double>(beat.audioSamples)) / samplesPerSecond;
        for (const auto& shot : plan.shots) {
            if (shot.type != ShotKind::play || shot.isRemoved())
                continue;
            const double g = static_cast<double>(shot.outputStartFrame.value_or(0)) / fps;
            const double h = static_cast<double>(shot.outputEndFrame.value_or(0)) / fps;
            if (!(g < lineEnd && g < h))
                continue;
            const double until =
                shot.startSeconds + (shot.endSeconds - shot.startSeconds) * std::min((lineEnd - g) / (h - g), 1.0);
            const double lo = std::max(*from, shot.startSeconds);
            if (lo < until)
                intervals.emplace_back(lo, until);
        }
    }
    return intervals;
}

} // namespace DodedaZid::EditPlanner
