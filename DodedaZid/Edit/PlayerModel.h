#pragma once
// The arithmetic of a preview player for compiled schedules: which picture the output
// shows at a time, which narration clips play when, which thumbnails of a scrolled strip
// are visible, what a frame shows of its media, and the two gestures on a strip of a
// scene's recording (choosing a selection, dragging an interval or one of its edges).
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Domain.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::PlayerModel {

// One narration clip to play with the picture.
struct PlaybackClip {
    // The narration item's segment id.
    std::string id;
    std::string sceneId;
    std::string itemId;
    std::string text;
    std::optional<JSONValue> path;
    std::optional<JSONValue> sha;
    std::optional<JSONValue> key;
    // Length in 48 kHz samples.
    std::int64_t samples = 0;
    double durationSeconds = 0;
    double startSeconds = 0;
    double endSeconds = 0;
    bool estimated = false;

    JSONValue json() const;
    bool operator==(const PlaybackClip&) const = default;
};

// One thumbnail slot of a timeline strip.
struct VisibleFrame {
    std::int64_t index = 0;
    double left = 0;
    double width = 0;
    // The time whose picture the slot shows: the middle of the slot.
    double time = 0;
    bool operator==(const VisibleFrame&) const = default;
};

// What a preview time shows of its media.
struct FrameEvidence {
    std::string sourceId;
    double mediaSeconds = 0;
    // The media time shown one interval earlier when the same shot was playing then.
    double referenceMediaSeconds = 0;
    bool hold = false;
    bool operator==(const FrameEvidence&) const = default;
};

struct Interval {
    double start = 0;
    double end = 0;
    bool operator==(const Interval&) const = default;
};

struct Selection {
    double startSeconds = 0;
    double endSeconds = 0;
    bool operator==(const Selection&) const = default;
};

OutputPoint previewAt(const OutputTimeline& timeline, double seconds);
std::vector<PlaybackClip> playbackClips(const std::vector<Beat>& beats);
std::vector<VisibleFrame> visibleFrames(double duration, double width, double scroll, double viewport, double size);
// originSeconds: where each source's clock starts in its media, by source id.
FrameEvidence frameEvidence(const OutputTimeline& timeline, double time, double interval,
                            const std::map<std::string, double, std::less<>>& originSeconds);
// A selection given by two offsets (either order) from the range's start, on the
// recording's clock.
Selection sourceSelection(const SourceRange& range, double a, double b);
// The interval after dragging its "start", its "end", or the whole of it ("move") to a
// target, snapped to frames and kept within the recording.
Interval dragInterval(double start, double end, std::string_view edge, double target, double duration, double fps);

} // namespace DodedaZid::PlayerModel
