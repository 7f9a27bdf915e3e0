#pragma once
// The records of a compiled schedule: shots on the output frame clock, narration beats on
// the 48 kHz sample clock, the issues found, and the scene schedule ("scene-schedule")
// that holds them with everything later steps need about the scene.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/KeyPresses.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Compiler/ResolvedOverlay.h"
#include "DodedaZid/Compiler/ResolvedPrivateArea.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/SceneEdit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace DodedaZid {

// One stretch of output picture: a played range of a source recording (startSeconds to
// endSeconds over outputFrames), one held picture of it (at atSeconds), or a graphic.
struct Shot {
    ShotKind type = ShotKind::play;
    double startSeconds = 0;
    double endSeconds = 0;
    double atSeconds = 0;
    std::int64_t outputFrames = 0;
    // Set only on a sped play: source frames at the output rate per output frame.
    std::optional<double> speed;
    std::string reason;
    std::string sceneId;
    std::string sourceId;
    std::optional<std::string> id;
    // True: cut out of the output; the shot keeps its place on the editor clock.
    std::optional<bool> removed;
    std::optional<std::int64_t> outputStartFrame;
    std::optional<std::int64_t> outputEndFrame;
    std::optional<std::int64_t> baseStartFrame;
    std::optional<std::int64_t> editorStartFrame;
    std::optional<std::int64_t> editorEndFrame;
    std::optional<std::int64_t> shotIndex;
    std::optional<std::int64_t> beatIndex;
    std::optional<std::int64_t> graphicOffsetFrames;

    Shot() = default;
    Shot(ShotKind type, std::int64_t outputFrames, std::string reason, std::string sceneId, std::string sourceId)
        : type(type), outputFrames(outputFrames), reason(std::move(reason)), sceneId(std::move(sceneId)),
          sourceId(std::move(sourceId)) {}

    bool isRemoved() const { return removed.value_or(false); }
    // outputStartFrame, or 0 when unset.
    std::int64_t start() const { return outputStartFrame.value_or(0); }

    // A play writes its source range, a hold its held second, a graphic neither.
    static Shot fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const Shot&) const = default;
};

// One narration item with its audio, placed on the sample clock of the schedule.
struct Beat {
    std::string segmentId;
    std::string itemId;
    std::string sceneId;
    // The narration text as spoken (marks removed).
    std::string text;
    std::int64_t audioSamples = 0;
    // True when audioSamples is estimated from the text rather than measured.
    bool estimated = false;
    // The voice entry's path, digest and key as it gives them, carried unread.
    std::optional<JSONValue> path;
    std::optional<JSONValue> sha;
    std::optional<JSONValue> voiceKey;
    JSONValue words = JSONValue::Array{};
    std::optional<Anchor> anchor;
    JSONField<double> sourceAnchorSeconds = JSONField<double>::absent();
    std::optional<std::int64_t> audioStartSample;
    std::optional<bool> fixedOutput;
    // "video-removal" marks a line left out because the picture under it was removed.
    std::optional<std::string> reason;

    Beat() = default;
    Beat(std::string segmentId, std::string itemId, std::string sceneId, std::string text, std::int64_t audioSamples,
         bool estimated, std::optional<JSONValue> path = {}, std::optional<JSONValue> sha = {},
         std::optional<JSONValue> voiceKey = {}, JSONValue words = JSONValue::Array{}, std::optional<Anchor> anchor = {})
        : segmentId(std::move(segmentId)), itemId(std::move(itemId)), sceneId(std::move(sceneId)), text(std::move(text)),
          audioSamples(audioSamples), estimated(estimated), path(std::move(path)), sha(std::move(sha)),
          voiceKey(std::move(voiceKey)), words(std::move(words)), anchor(std::move(anchor)) {}

    // audioStartSample, or 0 when unset.
    std::int64_t start() const { return audioStartSample.value_or(0); }

    static Beat fromJSON(const JSONValue& json, const std::string& path);
    // "anchor" is always written (null without one); "words" always.
    JSONValue json() const;

    bool operator==(const Beat&) const = default;
};

// A problem the compiler reports about a scene or the tutorial; a code of upper-case words
// ("NARRATION_NEEDED") and a sentence for the person or the agent.
struct Issue {
    std::string code;
    std::string message;
    std::optional<std::string> sceneId;
    std::optional<std::string> narrationId;
    std::optional<double> outputSeconds;
    std::optional<double> sourceSeconds;

