#pragma once
// The program's sound as a whole (a tutorial's "audio" object): the loudness target of
// the rendered program, the person's music intent and own music level, and how the sound
// recorded from the app plays.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "DodedaZid/Model/MusicPreferences.h"

namespace DodedaZid {

// The sound recorded from the app, heard wherever a take recorded with app audio plays at
// normal speed.
struct AppSound {
    std::optional<bool> play;     // absent: heard
    std::optional<double> gainDb; // absent: 0, as recorded
    std::optional<double> duckDb; // absent: defaultDuckDb while the narration speaks

    static constexpr double defaultDuckDb = -12;

    static AppSound fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const AppSound&) const = default;
};

struct TutorialAudio {
    // Integrated loudness (LUFS) of the rendered program; absent: -16; null: a tutorial
    // without music keeps the narration as recorded.
    JSONField<double> targetLufs = JSONField<double>::absent();
    // One of musicIntents: "requested", "optional" or "none".
    std::optional<std::string> music;
    // The person's own music level for this tutorial; absent: the app's settings.
    std::optional<MusicLevel> musicLevel;
    std::optional<AppSound> appSound;

    static constexpr double defaultTargetLufs = -16;
    static constexpr std::array<std::string_view, 3> musicIntents = {"requested", "optional", "none"};

    static TutorialAudio fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    // The settings that change the rendered program's sound, for the tutorial's audio key:
    // "targetLufs" and "appSound" as set; none when neither is.
    std::optional<JSONValue> keyJSON() const;

    // The loudness target in force: -16 without audio or target, none when explicitly
    // null (the narration stays as recorded), else the number. A music bed's own target
    // wins over it.
    static std::optional<double> target(const std::optional<TutorialAudio>& audio);

    bool operator==(const TutorialAudio&) const = default;
};

} // namespace DodedaZid
