#pragma once
// The music bed of a tutorial (its "music" object): a project file mixed under the
// narration, with its gains, fades, start offset, outro, tempo, loudness target and the
// beat grid the studio measured when the track was chosen.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace DodedaZid {

struct FrameRate;

// The track's beats: tempo, the music-file time of one beat, and how steady the beat is.
// Shared and never changed once made.
struct MusicBeatGrid {
    double bpm = 120;
    double firstBeatSeconds = 0;
    double confidence = 0;

    // The least confidence with a beat to cut on; below it scenes join as they end.
    static constexpr double usable = 0.3;

    // Checks 30 <= bpm <= 300, firstBeatSeconds >= 0 and 0 <= confidence <= 1.
    static MusicBeatGrid fromJSON(const JSONValue& json, const std::string& path);
    // bpm and firstBeatSeconds to three decimals, confidence to two; the stored values
    // keep their precision.
    JSONValue json() const;

    // The output frame of the first beat at or after output frame `frame`, for music that
    // starts startSeconds into its file; a beat within half a frame before `frame` counts
    // as `frame`.
    std::int64_t beatFrame(std::int64_t frame, double startSeconds, const FrameRate& rate) const;

    bool operator==(const MusicBeatGrid&) const = default;
};

struct Music {
    std::string path;
    // Read and written back; the music's level is the person's choice, not these.
    std::optional<double> gainDb;
    std::optional<double> duckDb;
    std::optional<double> fadeInSeconds;
    std::optional<double> fadeOutSeconds;
    std::optional<double> startSeconds;
    // Music-file time where the ending begins; placed to finish with the video.
    JSONField<double> outroStartSeconds = JSONField<double>::absent();
    std::optional<double> crossfadeSeconds;
    JSONField<double> bpm = JSONField<double>::absent();
    std::optional<std::int64_t> beatsPerBar;
    // Program loudness of the mix; when set it wins over the tutorial audio's target.
    JSONField<double> targetLufs = JSONField<double>::absent();
    std::shared_ptr<const MusicBeatGrid> beatGrid;

    // A music bed for that file with the studio's default settings.
    static Music defaultsFor(std::string path);

    static Music fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const Music& other) const;
};

} // namespace DodedaZid
