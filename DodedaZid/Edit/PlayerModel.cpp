#include "DodedaZid/Edit/PlayerModel.h"

#include "DodedaZid/Compiler/Assembler.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::PlayerModel {

namespace {

constexpr double sampleRate = static_cast<double>(SR);

bool isFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

JSONValue PlaybackClip::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("sceneId", sceneId);
    object.set("itemId", itemId);
    object.set("text", text);
    object.setIfPresent("path", path);
    object.setIfPresent("sha", sha);
    object.setIfPresent("key", key);
    object.set("samples", JSONValue::integer(samples));
    object.set("durationSeconds", durationSeconds);
    object.set("startSeconds", startSeconds);
    object.set("endSeconds", endSeconds);
    object.set("estimated", estimated);
    object.set("removed", false);
    object.set("previewMuted", false);
    return object;
}

OutputPoint previewAt(const OutputTimeline& timeline, double seconds) {
    return Assembler::outputAt(timeline, seconds);
}

std::vector<PlaybackClip> playbackClips(const std::vector<Beat>& beats) {
    std::vector<PlaybackClip> clips;
    clips.reserve(beats.size());
    for (const auto& beat : beats) {
        PlaybackClip clip;
        clip.id = beat.segmentId;
        clip.sceneId = beat.sceneId;
        clip.itemId = beat.itemId;
        clip.text = beat.text;
        clip.path = beat.path;
        clip.sha = beat.sha;
        clip.key = beat.voiceKey;
        clip.samples = beat.audioSamples;
        clip.estimated = beat.estimated;
        const auto start = static_cast<double>(beat.start());
        clip.startSeconds = start / sampleRate;
        clip.endSeconds = (start + static_cast<double>(beat.audioSamples)) / sampleRate;
        clip.durationSeconds = static_cast<double>(beat.audioSamples) / sampleRate;
        clips.push_back(std::move(clip));
    }
    return clips;
}

std::vector<VisibleFrame> visibleFrames(double duration, double width, double scroll, double viewport, double size) {
    if (!(duration > 0) || !(width > 0) || !(size > 0))
        return {};
    // A strip position that is no real number shows no slot.
    if (!std::isfinite(scroll) || !std::isfinite(viewport))
        return {};
    const double count = std::ceil(width / size);
    const double first = std::max(0.0, std::floor(scroll / size) - 1);
    const double end = std::min(count, std::ceil((scroll + viewport) / size) + 1);
    if (!isSafeInteger(first) || !isSafeInteger(end))
        return {};
    std::vector<VisibleFrame> frames;
    for (auto t = static_cast<std::int64_t>(first); t < static_cast<std::int64_t>(end); ++t) {
        const double slot = static_cast<double>(t);
        const double left = size * slot;
        const double time = std::min(duration * (size * (slot + 0.5) / width), duration - 0.000001);
        frames.push_back(VisibleFrame{t, left, std::min(size, width - left), time});
    }
    return frames;
}

FrameEvidence frameEvidence(const OutputTimeline& timeline, double time, double interval,
                            const std::map<std::string, double, std::less<>>& originSeconds) {
    const OutputPoint now = Assembler::outputAt(timeline, time);
    const OutputPoint earlier = Assembler::outputAt(timeline, std::max(0.0, time - interval));
    const auto origin = originSeconds.find(now.sourceId);
    const double base = origin == originSeconds.end() ? 0 : origin->second;
    FrameEvidence evidence;
    evidence.sourceId = now.sourceId;
    evidence.mediaSeconds = base + now.sourceSeconds;
    evidence.hold = now.type == ShotKind::hold;
    const bool samePlayingShot = now.type == ShotKind::play && earlier.type == ShotKind::play &&
                                 now.sourceId == earlier.sourceId && now.shot == earlier.shot;
    evidence.referenceMediaSeconds = samePlayingShot ? base + earlier.sourceSeconds : evidence.mediaSeconds;
    return evidence;
}

Selection sourceSelection(const SourceRange& range, double a, double b) {
    const double from = std::min(a, b);
    const double to = std::max(a, b);
    if (!isFinite({a, b}) || !(from >= 0) || !(to <= range.end - range.start) || !(to > from))
        throw StudioError("Choose a non-empty range inside this original recording.");
    return Selection{range.start + from, range.start + to};
}

Interval dragInterval(double start, double end, std::string_view edge, double target, double duration, double fps) {
    if (!isFinite({start, end, target, duration, fps}) || !(duration > 0) || !(fps > 0) || !(end > start))
        throw StudioError("Invalid source interval.");
    const double snapped = jsRound(target * fps) / fps;
    const double frame = 1 / fps;
    if (edge == "move") {
        const double length = end - start;
        const double from = std::max(0.0, std::min(snapped, std::max(0.0, duration - length)));
        return Interval{from, from + length};
    }
    if (edge == "start")
        return Interval{std::max(0.0, std::min(snapped, end - frame)), end};
    if (edge == "end")
        return Interval{start, std::max(std::min(snapped, duration), start + frame)};
    throw StudioError("Unknown interval edge.");
}

} // namespace DodedaZid::PlayerModel
