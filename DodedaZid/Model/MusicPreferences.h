#pragma once
// How the music sits under the voice: the person's choice for every video, kept in the
// application's settings store, with a tutorial's own level applied over it.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "PlatformKit/Defaults/Defaults.h"

namespace DodedaZid {

struct MusicPreferences;

// A tutorial's own music level (its audio.musicLevel): how far under the voice while
// someone speaks, and how much louder between sentences (0: the music does not rise).
struct MusicLevel {
    double belowVoiceDb = 0;
    double raiseDb = 0;

    static constexpr double raiseRangeLow = 0;
    static constexpr double raiseRangeHigh = 20;

    // The level the preferences give: the same belowVoiceDb, and raiseDb only when the
    // music rises at all.
    static MusicLevel from(const MusicPreferences& preferences);
    static MusicLevel fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const MusicLevel&) const = default;
};

struct MusicPreferences {
    double belowVoiceDb = 16;
    bool dynamic = true;
    bool loop = false;
    double raiseDb = 10;

    static const MusicPreferences standard;
    static constexpr double standardRaiseDb = 10;
    static constexpr double belowVoiceRangeLow = 8, belowVoiceRangeHigh = 30;
    static constexpr double raiseRangeLow = 3, raiseRangeHigh = 20;

    static constexpr std::string_view appIdentifier = PlatformKit::Defaults::applicationSuite;
    static constexpr std::string_view belowVoiceKey = "musicBelowVoiceDb";
    static constexpr std::string_view baseKey = "musicBaseDb"; // the earlier key, only read
    static constexpr std::string_view dynamicKey = "musicDynamicVolume";
    static constexpr std::string_view loopKey = "musicLoop";
    static constexpr std::string_view raiseKey = "musicRaiseDb";

    // The members of a tutorial's music that the person's settings own; the compiler
    // drops a tutorial's own values for them.
    static constexpr std::array<std::string_view, 4> settingsFields = {"gainDb", "duckDb", "belowVoiceDb", "loop"};

    // The settings store every process of the system reads these choices from. The
    // application's own store and the store named by its identifier are one file here, so
    // the identifier of the running program does not change the choice; the store that
    // WENDLORIN_SETTINGS_SUITE names wins when it is set and usable.
    static PlatformKit::Defaults appDefaults(std::optional<std::string_view> bundleIdentifier);
    // The person's preferences from the application's store.
    static MusicPreferences app();
    // Read from a store; every missing or unusable value takes its default.
    static MusicPreferences fromDefaults(const PlatformKit::Defaults& defaults);
    // Stores the four values as they are and drops the earlier "musicBaseDb".
    void write(PlatformKit::Defaults& defaults) const;

    // -raiseDb while the music rises between sentences, else 0.
    double duckDb() const { return dynamic ? -raiseDb : 0; }
    // What the preferences give a compiled tutorial's music: belowVoiceDb, duckDb, and
    // "loop" true only when the music loops.
    JSONObject musicFields() const;
    // The preferences with a tutorial's own level over them.
    MusicPreferences applying(const std::optional<MusicLevel>& level) const;

    bool operator==(const MusicPreferences&) const = default;
};

} // namespace DodedaZid
