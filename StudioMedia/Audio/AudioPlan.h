#pragma once
// The audio part of a compiled plan: the program's length on the 48 kHz clock, where each
// narration voice sits, the music bed settings, the loudness target, the video frames the
// audio keeps pace with and the recorded app sound. A plain value that the mixer only reads.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace StudioMedia {

// Frames per second as a fraction (30/1, 30000/1001).
struct FrameRate {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    bool operator==(const FrameRate&) const = default;
};

struct NarrationBeat {
    std::string segmentId;
    std::int64_t audioStartSample = 0;
    std::int64_t audioSamples = 0;
    std::optional<std::string> path;
    std::optional<std::string> sha;
    bool estimated = false;
    std::optional<std::string> voiceKey;
    bool operator==(const NarrationBeat&) const = default;
};

// The music bed settings; the defaults of absent values apply where they are used.
struct MusicSettings {
    std::string path;
    std::optional<double> gainDb;
    std::optional<double> duckDb;
    std::optional<double> fadeInSeconds;
    std::optional<double> fadeOutSeconds;
    std::optional<double> startSeconds;
    std::optional<double> outroStartSeconds;
    std::optional<double> crossfadeSeconds;
    std::optional<double> bpm;
    std::optional<double> beatsPerBar;
    std::optional<double> targetLufs;
    bool loop = false;
    std::optional<double> belowVoiceDb;
    bool operator==(const MusicSettings&) const = default;
};

// One placed piece of a recorded app-sound file.
struct AppSoundSegment {
    std::string path;
    std::int64_t outputStartSample = 0;
    std::int64_t sourceStartSample = 0;
    std::int64_t samples = 0;
    bool operator==(const AppSoundSegment&) const = default;
};

struct AppSoundSettings {
    double gainDb = 0;
    double duckDb = -12;
    std::vector<AppSoundSegment> segments;
    bool operator==(const AppSoundSettings&) const = default;

    // The settings of an "appSound" member; none when it is missing, not an object, or has
    // no valid segment. Segments whose numbers do not fit a 64-bit integer are left out.
    static std::optional<AppSoundSettings> fromJSON(const DodedaZid::JSONValue* json);
};

struct AudioPlan {
    std::int64_t totalSamples = 0;
    std::int64_t sampleRate = 0;
    std::vector<NarrationBeat> beats;
    std::optional<MusicSettings> music;
    std::optional<double> targetLufs;
    std::optional<std::int64_t> totalFrames;
    std::optional<FrameRate> rate;
    std::optional<AppSoundSettings> appSound;
    bool operator==(const AudioPlan&) const = default;

    // Reads the scene schedule of a compiled plan. Only the required counts fail, with
    // WAVError "Invalid compiled plan: <label>."; every other malformed member reads as
    // absent, empty or false. A rate with a zero, negative or oversized term is absent.
    static AudioPlan fromJSON(const DodedaZid::JSONValue& json);
};

} // namespace StudioMedia
