#pragma once
// The source narration timeline: a scene's narration laid over its recording, which plays
// unchanged, for a source-aligned review preview. Each line starts at its anchor on the
// source clock unless it must move later to keep a minimum gap after the line before it;
// a line without a measured voice gets a silent placeholder of estimated length.
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::SourceTimeline {

// Words a minute of the estimate of a line without a measured voice.
inline constexpr double estimateWordsPerMinute = 150;

// One narration line handed in.
struct Row {
    // 1 or more, unique among the rows.
    std::int64_t id = 0;
    std::string text;
    // Where on the recording the line belongs, 0 to 86400 seconds.
    double sourceStartSeconds = 0;
};

// One line as placed on the 48 kHz sample clock.
struct Clip {
    bool removed = false;
    std::int64_t id = 0;
    std::int64_t listIndex = 0;
    std::string text;
    double sourceStartSeconds = 0;
    std::int64_t sourceStartSample = 0;
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;
    std::int64_t samples = 0;
    std::int64_t shiftSamples = 0;
    std::int64_t beyondSourceSamples = 0;
    bool estimated = false;
    // The position depends on an estimate.
    bool placementEstimated = false;
    // "recorded", "stale" or "missing".
    std::string recordingState;
    // From the voice's clip for a recorded line (null when the clip lacks the key); null
    // for an estimated one.
    JSONValue path;
    JSONValue key;
    JSONValue sha;

    double startSeconds() const;
    double endSeconds() const;
    double durationSeconds() const;
    JSONValue json() const;
    bool operator==(const Clip&) const = default;
};

// A stretch without narration.
struct Gap {
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;

    double startSeconds() const;
    double endSeconds() const;
    double seconds() const;
    JSONValue json() const;
    bool operator==(const Gap&) const = default;
};

struct Timeline {
    double sourceDurationSeconds = 0;
    std::int64_t sourceSamples = 0;
    std::int64_t gapSamples = 0;
    std::int64_t totalSamples = 0;
    std::int64_t overrunSamples = 0;
    std::int64_t recordedCount = 0;
    std::int64_t estimatedCount = 0;
    std::int64_t shiftedCount = 0;
    std::int64_t removedCount = 0;
    std::string estimateMethod;
    std::vector<Clip> clips;
    std::vector<Gap> gaps;

    double durationSeconds() const;
    JSONValue json() const;
    bool operator==(const Timeline&) const = default;
};

// When and what of a clip's recorded audio a player schedules.
struct AudioWindow {
    double when = 0;
    double offsetSeconds = 0;
    double durationSeconds = 0;
    bool operator==(const AudioWindow&) const = default;
};

Timeline sourceNarrationTimeline(const std::vector<Row>& rows, const std::map<std::int64_t, VoiceEntry>& status,
                                 double sourceDurationSeconds, double gapSeconds, double speed,
                                 const std::vector<std::int64_t>& removedIds);
// The spoken length of a text: its words at 150 a minute times the voice speed, at least 0.6 s.
double estimateNarrationSeconds(const std::string& text, double speed);
// The part of a recorded clip to play when the preview starts at a source time; none for a
// removed, estimated or already passed clip. Rates are 1, 1.5 and 2.
std::optional<AudioWindow> audioWindow(const Clip& clip, double sourceTime, double contextTime, double rate);
// The plain-text timing report, lines joined by line feeds.
std::string sourceTimingReport(const Timeline& timeline);
// The video time that shows a source time, for a source placed at origin in its video.
double videoTimeForSource(double sourceTime, double origin, double duration);
// The time under a pointer on a timeline strip.
double timeAtTimelinePoint(double clientX, double left, double scroll, double width, double duration);
// Escapes &, <, >, " and ' for the report.
std::string xmlEscape(const std::string& text);

} // namespace DodedaZid::SourceTimeline