    static Issue fromJSON(const JSONValue& json, const std::string& path);
    // "sceneId" stands between "code" and "message".
    JSONValue json() const;

    bool operator==(const Issue&) const = default;
};

// What a schedule that can be played offers a lookup by output time: its shots, its frame
// rate and its length. A scene schedule and the tutorial schedule both give one; it refers
// to the schedule's shots, so the schedule must outlive it.
struct OutputTimeline {
    std::span<const Shot> shots;
    FrameRate rate;
    double durationSeconds = 0;
};

// What the output shows at one time.
struct OutputPoint {
    std::string sourceId;
    std::string sceneId;
    ShotKind type = ShotKind::play;
    // The time on the source's own clock (within the graphic for a graphic shot).
    double sourceSeconds = 0;
    Shot shot;

    JSONValue json() const;

    bool operator==(const OutputPoint&) const = default;
};

// The silent-time reduction applied to a scene, in whole frames at the scene's rate.
struct Reduction {
    bool applied = false;
    std::int64_t trimmedFrames = 0;
    std::int64_t spedSourceFrames = 0;
    std::int64_t spedOutputFrames = 0;
    std::int64_t savedFrames = 0;
    std::int64_t passages = 0;

    static Reduction fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const Reduction&) const = default;
};

// The compiled schedule of one scene, on the scene's own output clock from 0: what its part
// of the video shows and plays, with its source, camera, overlays, transition, private
// areas, key presses, dropped narration and problems.
struct ScenePlan {
    // "title" for a title scene (one graphic shot, no recording).
    std::optional<std::string> sceneKind;
    std::string sceneId;
    std::string title;
    bool enabled = true;
    std::optional<SourceRange> sourceRange;
    std::optional<std::string> takeId;
    std::optional<SourceMedia> source;
    // Facts of further recordings the scene shows; written under "sources".
    std::optional<std::vector<SourceMedia>> otherSources;
    std::string captureStatus;
    JSONObject output;
    FrameRate rate;
    // The shots that play, in order, without removed ones.
    std::vector<Shot> shots;
    // Every shot of the scene's edit, removed ones included, with editor frames.
    std::vector<Shot> editorShots;
    std::vector<Beat> beats;
    std::int64_t totalFrames = 0;
    std::int64_t totalSamples = 0;
    double durationSeconds = 0;
    // Narration left out of the video; each beat's reason says why.
    std::vector<Beat> removedNarration;
    std::vector<Issue> issues;
    std::vector<std::string> warnings;
    bool ready = true;
    bool estimated = false;
    std::int64_t heldFrames = 0;
    // The recorded app's state before and after the take; written under "captureStates".
    std::string captureBefore;
    std::string captureAfter;
    std::optional<JSONObject> graphic;
    std::vector<ResolvedOverlay> overlays;
    std::optional<ResolvedTransition> transition;
    std::optional<JSONObject> pictureAnalysis;
    std::optional<Reduction> reduction;
    std::optional<ResolvedFraming> framing;
    // Written under "private".
    std::optional<std::vector<ResolvedPrivateArea>> privateAreas;
    std::optional<std::vector<ResolvedKeyPress>> keyPresses;
    std::optional<JSONObject> keyPressStyle;
    std::optional<std::vector<ResolvedKeyPress>> keyPressesOff;

    // An empty schedule of a scene: ready, nothing placed.
    ScenePlan(std::string sceneId, std::string title, bool enabled, std::string captureStatus, JSONObject output,
              FrameRate rate)
        : sceneId(std::move(sceneId)), title(std::move(title)), enabled(enabled), captureStatus(std::move(captureStatus)),
          output(std::move(output)), rate(std::move(rate)) {}

    OutputTimeline timeline() const { return {shots, rate, durationSeconds}; }

    // Reads the document whatever its "version" and "kind"; the first bad member fails
    // with its nested path, and nothing partial is returned.
    static ScenePlan fromJSON(const JSONValue& json, const std::string& path);
    // The "scene-schedule" document, version 2.
    JSONValue json() const;

    bool operator==(const ScenePlan&) const = default;
};

} // namespace DodedaZid
