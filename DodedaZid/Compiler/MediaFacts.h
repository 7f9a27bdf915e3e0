#pragma once
// Facts about a scene's media that the compiler loads beside the documents: the inspected
// source recordings, the voices of the narration, the picture analysis and click times of
// a take, and when each recorded action's input runs. Each fact that may be missing or
// unusable travels with a status word instead of failing the compile.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Take.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DodedaZid {

struct TakeFraming;

// The voice of one narration item: its status ("ready" when a measured recording is
// present; "missing", "stale", "import-needed", "invalid-import" otherwise) and the facts
// of its clip ("path", "samples", "sampleRate", "sha", "key", "words").
struct VoiceEntry {
    std::string status;
    std::optional<JSONObject> clip;

    // A ready voice whose clip holds "samples" and each given fact.
    static VoiceEntry ready(std::int64_t samples, std::optional<std::string> path = {},
                            std::optional<std::string> sha = {}, std::optional<std::string> key = {},
                            std::optional<std::vector<JSONValue>> words = {},
                            std::optional<std::int64_t> sampleRate = {});

    // A "clip" that is not an object reads as no clip.
    static VoiceEntry fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const VoiceEntry&) const = default;
};

// A stretch of a take: "static", "wait" or "reading" for picture analysis, "sound" for
// audible app sound.
struct AnalysisSpan {
    double start = 0;
    double end = 0;
    std::string kind;

    static AnalysisSpan fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const AnalysisSpan&) const = default;
};

// The picture analysis of a take: the stretches where the screen stands still, waits or
// is being read, with the status of the analysis file ("current", "missing", "invalid",
// "mismatch").
struct PictureAnalysis {
    std::string status;
    std::optional<std::string> path;
    std::optional<std::string> sha256;
    std::optional<std::string> message;
    std::optional<double> durationSeconds;
    // Sorted by start.
    std::optional<std::vector<AnalysisSpan>> spans;
    // The number of spans of each kind in the file.
    std::optional<JSONObject> counts;

    // A current analysis of the given (start, end) pairs, merged with reading over wait
    // over static; its digest is 64 zeros.
    static PictureAnalysis current(std::string path, const std::vector<std::pair<double, double>>& still,
                                   const std::vector<std::pair<double, double>>& wait,
                                   const std::vector<std::pair<double, double>>& reading);

    static PictureAnalysis fromJSON(const JSONValue& json, const std::string& path);
    // "path" and "sha256" always (null when absent).
    JSONValue json() const;

    bool operator==(const PictureAnalysis&) const = default;
};

// The click times of a take for click rings, ascending, with the status of the pointer
// track ("current", "invalid", "none").
struct ClickRings {
    std::string status;
    std::vector<double> seconds;
    std::optional<std::string> message;

    static ClickRings current(std::vector<double> seconds) { return ClickRings{"current", std::move(seconds), {}}; }

    static ClickRings fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ClickRings&) const = default;
};

// The inspected facts of one recording, held as the object the media inspector wrote;
// equal to another with the same members in any order.
struct SourceMedia {
    JSONObject object;

    SourceMedia() = default;
    explicit SourceMedia(JSONObject object) : object(std::move(object)) {}
    // "path", "durationSeconds", then "originSeconds", "width" and "height" when given.
    SourceMedia(const std::string& path, double durationSeconds, std::optional<std::int64_t> width,
                std::optional<std::int64_t> height, std::optional<double> originSeconds);

    // "path" when it is a string; "durationSeconds" when it is a number.
    std::optional<std::string> path() const;
    std::optional<double> durationSeconds() const;
    // "width", "height" and "identity" of any kind, none when missing.
    std::optional<JSONValue> width() const;
    std::optional<JSONValue> height() const;
    std::optional<JSONValue> identity() const;

    JSONValue json() const { return object; }

    bool operator==(const SourceMedia&) const = default;
};

// A take together with the inspected facts of its movie.
struct TakeSource {
    Take take;
    SourceMedia source;
    bool operator==(const TakeSource&) const = default;
};

// When a recorded action that moves or uses the pointer runs its input.
struct ActionSpan {
    // The tools that move or use the pointer.
    static const std::set<std::string, std::less<>> pointerTools;

    std::string eventId;
    double pointerStart = 0;
    double settled = 0;

    // The spans of a take's pointer actions, and of key presses without keys that last
    // 0.4 s or more, in the order of the actions.
    static std::vector<ActionSpan> spans(const TakeFraming& facts);

    bool operator==(const ActionSpan&) const = default;
};

// When a recorded action's input starts, whatever its tool.
struct ActionInputStart {
    std::string eventId;
    double seconds = 0;

    static std::vector<ActionInputStart> starts(const TakeFraming& facts);

    bool operator==(const ActionInputStart&) const = default;
};

// What the whole-tutorial pacing check needs besides the schedules.
struct PacingInputs {
    std::map<std::string, PictureAnalysis> pictureAnalysis;
    std::vector<std::string> silentScenes;
    bool operator==(const PacingInputs&) const = default;
};

} // namespace DodedaZid
